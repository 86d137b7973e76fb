#include "core_hooks.h"

#include "register_state.h"

namespace ferli {

CoreHooks& Hooks() {
  static CoreHooks hooks;
  return hooks;
}

void ResetLinkState() {
  RunState& run = gImage.run;
  run.linkState = 0;
  run.linkJob = 0;
  run.transferPhase = 0;
  if (Hooks().resetLink != nullptr) Hooks().resetLink();
}

}  // namespace ferli
