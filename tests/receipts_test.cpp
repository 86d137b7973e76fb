// SPDX-License-Identifier: GPL-3.0-or-later
// Selling and printing receipts, key string by key string: the vouchers of
// job 37 grouped by counter, their numbers, head and foot, the bookings into
// the CounterTable, and the printer strip and print file the lines go to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "commission.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

using Lines = std::vector<std::string>;

// Tear line, banner and the usual voucher number line are each 27 characters wide, so an expected
// literal with a different number of blanks fails on width. Column widths inside the number line
// change with the BED field, the total does not.
const std::string kTear(27, '~');
const std::string kBanner = ",,,, FERLIDANTI  12345 ,,,,";

// One voucher as the register prints it without heading lines.
Lines Voucher(const std::string& name, const std::string& number) { return {kTear, name, number, kBanner}; }

// Joins the groups in the order given, without adding a separator. The receipt's closing tear line
// therefore has to be passed as its own group, {kTear}, after the last voucher.
Lines Cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The menu of the tests. Article index and key differ for some articles, so
// that "article order" and "key order" cannot be confused.
//   key A  article 0  BIER          2.50 / 3.00 / -    counter 2
//   key B  article 1  WURST         3.00, combination PFAND 1.00 (a deposit item)
//   key C  article 2  COLA          2.00, SAMMEL
//   key D  article 3  GELD SCHUBLADE (a drawer article)
//   key E  article 4  PFANDBECHER   2.00 (a deposit article), combination GLÜHWEIN 3.50, counter 3
//   key F  article 5  SAFT          1.50, OHNE BON, combination FLASCHENPFAND 0.25
//   key G  article 6  POMMES        2.80, combination KETCHUP 0.20 without voucher
//   key I  article 8  KAKAO         1.80, SAMMEL, combination TASSENPFAND 2.00, counter 2
void ProgramMenu() {
  // Prices are in cents, so 250 prints as 2.50. BIER has the lowest index but sits at counter 2,
  // which is what lets a test tell counter order from article order: with A, G and B sold, WURST
  // and POMMES of counter 1 come out before it.
  ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, 300, kNoPrice}, .counter = 2});
  ProgramArticle(1, {.key = 1,
                     .name = "WURST",
                     .prices = {300, kNoPrice, kNoPrice},
                     .counter = 1,
                     .combination = "PFAND",
                     .combinationPrice = 100});
  // Collective alone does not give a collective voucher. The cases below also need an operator in
  // mode SAMMEL and more than one unit; otherwise COLA prints ordinary vouchers.
  ProgramArticle(
      2, {.key = 2, .name = "COLA", .prices = {200, kNoPrice, kNoPrice}, .counter = 1, .mode = PrintMode::Collective});
  ProgramArticle(3, {.key = 3, .name = "GELD SCHUBLADE", .prices = {0, kNoPrice, kNoPrice}, .counter = 1});
  // The names hold bytes of the register's own character set, and expected printer lines go
  // through Pc() for that reason. A hex escape in C++ takes in every hex digit that follows, so a
  // name with a letter from A to F right after \xF5 would have to be split into two literals.
  ProgramArticle(4, {.key = 4,
                     .name = "PFANDBECHER",
                     .prices = {200, kNoPrice, kNoPrice},
                     .counter = 3,
                     .combination = "GL\xF5HWEIN",
                     .combinationPrice = 350});
  // The voucher is switched off on the article here, and that hides the combination too. POMMES
  // below has the opposite arrangement, where only the combination is silent and the article still
  // prints.
  ProgramArticle(5, {.key = 5,
                     .name = "SAFT",
                     .prices = {150, kNoPrice, kNoPrice},
                     .counter = 1,
                     .mode = PrintMode::NoVoucher,
                     .combination = "FLASCHENPFAND",
                     .combinationPrice = 25});
  ProgramArticle(6, {.key = 6,
                     .name = "POMMES",
                     .prices = {280, kNoPrice, kNoPrice},
                     .counter = 1,
                     .combination = "KETCHUP",
                     .combinationPrice = 20,
                     .combinationVoucher = false});
  // Index 7 and key 7 are left out on purpose of the list: tests that need a special price or name
  // program article 7 themselves and sell it with key H.
  ProgramArticle(8, {.key = 8,
                     .name = "KAKAO",
                     .prices = {180, kNoPrice, kNoPrice},
                     .counter = 2,
                     .mode = PrintMode::Collective,
                     .combination = "TASSENPFAND",
                     .combinationPrice = 200});
}

// ANNA (key 3): default level 2, SAMMEL, no privilege.
// BERT (key 4): default level 1, EINZEL, privilege.
void ProgramOperators() {
  // priceLevel counts from 0, so 1 is level 2, the 3.00 price of BIER. The key number and the
  // index are separate things: {K3} selects ANNA and BED 03 prints for her, but her bookings are
  // under operator 0.
  ProgramOperator(0, {.keyNumber = 3, .name = "ANNA", .priceLevel = 1, .mode = 2, .privilege = 0});
  ProgramOperator(1, {.keyNumber = 4, .name = "BERT", .priceLevel = 0, .mode = 1, .privilege = 1});
}

// A register with the menu, "SUMMENANZEIGE" off unless a test turns it on.
class Register {
 public:
  // The Scenario is created in the initializer list, before the body writes the menu and the
  // settings. Each Register gets a new one, and the tests count on numbers starting at 00001 again
  // for every case.
  explicit Register(bool withOperators = false) : scenario_(std::make_unique<Scenario>()) {
    ProgramMenu();
    if (withOperators) ProgramOperators();
    *ProgrammingBytes(prog::kShowSum) = 0;
  }
  // Writes one raw programming byte and returns the Register, so settings can be chained in front
  // of Finish(). The tests set programming bytes before Finish(), while the triple-stored system
  // values are written after it.
  Register& Set(std::size_t offset, uint8_t value) {
    *ProgrammingBytes(offset) = value;
    return *this;
  }
  // Closes the programming phase. Extra articles, heading lines and landlord texts are put in
  // place before this call, and keys are sent after it.
  Register& Finish() {
    FinishProgramming();
    return *this;
  }
  // The result covers this key string alone: a second receipt sent in a second call is compared
  // from its own first line. State such as counters and the chosen operator carries over between
  // calls on the same Register.
  ScenarioResult Keys(const std::string& keys) { return scenario_->Keys(keys); }

 private:
  std::unique_ptr<Scenario> scenario_;
};

// In the key strings capital letters are article keys and digits form a number. Small letters are
// function keys: e is Enter, f the free receipt, k Storno, l Reset, and a, b, c choose price level
// 1, 2, 3. {K3} is an operator key.
struct PrintCase {
  const char* what;
  const char* keys;
  Lines printed;
};

// Builds a new Register for every case, so cases cannot influence each other and may be reordered.
// The trace names the failing case, and EXPECT lets the remaining ones run.
void ExpectPrinted(const std::vector<PrintCase>& cases, bool withOperators) {
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.keys);
    Register reg(withOperators);
    reg.Finish();
    EXPECT_EQ(reg.Keys(c.keys).printed, c.printed);
  }
}

// Numbers come from the article's counter after the booking. In "Ae3Ae" the counter stands at 1,
// then at 4, so the second receipt prints 4 - 3 + 1 = 2 up to 4. A combination has no counter of
// its own and repeats the numbers of its article.
TEST(Receipts, VouchersWithoutOperators) {
  // Two cases worth tracing: "5Ak2Ae" books 5 units and takes 2 back, leaving 3 vouchers. "AA4e6e"
  // totals 5.00, so Enter after 4.00 does not complete the receipt, and Enter after 6.00 does.
  const std::vector<PrintCase> cases = {
      {"counters in order, article order inside a counter, deposit items last", "AGBe",
       Cat({Voucher("WURST", "BON 00001          3.00 EUR"),
            Voucher("POMMES", "BON 00001          2.80 EUR"),
            Voucher("BIER", "BON 00001          2.50 EUR"),
            Voucher("PFAND", "BON 00001          1.00 EUR"),
            {kTear}})},
      {"EINZEL: one voucher per unit, numbered from the counter after booking", "Ae3Ae",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"),
            {kTear},
            Voucher("BIER", "BON 00002          2.50 EUR"),
            Voucher("BIER", "BON 00003          2.50 EUR"),
            Voucher("BIER", "BON 00004          2.50 EUR"),
            {kTear}})},
      {"SAMMEL article for the totals operator (mode EINZEL): single vouchers", "3Ce",
       Cat({Voucher("COLA", "BON 00001          2.00 EUR"),
            Voucher("COLA", "BON 00002          2.00 EUR"),
            Voucher("COLA", "BON 00003          2.00 EUR"),
            {kTear}})},
      {"deposit combination: the second pass repeats the numbers", "2Be",
       Cat({Voucher("WURST", "BON 00001          3.00 EUR"),
            Voucher("WURST", "BON 00002          3.00 EUR"),
            Voucher("PFAND", "BON 00001          1.00 EUR"),
            Voucher("PFAND", "BON 00002          1.00 EUR"),
            {kTear}})},
      {"deposit article with an ordinary combination: combination first", "2Ee",
       Cat({Voucher(Pc("GL\xF5HWEIN"), "BON 00001          3.50 EUR"),
            Voucher(Pc("GL\xF5HWEIN"), "BON 00002          3.50 EUR"),
            Voucher("PFANDBECHER", "BON 00001          2.00 EUR"),
            Voucher("PFANDBECHER", "BON 00002          2.00 EUR"),
            {kTear}})},
      {"OHNE BON on the article: neither it nor its combination, and no foot", "Fe", {}},
      {"OHNE BON article beside a printed one", "FAe", Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}})},
      {"OHNE BON only on the combination", "Ge", Cat({Voucher("POMMES", "BON 00001          2.80 EUR"), {kTear}})},
      {"a number before the key sets the quantity", "3A1Ae",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}})},
      {"a number above 255 is ignored: one unit", "300Ae",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}})},
      {"Storno then the article key removes one unit", "AAkAe",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}})},
      {"Storno of an article not in the receipt removes nothing", "BkAe",
       Cat({Voucher("WURST", "BON 00001          3.00 EUR"),
            Voucher("PFAND", "BON 00001          1.00 EUR"),
            {kTear}})},
      {"Storno lasts for one booking only", "AkAAe", Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}})},
      {"Storno with a number removes that many units", "5Ak2Ae",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"),
            Voucher("BIER", "BON 00002          2.50 EUR"),
            Voucher("BIER", "BON 00003          2.50 EUR"),
            {kTear}})},
      {"a drawer article is never booked", "DDe", {}},
      {"a number before a drawer key does not reach the next article", "A3DAe",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"), Voucher("BIER", "BON 00002          2.50 EUR"), {kTear}})},
      {"a drawer article beside a sale", "DAe", Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}})},
      {"Reset drops the receipt", "AAle", {}},
      {"Preis 2 re-prices the receipt and numbers from the level-2 counter", "AbAe",
       Cat({Voucher("BIER", "BON 00001          3.00 EUR"), Voucher("BIER", "BON 00002          3.00 EUR"), {kTear}})},
      {"the next receipt returns to the default level", "bAeAe",
       Cat({Voucher("BIER", "BON 00001          3.00 EUR"),
            {kTear},
            Voucher("BIER", "BON 00001          2.50 EUR"),
            {kTear}})},
      {"Preis 3 without any level-3 price keeps the level", "cAe",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}})},
      {"Enter without a receipt prints nothing", "e", {}},
      {"a tendered amount completes the receipt", "AA7.5e",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"), Voucher("BIER", "BON 00002          2.50 EUR"), {kTear}})},
      {"a tendered amount too small, then enough", "AA4e6e",
       Cat({Voucher("BIER", "BON 00001          2.50 EUR"), Voucher("BIER", "BON 00002          2.50 EUR"), {kTear}})},
  };
  // No operators are programmed here, so the BED field is missing from the number lines and price
  // level 1 applies until a level key changes it.
  ExpectPrinted(cases, false);
}

// ANNA sells at level 2, yet COLA, WURST and KAKAO have no level-2 price and still print at their
// first price. An operator key comes before every receipt that is expected to print, since the
// register waits for one again after each sale.
TEST(Receipts, VouchersWithOperators) {
  // A collective voucher stands for all its units and carries the last number: 3 units from a
  // fresh counter give "3 X" and BON 00003. Its price line stays the unit price, 2.00, not 6.00.
  const std::vector<PrintCase> cases = {
      {"SAMMEL article for an operator in mode SAMMEL: one collective voucher", "{K3}3Ce",
       Cat({{kTear, "3 X", "COLA", "BON 00003 BED 03   2.00 EUR", kBanner}, {kTear}})},
      {"one unit of a SAMMEL article: an ordinary voucher", "{K3}Ce",
       Cat({Voucher("COLA", "BON 00001 BED 03   2.00 EUR"), {kTear}})},
      {"collective and single vouchers in one counter, in article order", "{K3}3C2Be",
       Cat({Voucher("WURST", "BON 00001 BED 03   3.00 EUR"),
            Voucher("WURST", "BON 00002 BED 03   3.00 EUR"),
            {kTear, "3 X", "COLA", "BON 00003 BED 03   2.00 EUR", kBanner},
            Voucher("PFAND", "BON 00001 BED 03   1.00 EUR"),
            Voucher("PFAND", "BON 00002 BED 03   1.00 EUR"),
            {kTear}})},
      {"collective voucher of an article with a deposit combination", "{K3}3Ie",
       Cat({{kTear, "3 X", "KAKAO", "BON 00003 BED 03   1.80 EUR", kBanner},
            {kTear, "3 X", "TASSENPFAND", "BON 00003 BED 03   2.00 EUR", kBanner},
            {kTear}})},
      {"SAMMEL article for an operator in mode EINZEL", "{K4}2Ce",
       Cat({Voucher("COLA", "BON 00001 BED 04   2.00 EUR"), Voucher("COLA", "BON 00002 BED 04   2.00 EUR"), {kTear}})},
      {"an operator without privilege keeps the level", "{K3}aAe",
       Cat({Voucher("BIER", "BON 00001 BED 03   3.00 EUR"), {kTear}})},
      {"a privileged operator chooses the level, for one receipt", "{K4}bAe{K4}Ae",
       Cat({Voucher("BIER", "BON 00001 BED 04   3.00 EUR"),
            {kTear},
            Voucher("BIER", "BON 00001 BED 04   2.50 EUR"),
            {kTear}})},
      {"each operator numbers from its own counters", "{K4}Ae{K3}Ae{K4}Ae",
       Cat({Voucher("BIER", "BON 00001 BED 04   2.50 EUR"),
            {kTear},
            Voucher("BIER", "BON 00001 BED 03   3.00 EUR"),
            {kTear},
            Voucher("BIER", "BON 00002 BED 04   2.50 EUR"),
            {kTear}})},
      {"no sale while the register waits for an operator key", "Ae", {}},
  };
  ExpectPrinted(cases, true);
}

// The second A would make 256 units and is refused without harming the 255 already there. 255 x
// 2.50 gives the 637.50 on the display.
TEST(Receipts, TheLimitOf255UnitsOfOneArticle) {
  Register reg;
  reg.Finish();
  const ScenarioResult sold = reg.Keys("255AA");
  EXPECT_EQ(sold.line1, "1 EUR         637.50");
  // Display lines are 20 characters wide: 4 for the name, 13 blanks and 3 for the quantity.
  EXPECT_EQ(sold.line2, "BIER" + std::string(13, ' ') + "255");
  const Lines printed = reg.Keys("e").printed;
  // Four lines per voucher and one closing tear line make 1021. This has to be an ASSERT, because
  // the next step takes an iterator five places before the end.
  ASSERT_EQ(printed.size(), 255u * 4 + 1);
  EXPECT_EQ(Lines(printed.end() - 5, printed.end()), Cat({Voucher("BIER", "BON 00255          2.50 EUR"), {kTear}}));
}

// 199 x 500.00 is 99500.00 and still fits; the next unit would make 100000.00. The whole receipt
// is then thrown away, not just the last unit.
TEST(Receipts, ATotalAbove99999Point99IsDropped) {
  Register reg;
  ProgramArticle(7, {.key = 7, .name = "FASS", .prices = {50000, kNoPrice, kNoPrice}});
  reg.Finish();
  EXPECT_EQ(reg.Keys("199H").line1, "1 EUR       99500.00");
  const ScenarioResult dropped = reg.Keys("H");  // 200 x 500.00
  EXPECT_EQ(dropped.line1, "1 EUR           0.00");
  EXPECT_EQ(dropped.line2, "BESTELLUNG ENDE     ");
  // The sale after the drop prints BIER alone and nothing of FASS, which shows that the dropped
  // units were cleared from the articles as well as from the total.
  EXPECT_EQ(reg.Keys("Ae").printed, Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear}}));
}

// "SUMME" and the amount up to the next multiple of 10.00.
TEST(Receipts, SumLines) {
  // The second line is what is left to the next full 10.00: for 12.50 that is 20.00 - 12.50 =
  // 7.50, and for 100.50 it is 110.00 - 100.50 = 9.50. An amount already on a multiple, such as
  // 20.00, gives 0.00 and not 10.00.
  const struct {
    int price;
    const char* sum;
    const char* missing;
  } cases[] = {
      {1250, "SUMME 12.50", "7.50"}, {2000, "SUMME 20.00", "0.00"}, {1200, "SUMME 12.00", "8.00"},
      {5, "SUMME 0.05", "9.95"},     {1999, "SUMME 19.99", "0.01"}, {10050, "SUMME 100.50", "9.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sum);
    Register reg;
    ProgramArticle(7, {.key = 7, .name = "TISCH", .prices = {c.price, kNoPrice, kNoPrice}});
    // The Register constructor turns the sum display off, so it has to be switched on again before
    // Finish().
    reg.Set(prog::kShowSum, 1).Finish();
    const Lines printed = reg.Keys("He").printed;
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + 2), (Lines{c.sum, c.missing}));
    // The two sum lines stand in front of the first voucher, whose tear line follows directly.
    EXPECT_EQ(printed[2], kTear);
  }
}

// AAB is 2 x 2.50 + 3.00 + 1.00 for the PFAND combination, so 9.00 with 1.00 missing to 10.00. The
// setting has to be on, and with operators in use the current one needs the privilege; a free
// receipt shows no sum at all.
TEST(Receipts, SumLinesOnlyForThoseWhoSeeTheSum) {
  const struct {
    const char* what;
    bool operators;
    uint8_t showSum;
    const char* keys;
    bool shown;
  } cases[] = {
      {"no operators", false, 1, "AABe", true},           {"SUMMENANZEIGE off", false, 0, "AABe", false},
      {"privileged operator", true, 1, "{K4}AABe", true}, {"operator without privilege", true, 1, "{K3}AABe", false},
      {"free receipt", false, 1, "AABf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Register reg(c.operators);
    reg.Set(prog::kShowSum, c.showSum).Finish();
    const Lines printed = reg.Keys(c.keys).printed;
    ASSERT_FALSE(printed.empty());
    if (c.shown) {
      EXPECT_EQ(Lines(printed.begin(), printed.begin() + 2), (Lines{"SUMME 9.00", "1.00"}));
    } else {
      // Without the sum the tear line of the first voucher is the first line printed, so checking
      // the front is enough to show that both sum lines are absent.
      EXPECT_EQ(printed.front(), kTear);
    }
  }
}

// Free vouchers carry GRATIS in place of the price and have no BED field even though an operator
// made them. kFreeReceipts is not set here, so the test depends on the fixture's default having it
// on.
TEST(Receipts, FreeReceipt) {
  Register reg(true);
  reg.Finish();
  EXPECT_EQ(reg.Keys("{K4}ABf").printed, Cat({Voucher("WURST", "BON 00001            GRATIS"),
                                              Voucher("BIER", "BON 00001            GRATIS"),
                                              Voucher("PFAND", "BON 00001            GRATIS"),
                                              {kTear}}));
  // The operator who made it is current again, at its own default level.
  EXPECT_EQ(reg.Keys("{K4}Ae").printed, Cat({Voucher("BIER", "BON 00001 BED 04   2.50 EUR"), {kTear}}));
  // Number 00002 although level 2 was chosen: free receipts count in one column whatever the
  // level, and the paid sale in between counted in the operator's own counters.
  EXPECT_EQ(reg.Keys("{K4}bAf").printed, Cat({Voucher("BIER", "BON 00002            GRATIS"), {kTear}}));
}

// Each row breaks one condition and keeps the other two: the setting, the privilege, an open
// receipt. A new condition for free receipts needs a row of the same kind.
TEST(Receipts, FreeReceiptNeedsTheSettingAndThePrivilege) {
  const struct {
    const char* what;
    uint8_t freeReceipts;
    const char* keys;
  } cases[] = {
      {"GRATISBONS off", 0, "{K4}Af"},
      {"operator without privilege", 1, "{K3}Af"},
      {"no receipt open", 1, "{K4}f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Register reg(true);
    reg.Set(prog::kFreeReceipts, c.freeReceipts).Finish();
    EXPECT_EQ(reg.Keys(c.keys).printed, Lines{});
  }
}

TEST(Receipts, TurboModeLeavesOutTheBanner) {
  Register reg;
  // In turbo mode a voucher is three lines instead of four; the tear lines between vouchers and at
  // the end stay.
  reg.Set(prog::kTurboMode, 1).Finish();
  EXPECT_EQ(reg.Keys("2Ae").printed,
            (Lines{kTear, "BIER", "BON 00001          2.50 EUR", kTear, "BIER", "BON 00002          2.50 EUR", kTear}));
}

// --- bookings -----------------------------------------------------------

std::size_t CounterOffset(unsigned o, unsigned a, unsigned c) {
  // Entries lie by operator, then article, then price column, with one stride for each step. There
  // is no range check, so callers keep the three indices inside the table.
  return mem::kCounterTable + mem::kCountersPerOperator * o + mem::kCountersPerArticle * a + mem::kCounterEntrySize * c;
}

using CounterKey = std::tuple<unsigned, unsigned, unsigned>;  // operator, article, column

// Every CounterTable entry of DeviceMemory whose first copy is not 0.
std::map<CounterKey, uint16_t> StoredCounters() {
  // Zero entries are left out, so comparing the map with a short literal also proves that no other
  // first copy was touched. The second and third copies are not looked at here.
  std::map<CounterKey, uint16_t> counters;
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      for (unsigned c = 0; c < mem::kCounterColumns; ++c) {
        const uint16_t value = LoadU16(gImage.deviceMemory.data() + CounterOffset(o, a, c));
        if (value != 0) counters[{o, a, c}] = value;
      }
    }
  }
  return counters;
}

// The voucher counter's address is absolute in device memory, whereas pinArea is a buffer of its
// own that begins at kPinArea; hence the subtraction.
uint16_t VoucherCount() { return LoadU16(gImage.working.pinArea.data() + (mem::kVoucherCounter - mem::kPinArea)); }

// Indices 0 and 1 are the programmed operators, 12 holds the totals and 13 the free receipts. A
// sale by an operator is booked twice, under its own index and under 12, in the same price column.
// ANNA's "3C" thus gives {0, 2, 1} and {12, 2, 1}, both 3, while her single collective voucher
// raises the voucher count by 1.
TEST(Receipts, BookingsIntoTheCounterTable) {
  // The voucher count follows the article vouchers, not the slips of paper: "2Ee" prints four
  // vouchers, two for the combination and two for PFANDBECHER, but counts 2. "2Fe" prints none and
  // counts 0, although its 2 units are booked.
  const struct {
    const char* what;
    bool operators;
    const char* keys;
    std::map<CounterKey, uint16_t> counters;
    uint16_t vouchers;
  } cases[] = {
      {"totals operator at level 1", false, "2Ae", {{{12, 0, 0}, 2}}, 2},
      {"totals operator at level 2", false, "bAe", {{{12, 0, 1}, 1}}, 1},
      {"a deposit combination books its article once", false, "Be", {{{12, 1, 0}, 1}}, 1},
      {"a deposit article with an ordinary combination", false, "2Ee", {{{12, 4, 0}, 2}}, 2},
      {"OHNE BON is booked but counts no voucher", false, "2Fe", {{{12, 5, 0}, 2}}, 0},
      {"the combination's OHNE BON does not hide the article voucher", false, "Ge", {{{12, 6, 0}, 1}}, 1},
      {"drawer article", false, "De", {}, 0},
      {"free receipt: operator 13, column 0 only", false, "bAAf", {{{13, 0, 0}, 2}}, 2},
      {"operator and totals at the operator's level", true, "{K3}2Ae", {{{0, 0, 1}, 2}, {{12, 0, 1}, 2}}, 2},
      {"second operator", true, "{K4}3Ce", {{{1, 2, 0}, 3}, {{12, 2, 0}, 3}}, 3},
      {"collective voucher counts one voucher", true, "{K3}3Ce", {{{0, 2, 1}, 3}, {{12, 2, 1}, 3}}, 1},
      {"two receipts of two operators",
       true,
       "{K4}Ae{K3}Ae",
       {{{1, 0, 0}, 1}, {{0, 0, 1}, 1}, {{12, 0, 0}, 1}, {{12, 0, 1}, 1}},
       2},
      {"free receipt of an operator", true, "{K4}Af", {{{13, 0, 0}, 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Register reg(c.operators);
    reg.Finish();
    reg.Keys(c.keys);
    EXPECT_EQ(StoredCounters(), c.counters);
    // Each 16-bit entry is stored three times in a row, at byte offsets 0, 2 and 4.
    // StoredCounters() has read the first copy, so the other two are compared here for the entries
    // that were expected.
    for (const auto& [entry, value] : c.counters) {
      const uint8_t* bytes =
          gImage.deviceMemory.data() + CounterOffset(std::get<0>(entry), std::get<1>(entry), std::get<2>(entry));
      EXPECT_EQ(LoadU16(bytes + 2), value) << "second copy";
      EXPECT_EQ(LoadU16(bytes + 4), value) << "third copy";
    }
    EXPECT_EQ(VoucherCount(), c.vouchers);
  }
}

// Demo sales still advance the number on the voucher, because that number follows the first copy.
// The other two copies staying at 0 is what sets a demo booking apart from a real one.
TEST(Receipts, DemoModeMarksVouchersAndBooksTheFirstCopyOnly) {
  Register reg;
  reg.Finish();
  // The demo flag is a system value kept in three copies, so it is written with the triple helper;
  // a single byte write as in Set() would leave the copies unequal.
  WriteTripleU8(SystemBytes(sys::kDemoMode), 1);
  EXPECT_EQ(reg.Keys("Ae").printed,
            (Lines{kTear, "BIER", "DEMO AKTIV", "BON 00001          2.50 EUR", kBanner, kTear}));
  // The marking line sits between the name and the number, which moves the number line from index
  // 2 to index 3.
  EXPECT_EQ(reg.Keys("Ae").printed[3], "BON 00002          2.50 EUR");
  const uint8_t* entry = gImage.deviceMemory.data() + CounterOffset(12, 0, 0);
  EXPECT_EQ(LoadU16(entry), 2);
  EXPECT_EQ(LoadU16(entry + 2), 0);
  EXPECT_EQ(LoadU16(entry + 4), 0);
}

// The options byte is replaced as a whole, leaving the calculator bit as the only one set, so
// booking is off. The counters then stay at 0 and both BIER vouchers show 00000 instead of
// counting up. The voucher count still rises by 3: one WURST and two BIER, with PFAND not counted.
TEST(Receipts, WithoutBookingOptionVouchersButNoCounters) {
  Register reg;
  reg.Finish();
  WriteTripleU8(SystemBytes(sys::kOptions), sys::kOptionCalculator);
  EXPECT_EQ(reg.Keys("2ABe").printed, Cat({Voucher("WURST", "BON 00000          3.00 EUR"),
                                           Voucher("BIER", "BON 00000          2.50 EUR"),
                                           Voucher("BIER", "BON 00000          2.50 EUR"),
                                           Voucher("PFAND", "BON 00000          1.00 EUR"),
                                           {kTear}}));
  EXPECT_TRUE(StoredCounters().empty());
  EXPECT_EQ(VoucherCount(), 3);
}

// --- Warenwertrechner result (job 47) ------------------------------------------

TEST(Receipts, CalculatorResult) {
  // The printed list separates its sections with a full line of blanks, not with an empty line.
  const std::string blank(27, ' ');
  // "128e" turns the calculator on before the articles are keyed. Commission is in hundredths of a
  // percent: 333 is 3.33 %, and 8.00 x 3.33 % = 0.2664 prints as 0.27, leaving 7.73. Deposits are
  // summed apart and bear no commission. With a commission of 0 both of its lines vanish, and with
  // no deposit the PFANDWERT line does too.
  const struct {
    const char* what;
    bool operators;
    uint16_t commission;
    const char* keys;
    Lines printed;
  } cases[] = {
      {"goods, deposit and commission rounded half up",
       false,
       333,
       "128e2ABe",
       {"WARENWERTRECHNER", "GESAMTDATEN", "PREISSTUFE 1", blank, "BIER", "    2     5.00", "WURST", "    1     3.00",
        "PFAND", "    1     1.00", blank, "WARENWERT              8.00", " 3.33% PROVISION       0.27",
        "WAREN - PROVISION      7.73", "PFANDWERT              1.00", kTear}},
      {"an operator's price level, no commission, no deposit",
       true,
       0,
       "{K3}128e2Ae",
       {"WARENWERTRECHNER", "BEDIENER 3", "PREISSTUFE 2", blank, "BIER", "    2     6.00", blank,
        "WARENWERT              6.00", kTear}},
      {"commission of 12.50 %",
       false,
       1250,
       "128e4Fe",
       {"WARENWERTRECHNER", "GESAMTDATEN", "PREISSTUFE 1", blank, "SAFT", "    4     6.00", "FLASCHENPFAND",
        "    4     1.00", blank, "WARENWERT              6.00", "12.50% PROVISION       0.75",
        "WAREN - PROVISION      5.25", "PFANDWERT              1.00", kTear}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Register reg(c.operators);
    reg.Finish();
    // Written after Finish() and in three copies, at an offset relative to the pin area as in
    // VoucherCount().
    WriteTripleU16(gImage.working.pinArea.data() + (mem::kCommission - mem::kPinArea), c.commission);
    EXPECT_EQ(reg.Keys(c.keys).printed, c.printed);
    // The calculator stays on with its quantities cleared; nothing was booked.
    EXPECT_EQ(gImage.run.calculatorMode, 1);
    // A second Enter would print the list again if the quantities had survived the first one.
    EXPECT_EQ(reg.Keys("e").printed, Lines{});
    EXPECT_TRUE(StoredCounters().empty());
  }
}

// Half up, and where amount x percent leaves 32 bits, piece by piece, each
// piece rounded by itself.
TEST(Receipts, CommissionOfAnAmount) {
  // 800 x 333 / 10000 = 26.64 rounds to 27, and 1 x 5000 / 10000 is exactly a half and rounds up
  // to 1. For 10000000 x 1250 the product is 12500000000, beyond 32 bits; the exact share is
  // 1250000, but the pieces round separately and the sum ends one higher. Computing it in 64 bits
  // would change that result.
  const struct {
    uint32_t amount;
    uint16_t commission;
    uint32_t share;
  } cases[] = {
      {800, 333, 27},
      {1, 5000, 1},
      {1, 4999, 0},
      {12345, 0, 0},
      {10000000, 1250, 1250001},
      {4294967295u, 10000, 4294967295u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommissionOf(c.amount, c.commission), c.share) << c.amount << " " << c.commission;
}

// --- test order ------------------------------------------------------------

// The open receipt of a test order: every active article once, as the test
// order function builds it.
void OpenTestOrder(uint8_t kind) {
  // Only the total is reset here; itemCount is added to and quantities are overwritten. The
  // previous receipt therefore has to be closed before this is called.
  RunState& run = gImage.run;
  run.receiptTotal = 0;
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    uint8_t* article = ArticleBytes(a);
    if (article[art::kActive] != 1) continue;
    article[art::kQuantity] = 1;
    // The price is taken at the level current at this moment. A level key pressed afterwards, as
    // in "be", acts on the order that is already open.
    run.receiptTotal += LoadU16(PriceBytes(a, CurrentPriceLevel()));
    if (article[art::kHasCombination] == 1) run.receiptTotal += LoadU16(CombinationPriceBytes(a));
    // Counts articles, not vouchers: a combination adds to the total but not to itemCount.
    ++run.itemCount;
    // Marks the article's counter as having something in this receipt, just as quantity and total
    // are filled in by hand, since no article key is pressed.
    run.counterUsed[article[art::kCounter]] = 1;
  }
  // Kind 1 is the current operator's own test order, kind 2 one for the totals even while an
  // operator is selected.
  run.testOrder = kind;
}

// Kept at namespace scope because the hook is a plain function pointer, and a lambda converts to
// one only if it captures nothing.
unsigned gJournalRecords = 0;

TEST(Receipts, TestOrderShowsTheCountersAndBooksNothing) {
  Register reg;
  PutArticleOnKey(3, prog::kNoArticle);  // no drawer article in this test order
  reg.Set(prog::kShowSum, 1).Finish();
  // Leaves BIER at 2 and SAFT at 3 before the test order. The order then has to show these numbers
  // as they stand, 00002 and 00003, and 00000 for the articles never sold; FLASCHENPFAND repeats
  // SAFT's 00003.
  reg.Keys("2A3Fe");
  const auto countersBefore = StoredCounters();
  const uint16_t vouchersBefore = VoucherCount();
  OpenTestOrder(2);
  gJournalRecords = 0;
  // The pointer is held in a variable so that Remove() gets the same value that Add() got.
  void (*const count)(const uint8_t*) = [](const uint8_t*) { ++gJournalRecords; };
  Hooks().journalAppended.Add(count);
  const Lines printed = reg.Keys("e").printed;
  // Taken out before the checks, so later sales, here or in other tests, no longer run the
  // counting function.
  Hooks().journalAppended.Remove(count);
  // A test order prints no tear line between vouchers, just one at the end, and no sum lines
  // although kShowSum is on. KETCHUP appears as well, so the combination's own OHNE BON is ignored
  // in the same way as the article's.
  EXPECT_EQ(printed,
            (Lines{"GESAMTDATEN", "TESTBESTELLUNG PREIS 1",
                   // counter 1: OHNE BON items print in a test order
                   "WURST", "BON 00000          3.00 EUR", kBanner, "COLA", "BON 00000          2.00 EUR", kBanner,
                   "SAFT", "BON 00003          1.50 EUR", kBanner, "POMMES", "BON 00000          2.80 EUR", kBanner,
                   "KETCHUP", "BON 00000          0.20 EUR", kBanner,
                   // counter 2
                   "BIER", "BON 00002          2.50 EUR", kBanner, "KAKAO", "BON 00000          1.80 EUR", kBanner,
                   // counter 3: the ordinary combination of a deposit article
                   Pc("GL\xF5HWEIN"), "BON 00000          3.50 EUR", kBanner,
                   // the deposit items, counter by counter
                   "PFAND", "BON 00000          1.00 EUR", kBanner, "FLASCHENPFAND", "BON 00003          0.25 EUR",
                   kBanner, "TASSENPFAND", "BON 00000          2.00 EUR", kBanner, "PFANDBECHER",
                   "BON 00000          2.00 EUR", kBanner, kTear}));
  EXPECT_EQ(StoredCounters(), countersBefore);
  EXPECT_EQ(gJournalRecords, 0u);
  EXPECT_EQ(gImage.run.testOperator, op::kTotalsOperator);
  // One bit for each level tried: 0x01 is level 1, 0x02 level 2 and 0x08 the free order.
  EXPECT_EQ(gImage.run.testLevels, 0x01);
  EXPECT_EQ(gImage.run.testOrder, 0);
  // Every article voucher counts, OHNE BON articles not.
  EXPECT_EQ(VoucherCount(), vouchersBefore + 6);
  // The next normal receipt forgets the test orders.
  reg.Keys("Ae");
  // 15 is the value for no test order on record; it is neither a programmed operator nor the
  // totals.
  EXPECT_EQ(gImage.run.testOperator, 15);
  EXPECT_EQ(gImage.run.testLevels, 0);
}

// The heading and the stored operator use different numbers: BERT prints as BEDIENER 4, his key
// number, but testOperator is 1, his index. With kind 2 the current operator does not matter and
// the totals, 12, are recorded.
TEST(Receipts, TestOrderHeadingAndBookkeeping) {
  const struct {
    const char* what;
    bool operators;
    uint8_t kind;
    const char* keys;
    Lines heading;
    uint8_t testOperator;
    uint8_t testLevels;
  } cases[] = {
      {"totals", false, 2, "e", {"GESAMTDATEN", "TESTBESTELLUNG PREIS 1"}, 12, 0x01},
      {"totals at level 2", false, 2, "be", {"GESAMTDATEN", "TESTBESTELLUNG PREIS 2"}, 12, 0x02},
      {"free", false, 2, "f", {"GESAMTDATEN", "TESTBESTELLUNG GRATIS"}, 12, 0x08},
      {"an operator's own", true, 1, "e", {"BEDIENER 4", "TESTBESTELLUNG PREIS 1"}, 1, 0x01},
      {"the totals while an operator is current", true, 2, "e", {"GESAMTDATEN", "TESTBESTELLUNG PREIS 1"}, 12, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Register reg(c.operators);
    reg.Finish();
    // The operator is selected first because OpenTestOrder() prices the articles with the level
    // current at that time.
    if (c.operators) reg.Keys("{K4}");
    OpenTestOrder(c.kind);
    const Lines printed = reg.Keys(c.keys).printed;
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + 2), c.heading);
    EXPECT_EQ(gImage.run.testOperator, c.testOperator);
    EXPECT_EQ(gImage.run.testLevels, c.testLevels);
    EXPECT_TRUE(StoredCounters().empty());
  }
}

// The three orders leave 0x01, 0x02 and 0x08, together 0x0B. No normal receipt may come in
// between, as that would clear the record.
TEST(Receipts, TestOrdersAddTheirLevels) {
  Register reg;
  reg.Finish();
  OpenTestOrder(2);
  reg.Keys("e");
  OpenTestOrder(2);
  reg.Keys("be");
  OpenTestOrder(2);
  reg.Keys("f");
  EXPECT_EQ(gImage.run.testOperator, 12);
  EXPECT_EQ(gImage.run.testLevels, 0x0B);
}

// A free test order exists for the totals only. With kind 1 the key prints nothing, but the order
// is still closed, so testOrder and itemCount return to 0 and nothing stays open.
TEST(Receipts, AnOperatorsFreeTestOrderIsDropped) {
  Register reg(true);
  reg.Finish();
  reg.Keys("{K4}");
  OpenTestOrder(1);
  EXPECT_EQ(reg.Keys("f").printed, Lines{});
  EXPECT_EQ(gImage.run.testOrder, 0);
  EXPECT_EQ(gImage.run.itemCount, 0);
}

unsigned gAfterJobCalls = 0;

// The open receipt is cleared without vouchers, bookings or numbers used up. The action is called
// once, and the sale at the end shows that it does not stay attached to later jobs.
TEST(Receipts, CompletingWithoutPrintingAndTheAfterJobAction) {
  Register reg;
  reg.Finish();
  reg.Keys("2AB");
  gAfterJobCalls = 0;
  RequestPrintJob(job::kCompleteWithoutPrint, [] { ++gAfterJobCalls; });
  // No register key is sent here; the requested job has to run without one.
  EXPECT_EQ(reg.Keys("{T0}").printed, Lines{});
  EXPECT_EQ(gAfterJobCalls, 1u);
  EXPECT_EQ(gImage.run.itemCount, 0);
  EXPECT_EQ(ArticleBytes(0)[art::kQuantity], 0);
  EXPECT_TRUE(StoredCounters().empty());
  reg.Keys("{T0}Ae");
  EXPECT_EQ(gAfterJobCalls, 1u);
}

// --- paper: head, foot, cuts -----------------------------------------------

void SetHeadings(const char* first, const char* second, const char* third) {
  // The three texts lie kTextSize bytes apart in the programming area. All three are written on
  // every call, so nothing of a previous heading remains.
  const char* texts[] = {first, second, third};
  for (unsigned k = 0; k < 3; ++k)
    SetDeviceText(ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * k), 28, texts[k]);
}

TEST(Receipts, ReceiptHeadWithHeadingLines) {
  // DATUM is replaced when the heading is printed. In the first place it gives the date alone; in
  // the second it gives date and time, as DATUM UND ZEIT does in the third. The word has to match
  // exactly: "DAT UM" and "DA TUM" print as they are.
  const struct {
    const char* headings[3];
    Lines head;
  } cases[] = {
      {{"FESTZELT", "", ""}, {"FESTZELT"}},
      {{"DATUM", "AM TOR", ""}, {"18.12.2026", "AM TOR"}},
      {{"ZELT", "DATUM", "DATUM UND ZEIT"}, {"ZELT", "18.12.2026        12:00:07", "18.12.2026        12:00:07"}},
      {{"A", "", "C"}, {"A"}},
      {{"", "B", "C"}, {}},
      {{"DAT UM", "DA TUM", "D"}, {"DAT UM", "DA TUM", "D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headings[0]);
    Register reg;
    SetHeadings(c.headings[0], c.headings[1], c.headings[2]);
    reg.Finish();
    // The headings go between the tear line and the article name of the voucher. The closing tear
    // line of the receipt gets none.
    EXPECT_EQ(reg.Keys("{T7}Ae").printed,
              Cat({{kTear}, c.head, {"BIER", "BON 00001          2.50 EUR", kBanner}, {kTear}}));
  }
}

// Same layout as the heading lines, but these texts belong to the system area and not to the
// programming area.
void SetLandlordTexts(const char* first, const char* second, const char* third) {
  const char* texts[] = {first, second, third};
  for (unsigned k = 0; k < 3; ++k) SetDeviceText(SystemBytes(sys::kLandlordTexts + prog::kTextSize * k), 28, texts[k]);
}

// The texts print when operator mode is off or the operator has the privilege, on free receipts as
// well. They follow the closing tear line and have no banner after them.
TEST(Receipts, ReceiptFootWithLandlordTexts) {
  const struct {
    const char* what;
    bool operators;
    const char* texts[3];
    const char* keys;
    Lines foot;
  } cases[] = {
      {"operator mode off", false, {"DANKE", "BIS BALD", "IHR WIRT"}, "Ae", {kTear, "DANKE", "BIS BALD", "IHR WIRT"}},
      {"an empty text ends them", false, {"DANKE", "", "IHR WIRT"}, "Ae", {kTear, "DANKE"}},
      {"an empty first text: none", false, {"", "BIS BALD", ""}, "Ae", {kTear}},
      {"privileged operator", true, {"DANKE", "", ""}, "{K4}Ae", {kTear, "DANKE"}},
      {"operator without privilege", true, {"DANKE", "", ""}, "{K3}Ae", {kTear}},
      {"free receipt of a privileged operator", true, {"DANKE", "", ""}, "{K4}Af", {kTear, "DANKE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Register reg(c.operators);
    SetLandlordTexts(c.texts[0], c.texts[1], c.texts[2]);
    reg.Finish();
    const Lines printed = reg.Keys(c.keys).printed;
    // One BIER without heading lines takes 4 lines, so everything from index 4 on is the foot. The
    // size is asserted first because the slice below relies on it.
    ASSERT_EQ(printed.size(), 4 + c.foot.size());
    EXPECT_EQ(Lines(printed.begin() + 4, printed.end()), c.foot);
  }
}

// The receipt takes 4 lines for the voucher and 2 for the foot, then the list follows and the same
// 2-line foot closes it. The lines of the list itself are not checked, hence the minimum of 8.
TEST(Receipts, AutoPrintListPrintsTheFootBeforeAndAfterTheList) {
  Register reg;
  SetLandlordTexts("DANKE", "", "");
  reg.Set(prog::kAutoPrintList, 1).Finish();
  const Lines printed = reg.Keys("Ae").printed;
  ASSERT_GE(printed.size(), 8u);
  EXPECT_EQ(Lines(printed.begin(), printed.begin() + 6),
            Cat({Voucher("BIER", "BON 00001          2.50 EUR"), {kTear, "DANKE"}}));
  EXPECT_EQ(Lines(printed.end() - 2, printed.end()), (Lines{kTear, "DANKE"}));
}

uint32_t CutCount() { return LoadU32(SystemBytes(sys::kCutCount)); }

// "2ABe" makes two BIER, one WURST and one PFAND voucher, each with a cut, and the foot adds the
// fifth. The first sale must stay in front of the measurement, otherwise the missing cut of the
// first head would lower the count.
TEST(Receipts, ThePaperIsCutAfterEveryVoucherAndTheFoot) {
  Register reg;
  reg.Finish();
  reg.Keys("Ae");  // the very first head of the run arms no cut
  const uint32_t before = CutCount();
  reg.Keys("2ABe");  // four vouchers
  EXPECT_EQ(CutCount(), before + 5);
  OpenTestOrder(2);
  const uint32_t beforeTestOrder = CutCount();
  reg.Keys("e");  // no cut inside a test order; the foot after it cuts
  EXPECT_EQ(CutCount(), beforeTestOrder + 1);
}

// --- strip and print file ------------------------------------------------------

Lines StripLines() {
  // The two readers share a position that is kept outside this function, so the strip has to be
  // read from the first line on and not by two loops at once. Each line is copied into a string,
  // which keeps the result usable after the strip is cleared.
  Lines lines;
  for (const uint8_t* line = FirstStripLine(); line != nullptr; line = NextStripLine()) {
    lines.emplace_back(reinterpret_cast<const char*>(line));
  }
  return lines;
}

// A percent sign is stored doubled in the strip, while the scenario's result has it single. Code
// that reads the strip directly must expect "100%%" for an article named "100%".
TEST(Receipts, PrinterStripHoldsWhatTheLastKeyPrinted) {
  Register reg;
  ProgramArticle(7, {.key = 7, .name = "M\xF5SLI 100%", .prices = {100, kNoPrice, kNoPrice}});
  reg.Finish();
  const ScenarioResult result = reg.Keys("He");
  EXPECT_EQ(result.printed, Cat({Voucher(Pc("M\xF5SLI 100%"), "BON 00001          1.00 EUR"), {kTear}}));
  EXPECT_EQ(StripLines(), Cat({Voucher(Pc("M\xF5SLI 100%%"), "BON 00001          1.00 EUR"), {kTear}}));
  EXPECT_EQ(StripLineCount(), 5);
  reg.Keys("A");  // a key that prints nothing empties the strip
  EXPECT_EQ(FirstStripLine(), nullptr);
  EXPECT_EQ(NextStripLine(), nullptr);
}

// 14005 lines are sent and the last 6, ZEILE 13999 to ZEILE 14004, are lost. A full strip refuses
// new lines and keeps the old ones, so the front is still ZEILE 0.
TEST(Receipts, PrinterStripStoresAtMost13999Lines) {
  Register reg;
  reg.Finish();
  ClearStrip();
  for (unsigned i = 0; i < 14005; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "ZEILE %u", i);
    PrintText(text);
  }
  EXPECT_EQ(StripLineCount(), 13999);
  const Lines lines = StripLines();
  ASSERT_EQ(lines.size(), 13999u);
  EXPECT_EQ(lines.front(), "ZEILE 0");
  EXPECT_EQ(lines.back(), "ZEILE 13998");
  ClearStrip();
  EXPECT_EQ(StripLineCount(), 0);
  EXPECT_EQ(FirstStripLine(), nullptr);
  // After clearing, a strip that had been full takes lines again from the start.
  PrintText("NEU");
  EXPECT_EQ(StripLines(), Lines{"NEU"});
}

// The front panel reads the strip until a reader gives nothing, and the
// readers give nothing for an empty line.
TEST(Receipts, PrinterStripEndsAtAnEmptyLine) {
  Register reg;
  reg.Finish();
  ClearStrip();
  PrintText("EINS");
  PrintText("");
  PrintText("DREI");
  // The third line was printed after the empty one and is never reached by the readers.
  EXPECT_EQ(StripLines(), Lines{"EINS"});
}

// Runs in a directory of its own and returns to the previous one.
class InDirectory {
 public:
  // The old directory is saved in the initializer list, before the body changes it. The print file
  // has a relative name, so the working directory decides where it lands.
  explicit InDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  // Going back in the destructor also covers leaving the scope early. Copying is forbidden below
  // so that the directory is restored once.
  ~InDirectory() { std::filesystem::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Binary mode keeps the \r\n line ends as they are in the file. A file that cannot be opened reads
// as an empty string.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Receipts, PrintFileGetsTheLinesInTheRegistersCharacterSet) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // directory, and the removal below clears leftovers of an earlier process with the same id.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("ferli_print_file_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  Register reg;
  ProgramArticle(7, {.key = 7, .name = "M\xF5SLI 100%", .prices = {100, kNoPrice, kNoPrice}});
  reg.Finish();
  SetPrintToFile(true);
  {
    // A print file that cannot be opened is skipped; printing goes on.
    InDirectory blocked(root / "blocked");
    // A directory with the print file's name makes opening the file fail. The five lines still
    // reach the printer, and the sale still uses up number 00001.
    std::filesystem::create_directory("Druckausgabe.txt");
    EXPECT_EQ(reg.Keys("He").printed.size(), 5u);
  }
  {
    InDirectory dir(root / "ok");
    // Old content is put there to show that it gets emptied. The failed attempt in the other
    // directory did not use up the emptying, since it happens here.
    std::ofstream("Druckausgabe.txt", std::ios::binary) << "ALTER INHALT\r\n";
    reg.Keys("He");
    // The number is 00002 because the blocked sale took the first one. The file gets the raw \xF5
    // byte and a single percent sign, unlike the converted printer lines and the doubled sign in
    // the strip.
    const std::string receipt =
        kTear + "\r\nM\xF5SLI 100%\r\nBON 00002          1.00 EUR\r\n" + kBanner + "\r\n" + kTear + "\r\n";
    EXPECT_EQ(FileText("Druckausgabe.txt"), receipt);  // emptied at the first write of the run
    reg.Keys("He");
    const std::string second =
        kTear + "\r\nM\xF5SLI 100%\r\nBON 00003          1.00 EUR\r\n" + kBanner + "\r\n" + kTear + "\r\n";
    EXPECT_EQ(FileText("Druckausgabe.txt"), receipt + second);  // appended afterwards
    // Switching the file off leaves what was written in place; the next sale prints but adds
    // nothing to it.
    SetPrintToFile(false);
    reg.Keys("He");
    EXPECT_EQ(FileText("Druckausgabe.txt"), receipt + second);
  }
  // Done after both InDirectory objects are gone, so the working directory is no longer inside the
  // tree being removed.
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ferli::test
