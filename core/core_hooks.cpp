#include "core_hooks.h"

#include "register_state.h"

namespace ferli {

CoreHooks& Hooks() {
  static CoreHooks hooks;
  return hooks;
}

void ClearEntryNow() {
  if (Hooks().clearEntry != nullptr) Hooks().clearEntry();
}

void RunNumberEntry() {
  if (Hooks().numberEntry != nullptr) Hooks().numberEntry();
}

uint32_t EnteredAmount() { return Hooks().entryAmount != nullptr ? Hooks().entryAmount() : 0; }

void RunPinEntry() {
  if (Hooks().pinEntry != nullptr) Hooks().pinEntry();
}

void ResetLinkState() {
  RunState& run = gImage.run;
  run.linkState = 0;
  run.linkJob = 0;
  run.transferPhase = 0;
  if (Hooks().resetLink != nullptr) Hooks().resetLink();
}

}  // namespace ferli
