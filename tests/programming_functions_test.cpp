// SPDX-License-Identifier: GPL-3.0-or-later
// The programming functions run on the register's keys as the console
// register runs them: the prompts on the display, then the data that the
// function left in the register's memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "display_case.h"
#include "programming_functions.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

// ---- helpers ---------------------------------------------------------------------------

// The prompts of the programming functions, shown after their keys.
using Prompt = DisplayCase;
void ExpectPrompt(const ScenarioResult& r, const Prompt& p) { ExpectDisplay(r, p); }

// The pointer aims into the global image and copies nothing, so a later read through it shows what
// the register has written since. The offset counts from the start of DeviceMemory and is not
// checked.
const uint8_t* Stored(std::size_t deviceOffset) { return gImage.deviceMemory.data() + deviceOffset; }

// Reads up to the first NUL or up to size bytes, whichever comes first. A text that fills its
// field without a NUL is returned whole, while bytes behind a NUL stay unseen; a test that cares
// about those looks at them through Stored.
std::string StoredText(std::size_t deviceOffset, std::size_t size) {
  const uint8_t* text = Stored(deviceOffset);
  std::string result;
  // The bound is tested before the byte, so a field without a NUL is not read past its end.
  for (std::size_t i = 0; i < size && text[i] != 0; ++i) result += static_cast<char>(text[i]);
  return result;
}

// A TripleValue u16 in DeviceMemory, with all three copies agreeing.
uint16_t StoredTriple16(std::size_t deviceOffset) {
  // The copy at the offset itself is the reference for the two at +2 and +4. A mismatch fails the
  // test without stopping it, and the reference value is returned all the same.
  const uint16_t value = LoadU16(Stored(deviceOffset));
  EXPECT_EQ(LoadU16(Stored(deviceOffset + 2)), value) << "first copy at " << deviceOffset;
  EXPECT_EQ(LoadU16(Stored(deviceOffset + 4)), value) << "second copy at " << deviceOffset;
  return value;
}

// The rate is one u32 in ten-thousandths: 10000 is one to one, 10500 is 1.05. Unlike the
// commission and the PIN it is read here as a single value, without a comparison of copies.
uint32_t StoredRate() { return LoadU32(Stored(mem::kExchangeRate)); }

// Lines count from 0, so the three heading lines are 0, 1 and 2.
std::size_t HeadingAt(unsigned line) { return prog::kHeadingLines + prog::kTextSize * line; }
// The level is an index from 0: index 0 holds the text whose default is "PREISSTUFE 1".
std::size_t PriceLevelTextAt(unsigned level) { return prog::kPriceLevelTexts + prog::kPriceLevelTextSize * level; }
// The offset of these texts is relative to the system block, so the start of the block has to be
// added before Stored can use it.
std::size_t LandlordTextAt(unsigned line) { return mem::kSystemBlock + sys::kLandlordTexts + prog::kTextSize * line; }
// The argument is the index of the record, from 0, and not the number of the operator's key:
// record 0 can hold key 5.
const uint8_t* StoredOperator(unsigned o) { return Stored(mem::kOperatorRecords + mem::kOperatorRecordSize * o); }
// The name lies at the very start of the record, so the offset of the record is also the offset of
// the name.
std::string StoredOperatorName(unsigned o) {
  return StoredText(mem::kOperatorRecords + mem::kOperatorRecordSize * o, op::kNameSize);
}

// The first character is the price level and columns 2 to 4 hold the base currency, so both change
// with the programming: an operator at level 2 sees "2 EUR" and a renamed currency takes the place
// of EUR.
constexpr const char* kIdle1 = "1 EUR           0.00";
constexpr const char* kIdle2 = "BESTELLUNG ENDE";
// Twenty dashes stand in the display for a text line that is empty.
constexpr const char* kNoText = "--------------------";

// ---- 100 currencies and exchange rate -------------------------------------------------------

struct RateCase {
  const char* typed;
  // The expected rate in ten-thousandths of a unit; 0 means that the text gives no rate.
  uint32_t rate;
};

// GoogleTest finds this function through the namespace of its argument and uses it to describe the
// parameter of a failed row by its typed text instead of by raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << "\"" << c.typed << "\""; }

// The rows test the conversion of typed text by itself, without keys or display.
class ExchangeRateText : public ::testing::TestWithParam<RateCase> {};

TEST_P(ExchangeRateText, IsTheRateTimes10000) {
  const std::string typed = GetParam().typed;
  // The text is passed as a pointer and a length without a NUL at its end. For the empty row the
  // length is 0 and the pointer may be null, so the conversion must not read through it.
  const std::vector<uint8_t> bytes(typed.begin(), typed.end());
  EXPECT_EQ(ExchangeRateFromText(bytes.data(), bytes.size()), GetParam().rate);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    TypedRates, ExchangeRateText,
    ::testing::Values(RateCase{"1.5", 15000}, RateCase{"12.5", 125000}, RateCase{"2", 20000},
                      RateCase{"1.05", 10500}, RateCase{"0.0001", 1}, RateCase{"123", 1230000},
                      RateCase{"12345.", 123450000},
                      // a fifth decimal and the characters behind the seventh are dropped
                      RateCase{"1.23456", 12345}, RateCase{"1.2345678", 12345},
                      // a leading point is a fraction of one unit
                      RateCase{".5", 5000},
                      // six whole digits are units; beyond 32 bits there is no rate
                      RateCase{"123456", 1234560000}, RateCase{"999999", 0},
                      // zero is no rate
                      RateCase{"0", 0}, RateCase{"0.00", 0}, RateCase{"", 0}),
    [](const auto& row) { return KeysName(row.param.typed); });
// clang-format on

class CurrencyPrompts : public ::testing::TestWithParam<Prompt> {};

// Each row holds the complete key sequence, beginning with the call of the function, so no row
// depends on another one's prompt.
TEST_P(CurrencyPrompts, Show) { ExpectPrompt(RunKeys(GetParam().keys), GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Function100, CurrencyPrompts,
    ::testing::Values(
        Prompt{"l100e", "W\xE1HRUNGSDATEN", "GEHEIMZAHL:    -----"},
        // the current name stands where the typed name goes
        Prompt{"l100e58293e", "NEUE BASISW\xE1HRUNG?", "EINGABE:         EUR"},
        Prompt{"l100e58293eU", "NEUE BASISW\xE1HRUNG?", "EINGABE:         U"},
        Prompt{"l100e58293eUSDX", nullptr, "EINGABE:         USD"},  // three letters at most
        Prompt{"l100e58293eUSk", nullptr, "EINGABE:         U"},
        Prompt{"l100e58293eUk", nullptr, "EINGABE:         EUR"},  // erased: the name again
        Prompt{"l100e58293eUSDe", "NEUE ZWEITW\xE1HRUNG?", "EINGABE:         EUR"},
        Prompt{"l100e58293eeCHFe", "KURS \xE1NDERN?", "KURS    1.0000"},
        Prompt{"l100e58293eeCHFe1.5", "KURS \xE1NDERN?", "KURS 1.5"},
        // Storno goes back a prompt; on the first one it leaves the function
        Prompt{"l100e58293eeCHFek", "NEUE ZWEITW\xE1HRUNG?", "EINGABE:         CHF"},
        Prompt{"l100e58293ek", kIdle1, kIdle2},
        // a wrong code never opens it
        Prompt{"l100e12345e", "PIN FALSCH", ""}),
    DisplayCaseName);
// clang-format on

TEST(Function100, StoresNamesAndRate) {
  Scenario s;
  // One pass through the whole dialog: the PIN, USD as base currency, CHF as second currency, then
  // the rate 1.05, which is stored as 10500.
  const ScenarioResult done = s.Keys("l100e58293eUSDeCHFe1.05e");
  // The idle line is the usual one with the three characters from column 2 replaced, because the
  // base currency shown there is now USD.
  EXPECT_EQ(done.line1, Shown(kIdle1).replace(2, 3, "USD"));
  EXPECT_EQ(StoredText(prog::kBaseCurrency, 4), "USD");
  EXPECT_EQ(StoredText(prog::kSecondCurrency, 4), "CHF");
  // The field has four bytes: three letters at most and the NUL behind them.
  EXPECT_EQ(Stored(prog::kSecondCurrency)[3], 0);
  EXPECT_EQ(StoredRate(), 10500u);
  // the stored rate is offered with four decimals
  ExpectPrompt(s.Keys("l100e58293eee"), {"", "KURS \xE1NDERN?", "KURS    1.0500"});
  // a shorter name leaves no letters of the old one behind
  s.Keys("l100e58293eeXel");
  // The last key left the function at the rate prompt. The new name is there nevertheless, so it
  // was stored with its own Enter, while the rate kept its old value.
  EXPECT_EQ(StoredText(prog::kSecondCurrency, 4), "X");
  EXPECT_EQ(Stored(prog::kSecondCurrency)[1], 0);
  EXPECT_EQ(StoredRate(), 10500u);
}

TEST(Function100, EqualNamesEndWithTheRateOneToOne) {
  Scenario s;
  s.Keys("l100e58293eeCHFe1.5e");
  // The rate has to differ from 10000 before the next step. Otherwise the check for one to one
  // would pass even if the function wrote nothing.
  ASSERT_EQ(StoredRate(), 15000u);
  // naming the second currency like the first ends without asking for a rate
  const ScenarioResult r = s.Keys("l100e58293eeEURe");
  // Enter with nothing typed keeps EUR as the base currency, so typing EUR for the second one
  // makes the names equal and the register is idle at once.
  ExpectPrompt(r, {"", kIdle1, kIdle2});
  EXPECT_EQ(StoredRate(), 10000u);
  EXPECT_EQ(StoredText(prog::kSecondCurrency, 4), "EUR");
}

TEST(Function100, ARateOfZeroIsNotAllowed) {
  Scenario s;
  s.Keys("l100e58293eeCHFe1.5e");
  // Two Enters keep both names and lead to the rate prompt, where 0 is refused. The 15000 stored
  // before must survive, which is why a rate other than the default was set first.
  const ScenarioResult r = s.Keys("l100e58293eee0e");
  ExpectPrompt(r, {"", "WAHL UNZUL\xE1SSIG", ""});
  EXPECT_EQ(StoredRate(), 15000u);
  // the message holds until the next key, which finds the register idle
  ExpectPrompt(s.Keys("k"), {"", kIdle1, kIdle2});
}

// ---- 101 heading, 107 price-level texts, 140 landlord texts -------------------------------------

class TextLinePrompts : public ::testing::TestWithParam<Prompt> {};

// Three functions share one prompt and differ in their rules. Blanks, for example, are a text for
// a heading line, but leave the price-level text as it was and ask for the same line again.
TEST_P(TextLinePrompts, Show) { ExpectPrompt(RunKeys(GetParam().keys), GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Functions101And107And140, TextLinePrompts,
    ::testing::Values(
        Prompt{"l101e", "BON\xF5" "BERSCHRIFT", "GEHEIMZAHL:    -----"},
        Prompt{"l101e58293e", "NEUEN TEXT EINGEBEN?", kNoText},
        Prompt{"l101e58293eHAL", "NEUEN TEXT EINGEBEN?", "HAL"},
        Prompt{"l101e58293eHALLOe", "NEUEN TEXT EINGEBEN?", kNoText},
        // Storno on an empty line goes back to the line before, with its text
        Prompt{"l101e58293eHALLOek", "NEUEN TEXT EINGEBEN?", "HALLO"},
        Prompt{"l101e58293ek", kIdle1, kIdle2},
        Prompt{"l101e58293eeee", kIdle1, kIdle2},
        // the price-level texts start with their defaults
        Prompt{"l107e58293e", "NEUEN TEXT EINGEBEN?", "PREISSTUFE 1"},
        Prompt{"l107e58293e^^e", "NEUEN TEXT EINGEBEN?", "PREISSTUFE 1"},  // blanks: same line again
        Prompt{"l107e58293eL\\SCHENe", "NEUEN TEXT EINGEBEN?", "PREISSTUFE 2"},
        // the landlord's texts open with the landlord's code only
        Prompt{"l140e", "VERMIETERTEXT \xE1NDERN", "GEHEIMZAHL:    -----"},
        Prompt{"l140e69305e", "NEUEN TEXT EINGEBEN?", kNoText},
        Prompt{"l140e58293e", "PIN FALSCH", ""},
        Prompt{"l101e69305e", "PIN FALSCH", ""},
        Prompt{"l126e", kIdle1, kIdle2}),
    DisplayCaseName);
// clang-format on

TEST(Function101, StoresTheHeadingLinesAndLoeschenEmptiesOne) {
  Scenario s;
  ExpectPrompt(s.Keys("l101e58293eHALLOe^^^eDATUM^UND^ZEIT^ABCDEFGHIJKLMNOPQe"), {"", kIdle1, kIdle2});
  EXPECT_EQ(StoredText(HeadingAt(0), prog::kTextSize), "HALLO");
  EXPECT_EQ(StoredText(HeadingAt(1), prog::kTextSize), "   ");                          // blanks are a text here
  EXPECT_EQ(StoredText(HeadingAt(2), prog::kTextSize), "DATUM UND ZEIT ABCDEFGHIJKL");  // 27 characters

  // the stored line is offered again; LÖSCHEN empties it, Enter keeps one
  ExpectPrompt(s.Keys("l101e58293e"), {"", nullptr, "HALLO"});
  ExpectPrompt(s.Keys("L\\SCHENe"), {"", nullptr, "   "});
  ExpectPrompt(s.Keys("e"), {"", nullptr, "DATUM UND ZEIT ABCDE"});
  s.Keys("DELe");
  EXPECT_EQ(StoredText(HeadingAt(0), prog::kTextSize), "");
  EXPECT_EQ(StoredText(HeadingAt(1), prog::kTextSize), "   ");
  EXPECT_EQ(StoredText(HeadingAt(2), prog::kTextSize), "");
}

TEST(Function107, KeepsTheTextOnLoeschenAndTakesThirteenCharacters) {
  Scenario s;
  // LÖSCHEN leaves the first default in place and moves on. The second text has 16 letters, A to
  // P, and ends at M, the thirteenth.
  s.Keys("l107e58293eL\\SCHENeABCDEFGHIJKLMNOPeBIERe");
  EXPECT_EQ(StoredText(PriceLevelTextAt(0), 14), "PREISSTUFE 1");
  // Reading up to 14 bytes lets a fourteenth letter show up in the result, if one had been stored.
  EXPECT_EQ(StoredText(PriceLevelTextAt(1), 14), "ABCDEFGHIJKLM");
  EXPECT_EQ(StoredText(PriceLevelTextAt(2), 14), "BIER");
  EXPECT_EQ(Stored(PriceLevelTextAt(2))[4], 0);
}

TEST(Function140, StoresTheLandlordTexts) {
  Scenario s;
  s.Keys("l140e69305eMIETE^BEZAHLTeel");
  EXPECT_EQ(StoredText(LandlordTextAt(0), prog::kTextSize), "MIETE BEZAHLT");
  EXPECT_EQ(StoredText(LandlordTextAt(1), prog::kTextSize), "");
}

// ---- 104 operators -------------------------------------------------------------------------------

// Keys that open function 104.
const std::string kOpen104 = "l104e58293e";

TEST(Function104, CreatesAnOperatorWhenThePrivilegeIsConfirmed) {
  Scenario s;
  // One dialog runs through the following steps, each taking up the prompt that the step before
  // left. Their order is therefore part of the test.
  ExpectPrompt(s.Keys(kOpen104), {"", "BEDIENERDATEN", "SCHL\xF5SSELNUMMER   --"});
  ExpectPrompt(s.Keys("5e"), {"", "NAMEN \xE1NDERN?", "BED 5"});
  ExpectPrompt(s.Keys("HANSe"), {"", "HANS", "PREISSTUFE         -"});
  // There is no earlier value that an empty Enter could keep, so the prompt stays until a level is
  // typed.
  ExpectPrompt(s.Keys("e"), {"", "HANS", "PREISSTUFE         -"});  // a new operator needs a value
  ExpectPrompt(s.Keys("2e"), {"", "(1)EINZEL (2)SAMMEL", "BETRIEBSMODUS      -"});
  ExpectPrompt(s.Keys("2e"), {"", "PREISSTUFE W\xE1HLBAR?", "1(JA) ODER 0(NEIN):-"});
  // The name, level and mode have been entered, but the record still counts as free. The key
  // number marks a record as used, and it is written with the answer about the privilege.
  ASSERT_EQ(StoredOperator(0)[op::kKeyNumber], op::kNoKey);
  ExpectPrompt(s.Keys("1e"), {"", "BEDIENERDATEN", "SCHL\xF5SSELNUMMER   --"});

  const uint8_t* record = StoredOperator(0);
  EXPECT_EQ(StoredOperatorName(0), "HANS");
  EXPECT_EQ(record[op::kKeyNumber], 5);
  // Levels are typed from 1 and stored from 0, so the typed 2 becomes 1. Mode and privilege are
  // stored as typed.
  EXPECT_EQ(record[op::kDefaultPriceLevel], 1);
  EXPECT_EQ(record[op::kOperatingMode], 2);
  EXPECT_EQ(record[op::kPrivilege], 1);

  // after the function the register waits for an operator key, and key 5 is HANS
  ExpectPrompt(s.Keys("k"), {"", "DRUCKER GESPERRT", "SCHL\xF5SSEL STECKEN"});
  ExpectPrompt(s.Keys("{K 5}"), {"", "2 EUR           0.00", "HANS"});  // HANS sells at level 2
}

TEST(Function104, ResetBeforeThePrivilegeLeavesTheRecordFree) {
  Scenario s;
  // Key number, name, level 1 and mode 1 are entered, and then the function is left at the
  // privilege prompt.
  s.Keys(kOpen104 + "5eHANSe1e1el");
  EXPECT_EQ(StoredOperator(0)[op::kKeyNumber], op::kNoKey);
  ExpectPrompt(s.Keys("{K 5}"), {"", "SCHL\xF5SSEL NICHT", "ERKANNT"});
  // the record is taken again by the next new key number, under its name
  s.Keys(kOpen104 + "7eeee1e1e0el");
  EXPECT_EQ(StoredOperator(0)[op::kKeyNumber], 7);
  // The name is built from the new key number; HANS from the abandoned entry does not come back.
  EXPECT_EQ(StoredOperatorName(0), "BED 7");
  EXPECT_EQ(StoredOperator(0)[op::kPrivilege], 0);
}

// Three operators with keys 1 to 3.
class OperatorsProgrammed : public ::testing::Test {
 protected:
  // The member s is constructed before this body runs, so the records are written after its
  // constructor has finished. They are written directly, without the dialog, and FinishProgramming
  // follows the last one.
  OperatorsProgrammed() {
    ProgramOperator(0, {.keyNumber = 1, .name = "ANNA", .priceLevel = 0, .mode = 1, .privilege = 1});
    // The level is given as stored, from 0, so the dialog shows this operator's 2 as 3.
    ProgramOperator(1, {.keyNumber = 2, .name = "BERND", .priceLevel = 2, .mode = 2, .privilege = 0});
    // Only key and name are given; the other fields keep the defaults of the structure.
    ProgramOperator(2, {.keyNumber = 3, .name = "CARL"});
    FinishProgramming();
  }
  Scenario s;
};

TEST_F(OperatorsProgrammed, ShowEachFieldWithItsValueAndKeepItOnEnter) {
  // The steps form one walk through the record of key 2: forward with Enter, back with Storno as
  // far as the name, then four Enters across the name, level, mode and privilege to the key number
  // prompt.
  const std::vector<Prompt> steps = {
      {"2e", "NAMEN \xE1NDERN?", "BERND"},
      {"e", "BERND", "PREISSTUFE         3"},
      {"e", "(1)EINZEL (2)SAMMEL", "BETRIEBSMODUS      2"},
      {"e", "PREISSTUFE W\xE1HLBAR?", "1(JA) ODER 0(NEIN):0"},
      // Storno goes back a field, as far as the name
      {"k", "(1)EINZEL (2)SAMMEL", "BETRIEBSMODUS      2"},
      {"kk", "NAMEN \xE1NDERN?", "BERND"},
      {"eeee", "BEDIENERDATEN", "SCHL\xF5SSELNUMMER   --"},
  };
  s.Keys(kOpen104);
  for (const Prompt& step : steps) ExpectPrompt(s.Keys(step.keys), step);
  // Storno at the key number ends the function. The fields are compared afterwards, because
  // passing them with Enter must not have changed them.
  s.Keys("k");
  EXPECT_EQ(StoredOperatorName(1), "BERND");
  EXPECT_EQ(StoredOperator(1)[op::kKeyNumber], 2);
  EXPECT_EQ(StoredOperator(1)[op::kDefaultPriceLevel], 2);
  EXPECT_EQ(StoredOperator(1)[op::kOperatingMode], 2);
}

TEST_F(OperatorsProgrammed, RefuseValuesOutOfRange) {
  s.Keys(kOpen104 + "1e");
  ExpectPrompt(s.Keys("e4e"), {"", "WERT VON 1 BIS 3", "PREISSTUFE         1"});
  ExpectPrompt(s.Keys("0e"), {"", "WERT VON 1 BIS 3", "PREISSTUFE         1"});
  ExpectPrompt(s.Keys("3e"), {"", "(1)EINZEL (2)SAMMEL", "BETRIEBSMODUS      1"});
  // An invalid mode brings no range message: the same prompt returns with the old value, and the 2
  // at the privilege below is treated alike.
  ExpectPrompt(s.Keys("3e"), {"", "(1)EINZEL (2)SAMMEL", "BETRIEBSMODUS      1"});
  ExpectPrompt(s.Keys("2e"), {"", "PREISSTUFE W\xE1HLBAR?", "1(JA) ODER 0(NEIN):1"});
  ExpectPrompt(s.Keys("2e"), {"", "PREISSTUFE W\xE1HLBAR?", "1(JA) ODER 0(NEIN):1"});
  s.Keys("0el");
  // The accepted 3 is stored as 2, since levels are stored from 0; the refused 4 and 0 left no
  // trace.
  EXPECT_EQ(StoredOperator(0)[op::kDefaultPriceLevel], 2);
  EXPECT_EQ(StoredOperator(0)[op::kOperatingMode], 2);
  EXPECT_EQ(StoredOperator(0)[op::kPrivilege], 0);
}

TEST_F(OperatorsProgrammed, KeyNumberOutsideOneTo31EndsTheFunction) {
  for (const char* number : {"0", "32", "99"}) {
    ExpectPrompt(s.Keys(kOpen104 + number + "e"), {number, "ZAHL 1 bis 31", nullptr});
    // A digit that appears as an amount shows that the dialog is over. The Storno after it clears
    // the digit, so that the next number starts from an idle register.
    ExpectPrompt(s.Keys("1"), {number, nullptr, "EINGABE      1"});  // the register is idle again
    s.Keys("k");
  }
  // The upper limit itself is accepted. No record has key 31 yet, so a name made from the number
  // is offered.
  ExpectPrompt(s.Keys(kOpen104 + "31e"), {"31", "NAMEN \xE1NDERN?", "BED 31"});
}

TEST_F(OperatorsProgrammed, DelRemovesOneOperatorAndDelAllRemovesAll) {
  // DEL typed as the name frees the record and returns to the key number prompt, so the next keys
  // go on in the same dialog.
  ExpectPrompt(s.Keys(kOpen104 + "3eDELe"), {"", "BEDIENERDATEN", "SCHL\xF5SSELNUMMER   --"});
  EXPECT_EQ(StoredOperator(2)[op::kKeyNumber], op::kNoKey);
  EXPECT_EQ(StoredOperator(1)[op::kKeyNumber], 2);

  ExpectPrompt(s.Keys("1eDEL^ALLe"), {"", kIdle1, kIdle2});
  for (unsigned o = 0; o < op::kOperators; ++o) EXPECT_EQ(StoredOperator(o)[op::kKeyNumber], op::kNoKey) << o;
  // Deleting resets the key number and leaves the name standing. A name in a record therefore says
  // nothing about whether the record is in use.
  EXPECT_EQ(StoredOperatorName(0), "ANNA");
  EXPECT_EQ(StoredOperatorName(1), "BERND");
}

TEST_F(OperatorsProgrammed, EndOnStornoOrEnterAtTheKeyNumberAndOnStornoAtTheName) {
  // Three ways out: Storno or Enter at the key number, and Storno at the name of key 1. Each loop
  // opens the function anew on the same register.
  for (const char* keys : {"k", "e", "1ek"}) {
    ExpectPrompt(s.Keys(kOpen104 + keys), {keys, "DRUCKER GESPERRT", "SCHL\xF5SSEL STECKEN"});
  }
}

TEST(Function104, AllTwelveRecordsInUse) {
  Scenario s;
  for (uint8_t o = 0; o < op::kOperators; ++o) {
    ProgramOperator(o, {.keyNumber = static_cast<uint8_t>(o + 1), .name = "ANNA"});
  }
  // Record 11 already has key 12 from the loop; the new name makes it recognizable in the next
  // step.
  ProgramOperator(11, {.keyNumber = 12, .name = "ZORA"});
  FinishProgramming();
  // The operator in the last record is found by his key number, although every record is in use.
  ExpectPrompt(s.Keys(kOpen104 + "12e"), {"", "NAMEN \xE1NDERN?", "ZORA"});
  // The leading key leaves the dialog still open at the name. Key 13 belongs to nobody, and there
  // is no free record for it.
  ExpectPrompt(s.Keys("l" + kOpen104 + "13e"), {"", "KONTEN BELEGT", nullptr});
}

TEST(Function104, PrintsTheOperatorListWhenDataIsPresent) {
  // Each call builds its own scenario, so the list printed in one run cannot be found in the
  // other.
  auto opens = [](bool dataPresent) {
    Scenario s;
    *ProgrammingBytes(prog::kDataPresent) = dataPresent ? 1 : 0;
    const ScenarioResult r = s.Keys(kOpen104);
    // A line must equal the heading of the list completely; a longer line that merely contains the
    // word does not count.
    for (const std::string& line : r.printed) {
      if (line == "BEDIENER") return true;
    }
    return false;
  };
  EXPECT_TRUE(opens(true));
  EXPECT_FALSE(opens(false));
}

// ---- 105 commission ----------------------------------------------------------------------------

TEST(Function105, TakesACommissionBelow100Percent) {
  Scenario s;
  ExpectPrompt(s.Keys("l105e"), {"", "BEDIENPROVISION", "GEHEIMZAHL:    -----"});
  ExpectPrompt(s.Keys("58293e"), {"", "BEDIENPROVISION", "PROZENT:       0.00"});
  ExpectPrompt(s.Keys("12.5"), {"", "BEDIENPROVISION", "PROZENT:     12.50"});
  ExpectPrompt(s.Keys("e"), {"", kIdle1, kIdle2});
  // The commission is stored in hundredths of a percent: 12.5 becomes 1250.
  EXPECT_EQ(StoredTriple16(mem::kCommission), 1250);
  ExpectPrompt(s.Keys("l105e58293e"), {"", nullptr, "PROZENT:      12.50"});

  struct Case {
    const char* keys;
    uint16_t commission;
  };
  // The rows run one after the other on the same register, so each expected value depends on the
  // rows before: 100 is refused and leaves 1250, 99.99 becomes 9999, Enter and Storno keep that,
  // and 0 is a valid commission.
  for (const Case& c : {Case{"100e", 1250}, Case{"99.99e", 9999}, Case{"e", 9999}, Case{"k", 9999}, Case{"0e", 0}}) {
    s.Keys(std::string("l105e58293e") + c.keys);
    EXPECT_EQ(StoredTriple16(mem::kCommission), c.commission) << c.keys;
  }
}

// ---- 106 PIN -----------------------------------------------------------------------------------

TEST(Function106, TheMasterPinSetsANewPin) {
  Scenario s;
  // The master PIN opens the function in place of the current one. The new PIN is then asked for
  // twice and stored after both entries agree.
  ExpectPrompt(s.Keys("l106e27916e"), {"", "NEUE GEHEIMZAHL?", "GEHEIMZAHL:    -----"});
  ExpectPrompt(s.Keys("12345e"), {"", "BITTE WIEDERHOLEN", "GEHEIMZAHL:    -----"});
  ExpectPrompt(s.Keys("12345e"), {"", kIdle1, kIdle2});
  EXPECT_EQ(StoredTriple16(mem::kPin), 12345);
  // The old PIN must stop working as well, not just the new one begin to.
  ExpectPrompt(s.Keys("l100e58293e"), {"", "PIN FALSCH", ""});
  ExpectPrompt(s.Keys("l100e12345e"), {"", "NEUE BASISW\xE1HRUNG?", nullptr});
}

TEST(Function106, LeavesThePinOnAFailedEntry) {
  const std::vector<Prompt> cases = {
      {"l106e58293e12345e12344e", "EINGABE UNG\xF5LTIG", nullptr},
      {"l106e58293e00000e", "WAHL UNZUL\xE1SSIG", ""},
      {"l106e58293ek", kIdle1, kIdle2},
      {"l106e58293e123e", kIdle1, kIdle2},
      {"l106e58293e12345e1k", "BITTE WIEDERHOLEN", "GEHEIMZAHL:    -----"},
      {"l106e58293e12345ek", kIdle1, kIdle2},
  };
  // A new scenario for each row starts from the default PIN, so a PIN stored by mistake in one row
  // cannot affect the next.
  for (const Prompt& c : cases) {
    Scenario s;
    ExpectPrompt(s.Keys(c.keys), c);
    // Some rows end in the middle of the dialog; this key leaves it before the stored PIN is read.
    s.Keys("l");
    EXPECT_EQ(StoredTriple16(mem::kPin), 58293) << c.keys;
  }
}

// ---- 108 settings --------------------------------------------------------------------------------

TEST(Function108, ThePinOpensFourSettingsAndEndsAfterTurbobetrieb) {
  Scenario s;
  // Every row continues the dialog of the row before. The step back with Storno shows the 0 just
  // entered for GRATISBONS, so a setting takes effect with its own Enter and not at the end of the
  // function.
  const std::vector<Prompt> steps = {
      {"l108e", "EINSTELLUNGEN", "GEHEIMZAHL:    -----"},
      {"58293e", "AUTO DRUCKLISTE", "1(JA) ODER 0(NEIN):0"},
      {"1e", "GRATISBONS     ", "1(JA) ODER 0(NEIN):1"},
      {"5e", "GRATISBONS     ", nullptr},  // out of range: ignored, the setting stays
      {"0e", "SUMMENANZEIGE  ", "1(JA) ODER 0(NEIN):1"},
      {"k", "GRATISBONS     ", "1(JA) ODER 0(NEIN):0"},
      {"e", "SUMMENANZEIGE  ", "1(JA) ODER 0(NEIN):1"},
      {"0e", "TURBOBETRIEB   ", "1(JA) ODER 0(NEIN):0"},
      {"1e", kIdle1, kIdle2},
  };
  for (const Prompt& step : steps) ExpectPrompt(s.Keys(step.keys), step);
  EXPECT_EQ(*Stored(prog::kAutoPrintList), 1);
  EXPECT_EQ(*Stored(prog::kFreeReceipts), 0);
  EXPECT_EQ(*Stored(prog::kShowSum), 0);
  EXPECT_EQ(*Stored(prog::kTurboMode), 1);
}

TEST(Function108, TheLandlordCodeOpensEightSettings) {
  Scenario s;
  // Of the five Enters in the first row one confirms the code and four pass the settings that the
  // PIN opens too, which makes DRUCKFARBE the fifth setting.
  const std::vector<Prompt> steps = {
      {"l108e69305eeeee", "DRUCKFARBE     ", "NEUER WERT:       75"},
      // a value stays on screen until Enter with nothing typed
      {"90e", "DRUCKFARBE     ", "NEUER WERT:       90"},
      {"49e", "DRUCKFARBE     ", nullptr},  // out of range: ignored
      {"e", "SCHUBLADE      ", nullptr},
      {"2e", "SCHUBLADE      ", nullptr},
      {"e", "TASTENABSTAND  ", "NEUER WERT:       82"},
      {"93e", "TASTENABSTAND  ", nullptr},
      {"72e", "TASTENABSTAND  ", "NEUER WERT:       72"},
      {"e", "OPTIONEN       ", "NEUER WERT:       5"},
      {"13e", "OPTIONEN       ", "NEUER WERT:       13"},
      {"e", kIdle1, kIdle2},
  };
  for (const Prompt& step : steps) ExpectPrompt(s.Keys(step.keys), step);
  const uint8_t* system = Stored(mem::kSystemBlock);
  // The 90 was accepted, and the 49 typed after it changed nothing.
  EXPECT_EQ(system[sys::kPrintDarkness], 90);
  EXPECT_EQ(system[sys::kKeySpacing], 72);
  // The options are kept as three single bytes side by side, and all three must hold the new
  // value.
  EXPECT_EQ(system[sys::kOptions], 13);
  EXPECT_EQ(system[sys::kOptions + 1], 13);
  EXPECT_EQ(system[sys::kOptions + 2], 13);
}

TEST(Function108, TheServiceFlagLeavesSevenSettings) {
  Scenario s;
  // One Enter confirms the code and six pass settings, so this is the seventh. The next Enter ends
  // the function, and OPTIONEN is not offered.
  ExpectPrompt(s.Keys("gl108e69305eeeeeee"), {"", "TASTENABSTAND  ", nullptr});
  ExpectPrompt(s.Keys("e"), {"", kIdle1, kIdle2});
}

TEST(Function108, StornoOnTheFirstSettingEnds) {
  ExpectPrompt(RunKeys("l108e58293ek"), {"", kIdle1, kIdle2});
  // DRUCKFARBE is the first setting reserved for the landlord's code, but not the first of the
  // dialog: Storno there steps back to TURBOBETRIEB instead of ending.
  ExpectPrompt(RunKeys("l108e69305eeeeek"), {"", "TURBOBETRIEB   ", nullptr});
}

}  // namespace
}  // namespace ferli::test
