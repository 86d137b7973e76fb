// SPDX-License-Identifier: GPL-3.0-or-later
#include "power_up.h"

#include <cstdio>
#include <cstring>

#include "access_codes.h"
#include "core_hooks.h"
#include "counter_clearing.h"
#include "device_text.h"
#include "display.h"
#include "journal.h"
#include "majority_repair.h"
#include "memory_areas.h"
#include "printer.h"
#include "sales.h"

namespace ferli {

namespace {

// Starts the register from its stored memory, resets its data to default values and derives the
// run state from the stored configuration. PowerUp loads the areas, votes the triples, saves the
// result and then prepares settings, receipt and printer. ClearAllData writes defaults into the
// WorkingSet and saves them area by area. Both call DeriveConfiguration, which rebuilds active
// articles, article kinds and operator mode from the key map, names and operator keys. Saves write
// whole areas, so loading has to come before any change.
void CorrectSetting(std::size_t offset, uint8_t lowest, uint8_t highest, uint8_t fallback) {
  uint8_t& value = *SystemBytes(offset);
  if (value < lowest || value > highest) value = fallback;
}

void PrepareBanner() {
  char text[40];
  // The number is padded to five places, enough for the largest u16, 65535, so the banner keeps
  // its length: 42 prints as three spaces and 42.
  std::snprintf(text, sizeof text, ",,,, FERLIDANTI  %5u ,,,,", unsigned{DeviceNumber()});
  SetDeviceText(Run().bannerLine.data(), Run().bannerLine.size(), text);
}

void PrintPowerUpNotice() {
  PrintText("ACHTUNG");
  PrintText("EINSATZ NUR IN GESCHLOS-");
  // Splitting the literal ends the hex escape, which would otherwise take in any hex digits that
  // follow it. The escapes are single-byte codes of the device's character set, not UTF-8.
  PrintText(
      "SENEN R\xE1"
      "UMEN! VOR HITZE ");
  PrintText(
      "SONNENLICHT UND N\xE1"
      "SSE   ");
  PrintText(
      "SCH\xF5"
      "TZEN. VIEL ERFOLG!  ");
  PrintBlankLine();
  char text[48];
  // The stored u16 is read as signed here, so 65535 prints as -1.
  std::snprintf(text, sizeof text,
                "GER\xE1"
                "T %u %d V%u",
                unsigned{DeviceNumber()}, int{LoadI16(SystemBytes(sys::kPowerUpNumber))}, kSoftwareVersion);
  PrintText(text);
  PrintReceiptFoot();
}

void ClearArticle(unsigned a) {
  uint8_t* article = ArticleBytes(a);
  std::memset(article + art::kName, 0, prog::kTextSize);
  std::memset(article + art::kCombinationName, 0, prog::kTextSize);
  // The price is set to the largest u16 and the mask of valid levels to 0, so no level counts as
  // valid.
  for (unsigned level = 0; level < 3; ++level) WriteTripleU16(PriceBytes(a, level), 65535);
  article[art::kValidPrices] = 0;
  article[art::kCounter] = 30;
  article[art::kQuantity] = 0;
  article[art::kActive] = 0;
  article[art::kNameLength] = 0;
  article[art::kFlags] = 0;
  article[art::kBooked] = 0;
  article[art::kHasCombination] = 0;
  article[art::kCombinationNameLength] = 0;
  article[art::kCombinationFlags] = 0;
  article[art::kOwnIndex] = static_cast<uint8_t>(a);
  WriteTripleU16(CombinationPriceBytes(a), 65535);
  // Clears the entry of key a, not the keys that lead to article a. The map is empty once all 30
  // articles have been cleared, because there are as many keys as articles.
  ProgrammingBytes(prog::kKeyMap)[a] = prog::kNoArticle;
}

void ResetOperator(unsigned o, const char* name, uint8_t level, uint8_t mode, uint8_t privilege) {
  // The clearing time is not set below. Without this load, the save would store the time of
  // whichever operator was last in the slot.
  LoadArea(Area::OperatorRecord, o);
  uint8_t* record = OperatorBytes(o);
  SetDeviceText(record + op::kName, op::kNameSize, name);
  record[op::kKeyNumber] = op::kNoKey;
  record[op::kDefaultPriceLevel] = level;
  record[op::kOperatingMode] = mode;
  record[op::kPrivilege] = privilege;
  SaveArea(Area::OperatorRecord, o);
}

// The first heading line names the tenant: it goes into the tenant history
// before the headings are cleared.
void KeepTenantText() {
  const uint8_t* firstHeading = ProgrammingBytes(prog::kHeadingLines);
  // An empty heading adds no entry and leaves the index where it is, so older tenants are not
  // pushed out by blanks.
  if (firstHeading[0] == 0) return;
  const std::size_t index = *SystemBytes(sys::kTenantIndex) % sys::kTenantHistoryEntries;
  std::memcpy(SystemBytes(sys::kTenantHistory + prog::kTextSize * index), firstHeading, prog::kTextSize);
  // Saving also advances the index: a text stored at entry 4 is followed by one at entry 0, which
  // replaces the oldest.
  SaveArea(Area::TenantTexts);
}

void SetArticleKinds(uint8_t* article) {
  article[art::kNameLength] = static_cast<uint8_t>(DeviceTextLength(article + art::kName, prog::kTextSize));
  unsigned kind = art::kFlagOrdinary;
  // A name with both words counts as deposit, because this test comes first.
  if (ContainsText(article + art::kName, "PFAND", prog::kTextSize)) {
    kind = art::kFlagDeposit;
  } else if (ContainsText(article + art::kName, "SCHUBLADE", prog::kTextSize)) {
    kind = art::kFlagDrawer;
  }
  // Flags 0x19 on a deposit article become 0x18 | 0x02 = 0x1A: the kind changes and the two upper
  // flags stay.
  article[art::kFlags] = static_cast<uint8_t>((article[art::kFlags] & ~art::kFlagKindBits) | kind);
  // Without a combination, its stored length and flags are left as they are.
  if (article[art::kHasCombination] != 1) return;
  article[art::kCombinationNameLength] =
      static_cast<uint8_t>(DeviceTextLength(article + art::kCombinationName, prog::kTextSize));
  const unsigned combinationKind =
      ContainsText(article + art::kCombinationName, "PFAND", prog::kTextSize) ? art::kFlagDeposit : art::kFlagOrdinary;
  article[art::kCombinationFlags] = static_cast<uint8_t>((article[art::kCombinationFlags] & ~0x03u) | combinationKind);
}

void ForceTerminators() {
  *ProgrammingBytes(prog::kBaseCurrency + 3) = 0;
  *ProgrammingBytes(prog::kSecondCurrency + 3) = 0;
  for (unsigned k = 0; k < 3; ++k) {
    *SystemBytes(sys::kLandlordTexts + prog::kTextSize * k + 27) = 0;
    uint8_t* levelText = ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * k);
    levelText[13] = 0;
    // This is the flag byte for a level in use. It is cleared here and set again later in
    // DeriveConfiguration, so the order of the two matters.
    levelText[14] = 0;
    *ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * k + 27) = 0;
  }
  // Records go through shared slots, so each is saved before the next is loaded. This writes to
  // DeviceMemory at once, unlike the other terminators, which stay in the WorkingSet until their
  // area is saved.
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    LoadArea(Area::OperatorRecord, o);
    OperatorBytes(o)[op::kNameSize - 1] = 0;
    SaveArea(Area::OperatorRecord, o);
  }
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    ArticleBytes(a)[art::kName + 27] = 0;
    ArticleBytes(a)[art::kCombinationName + 27] = 0;
  }
}

}  // namespace

// The last four loads read parts of blocks that are already loaded. Operator records and counters
// are not loaded here, since their slots hold one operator at a time.
void LoadStoredAreas() {
  LoadArea(Area::SystemBlock);
  LoadArea(Area::ProgrammingData);
  LoadArea(Area::ExchangeRate);
  LoadArea(Area::PinArea);
  LoadArea(Area::TenantIndex);
  LoadArea(Area::KeyBeep);
  LoadArea(Area::ReportNumber);
  LoadArea(Area::Commission);
}

// Reading clears the flag, so the first call after PowerUp returns 1 and later calls return 0.
uint8_t TakePowerUpFlag() {
  const uint8_t flag = Run().powerUpFlag;
  Run().powerUpFlag = 0;
  return flag;
}

void PowerUp() {
  // WorkingSet and run state start empty, while DeviceMemory keeps its contents for the loads
  // below.
  gImage.working = WorkingSet{};
  gImage.run = RunState{};
  RunState& run = Run();
  run.journalCapacity = mem::kJournalCapacity;
  ClearStrip();
  run.powerUpFlag = 1;

  LoadStoredAreas();
  // The index selects an entry in the tenant history, so a value of 5 or more is set back to 0
  // before it is used.
  if (*SystemBytes(sys::kTenantIndex) >= sys::kTenantHistoryEntries) {
    *SystemBytes(sys::kTenantIndex) = 0;
    SaveArea(Area::TenantIndex);
  }
  *ProgrammingBytes(prog::kPowerUpMarker) = 255;
  SaveArea(Area::PowerUpMarker);
  // All three copies are written before the vote, so differing stored copies of this number do not
  // add to the repair count.
  WriteTripleU16(SystemBytes(sys::kDeviceNumber), kFactoryDeviceNumber);

  run.printJob = 0;
  run.receiptTotal = 0;
  run.lastReceiptLevel = kNoPriceLevel;
  run.functionNumber = 0;
  run.pendingSave = 0;
  uint8_t* powerUps = SystemBytes(sys::kPowerUpCount);
  StoreU32(powerUps, LoadU32(powerUps) + 1);

  // Must come after the loads, since it votes on the WorkingSet, and before the saves that store
  // the corrected values.
  MajorityRepair();
  // ClockSeconds reads the first copy, so the test makes sense once the vote has settled which
  // value is right.
  if (ClockSeconds() < sys::kEarliestClock) WriteTripleU32(SystemBytes(sys::kClock), sys::kEarliestClock);
  SaveArea(Area::SystemBlock);
  SaveArea(Area::ProgrammingData);
  SaveArea(Area::Commission);
  // A PIN of 0 counts as not set and gets the configured default, in time for the save that
  // follows.
  if (Pin() == 0) WriteTripleU16(gImage.working.pinArea.data(), TypedCode(ConfiguredAccessCodes().defaultPin));
  SaveArea(Area::PinArea);

  DeriveConfiguration();
  run.serviceFlag = 0;
  run.testOrder = 0;
  run.presentedKey = kNoOperatorKey;
  *ProgrammingBytes(prog::kSavedFreeOperator) = 255;
  // DeriveConfiguration has just worked out the operator mode. With at least one assigned key, the
  // register starts by waiting for an operator.
  if (run.operatorMode) run.waitingForKey = 1;
  run.changeAmount = 0;

  UseBaseCurrency();
  ResetLinkState();
  run.outgoingRequest = kNoOutgoing;

  CorrectSetting(sys::kPrintDarkness, 50, 100, 75);
  CorrectSetting(sys::kDrawer, 1, 1, 1);
  CorrectSetting(sys::kKeySpacing, 72, 92, 82);

  StartNewReceipt();
  // The stored options are replaced on each start, so a change to them lasts until the next
  // power-up. The save below also stores the three settings corrected above.
  WriteTripleU8(SystemBytes(sys::kOptions), sys::kOptionBookCounters | sys::kOptionCalculator);
  SaveArea(Area::SystemBlock);

  PrepareBanner();
  Cut();
  PrintPowerUpNotice();
  SaveArea(Area::SystemBlock);
  RequestStripRedraw();
}

void ClearAllData() {
  ClearAllCounters();
  const uint16_t defaultPin = TypedCode(ConfiguredAccessCodes().defaultPin);
  uint8_t* pinArea = gImage.working.pinArea.data();
  WriteTripleU16(pinArea + (mem::kPin - mem::kPinArea), defaultPin);
  *ProgrammingBytes(prog::kDataPresent) = 0;
  *ProgrammingBytes(prog::kKeyBeep) = 1;
  WriteTripleU16(pinArea + (mem::kVoucherCounter - mem::kPinArea), 0);
  std::memset(ProgrammingBytes(prog::kTaxNumber), 0, prog::kTextSize);
  WriteTripleU16(pinArea + (mem::kCommission - mem::kPinArea), 0);
  SaveArea(Area::Commission);

  for (unsigned l = 0; l < 3; ++l) {
    char text[16];
    std::snprintf(text, sizeof text, "PREISSTUFE %u", l + 1);
    SetDeviceText(ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * l), 14, text);
  }
  for (unsigned a = 0; a < prog::kArticleCount; ++a) ClearArticle(a);
  // The twelve operators start without name or key, which makes DeriveConfiguration switch
  // operator mode off below.
  for (unsigned o = 0; o < op::kOperators; ++o) ResetOperator(o, "", 1, 2, 0);
  ResetOperator(op::kTotalsOperator, "GESAMTDATEN", 0, 1, 1);
  ResetOperator(op::kFreeOperator, "GRATIS", 0, 1, 1);
  ResetOperator(op::kCancelledOperator, "STORNIERT", 0, 1, 0);

  Run().operatorMode = 0;
  KeepTenantText();
  std::memset(ProgrammingBytes(prog::kHeadingLines), 0, 3 * prog::kTextSize);
  SetDeviceText(ProgrammingBytes(prog::kBaseCurrency), prog::kCurrencyNameSize, "EUR");
  SetDeviceText(ProgrammingBytes(prog::kSecondCurrency), prog::kCurrencyNameSize, "EUR");
  StoreU32(gImage.working.exchangeRate.data(), 10000);
  *ProgrammingBytes(prog::kFreeReceipts) = 1;
  *ProgrammingBytes(prog::kAutoPrintList) = 0;
  *ProgrammingBytes(prog::kShowSum) = 1;
  *ProgrammingBytes(prog::kTurboMode) = 0;
  SetCurrentOperatorNumber(op::kTotalsOperator);

  // The key map is empty by now, so no article becomes active and the data flag stays 0. It runs
  // before the saves so that the derived bytes are stored too.
  DeriveConfiguration();
  SaveArea(Area::ProgrammingData);
  SaveArea(Area::PinArea);
  SaveArea(Area::ExchangeRate);
  *ProgrammingBytes(prog::kDataPresent) = 0;

  SetRecordKind(record::kDataCleared);
  AppendJournalRecord();
  // Set to 0 after the append, so the record of the clearing itself is not included in the count.
  WriteTripleU16(SystemBytes(sys::kJournalCount), 0);
  SaveArea(Area::JournalCount);
}

void DeriveConfiguration() {
  RunState& run = Run();
  ForceTerminators();

  run.headingFlags = 0;
  for (unsigned k = 0; k < 3; ++k) {
    // Bit k stands for heading line k: the word in the first and third line gives 1 + 4 = 5.
    if (ContainsText(ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * k), "DATUM", prog::kTextSize)) {
      run.headingFlags = static_cast<uint8_t>(run.headingFlags | (1u << k));
    }
  }

  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    // Everything is set inactive first, so an article that has lost its last key does not stay
    // active.
    ArticleBytes(a)[art::kActive] = 0;
    ArticleBytes(a)[art::kOwnIndex] = static_cast<uint8_t>(a);
  }
  const uint8_t* keyMap = ProgrammingBytes(prog::kKeyMap);
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    // ArticleBytes would wrap 30 to article 0 and activate the wrong one.
    if (keyMap[k] >= prog::kArticleCount) continue;
    ArticleBytes(keyMap[k])[art::kActive] = 1;
    *ProgrammingBytes(prog::kDataPresent) = 1;
  }

  if (*ProgrammingBytes(prog::kDataPresent) != 0) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      uint8_t* article = ArticleBytes(a);
      if (article[art::kActive] != 1) continue;
      SetArticleKinds(article);
      for (unsigned l = 0; l < 3; ++l) {
        // With valid prices 5, levels 0 and 2 are marked as in use. One active article is enough
        // to mark a level.
        if (((unsigned{article[art::kValidPrices]} >> l) & 1u) != 0) {
          ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * l)[14] = 1;
        }
      }
    }
  }

  run.operatorMode = 0;
  // The loop runs through all twelve without stopping early, so slot 0 holds the record of
  // operator 11 afterwards. Code that needs another operator must load it again.
  for (unsigned o = 0; o < op::kOperators; ++o) {
    LoadArea(Area::OperatorRecord, o);
    if (OperatorBytes(o)[op::kKeyNumber] < op::kNoKey) run.operatorMode = 1;
  }
  // Without assigned keys nobody could sign on, so waiting ends and sales go to the totals
  // operator. The new number is set in the WorkingSet and not saved here.
  if (!run.operatorMode) {
    run.waitingForKey = 0;
    SetCurrentOperatorNumber(op::kTotalsOperator);
  }
}

}  // namespace ferli
