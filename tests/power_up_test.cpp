// SPDX-License-Identifier: GPL-3.0-or-later
// The start of the register from its memory, the default programming and the
// fields derived from the programming data.
#include "power_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli {
namespace {

// Device points into the register's memory itself, while SystemBytes, ArticleBytes and their kin
// reach the working copies. An expectation through Device therefore holds once a change has been
// saved, and a value written through it bypasses the working copies. The offset is not checked
// against the memory's size.
uint8_t* Device(std::size_t offset) { return gImage.deviceMemory.data() + offset; }
uint8_t* DeviceSystem(std::size_t offset) { return Device(mem::kSystemBlock + offset); }
uint8_t* DeviceOperator(unsigned o) { return Device(mem::kOperatorRecords + mem::kOperatorRecordSize * o); }
// A counter entry is found by adding three strides: the operator's block, the article's group
// inside it and the entry inside that group. Each entry holds a triple of 16-bit values.
uint8_t* DeviceCounter(unsigned o, unsigned a, unsigned c) {
  return Device(mem::kCounterTable + mem::kCountersPerOperator * o + mem::kCountersPerArticle * a +
                mem::kCounterEntrySize * c);
}

// The string ends at the first zero byte, so the field must hold a terminator. Bytes behind it
// stay out of the comparison: "BIER\0PFAND" reads as "BIER".
std::string Text(const uint8_t* bytes) { return reinterpret_cast<const char*>(bytes); }

// Walks the strip from its first line until a null pointer ends it. Each line is copied into a
// string, so the result no longer depends on the memory behind the pointers. An empty strip gives
// an empty list.
std::vector<std::string> StripLines() {
  std::vector<std::string> lines;
  for (const uint8_t* line = FirstStripLine(); line != nullptr; line = NextStripLine()) {
    lines.push_back(Text(line));
  }
  return lines;
}

// Important values stand in memory three times in a row. All three copies are compared, since a
// save that reached just one of them would still look right when only the first is read.
void ExpectTripleU8(const uint8_t* at, uint8_t value) {
  EXPECT_EQ(at[0], value);
  EXPECT_EQ(at[1], value);
  EXPECT_EQ(at[2], value);
}
// The copies of a 16-bit value lie at offsets 0, 2 and 4, which makes a triple six bytes long.
void ExpectTripleU16(const uint8_t* at, uint16_t value) {
  EXPECT_EQ(LoadU16(at), value);
  EXPECT_EQ(LoadU16(at + 2), value);
  EXPECT_EQ(LoadU16(at + 4), value);
}
// Here the copies lie at offsets 0, 4 and 8, twelve bytes in all.
void ExpectTripleU32(const uint8_t* at, uint32_t value) {
  EXPECT_EQ(LoadU32(at), value);
  EXPECT_EQ(LoadU32(at + 4), value);
  EXPECT_EQ(LoadU32(at + 8), value);
}

class PowerUpTest : public ::testing::Test {
 protected:
  // gImage is global, so without the new image a test would start from what the previous one left.
  // PowerUp is not called here: some tests prepare the memory before it, others derive the
  // configuration without it.
  void SetUp() override { gImage = RegisterImage{}; }
};

TEST_F(PowerUpTest, AFreshMemoryGetsItsStartValues) {
  // The count starts at 41 so that the expected 42 proves an increment of the stored value rather
  // than a fixed start value.
  StoreU32(DeviceSystem(sys::kPowerUpCount), 41);
  PowerUp();
  // in the memory itself, not only in the working copies
  ExpectTripleU16(Device(mem::kPin), 58293);
  ExpectTripleU32(DeviceSystem(sys::kClock), 1669762800);
  ExpectTripleU16(DeviceSystem(sys::kDeviceNumber), 12345);
  EXPECT_EQ(*Device(prog::kPowerUpMarker), 255);
  ExpectTripleU8(DeviceSystem(sys::kOptions), 5);
  EXPECT_EQ(*DeviceSystem(sys::kPrintDarkness), 75);
  EXPECT_EQ(*DeviceSystem(sys::kDrawer), 1);
  EXPECT_EQ(*DeviceSystem(sys::kKeySpacing), 82);
  EXPECT_EQ(LoadU32(DeviceSystem(sys::kPowerUpCount)), 42u);
  // Taking the flag also clears it: the first call gives 1, the second 0. An additional call
  // placed before these two would break the test.
  EXPECT_EQ(TakePowerUpFlag(), 1);
  EXPECT_EQ(TakePowerUpFlag(), 0);

  const RunState& run = gImage.run;
  EXPECT_EQ(run.mode, kModeIdle);
  EXPECT_EQ(run.presentedKey, kNoOperatorKey);
  EXPECT_EQ(*ProgrammingBytes(prog::kSavedFreeOperator), 255);
  EXPECT_EQ(run.displayDivisor, 10000u);
  EXPECT_EQ(run.lastReceiptLevel, kNoPriceLevel);
  EXPECT_EQ(Text(run.bannerLine.data()), ",,,, FERLIDANTI  12345 ,,,,");
  // the power-up shows nothing by itself
  EXPECT_EQ(Text(PcLine1()), "");

  // Umlauts are single Windows-1252 bytes, \xC4 for Ä and \xDC for Ü. A hex escape swallows all
  // hex digits that follow, so a text with A to F right after the umlaut would need a split
  // literal. The list is compared as a whole, which also catches an additional or missing line.
  const std::vector<std::string> notice = {
      "ACHTUNG",
      "EINSATZ NUR IN GESCHLOS-",
      "SENEN R\xC4UMEN! VOR HITZE ",
      "SONNENLICHT UND N\xC4SSE   ",
      "SCH\xDCTZEN. VIEL ERFOLG!  ",
      std::string(27, ' '),
      "GER\xC4T 12345 0 V470",
      std::string(27, '~'),
  };
  EXPECT_EQ(StripLines(), notice);
}

TEST_F(PowerUpTest, KeepsGoodValuesAndCorrectsBadSettings) {
  WriteTripleU16(Device(mem::kPin), 11111);
  WriteTripleU32(DeviceSystem(sys::kClock), 1797595200);
  // The number is stored in 16 bits as two's complement, so -3 becomes 65533 in memory. The strip
  // must turn it back and print "-3".
  WriteTripleU16(DeviceSystem(sys::kPowerUpNumber), static_cast<uint16_t>(-3));
  // Two of these values sit right on a limit: darkness 50 is kept while 49 is replaced, and key
  // spacing 92 is kept while 93 is replaced. The tenant index 4 is likewise kept while 5 goes back
  // to 0.
  const struct {
    std::size_t offset;
    uint8_t stored, after;
  } settings[] = {
      {sys::kPrintDarkness, 50, 50},
      {sys::kDrawer, 1, 1},
      {sys::kKeySpacing, 92, 92},
  };
  for (const auto& s : settings) *DeviceSystem(s.offset) = s.stored;
  *DeviceSystem(sys::kTenantIndex) = 4;
  PowerUp();
  ExpectTripleU16(Device(mem::kPin), 11111);
  ExpectTripleU32(DeviceSystem(sys::kClock), 1797595200);
  for (const auto& s : settings) EXPECT_EQ(*DeviceSystem(s.offset), s.after) << s.offset;
  EXPECT_EQ(*DeviceSystem(sys::kTenantIndex), 4);
  // Index 6 is the device line of the power-up notice. With at() a shorter strip ends the test
  // with an exception instead of reading past the list.
  EXPECT_EQ(StripLines().at(6), "GER\xC4T 12345 -3 V470");

  // Each value lies just outside what is accepted, on both sides where there are two. Darkness 49
  // and 101 both become 75, and spacing 71 and 93 both become 82.
  const struct {
    std::size_t offset;
    uint8_t stored, after;
  } bad[] = {
      {sys::kPrintDarkness, 49, 75}, {sys::kPrintDarkness, 101, 75}, {sys::kDrawer, 0, 1},      {sys::kDrawer, 2, 1},
      {sys::kKeySpacing, 71, 82},    {sys::kKeySpacing, 93, 82},     {sys::kTenantIndex, 5, 0},
  };
  for (const auto& s : bad) {
    *DeviceSystem(s.offset) = s.stored;
    // The image is not reset between the entries. Each power-up corrects its one bad setting, so
    // the next entry again starts with the others in range.
    PowerUp();
    EXPECT_EQ(*DeviceSystem(s.offset), s.after) << s.offset << " stored as " << int{s.stored};
  }
}

TEST_F(PowerUpTest, ClearAllDataPutsTheDefaults) {
  PowerUp();
  // programming that the clearing must undo
  test::ProgramArticle(3, {.key = 5, .name = "BIER", .prices = {250, 300, 400}});
  test::ProgramOperator(2, {.keyNumber = 7, .name = "ANNA", .priceLevel = 2, .privilege = 1});
  SetDeviceText(HeadingLine(0), prog::kTextSize, "WIRT MEIER");
  SetDeviceText(HeadingLine(1), prog::kTextSize, "DATUM");
  SetDeviceText(CurrencyName(1), prog::kCurrencyNameSize, "CHF");
  SetDeviceText(TaxNumberText(), prog::kTextSize, "123/456");
  // The rate carries four decimals and the commission two: 20000 is 2.0000 and 1250 is 12.50.
  SetExchangeRate(20000);
  SetCommission(1250);
  // These four settings are put to the opposite of the defaults expected after the clearing, so an
  // untouched setting cannot pass for a restored one.
  SetFreeReceiptsSetting(false);
  SetAutoPrintListSetting(true);
  SetShowSumSetting(false);
  SetTurboModeSetting(true);
  *SystemBytes(sys::kTenantIndex) = 3;
  // Operator 2 has key number 7, and deriving turns that into operator mode.
  DeriveConfiguration();
  SaveArea(Area::ProgrammingData);
  SaveArea(Area::PinArea);
  // Guards the later expectation that operator mode is off, which would prove nothing if it had
  // never been on.
  ASSERT_TRUE(gImage.run.operatorMode);

  ClearAllData();

  ExpectTripleU16(Device(mem::kPin), 58293);
  ExpectTripleU16(Device(mem::kVoucherCounter), 0);
  ExpectTripleU16(Device(mem::kCommission), 0);
  EXPECT_EQ(LoadU32(Device(mem::kExchangeRate)), 10000u);
  EXPECT_FALSE(IsDataPresent());
  EXPECT_EQ(*Device(prog::kKeyBeep), 1);
  EXPECT_EQ(Text(Device(prog::kTaxNumber)), "");
  EXPECT_EQ(Text(Device(prog::kBaseCurrency)), "EUR");
  EXPECT_EQ(Text(Device(prog::kSecondCurrency)), "EUR");
  EXPECT_EQ(*Device(prog::kFreeReceipts), 1);
  EXPECT_EQ(*Device(prog::kAutoPrintList), 0);
  EXPECT_EQ(*Device(prog::kShowSum), 1);
  EXPECT_EQ(*Device(prog::kTurboMode), 0);
  for (unsigned l = 0; l < 3; ++l) {
    EXPECT_EQ(Text(Device(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * l)),
              "PREISSTUFE " + std::to_string(l + 1));
  }
  for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(Text(Device(prog::kHeadingLines + prog::kTextSize * k)), "");
  // An unused key needs its own marker, because 0 is a valid article number and would put article
  // 0 on the key.
  for (unsigned k = 0; k < prog::kKeyCount; ++k) EXPECT_EQ(*Device(prog::kKeyMap + k), prog::kNoArticle);

  const uint8_t* article = Device(prog::kArticles + prog::kArticleRecordSize * 3);
  EXPECT_EQ(Text(article + art::kName), "");
  EXPECT_EQ(article[art::kCounter], 30);
  EXPECT_EQ(article[art::kValidPrices], 0);
  EXPECT_EQ(article[art::kActive], 0);
  EXPECT_EQ(article[art::kOwnIndex], 3);
  // An article has one triple per price level, 3 times 6 or 18 bytes. Level 1 of article 3
  // therefore starts at 18 * 3 + 6 * 1 = 60. The value 65535 marks a level without a price.
  for (unsigned l = 0; l < 3; ++l) ExpectTripleU16(Device(mem::kPriceTable + 18 * 3 + 6 * l), 65535);
  // A combination has a single price, so the stride per article is one triple of six bytes.
  ExpectTripleU16(Device(mem::kCombinationPrices + 6 * 3), 65535);

  // Records 0, 2 and 11 are ordinary operators, and 2 is the one programmed above. Records 12 to
  // 14 carry fixed names and start with price level 0 and mode 1; 14 differs from the other two by
  // having no privilege.
  const struct {
    unsigned o;
    const char* name;
    uint8_t level, mode, privilege;
  } operators[] = {
      {0, "", 1, 2, 0},        {2, "", 1, 2, 0},           {11, "", 1, 2, 0}, {12, "GESAMTDATEN", 0, 1, 1},
      {13, "GRATIS", 0, 1, 1}, {14, "STORNIERT", 0, 1, 0},
  };
  for (const auto& o : operators) {
    const uint8_t* record = DeviceOperator(o.o);
    EXPECT_EQ(Text(record + op::kName), o.name) << o.o;
    EXPECT_EQ(record[op::kKeyNumber], op::kNoKey) << o.o;
    EXPECT_EQ(record[op::kDefaultPriceLevel], o.level) << o.o;
    EXPECT_EQ(record[op::kOperatingMode], o.mode) << o.o;
    EXPECT_EQ(record[op::kPrivilege], o.privilege) << o.o;
  }
  EXPECT_FALSE(gImage.run.operatorMode);
  EXPECT_EQ(CurrentOperatorNumber(), op::kTotalsOperator);
  ExpectTripleU8(Device(prog::kCurrentOperator), op::kTotalsOperator);

  // the tenant's heading went into the tenant history
  EXPECT_EQ(Text(DeviceSystem(sys::kTenantHistory + prog::kTextSize * 3)), "WIRT MEIER");
  // The heading goes into the slot of the current index, which then advances. Index 3 fills slot 3
  // and becomes 4; the next clearing fills slot 4 and wraps to 0, so the history is a ring of
  // five.
  EXPECT_EQ(*DeviceSystem(sys::kTenantIndex), 4);
  // The first clearing emptied the heading, so a new one is needed for the history to move on.
  SetDeviceText(HeadingLine(0), prog::kTextSize, "WIRT HUBER");
  ClearAllData();
  EXPECT_EQ(Text(DeviceSystem(sys::kTenantHistory + prog::kTextSize * 4)), "WIRT HUBER");
  EXPECT_EQ(*DeviceSystem(sys::kTenantIndex), 0);
  // without a heading the history stays as it is
  ClearAllData();
  EXPECT_EQ(*DeviceSystem(sys::kTenantIndex), 0);
  EXPECT_EQ(Text(DeviceSystem(sys::kTenantHistory)), "");
}

TEST_F(PowerUpTest, ClearAllDataClearsTheCountersAndAdvancesTheReportNumber) {
  PowerUp();
  WriteTripleU32(SystemBytes(sys::kReportNumber), 7);
  SaveArea(Area::SystemBlock);
  ClearAllData();
  ExpectTripleU32(DeviceSystem(sys::kReportNumber), 7);  // nothing to clear

  // Both values go straight into the register's memory without SaveArea. Although two areas hold
  // data, the report number advances once for the clearing, from 7 to 8.
  WriteTripleU16(DeviceCounter(4, 29, 3), 12);
  StoreU32(Device(mem::kOperatorTotals + mem::kOperatorTotalsSize * 14 + 32), 99);
  ClearAllData();
  ExpectTripleU16(DeviceCounter(4, 29, 3), 0);
  EXPECT_EQ(LoadU32(Device(mem::kOperatorTotals + mem::kOperatorTotalsSize * 14 + 32)), 0u);
  ExpectTripleU32(DeviceSystem(sys::kReportNumber), 8);
}

// ---- derived configuration --------------------------------------------------

TEST_F(PowerUpTest, ArticleKindsFollowTheirNames) {
  // PFAND anywhere in the name makes a deposit and wins over SCHUBLADE, whichever comes first. A
  // space inside the word breaks the match.
  const struct {
    const char* name;
    uint8_t kind;
  } cases[] = {
      {"BIER", art::kFlagOrdinary},
      {"PFAND", art::kFlagDeposit},
      {"LEERGUTPFANDFLASCHE", art::kFlagDeposit},
      {"SCHUBLADE", art::kFlagDrawer},
      {"SCHUBLADE MIT PFAND", art::kFlagDeposit},
      {"PFAND SCHUBLADE", art::kFlagDeposit},
      {"PFAN D", art::kFlagOrdinary},
  };
  unsigned a = 0;
  for (const auto& c : cases) {
    SetDeviceText(ArticleBytes(a) + art::kName, prog::kTextSize, c.name);
    // All kind bits are set beforehand, so deriving has to clear the wrong ones as well as set the
    // right one.
    ArticleBytes(a)[art::kFlags] = static_cast<uint8_t>(art::kFlagNoVoucher | art::kFlagKindBits);
    // Articles count up while keys count down: article 0 lies on key 29, article 6 on key 23. The
    // two numbers differ in each pair, so code that mixes them up fails.
    PutArticleOnKey(29 - a, a);
    ++a;
  }
  // a word behind the name's end does not count
  std::memcpy(ArticleBytes(a) + art::kName, "BIER\0PFAND", 10);
  PutArticleOnKey(29 - a, a);
  // an article on no key is left alone
  SetDeviceText(ArticleBytes(a + 1) + art::kName, prog::kTextSize, "PFAND");
  ArticleBytes(a + 1)[art::kFlags] = art::kFlagOrdinary;

  DeriveConfiguration();
  EXPECT_TRUE(IsDataPresent());
  for (unsigned i = 0; i < std::size(cases); ++i) {
    const uint8_t* article = ArticleBytes(i);
    // the print mode bits stay, exactly one kind bit is set
    EXPECT_EQ(article[art::kFlags], art::kFlagNoVoucher | cases[i].kind) << cases[i].name;
    EXPECT_EQ(article[art::kNameLength], std::strlen(cases[i].name)) << cases[i].name;
    EXPECT_EQ(article[art::kActive], 1);
  }
  EXPECT_EQ(ArticleBytes(a)[art::kFlags] & art::kFlagKindBits, art::kFlagOrdinary);
  EXPECT_EQ(ArticleBytes(a)[art::kNameLength], 4);
  // Its name holds PFAND, so the flag would have turned to deposit if the article had been derived
  // despite having no key.
  EXPECT_EQ(ArticleBytes(a + 1)[art::kFlags], art::kFlagOrdinary);
  EXPECT_EQ(ArticleBytes(a + 1)[art::kActive], 0);
}

TEST_F(PowerUpTest, CombinationKindsAndUsedPriceLevels) {
  uint8_t* cola = ArticleBytes(0);
  SetDeviceText(cola + art::kName, prog::kTextSize, "COLA");
  SetDeviceText(cola + art::kCombinationName, prog::kTextSize, "FLASCHENPFAND");
  cola[art::kHasCombination] = 1;
  cola[art::kCombinationFlags] = static_cast<uint8_t>(art::kFlagNoVoucher | art::kFlagOrdinary);
  // Bit l stands for price level l. The articles on keys use 0b101 and 0b001, together levels 0
  // and 2, and those two must be marked as used.
  cola[art::kValidPrices] = 0b101;
  PutArticleOnKey(0, 0);
  uint8_t* tea = ArticleBytes(1);
  SetDeviceText(tea + art::kName, prog::kTextSize, "TEE");
  SetDeviceText(tea + art::kCombinationName, prog::kTextSize, "ZITRONE");
  tea[art::kHasCombination] = 1;
  tea[art::kValidPrices] = 0b001;
  PutArticleOnKey(1, 1);
  // not on a key: its level does not count
  ArticleBytes(2)[art::kValidPrices] = 0b010;
  // stale level-used bytes are recomputed
  PriceLevelText(1)[14] = 1;

  DeriveConfiguration();
  // The combination is classified by its own name, not by the article's: COLA has no PFAND in it,
  // FLASCHENPFAND does. The ordinary bit set before must go and the print mode bit must stay.
  EXPECT_EQ(cola[art::kCombinationFlags], art::kFlagNoVoucher | art::kFlagDeposit);
  EXPECT_EQ(cola[art::kCombinationNameLength], 13);
  EXPECT_EQ(tea[art::kCombinationFlags], art::kFlagOrdinary);
  // Byte 14 lies behind the level text's last place for a terminator, byte 13, and records whether
  // an article on a key uses the level.
  EXPECT_EQ(PriceLevelText(0)[14], 1);
  EXPECT_EQ(PriceLevelText(1)[14], 0);
  EXPECT_EQ(PriceLevelText(2)[14], 1);
}

TEST_F(PowerUpTest, DeriveForcesTheTextTerminators) {
  // With X in each byte no text has an end of its own, so any zero found afterwards was put there
  // by deriving. The operator records are filled in the register's memory, where they are also
  // checked.
  std::memset(gImage.working.programming.data(), 'X', gImage.working.programming.size());
  std::memset(gImage.working.systemBlock.data(), 'X', gImage.working.systemBlock.size());
  std::memset(Device(mem::kOperatorRecords), 'X', mem::kOperatorRecordSize * mem::kOperatorNumbers);
  DeriveConfiguration();
  EXPECT_EQ(CurrencyName(0)[3], 0);
  EXPECT_EQ(CurrencyName(1)[3], 0);
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_EQ(LandlordText(k)[27], 0);
    EXPECT_EQ(HeadingLine(k)[27], 0);
    EXPECT_EQ(PriceLevelText(k)[13], 0);
  }
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    // An article record holds two places for a terminator, at bytes 27 and 63.
    EXPECT_EQ(ArticleBytes(a)[27], 0);
    EXPECT_EQ(ArticleBytes(a)[63], 0);
  }
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) EXPECT_EQ(DeviceOperator(o)[13], 0) << o;
  // "DATUM" is nowhere, every heading reads XXX...
  EXPECT_EQ(gImage.run.headingFlags, 0);
  SetDeviceText(HeadingLine(1), prog::kTextSize, "AM DATUM");
  DeriveConfiguration();
  EXPECT_EQ(gImage.run.headingFlags, 0b010);
}

TEST_F(PowerUpTest, OperatorModeFollowsTheKeyNumbers) {
  PowerUp();
  ClearAllData();
  // After the clearing, operator 5 is the one with a key number. That is enough for operator mode,
  // and taking it away below switches the mode off again.
  test::ProgramOperator(5, {.keyNumber = 31});
  SetCurrentOperatorNumber(op::kFreeOperator);
  DeriveConfiguration();
  EXPECT_TRUE(gImage.run.operatorMode);
  EXPECT_EQ(CurrentOperatorNumber(), op::kFreeOperator);

  test::ProgramOperator(5, {.keyNumber = op::kNoKey});
  // Set beforehand so that the reset on leaving operator mode can be seen.
  gImage.run.waitingForKey = 1;
  DeriveConfiguration();
  EXPECT_FALSE(gImage.run.operatorMode);
  EXPECT_EQ(gImage.run.waitingForKey, 0);
  EXPECT_EQ(CurrentOperatorNumber(), op::kTotalsOperator);
  EXPECT_EQ(gImage.run.currentSlot, 1);
}

// ---- demo mode and loaded memories ----------------------------------------------

TEST(PowerUpScenario, DemoBookingsAreUndoneByThePowerUp) {
  test::Scenario s;
  test::ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, test::kNoPrice, test::kNoPrice}});
  test::FinishProgramming();
  WriteTripleU16(CounterEntryBytes(op::kTotalsOperator, 0, 0), 4);
  SaveArea(Area::CounterEntry, op::kTotalsOperator, 0, 0);
  WriteTripleU8(SystemBytes(sys::kDemoMode), 1);
  SaveArea(Area::SystemBlock);
  // Read before the sale, so that the comparison at the end covers both the sale and the power-up.
  const uint32_t repairs = LoadU32(SystemBytes(sys::kRepairCount));

  const test::ScenarioResult sold = s.Keys("AAAe");
  EXPECT_NE(std::find(sold.printed.begin(), sold.printed.end(), "DEMO AKTIV"), sold.printed.end());
  const uint8_t* counter = DeviceCounter(op::kTotalsOperator, 0, 0);
  // The three beers raise the counter from 4 to 7, but in demo mode just the first copy is
  // written. The other two keep the value from before the demo.
  EXPECT_EQ(LoadU16(counter), 7);
  EXPECT_EQ(LoadU16(counter + 2), 4);
  EXPECT_EQ(LoadU16(counter + 4), 4);

  // The power-up settles differing copies by majority: 7, 4, 4 becomes 4 in all three. This takes
  // the demo booking back and counts as one repair.
  PowerUp();
  ExpectTripleU16(counter, 4);
  ExpectTripleU8(DeviceSystem(sys::kDemoMode), 0);
  EXPECT_FALSE(DemoModeOn());
  EXPECT_EQ(LoadU32(DeviceSystem(sys::kRepairCount)), repairs + 1);
}

TEST(PowerUpScenario, AMemoryFullOfGarbageStartsAndSells) {
  // With one byte everywhere the three copies of a value agree, so the majority cannot tell that
  // they are garbage. The range checks have to catch it: 255, 128 and 29 are all out of range for
  // the settings below.
  for (const uint8_t fill : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x1D}}) {
    test::Scenario s;
    gImage.deviceMemory.fill(fill);
    gImage.dataSetStore.fill(fill);
    PowerUp();
    EXPECT_EQ(*DeviceSystem(sys::kPrintDarkness), 75) << int{fill};
    EXPECT_EQ(*DeviceSystem(sys::kDrawer), 1);
    EXPECT_EQ(*DeviceSystem(sys::kKeySpacing), 82);
    EXPECT_EQ(*DeviceSystem(sys::kTenantIndex), 0);
    ExpectTripleU8(DeviceSystem(sys::kOptions), 5);
    // Just the lower limit is checked, since a garbage clock may be a late but acceptable time: a
    // fill of 0x80 reads as 2155905152.
    EXPECT_GE(LoadU32(DeviceSystem(sys::kClock)), sys::kEarliestClock);
    EXPECT_NE(Pin(), 0);

    // The keys mix sales, operator keys and numbers without a meaningful order. What counts is
    // that the register keeps running, that both display lines stay exactly 20 characters long and
    // that no printed line exceeds the strip's 27.
    const test::ScenarioResult r = s.Keys("{T 1}A3B^kAabcd12.5e{K 1}{K 254}mxiAfel103e12345eA{T 6}1{T 6}/g");
    EXPECT_EQ(r.line1.size(), 20u);
    EXPECT_EQ(r.line2.size(), 20u);
    for (const std::string& line : r.printed) EXPECT_LE(line.size(), 27u);
  }
}

}  // namespace
}  // namespace ferli
