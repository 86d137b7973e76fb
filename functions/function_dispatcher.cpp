// SPDX-License-Identifier: GPL-3.0-or-later
#include "function_dispatcher.h"

#include <array>
#include <cstring>

#include "access_codes.h"
#include "article_programming.h"
#include "core_hooks.h"
#include "display.h"
#include "entry_routines.h"
#include "function_protocol.h"
#include "memory_areas.h"
#include "printer.h"
#include "programming_functions.h"
#include "register_reports.h"
#include "service_functions.h"

namespace ferli {

namespace {

// Looks a function number up in a table, applies the row's conditions and runs it as a handler, a
// print job or an immediate end. DispatchFunction is the way in and serves one key per call. A
// handler's first call can ask for a code by changing the mode, and the dispatcher then shows the
// prompt; later calls carry the dialogue until the handler sets the idle mode and the dispatcher
// tidies up. Both sides talk through the run state, while gDataModified is raised here and lowered
// only through SetDataModified.
bool gDataModified = false;

// Must stay out of kFunctionTable, so that later calls fail the lookup too and come back to
// CatchAllFunction. Number 103, for example, becomes 171 on the first call, and the next call
// finds no row for 171 and returns to idle.
constexpr uint16_t kRejectingFunction = 171;

enum class Kind : uint8_t {
  Handler,     // the handler runs the function
  PrintJob,    // requests the print job of its number and ends
  EndsAtOnce,  // returns to idle at once
};

// One row of the menu. A title byte above 0x7F followed by a letter from A to F needs a split
// literal, as in "\xF5" "BERSCHRIFT", because B and E would otherwise be read as part of the hex
// escape. A PrintJob row needs a number up to 255, since the number is narrowed to the 8-bit job
// number.
struct FunctionEntry {
  uint16_t number;
  const char* title;  // 24 characters, or nullptr
  bool modifies;      // sets DataModified
  bool refusedInDemo;
  Kind kind;
  void (*handler)();
};

// Runs in full on its first call, without a code. A stored 1 becomes 0, and whatever else the byte
// holds becomes 1, so the setting is a clean 0 or 1 afterwards.
void KeyBeepFunction() {
  uint8_t& beep = *ProgrammingBytes(prog::kKeyBeep);
  beep = beep == 1 ? 0 : 1;
  SaveArea(Area::KeyBeep);
  EndFunction();
}

void PrepareToReceive() {
  Hooks().startReceiving();
  EndFunction();
}

// The menu of the register.
constexpr std::array kFunctionTable = {
    FunctionEntry{100, "W\xE1HRUNGSDATEN        100", true, false, Kind::Handler, CurrencyFunction},
    FunctionEntry{101,
                  "BON\xF5"
                  "BERSCHRIFT       101",
                  true, false, Kind::Handler, TextLinesFunction},
    FunctionEntry{102, "ARTIKELDATEN         102", true, false, Kind::Handler, ArticleFunction},
    FunctionEntry{104, "BEDIENERDATEN        104", true, false, Kind::Handler, OperatorFunction},
    FunctionEntry{105, "BEDIENPROVISION      105", true, false, Kind::Handler, CommissionFunction},
    FunctionEntry{106, "GEHEIMZAHL \xE1NDERN    106", true, false, Kind::Handler, ChangePinFunction},
    FunctionEntry{107, "PREISSTUFENTEXTE     107", true, false, Kind::Handler, TextLinesFunction},
    FunctionEntry{108, "EINSTELLUNGEN        108", true, false, Kind::Handler, SettingsFunction},
    FunctionEntry{109, "PROGRAMMIERTE DATEN  109", false, false, Kind::PrintJob, nullptr},
    FunctionEntry{110, "TASTENBESCHRIFTUNG   110", false, false, Kind::PrintJob, nullptr},
    FunctionEntry{115, "L\xEFSCHE ARTIKELZ\xE1HLER 115", true, true, Kind::Handler, ClearArticleCountersFunction},
    FunctionEntry{116, "L\xEFSCHE BEDIENZ\xE1HLER  116", true, true, Kind::Handler, ClearOperatorCountersFunction},
    FunctionEntry{117, "TASTEN TAUSCHEN      117", true, false, Kind::Handler, SwapKeysFunction},
    FunctionEntry{118, "TESTBESTELLUNG       118", false, false, Kind::Handler, TestOrderFunction},
    FunctionEntry{119, nullptr, false, false, Kind::Handler, PrepareToReceive},
    FunctionEntry{120, "NOTLAUF CUTTERDEFEKT 120", false, false, Kind::Handler, CutterFaultFunction},
    FunctionEntry{121, nullptr, true, false, Kind::EndsAtOnce, nullptr},
    FunctionEntry{122, nullptr, true, false, Kind::EndsAtOnce, nullptr},
    FunctionEntry{123, "TASTENPIEPS EIN/AUS  123", true, false, Kind::Handler, KeyBeepFunction},
    FunctionEntry{124, "SCHREIBE DATENSATZ   124", false, false, Kind::Handler, SaveDataSetFunction},
    FunctionEntry{125, "HOLE DATENSATZ       125", false, false, Kind::Handler, LoadDataSetFunction},
    FunctionEntry{126, nullptr, true, false, Kind::EndsAtOnce, nullptr},
    FunctionEntry{128, "WARENWERTRECHNER     128", false, false, Kind::Handler, CalculatorFunction},
    FunctionEntry{140, "VERMIETERTEXT \xE1NDERN 140", true, false, Kind::Handler, TextLinesFunction},
    FunctionEntry{142, "UHRZEIT STELLEN      142", false, false, Kind::Handler, SetClockFunction},
    FunctionEntry{145, nullptr, false, false, Kind::Handler, CatchAllFunction},
    FunctionEntry{146, "L\xEFSCHE OHNE FRAGEN   146", true, false, Kind::Handler, ClearWithoutAskingFunction},
    FunctionEntry{147, "INIT MULTIGER\xE1T      147", true, false, Kind::Handler, InitDataSetsFunction},
    FunctionEntry{169, nullptr, false, false, Kind::Handler, CatchAllFunction},
    FunctionEntry{999, "ALLE ARTIKEL L\xEFSCHEN 999", true, true, Kind::Handler, ClearAllDataFunction},
};

const FunctionEntry* FindFunction(uint16_t number) {
  for (const FunctionEntry& entry : kFunctionTable) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

void RefuseInDemoMode() {
  SetLine1("IN DEMO GESPERRT");
  ShowNow();
}

// Conditions under which a function returns to idle without asking.
bool FunctionUnavailable(uint16_t number) {
  const RunState& run = Run();
  // CompleteOperator sets both operatorMode and waitingForKey to 1, so 116 stays unavailable after
  // an operator is programmed until waitingForKey is 0 again.
  if (number == 116) return !run.operatorMode || run.waitingForKey;
  if (number == 128) return (Options() & sys::kOptionCalculator) == 0;
  return false;
}

void RunSelectedFunction() {
  RunState& run = Run();
  const FunctionEntry* entry = FindFunction(run.functionNumber);
  // A Handler row without a handler is treated like an unknown number, which keeps the call
  // through the pointer below from meeting a null.
  if (entry == nullptr || (entry->kind == Kind::Handler && entry->handler == nullptr)) {
    CatchAllFunction();
    return;
  }
  // Raised before the checks below and before a code is typed, so a refused or abandoned function
  // also counts as a possible change.
  if (entry->modifies) gDataModified = true;
  // Tested ahead of the handler's first call, so in demo mode 115, 116 and 999 do not get as far
  // as their code prompt.
  if (entry->refusedInDemo && DemoModeOn()) {
    RefuseInDemoMode();
    return;
  }
  if (FunctionUnavailable(entry->number)) {
    EndFunction();
    return;
  }
  switch (entry->kind) {
    case Kind::PrintJob:
      RequestPrintJob(static_cast<uint8_t>(entry->number));
      EndFunction();
      break;
    case Kind::EndsAtOnce: EndFunction(); break;
    case Kind::Handler: entry->handler(); break;
  }
}

// The order of the titles in the function overview, and its groups.
constexpr std::array<uint16_t, 24> kOverviewOrder = {999, 100, 101, 102, 104, 105, 106, 107, 108, 109, 110, 118,
                                                     128, 115, 116, 117, 120, 123, 124, 125, 140, 142, 146, 147};
// A group runs from its first position up to the next group's, so a number inserted into the order
// shifts the positions of all later groups. Each number in the order needs a titled row, because
// its title goes straight to PrintText.
struct OverviewGroup {
  const char* heading;
  std::size_t first;  // position in the overview order
};
constexpr std::array<OverviewGroup, 5> kOverviewGroups = {
    OverviewGroup{"PROGRAMMIEREN", 0}, OverviewGroup{"DRUCKEN", 9}, OverviewGroup{"L\xEFSCHEN", 13},
    OverviewGroup{"SONSTIGES", 15}, OverviewGroup{"VERMIETERFUNKTIONEN", 20}};

void PrintFunctionOverview() {
  Run().testOrder = 0;
  PrintText("DIE FKT. STARTEN SIE MIT:");
  PrintText("RESET FKT.- NR. ENTER");
  PrintText("BSP. ARTIKELDATEN \xE1NDERN:");
  PrintText("RESET 102 ENTER");
  for (std::size_t g = 0; g < kOverviewGroups.size(); ++g) {
    // The second group starts at 9 and the third at 13, so "DRUCKEN" prints positions 9 to 12:
    // 109, 110, 118 and 128. The last group has no successor and ends with the list.
    const std::size_t end = g + 1 < kOverviewGroups.size() ? kOverviewGroups[g + 1].first : kOverviewOrder.size();
    PrintBlankLine();
    PrintText(kOverviewGroups[g].heading);
    for (std::size_t i = kOverviewGroups[g].first; i < end; ++i) PrintText(FunctionTitle(kOverviewOrder[i]));
  }
  PrintReceiptFoot();
}

}  // namespace

bool RunFunctionPrintJob(uint8_t jobNumber) {
  switch (jobNumber) {
    case job::kFunctionOverview: PrintFunctionOverview(); return true;
    default: return RunReportJob(jobNumber);
  }
}

// Numbers the menu does not know, and the internal functions 145 and 169,
// ask for the service code. Every unknown number becomes 171, whose code
// check fails for every code.
void CatchAllFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    if (run.functionNumber != 145 && run.functionNumber != 169) {
      run.functionNumber = kRejectingFunction;
    }
    run.functionStep = 0;
    run.mode = kModePinEntry;
    run.expectedPin = ServiceCodeValue();
    SetLine1("INTERNE FUNKTION");
    // 145 has no title of its own and borrows that of the settings function.
    if (run.functionNumber == 145) {
      SetLine1(FunctionTitle(108));
    } else if (run.functionNumber == 169) {
      // 169 keeps its number and takes the second service code only while the service flag is 1;
      // otherwise it continues as 145 with the ordinary service code set above.
      if (run.serviceFlag == 1) {
        run.expectedPin = SecondServiceCodeValue();
      } else {
        run.functionNumber = 145;
      }
    }
    return;
  }
  // Reached once firstCall is 0. Clearing the service flag here means a later 169 is handled as
  // 145 until the flag is set again.
  run.mode = kModeIdle;
  run.serviceFlag = 0;
}

const char* FunctionTitle(uint16_t functionNumber) {
  const FunctionEntry* entry = FindFunction(functionNumber);
  return entry != nullptr ? entry->title : nullptr;
}

void AskForCode(uint16_t expectedPin, uint16_t secondExpectedPin) {
  RunState& run = Run();
  if (const char* title = FunctionTitle(run.functionNumber)) SetLine1(title);
  run.expectedPin = expectedPin;
  run.secondExpectedPin = secondExpectedPin;
  run.mode = kModePinEntry;
}

uint16_t PinCode() { return Pin(); }
uint16_t MasterPinCode() { return TypedCode(ConfiguredAccessCodes().masterPin); }
uint16_t LandlordCodeValue() { return TypedCode(ConfiguredAccessCodes().landlordCode); }
uint16_t ServiceCodeValue() { return TypedCode(ConfiguredAccessCodes().serviceCode); }
uint16_t SecondServiceCodeValue() { return TypedCode(ConfiguredAccessCodes().secondServiceCode); }

// Changes the mode and nothing else. The handler keeps running until it returns, and
// DispatchFunction does the tidying afterwards, so callers return right after this.
void EndFunction() { Run().mode = kModeIdle; }

void DispatchFunction() {
  RunState& run = Run();
  // Set before the handler runs, so a handler that leaves the mode alone stays active for the next
  // key.
  run.mode = kModeFunction;
  RunSelectedFunction();
  // Cleared only after the handler has returned, so it sees the first call exactly once.
  run.firstCall = 0;
  if (run.mode == kModePinEntry) {
    // PinEntry must draw the empty prompt without a key. A leftover "Enter" with fewer than five
    // digits would count as an abandoned code and clear receiptStarted.
    run.key = 0;
    PinEntry();
  }
  if (run.mode == kModeIdle) {
    RequestStripRedraw();
    ResetArticleDialogue();
    // A non-zero testOrder keeps the started receipt alive beyond the end of the function.
    if (run.testOrder == 0) run.receiptStarted = 0;
    run.configurationPending = 1;
  }
}

void RunFunction(uint16_t functionNumber) {
  RunState& run = Run();
  run.functionNumber = functionNumber;
  run.firstCall = 1;
  DispatchFunction();
  // The first dispatch stopped at the code prompt. Putting the mode back and dispatching again,
  // now with firstCall 0 and the key already consumed, enters the dialogue as if the code had been
  // accepted. A function that ended on its first call is not run twice.
  if (run.mode == kModePinEntry) {
    run.mode = kModeFunction;
    DispatchFunction();
  }
  RefreshDisplay();
}

// Can differ from the number typed, since CatchAllFunction rewrites it to 171 or 145.
uint16_t CurrentFunctionNumber() { return Run().functionNumber; }

bool DataModified() { return gDataModified; }
void SetDataModified(bool modified) { gDataModified = modified; }

}  // namespace ferli
