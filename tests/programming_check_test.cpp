// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of the programming data sent to a register with what its
// readout holds, and the test for sales data that decides the readout's
// acknowledgement.
#include "programming_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "little_endian.h"
#include "programming_accessors.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

using Image = std::vector<uint8_t>;

// The size is fixed and not taken from the vector, so an image must hold at least
// kDeviceMemorySize bytes. The images here are full copies of the register's memory.
DeviceMemoryView View(const Image& image) { return DeviceMemoryView(image.data(), mem::kDeviceMemorySize); }

// A programmed register's memory: a beer with a deposit combination on key
// 1, an operator on key 5, a heading, landlord texts and a rate of 1.0500.
Image SentImage() {
  // The scenario comes before any programming and lives until the memory has been copied for the
  // return.
  Scenario scenario;
  // Keys count from 0 here but from 1 in the reported differences, so key 0 appears as "Taste 1".
  // An operator's key number is reported unchanged, as "Bediener 5". The missing second price lets
  // a case below test the fallback to price 1.
  ProgramArticle(0, {.key = 0,
                     .name = "BIER",
                     .prices = {250, kNoPrice, 300},
                     .counter = 2,
                     .combination = "PFAND",
                     .combinationPrice = 100});
  ProgramOperator(0, {.keyNumber = 5, .name = "WIRT", .priceLevel = 1, .mode = 2});
  SetDeviceText(HeadingLine(0), prog::kTextSize, "SOMMERFEST");
  SetDeviceText(LandlordText(1), prog::kTextSize, "VEREIN");
  SetDeviceText(CurrencyName(1), prog::kCurrencyNameSize, "CHF");
  SetExchangeRate(10500);
  // The rate and the system block, which holds the landlord texts, are saved explicitly, because
  // the copy below is taken from the register's memory and not from the working copies.
  SaveArea(Area::ExchangeRate);
  SaveArea(Area::SystemBlock);
  FinishProgramming();
  // Returned as a copy of its own, so a later scenario or change to gImage leaves the image as it
  // was.
  return Image(gImage.deviceMemory.begin(), gImage.deviceMemory.end());
}

// Points into the image passed in, not into gImage, so a case alters just the register's copy.
uint8_t* Article(Image& image, unsigned a) { return image.data() + prog::kArticles + prog::kArticleRecordSize * a; }
uint8_t* Operator(Image& image, unsigned o) {
  return image.data() + mem::kOperatorRecords + mem::kOperatorRecordSize * o;
}
void Text(uint8_t* field, std::size_t size, const char* text) { SetDeviceText(field, size, text); }

struct CheckCase {
  const char* what;
  std::function<void(Image&)> change;  // made to the register's copy
  // Each entry is the field's label, the value sent and the value held. The order counts, because
  // the lists are compared as a whole.
  std::vector<ProgrammingDifference> expected;
};

class ProgrammingCheck : public ::testing::TestWithParam<CheckCase> {};

// Both images start out equal, so the case's change is the one source of differences. A field
// reported too much, too little or in another place fails the test.
TEST_P(ProgrammingCheck, NamesEachFieldTheRegisterHoldsOtherwise) {
  const Image sent = SentImage();
  Image held = sent;
  GetParam().change(held);
  EXPECT_EQ(CompareProgrammingData(View(sent), View(held)), GetParam().expected) << GetParam().what;
}

// Labels and expected texts are Windows-1252 in octal escapes, which end after three digits at the
// latest: \344 is ä and \334 is Ü. In the umlaut case the register's byte \365 is expected as
// \334, so names are converted from the register's character set before they are reported.
INSTANTIATE_TEST_SUITE_P(
    Fields, ProgrammingCheck,
    ::testing::Values(
        CheckCase{"the same data", [](Image&) {}, {}},
        CheckCase{"a byte taken twice in the rate",
                  [](Image& m) { StoreU32(m.data() + mem::kExchangeRate, 10050); },
                  {{"Kurs", "1,0500", "1,0050"}}},
        CheckCase{"the second currency",
                  [](Image& m) { Text(m.data() + prog::kSecondCurrency, 4, "CHG"); },
                  {{"W\344hrung 2", "\"CHF\"", "\"CHG\""}}},
        CheckCase{"an article name with an umlaut",
                  [](Image& m) { Text(Article(m, 0) + art::kName, prog::kTextSize, "B\365R"); },
                  {{"Artikel auf Taste 1 Name", "\"BIER\"", "\"B\334R\""}}},
        CheckCase{"a level without a price of its own sells at price 1",
                  [](Image& m) { WriteTripleU16(m.data() + mem::kPriceTable + 6, 65535); },
                  {}},
        CheckCase{"price 2 and price 3",
                  [](Image& m) {
                    // Offset 6 is the second level's triple, offset 12 the third's. The comparison
                    // uses the price a level really sells at: level 2 was sent without a price and
                    // counts as 2,50, and level 3 falls back to 2,50 once it holds 65535.
                    WriteTripleU16(m.data() + mem::kPriceTable + 6, 25);
                    WriteTripleU16(m.data() + mem::kPriceTable + 12, 65535);
                  },
                  {{"Artikel auf Taste 1 Preis 2", "2,50", "0,25"}, {"Artikel auf Taste 1 Preis 3", "3,00", "2,50"}}},
        CheckCase{"print mode and counter",
                  [](Image& m) {
                    // The bit is added with an OR so that the article's kind bits stay as they
                    // were sent.
                    Article(m, 0)[art::kFlags] |= art::kFlagNoVoucher;
                    Article(m, 0)[art::kCounter] = 0;
                  },
                  {{"Artikel auf Taste 1 Bonart", "EINZEL", "OHNE BON"}, {"Artikel auf Taste 1 Theke", "2", "1"}}},
        CheckCase{"the combination's price and print mode",
                  [](Image& m) {
                    // All three copies are written, so the comparison meets an agreed value of 10,
                    // which is 0,10.
                    WriteTripleU16(m.data() + mem::kCombinationPrices, 10);
                    Article(m, 0)[art::kCombinationFlags] |= art::kFlagNoVoucher;
                  },
                  {{"Artikel auf Taste 1 Kombiartikel Preis", "1,00", "0,10"},
                   {"Artikel auf Taste 1 Kombiartikel Bonart", "EINZEL", "OHNE BON"}}},
        CheckCase{"a combination that is missing",
                  [](Image& m) { Article(m, 0)[art::kHasCombination] = 0; },
                  {{"Artikel auf Taste 1 Kombiartikel", "\"PFAND\"", "keiner"}}},
        CheckCase{"the article missing from its key",
                  [](Image& m) { m[prog::kKeyMap] = prog::kNoArticle; },
                  {{"Artikel auf Taste 1", "\"BIER\"", "kein Artikel"}}},
        CheckCase{"an article on a key that got none",
                  [](Image& m) {
                    // The added article gets a name, its active mark and an entry in the key map.
                    // Map index 5 is reported as "Taste 6".
                    Text(Article(m, 1) + art::kName, prog::kTextSize, "COLA");
                    Article(m, 1)[art::kActive] = 1;
                    m[prog::kKeyMap + 5] = 1;
                  },
                  {{"Artikel auf Taste 6", "kein Artikel", "\"COLA\""}}},
        CheckCase{"the operator's price level, mode and privilege",
                  [](Image& m) {
                    // The stored price level counts from 0, so 1 is reported as "2" and 0 as "1".
                    // Privilege is reported as stored, and modes 1 and 2 as words.
                    Operator(m, 0)[op::kDefaultPriceLevel] = 0;
                    Operator(m, 0)[op::kOperatingMode] = 1;
                    Operator(m, 0)[op::kPrivilege] = 1;
                  },
                  {{"Bediener 5 Preisstufe", "2", "1"},
                   {"Bediener 5 Betriebsmodus", "SAMMEL", "EINZEL"},
                   {"Bediener 5 Recht", "0", "1"}}},
        CheckCase{"an operator found by its key number in another record",
                  [](Image& m) {
                    // The record is copied before its key number is removed; the other way round
                    // the copy would have no key number either. No difference is expected, because
                    // operators are matched by key number and not by record.
                    std::copy_n(Operator(m, 0), mem::kOperatorRecordSize, Operator(m, 3));
                    Operator(m, 0)[op::kKeyNumber] = op::kNoKey;
                  },
                  {}},
        CheckCase{"an operator missing, and one that was not sent",
                  [](Image& m) { Operator(m, 0)[op::kKeyNumber] = 6; },
                  {{"Bediener 5", "\"WIRT\"", "kein Bediener"}, {"Bediener 6", "kein Bediener", "\"WIRT\""}}},
        CheckCase{"texts in the order they are typed",
                  [](Image& m) {
                    // The changes are made in another order than the one expected: the report runs
                    // from landlord texts over headings and level texts to the tax number.
                    Text(m.data() + prog::kTaxNumber, prog::kTextSize, "123");
                    Text(m.data() + prog::kHeadingLines, prog::kTextSize, "SOMMERFES");
                    Text(m.data() + mem::kSystemBlock + sys::kLandlordTexts + prog::kTextSize, prog::kTextSize, "");
                    Text(m.data() + prog::kPriceLevelTexts + prog::kPriceLevelTextSize, 14, "HAPPY HOUR");
                  },
                  {{"Vermietertext 2", "\"VEREIN\"", "\"\""},
                   {"Bonkopf Zeile 1", "\"SOMMERFEST\"", "\"SOMMERFES\""},
                   {"Preisstufentext 2", "\"PREISSTUFE 2\"", "\"HAPPY HOUR\""},
                   {"Steuernummer", "\"\"", "\"123\""}}},
        CheckCase{"PIN, commission and the settings",
                  [](Image& m) {
                    // The PIN is reported with five digits, so 1234 becomes "01234", and the
                    // commission with two decimals, so 550 becomes "5,50".
                    WriteTripleU16(m.data() + mem::kPin, 1234);
                    WriteTripleU16(m.data() + mem::kCommission, 550);
                    m[prog::kTurboMode] = 1;
                    m[prog::kShowSum] = 0;
                  },
                  {{"Geheimzahl", "58293", "01234"},
                   {"Provision", "0,00", "5,50"},
                   {"SUMMENANZEIGE", "JA", "NEIN"},
                   {"TURBOBETRIEB", "NEIN", "JA"}}},
        CheckCase{"what no programming sets is not compared",
                  [](Image& m) {
                    // The XOR flips the key beep whatever its value was, so the two images are
                    // sure to differ there.
                    m[prog::kKeyBeep] ^= 1;
                    WriteTripleU16(m.data() + mem::kSystemBlock + sys::kDeviceNumber, 4711);
                    m[mem::kJournal] = 255;
                  },
                  {}}));

TEST(ProgrammingCheckRate, AtOneToOneTheSecondCurrencyIsNotTyped) {
  Image sent = SentImage();
  // The rate is changed before the copy is made, so both images hold 1.0000. The currencies still
  // differ, CHF against EUR, and at this rate that must not be reported.
  StoreU32(sent.data() + mem::kExchangeRate, 10000);
  Image held = sent;
  SetDeviceText(held.data() + prog::kSecondCurrency, prog::kCurrencyNameSize, "EUR");
  EXPECT_TRUE(CompareProgrammingData(View(sent), View(held)).empty());
  EXPECT_EQ(DifferenceLine({"Kurs", "1,0500", "1,0050"}), "Kurs: gesendet 1,0500, Kasse 1,0050");
}

TEST(SalesData, AClearedRegisterHoldsNoneAndEveryKindOfSaleCounts) {
  // This image holds articles, prices, an operator and texts, so the first expectation also shows
  // that programming alone does not count as sales.
  const Image cleared = SentImage();
  EXPECT_FALSE(HoldsSalesData(View(cleared)));
  const struct {
    const char* what;
    // One byte is set to 1 in an otherwise unsold image. The last counter is reached from the
    // start of the price table, which follows the counters directly. Offset 35 is the high byte of
    // a 32-bit total, so a search that looked at low bytes alone would miss it.
    std::size_t offset;
  } sales[] = {{"a journal record", mem::kSystemBlock + sys::kJournalCount},
               {"the first counter", mem::kCounterTable},
               {"the last counter", mem::kPriceTable - 1},
               {"an operator total", mem::kOperatorTotals + mem::kOperatorTotalsSize * 14 + 35}};
  for (const auto& sale : sales) {
    Image sold = cleared;
    sold[sale.offset] = 1;
    EXPECT_TRUE(HoldsSalesData(View(sold))) << sale.what;
  }
}

TEST(SalesData, ABookedArticleCounts) {
  Scenario scenario;
  ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
  FinishProgramming();
  // This sale runs through the keys instead of a planted byte, and so also shows that a booking
  // reaches the register's memory, from which the image is copied.
  scenario.Keys("Ae");  // one beer, the receipt ended with Enter
  const Image booked(gImage.deviceMemory.begin(), gImage.deviceMemory.end());
  EXPECT_TRUE(HoldsSalesData(View(booked)));
}

}  // namespace
}  // namespace ferli::test
