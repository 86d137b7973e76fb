#include "function_dispatcher.h"

#include "access_codes.h"
#include "core_hooks.h"
#include "display.h"
#include "entry_routines.h"
#include "memory_areas.h"
#include "printer.h"

namespace ferli {

namespace {

RunState& Run() { return gImage.run; }

bool gDataModified = false;

constexpr uint16_t kRejectingFunction = 171;

// Numbers the menu does not know, and the internal functions 145 and 169,
// ask for the service code. Every unknown number becomes 171, whose code
// check fails for every code.
void CatchAllFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    const AccessCodes& codes = ConfiguredAccessCodes();
    run.functionStep = 0;
    run.mode = kModePinEntry;
    run.expectedPin = TypedCode(codes.serviceCode);
    SetLine1("INTERNE FUNKTION");
    if (run.functionNumber == 145) {
      SetLine1("EINSTELLUNGEN        108");
    } else if (run.functionNumber == 169) {
      if (run.serviceFlag == 1) {
        run.expectedPin = TypedCode(codes.secondServiceCode);
      } else {
        run.functionNumber = 145;
      }
    }
    return;
  }
  run.mode = kModeIdle;
  run.serviceFlag = 0;
}

void RunHandler() {
  RunState& run = Run();
  switch (run.functionNumber) {
    case 145:
    case 169:
      CatchAllFunction();
      break;
    default:
      if (run.firstCall && run.functionNumber != 0) run.functionNumber = kRejectingFunction;
      CatchAllFunction();
      break;
  }
}

bool RunFunctionPrintJob(uint8_t) { return false; }

}  // namespace

void DispatchFunction() {
  RunState& run = Run();
  run.mode = kModeFunction;
  RunHandler();
  run.firstCall = 0;
  if (run.mode == kModePinEntry) {
    run.key = 0;
    PinEntry();
  }
  if (run.mode == kModeIdle) {
    RequestStripRedraw();
    if (run.testOrder == 0) run.receiptStarted = 0;
    run.configurationPending = 1;
  }
}

void RunFunction(uint16_t functionNumber) {
  RunState& run = Run();
  run.functionNumber = functionNumber;
  run.firstCall = 1;
  DispatchFunction();
  if (run.mode == kModePinEntry) {
    run.mode = kModeFunction;
    DispatchFunction();
  }
  RefreshDisplay();
}

uint16_t CurrentFunctionNumber() { return Run().functionNumber; }

bool DataModified() { return gDataModified; }
void SetDataModified(bool modified) { gDataModified = modified; }

void InstallFunctionLayer() {
  CoreHooks& hooks = Hooks();
  hooks.dispatchFunction = DispatchFunction;
  hooks.runFunctionPrintJob = RunFunctionPrintJob;
  hooks.clearEntry = ClearEntry;
  hooks.numberEntry = NumberEntry;
  hooks.entryAmount = EntryAmount;
  hooks.pinEntry = PinEntry;
}

}  // namespace ferli
