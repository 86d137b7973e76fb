// SPDX-License-Identifier: GPL-3.0-or-later
#include "service_functions.h"

#include <cstring>
#include <string>

#include "entry_routines.h"
#include "function_protocol.h"
#include "register_image.h"
#include "register_reports.h"
#include "text_format.h"

namespace ferli {

namespace {

constexpr uint8_t kNoTestOperator = 15;
constexpr uint8_t kLevelBits = 0x07;     // price levels 1..3
constexpr uint8_t kFreeLevelBit = 0x08;  // free units of the totals
constexpr uint8_t kAnswerPending = 3;
constexpr std::size_t kLevelUsedByte = 14;

std::string TextOf(const uint8_t* field, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(field), DeviceTextLength(field, size));
}

bool DataPresent() { return *ProgrammingBytes(prog::kDataPresent) != 0; }
bool CounterListOption() { return (Options() & sys::kOptionInfoCounterList) != 0; }

bool LevelInUse(unsigned level) {
  return ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * level)[kLevelUsedByte] == 1;
}

// True when any of the 30 articles has a counter of operator o in the column.
bool AnyCounterSet(unsigned o, unsigned column) {
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    LoadArea(Area::CounterEntry, o, a, column);
    if (LoadU16(CounterEntryBytes(o, a, column)) != 0) return true;
  }
  return false;
}

std::string DateTimeLine() {
  uint8_t date[kBrokenDownTimeSize];
  DateFromSeconds(ClockSeconds(), date);
  return FormatText("%02u.%02u.%u        %02u:%02u:%02u", unsigned{date[kTimeDay]}, unsigned{date[kTimeMonth]},
                    date[kTimeYear] + 1970u, unsigned{date[kTimeHour]}, unsigned{date[kTimeMinute]},
                    unsigned{date[kTimeSecond]});
}

// --- test orders ------------------------------------------------------------

void AddUnitPrice(bool depositItem, uint16_t price) {
  RunState& run = Run();
  (depositItem ? run.depositSum : run.goodsSum) += price;
}

// Puts every active article once into the open receipt, priced at the current
// level, as a test order and the counter list hold it. The goods and deposit
// sums are kept as a sale keeps them, so that "Preis 1" to "Preis 3" price the
// test order anew. False when no article is active.
bool FillReceiptWithActiveArticles() {
  RunState& run = Run();
  const unsigned level = CurrentPriceLevel() % 3;
  run.goodsSum = 0;
  run.depositSum = 0;
  bool any = false;
  for (uint8_t a = 0; a < prog::kArticleCount; ++a) {
    uint8_t* article = ArticleBytes(a);
    if (article[art::kActive] != 1) continue;
    article[art::kQuantity] = 1;
    AddUnitPrice((article[art::kFlags] & art::kFlagDeposit) != 0, LoadU16(PriceBytes(a, level)));
    if (article[art::kHasCombination] == 1) {
      AddUnitPrice((article[art::kCombinationFlags] & art::kFlagDeposit) != 0, LoadU16(CombinationPriceBytes(a)));
    }
    ++run.itemCount;
    const uint8_t counter = article[art::kCounter];
    if (counter < run.counterUsed.size()) run.counterUsed[counter] = 1;
    run.lastArticle = a;
    any = true;
  }
  run.receiptTotal = run.goodsSum + run.depositSum;
  return any;
}

// Line 2: the article name in 20 columns with its quantity in the last four.
void ShowReceiptArticle(unsigned a) {
  const uint8_t* article = ArticleBytes(a);
  std::string line = TextOf(article + art::kName, 20);
  line.resize(20, ' ');
  line.replace(16, 4, FormatText(" %3u", unsigned{article[art::kQuantity]}));
  SetLine2(line.c_str());
}

// The test order stays open as a receipt: the user may change its price level
// or make it free and prints it with "Enter".
void OpenTestOrder() {
  RunState& run = Run();
  run.receiptTotal = 0;
  const bool any = FillReceiptWithActiveArticles();
  if (any) ShowReceiptArticle(run.lastArticle);
  if (run.testOrder != 2) run.testOrder = 1;
  if (!any) run.testOrder = 0;
  run.changeAmount = 0;
  run.functionNumber = 0;
  ComposeStatusDisplay();
  RefreshDisplay();
  EndFunction();
}

// --- clearing ---------------------------------------------------------------

// Prints the counter readings of the reported operator and marks them as
// read out. The receipt that carries the list is never sold: its total goes
// back to 0 with the test order.
void PrintCounterList() {
  RunState& run = Run();
  const bool any = FillReceiptWithActiveArticles();
  if (run.testOrder != 2) run.testOrder = 1;
  // Without an article in the receipt the list would print the last
  // receipt's list instead of counters.
  if (any) ReceiptList(false);
  run.testOrder = 0;
  run.receiptTotal = 0;
  PrintBlankLine();
  PrintText("GEL\xEFSCHT");
  PrintText(DateTimeLine().c_str());
  PrintReceiptFoot();
}

// The levels (and, for the totals, the free units) that no test order since
// the last receipt has covered.
void PrintMissingTestOrders(uint8_t pending, bool totals) {
  PrintText("FEHLENDE TESTBESTELLUNGEN:");
  if (totals) PrintText("GESAMTDATEN");
  const uint8_t missing =
      static_cast<uint8_t>(pending & ~Run().testLevels & (totals ? kLevelBits | kFreeLevelBit : kLevelBits));
  constexpr const char* kLevelNames[] = {"PREIS 1", "PREIS 2", "PREIS 3", "GRATIS"};
  for (unsigned bit = 0; bit < 4; ++bit) {
    if ((missing & (1u << bit)) != 0) PrintText(kLevelNames[bit]);
  }
  PrintReceiptFoot();
}

// After a clearing the operator must present the key again.
void ShowDataCleared(bool cleared) {
  RunState& run = Run();
  if (cleared) {
    run.keyGrace = 0;
    if (run.operatorMode) run.waitingForKey = 1;
  }
  SetLine2("DATEN GEL\xEFSCHT");
  ShowNow();
}

// Prints the key number of every operator that still holds counters; such
// operators are cleared one by one with function 116 first.
bool ListOperatorsWithCounters() {
  bool any = false;
  for (unsigned o = 0; o < op::kOperators; ++o) {
    uint8_t keyNumber = 0;
    if (PendingLevels(o, keyNumber) == 0) continue;
    PrintText(FormatText("BEDIENSCHL\xF5SSEL %u", unsigned{keyNumber}).c_str());
    any = true;
  }
  return any;
}

void RequestOperatorClearing() {
  SetLine1("BITTE AUSDRUCK LESEN");
  SetLine2("BITTE AUSDRUCK LESEN");
  ShowNow();
  PrintBlankLine();
  PrintText("BITTE ARTIKELZ\xE1HLER OBEN");
  PrintText("AUFGELISTETER BEDIENUNGEN");
  PrintText("MIT FUNKTION 116 L\xEFSCHEN");
  PrintReceiptFoot();
}

bool AnyCountersLeft() {
  for (unsigned o = 0; o <= op::kTotalsOperator; ++o) {
    uint8_t keyNumber = 0;
    if (PendingLevels(o, keyNumber) != 0) return true;
  }
  return false;
}

// --- key swap ---------------------------------------------------------------

// Line 1: the article on key k, so that the user sees what is about to move.
void ShowKeyArticle(unsigned k) {
  const unsigned a = ProgrammingBytes(prog::kKeyMap)[k];
  if (a < prog::kArticleCount) {
    SetLine1(TextOf(ArticleBytes(a) + art::kName, 20).c_str());
  } else {
    SetLine1("TASTE OHNE ARTIKEL");
  }
}

// --- data sets --------------------------------------------------------------

bool HeadingLinesEmpty() {
  for (unsigned line = 0; line < 3; ++line) {
    if (*ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * line) != 0) return false;
  }
  return true;
}

// Prints every stored data set, newest as 1, with its heading lines; false
// when none is stored.
bool PrintDataSetList() {
  RunState& run = Run();
  bool any = false;
  for (unsigned v = 0; v < dset::kIndexEntries; ++v) {
    if (!IsDataSetUsed(v)) continue;
    any = true;
    PrintText(FormatText("DATENSATZ %d", DataSetAge(v) + 1).c_str());
    for (unsigned line = 0; line < 3; ++line) {
      const uint8_t* heading = DataSetHeadingLine(v, line);
      if (heading == nullptr || heading[0] == 0) continue;
      std::memcpy(run.printerLine.data(), heading, prog::kTextSize);
      PrintLine();
    }
    PrintBlankLine();
  }
  return any;
}

void LoadNumberedDataSet(uint32_t number) {
  RunState& run = Run();
  const int v = number >= 1 && number <= dset::kIndexEntries ? DataSetWithAge(static_cast<int>(number) - 1) : -1;
  if (v < 0) {
    SetLine1("DATENSATZ UNG\xF5LTIG");
    ShowNow();
    return;
  }
  LoadDataSet(static_cast<unsigned>(v));
  *ProgrammingBytes(prog::kDataPresent) = 1;
  run.pendingSave = 125;
}

// --- clock ------------------------------------------------------------------

// Decimal value of the digits of a field of the typed text; the number ends
// at the first non-digit or at the end of the text.
unsigned FieldValue(const uint8_t* text, std::size_t length, std::size_t first, std::size_t width) {
  unsigned value = 0;
  for (std::size_t i = first; i < first + width && i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

// Reads "DD.MM.YYYY HH:MM"; a time after the register's earliest time is
// shown by the next clock update.
void TakeClockEntry() {
  RunState& run = Run();
  const uint8_t* text = run.textLine.data() + run.textStart;
  const std::size_t length = run.textCursor > run.textStart ? run.textCursor - run.textStart : 0u;
  uint8_t date[kBrokenDownTimeSize];
  date[kTimeSecond] = 0;
  date[kTimeMinute] = static_cast<uint8_t>(FieldValue(text, length, 14, 2));
  date[kTimeHour] = static_cast<uint8_t>(FieldValue(text, length, 11, 2));
  date[kTimeDay] = static_cast<uint8_t>(FieldValue(text, length, 0, 2));
  date[kTimeMonth] = static_cast<uint8_t>(FieldValue(text, length, 3, 2));
  date[kTimeYear] = static_cast<uint8_t>(FieldValue(text, length, 6, 4) - 1970u);
  const uint32_t seconds = SecondsFromDate(date);
  if (seconds <= sys::kEarliestClock) return;
  DateFromSeconds(seconds, run.clockEntry.data());
  run.clockEntryPending = 1;
}

// 115: all counters are cleared only once every operator was cleared with 116
// and the totals were read out by test orders or by the counter list.
void ClearAllCountersAfterReadout() {
  RunState& run = Run();
  if (ListOperatorsWithCounters()) {
    RequestOperatorClearing();
    return;
  }
  uint8_t keyNumber = 0;
  const uint8_t pending = PendingLevels(op::kTotalsOperator, keyNumber);
  if (pending == 0) {
    ShowDataCleared(false);
    return;
  }
  if (CounterListOption()) {
    run.testOrder = 2;
    PrintCounterList();
  } else if (run.testOperator == op::kTotalsOperator && run.testLevels == pending) {
    run.testOperator = kNoTestOperator;
    run.testLevels = 0;
  } else {
    PrintMissingTestOrders(pending, true);
    return;
  }
  ClearAllCounters();
  ShowDataCleared(true);
}

// 116: the current operator's counters, read out by that operator's test
// orders or by the counter list.
void ClearCurrentOperatorAfterReadout() {
  RunState& run = Run();
  const uint8_t current = CurrentOperatorNumber();
  run.clearingOperator = current;
  uint8_t keyNumber = 0;
  const uint8_t pending = static_cast<uint8_t>(PendingLevels(current, keyNumber) & kLevelBits);
  if (pending != 0) {
    if (CounterListOption()) {
      PrintCounterList();
      ClearCounters(run.clearingOperator);
    } else if (run.testOperator == current && run.testLevels == pending) {
      ClearCounters(run.clearingOperator);
      run.testOperator = kNoTestOperator;
      run.testLevels = 0;
    } else {
      PrintMissingTestOrders(pending, false);
      return;
    }
  }
  ShowDataCleared(true);
}

}  // namespace

uint8_t PendingLevels(unsigned operatorNumber, uint8_t& keyNumber) {
  keyNumber = op::kNoKey;
  if (operatorNumber >= mem::kOperatorNumbers) return 0;
  const bool totals = operatorNumber == op::kTotalsOperator;
  LoadArea(Area::OperatorRecord, operatorNumber);
  const uint8_t* record = OperatorBytes(operatorNumber);
  const uint8_t key = record[op::kKeyNumber];
  const bool privileged = record[op::kPrivilege] == 1;
  const uint8_t defaultLevel = record[op::kDefaultPriceLevel];
  if (key == op::kNoKey && !totals) return 0;

  uint8_t levels = 0;
  for (unsigned level = 0; level < 3; ++level) {
    if (!LevelInUse(level) || (!privileged && level != defaultLevel)) continue;
    if (AnyCounterSet(operatorNumber, level)) levels = static_cast<uint8_t>(levels | (1u << level));
  }
  if (totals && AnyCounterSet(op::kFreeOperator, 0)) levels = static_cast<uint8_t>(levels | kFreeLevelBit);
  if (levels != 0 && !totals) keyNumber = key;
  return levels;
}

// 118: with an operator identified the test order opens at once; while the
// register waits for a key it is the totals' test order and needs the PIN.
void TestOrderFunction() {
  RunState& run = Run();
  if (run.firstCall && run.waitingForKey) {
    run.testOrder = 2;
    AskForCode(PinCode());
    SetLine1("TESTBESTELLUNG");
    return;
  }
  OpenTestOrder();
}

void ClearArticleCountersFunction() {
  if (Run().firstCall) {
    AskForCode(PinCode());
    return;
  }
  ClearAllCountersAfterReadout();
  EndFunction();
}

void ClearOperatorCountersFunction() {
  if (Run().firstCall) {
    AskForCode(PinCode());
    return;
  }
  ClearCurrentOperatorAfterReadout();
  EndFunction();
}

// 999: after "SIND SIE SICHER?", and only when no counters are left.
void ClearAllDataFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    AskForCode(PinCode());
    return;
  }
  YesNoQuestion();
  if (run.yesNoAnswer == kAnswerPending) return;
  if (run.yesNoAnswer == 1) {
    if (AnyCountersLeft()) {
      SetLine1("BITTE ARTIKELZ\xE1HLER");
      SetLine2("MIT FKT. 115 L\xEFSCHEN");
      ShowNow();
    } else {
      ClearAllData();
    }
  }
  EndFunction();
}

// 146: the landlord clears everything, counters included.
void ClearWithoutAskingFunction() {
  if (Run().firstCall) {
    AskForCode(LandlordCodeValue());
    return;
  }
  ClearAllData();
  EndFunction();
}

// 117: pairs of article keys exchange their articles until "Reset".
void SwapKeysFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    run.functionStep = 0;
    AskForCode(PinCode());
    return;
  }
  if (run.functionStep == 0) {
    run.functionStep = 1;
    SetLine2(
        "DR\xF5"
        "CKE 1. TASTE");
    run.articleOfKey = prog::kNoArticle;
    return;
  }
  if (run.functionStep > 2) {
    EndFunction();
    return;
  }
  if (!IsArticleKey(run.key)) return;
  const unsigned k = static_cast<unsigned>(run.key - key::kFirstArticle);
  if (run.functionStep == 1 || run.firstSwapKey >= prog::kKeyCount) {
    run.firstSwapKey = static_cast<uint8_t>(k);
    run.functionStep = 2;
    ShowKeyArticle(k);
    SetLine2(
        "DR\xF5"
        "CKE 2. TASTE");
  } else {
    uint8_t* keyMap = ProgrammingBytes(prog::kKeyMap);
    const uint8_t first = keyMap[run.firstSwapKey];
    keyMap[run.firstSwapKey] = keyMap[k];
    keyMap[k] = first;
    run.functionStep = 1;
    SetLine2(
        "DR\xF5"
        "CKE 1. TASTE");
    SaveArea(Area::ProgrammingData);
  }
  run.articleOfKey = prog::kNoArticle;
}

// 120: nothing in this register reads the flag; the register only keeps it.
void CutterFaultFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    AskForCode(PinCode());
    return;
  }
  run.cutterFaultMode = 1;
  EndFunction();
}

// 124: a data set is known by its heading lines, so it needs one.
void SaveDataSetFunction() {
  const char* reason = nullptr;
  if (!DataPresent()) {
    reason = "DATEN UNG\xF5LTIG!";
  } else if (HeadingLinesEmpty()) {
    reason = "MIETERTEXT FEHLT!";
  }
  if (reason != nullptr) {
    SetLine1("NICHT GESPEICHERT DA");
    SetLine2(reason);
    ShowNow();
  } else {
    SaveDataSet();
  }
  EndFunction();
}

// 125: lists the stored data sets and loads the one whose number is typed;
// only a cleared register takes one, so that nothing is overwritten.
void LoadDataSetFunction() {
  RunState& run = Run();
  if (DataPresent()) {
    SetLine1("AUFRUF NUR M\xEFGLICH");
    SetLine2("WENN DATEN GEL\xEFSCHT");
    ShowNow();
    EndFunction();
    return;
  }
  if (run.firstCall) run.functionStep = 0;
  if (run.functionStep == 0) {
    if (!PrintDataSetList()) {
      SetLine1("KEIN DATENSATZ");
      SetLine2("VORHANDEN!");
      ShowNow();
      EndFunction();
      return;
    }
    PrintReceiptFoot();
    SetLine1("DATENSATZ HOLEN");
    SetLine2("DATENSATZNUMMER:  --");
    ClearEntry();
    run.functionStep = 1;
    return;
  }
  run.entryLimit = 2;
  NumberEntry();
  switch (run.numberStatus) {
    case NumberStatus::Entered:
      LoadNumberedDataSet(EntryAmount() / 100);
      EndFunction();
      break;
    case NumberStatus::EnterEmpty:
    case NumberStatus::Cancelled: EndFunction(); break;
    default: break;
  }
}

// 147: frees every data set; the stored records stay until overwritten.
void InitDataSetsFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    AskForCode(LandlordCodeValue());
    return;
  }
  if (JournalCount() < run.journalCapacity) FreeAllDataSets();
  EndFunction();
}

// 142: the typed time is only shown; the register clock follows the PC.
void SetClockFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    run.textStart = 0;
    run.lettersAllowed = 1;
    ResetTextCursor();
    ClearEntry();
    run.functionStep = 0;
    AskForCode(LandlordCodeValue());
    SetLine1("UHR STELLEN");
    return;
  }
  TextEntry();
  switch (run.textStatus) {
    case TextStatus::EmptyText:
      run.entryLimit = 16;
      SetDeviceText(run.textLine.data(), run.textLine.size(), "DD.MM.YYYY HH:MM");
      break;
    case TextStatus::Text:
      TakeClockEntry();
      EndFunction();
      break;
    case TextStatus::Back:
    case TextStatus::EnterEmpty: EndFunction(); break;
    default: break;
  }
}

}  // namespace ferli
