// SPDX-License-Identifier: GPL-3.0-or-later
#include "core_hooks.h"

#include "register_state.h"

namespace ferli {

CoreHooks& Hooks() {
  static CoreHooks hooks;
  return hooks;
}

void ResetLinkState() {
  RunState& run = Run();
  run.linkState = 0;
  run.linkJob = 0;
  run.transferPhase = 0;
  Hooks().linkReset.Notify();
}

}  // namespace ferli
