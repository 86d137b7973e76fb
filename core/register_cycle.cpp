// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_cycle.h"

#include <cstdio>

#include "display.h"
#include "entry_routines.h"
#include "key_input.h"
#include "memory_areas.h"
#include "power_up.h"
#include "printer.h"
#include "register_time.h"
#include "sales.h"

namespace ferli {

namespace {

void CountDown(uint8_t& timer, uint32_t seconds) {
  timer = static_cast<uint8_t>(seconds >= timer ? 0 : timer - seconds);
}

// A time typed with function 142 is shown once and held; the register's
// running clock keeps following the PC clock.
void ShowClockEntry() {
  RunState& run = Run();
  run.clockEntryPending = 0;
  const auto& date = run.clockEntry;
  char text[40];
  std::snprintf(text, sizeof text, "%02u.%02u.%u %02u:%02u:%02u", unsigned{date[3]}, unsigned{date[4]}, date[5] + 1970u,
                unsigned{date[2]}, unsigned{date[1]}, unsigned{date[0]});
  SetLine2(text);
  ShowNow();
}

// Saves deferred by the functions that changed programming data; they run
// only in the idle mode.
void RunDeferredSave() {
  RunState& run = Run();
  if (run.mode != kModeIdle || run.pendingSave == 0) return;
  switch (run.pendingSave) {
    case 100:
    case 101:
    case 102:
    case 103:
    case 105:
    case 106:
    case 107:
    case 108:
      SaveArea(Area::ProgrammingData);
      SaveArea(Area::PinArea);
      break;
    case 140: SaveArea(Area::SystemBlock); break;
    case 125:
      SaveArea(Area::ProgrammingData);
      SaveArea(Area::PinArea);
      SaveArea(Area::ExchangeRate);
      break;
    default: break;
  }
  run.pendingSave = 0;
}

}  // namespace

void UpdateClock() {
  RunState& run = Run();
  if (run.clockSaveTimer != 0) return;
  run.clockSaveTimer = 1;
  if (run.clockUpdated) {
    // The register clock never goes below its earliest time.
    const uint32_t now = run.clock < sys::kEarliestClock ? sys::kEarliestClock : run.clock;
    WriteTripleU32(SystemBytes(sys::kClock), now);
  }
  run.clockUpdated = 1;
  DateFromSeconds(ClockSeconds(), run.brokenDownTime.data());
  SaveArea(Area::SystemBlock);
  if (run.clockEntryPending) ShowClockEntry();
}

void ClockTick(uint32_t previous, uint32_t current) {
  RunState& run = Run();
  run.clock = current;
  UpdateClock();
  CheckOperatorKey();
  // A clock that went back counts as no time passed.
  const uint32_t seconds = current > previous ? current - previous : 0;
  CountDown(run.entryTimer, seconds);
  CountDown(run.clockSaveTimer, seconds);
  if (seconds > run.keyGrace) run.keyGrace = 0;
}

void RegisterCycle() {
  RunState& run = Run();
  if (run.key != 0) KeyHandler();
  CheckOperatorKey();
  if (run.configurationPending) {
    run.configurationPending = 0;
    DeriveConfiguration();
  }
  if (run.printJob != 0) RunPrintJob();
  if (run.mode == kModeNumberEntry && run.entryTimer == 0) {
    ClearEntry();
    run.mode = kModeIdle;
    run.displayPending = 1;
  }
  if (run.receiptStarted == 0) {
    run.testOrder = 0;
    run.receiptStarted = 1;
    ClearEntry();
    StartNewReceipt();
    run.displayPending = 1;
  }
  if (run.displayPending) {
    run.displayPending = 0;
    ComposeStatusDisplay();
    RefreshDisplay();
  }
  UpdateClock();
  RunDeferredSave();
}

}  // namespace ferli
