// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the article table back: every cell text either lands in the table
// copy as a value or is refused with its exact message, naming its cell.
#include "table_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "article_table_fixture.h"
#include "pc_text.h"

namespace ferli {
namespace {

// The result code picks the later message: 0 for a number, 1 for more than one point, 2 for a
// wrong character, 4 for no value. The order of the tests shows in mixed cases: "1.2.3-" gives 1,
// so the points outrank the closing dash, while "abc_" gives 4, so a closing dash or underscore
// outranks the letters.
TEST(TableCellHelpersTest, CheckNumberRewritesAndClassifies) {
  struct Case {
    std::string text;
    int result;
    std::string after;
  };
  // Commas turn into points in the text itself, even when it is refused, as "1,2,3" shows. An
  // empty cell is rewritten to 655.35, the price text that stands for none, and typing 655.35
  // therefore counts as empty too.
  const Case cases[] = {
      {"12,5", 0, "12.5"},   {"12.505", 0, "12.505"}, {"1,2,3", 1, "1.2.3"},
      {"1.2-", 4, "655.35"}, {"1.2.3-", 1, "1.2.3-"}, {"", 4, "655.35"},
      {"   ", 4, "655.35"},  {"-", 4, "655.35"},      {"_", 4, "655.35"},
      {"abc_", 4, "655.35"}, {"655.35", 4, "655.35"}, {"655,350", 4, "655.350"},
      {"12a", 2, "12a"},     {"1 2", 2, "1 2"},       {"\t5", 2, "\t5"},
      {"0", 0, "0"},         {".", 0, "."},           {std::string(1 << 20, '7'), 0, std::string(1 << 20, '7')},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(CheckNumber(text), c.result) << c.text.substr(0, 30);
    EXPECT_EQ(text, c.after) << c.text.substr(0, 30);
  }
}

// Prices are read in hundredths and rates in ten-thousandths. Surplus decimals are cut, not
// rounded: 1.999 gives 199 and 12.505 gives 1250. Values may exceed 16 bits, as 700 gives 70000,
// so that a range check sees the real size instead of a wrapped one.
TEST(TableCellHelpersTest, NumbersReadAsThePricesAndRatesMean) {
  const std::pair<const char*, int64_t> hundredths[] = {
      {"1.5", 150}, {"1.05", 105},     {"1.999", 199}, {"2", 200}, {"12.505", 1250}, {".5", 50},
      {"5.", 500},  {"655.35", 65535}, {"700", 70000}, {"", 0},    {"  3.5", 350},   {"-1.5", -150},
  };
  for (const auto& [text, value] : hundredths) EXPECT_EQ(ParseHundredths(text), value) << text;
  EXPECT_EQ(ParseHundredths(std::string(26, '0') + "1.5"), 100);  // only the first 27 characters

  // Rates take a comma or a point. With two points the last one sets the decimals, so "1.2.5"
  // reads as 12.5 and gives 125000. Only five digits of "123456" count, which makes it 12345.0000.
  const std::pair<const char*, uint32_t> rates[] = {
      {"1.5", 15000},    {"10.25", 102500}, {"2", 20000},      {"1.23456", 12345},
      {"1,05", 10500},   {",5", 5000},      {"1.0000", 10000}, {"12.345", 123450},
      {"1.2.5", 125000}, {"0", 0},          {",12345", 1234},  {"123456", 123450000},
  };
  for (const auto& [text, value] : rates) EXPECT_EQ(ParseRate(text), value) << text;

  // Reading skips leading blanks, takes a sign and stops at the first character that is no digit.
  // A text without a leading number gives 0. Forty nines end at a fixed ceiling instead of
  // overflowing, and 65537 stays 65537, so it cannot pass a range check as 1.
  const std::pair<std::string, int64_t> whole[] = {
      {"42abc", 42}, {"  7", 7}, {"-3", -3},       {"+5", 5},
      {"x1", 0},     {"", 0},    {"65537", 65537}, {std::string(40, '9'), 1'000'000'000'000'000},
  };
  for (const auto& [text, value] : whole) EXPECT_EQ(ReadWholeNumber(text), value) << text;
}

// CheckText gives 0 for an accepted text, 1 for one that is too long and 2 for a refused
// character. The maximum itself still fits: 27 characters pass with a limit of 27, and 28 are
// refused without being cut. Commas become points here as well.
TEST(TableCellHelpersTest, TextsAndBlanks) {
  struct Case {
    std::string text;
    std::size_t maximum;
    int result;
    std::string after;
  };
  const Case cases[] = {
      {",Bier,hell", 27, 0, ",Bier.hell"},
      {std::string(27, 'A'), 27, 0, std::string(27, 'A')},
      {std::string(28, 'A'), 27, 1, std::string(28, 'A')},
      {"K\xE4se & Wurst (gro\xDF) 10%", 27, 0, "K\xE4se & Wurst (gro\xDF) 10%"},
      {"!#%&()*+-./:<=>?@ \xC4\xD6\xDC\xF6\xFC", 27, 0, "!#%&()*+-./:<=>?@ \xC4\xD6\xDC\xF6\xFC"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(CheckText(text, c.maximum), c.result) << c.text;
    EXPECT_EQ(text, c.after);
  }
  // The zero byte is appended separately because the string literal would end at it. Each
  // character stands behind an "A", so it is refused by itself and not for standing first.
  for (const char refused : std::string("\"$';[\\]^_{|}~`\x01\t\x7F\xE9\x80") + '\0') {
    std::string text = std::string("A") + refused;
    // Without the step through uint8_t, bytes above 127 would print as negative numbers where char
    // is signed.
    EXPECT_EQ(CheckText(text, 27), 2) << static_cast<int>(static_cast<uint8_t>(refused));
  }

  // An empty text has no character that is not a digit, so it passes. A caller that needs a number
  // has to refuse the empty cell by another test.
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123456789"));
  EXPECT_FALSE(IsAllDigits("1 "));
  EXPECT_FALSE(IsAllDigits("-1"));
  // Blank means empty, only blanks, or DEL or del with nothing but blanks after it. "Del" and "
  // DEL" are ordinary names. Only the first 27 characters are looked at, so an X in place 28 does
  // not make the text a name.
  for (const char* blank : {"", "   ", "DEL", "del", "DEL  "}) EXPECT_TRUE(IsBlankText(blank)) << blank;
  EXPECT_TRUE(IsBlankText(std::string(27, ' ') + "X"));
  for (const char* named : {"DELFIN", "Delikatessen", "del monte", " DEL", "Del", "X"}) {
    EXPECT_FALSE(IsBlankText(named)) << named;
  }
}

// A cleared register's grid with article 1 named and priced, so that only
// the cells a case types decide.
class TableCheck {
 public:
  // Row and column are grid positions. Column 0 holds the row titles, so the cells to type in
  // start at column 1.
  struct Edit {
    int row;
    int column;
    std::string text;
  };

  // Article 1 gets a price along with its name, because a named row without price 1 is refused and
  // would stop the checks before the cell a case is about.
  TableCheck() {
    FillTableData(data_);
    grid_ = TableTexts(data_);
    grid_.At(1, 1) = "Bier";
    grid_.At(1, 2) = "1,00";
  }

  // Edits add up: grid_ and data_ keep what earlier calls left, and only the messages start
  // afresh. A second call in one test must therefore overwrite the earlier bad cells if the checks
  // are to get past them.
  std::vector<std::string> Check(const std::vector<Edit>& edits) {
    for (const Edit& e : edits) grid_.At(e.row, e.column) = e.text;
    messages_.clear();
    passed_ = CheckTableGrid(grid_, data_, [&](const TableMessage& m) { messages_.push_back(m); });
    std::vector<std::string> texts;
    for (const TableMessage& m : messages_) texts.push_back(m.text);
    return texts;
  }

  test::ArticleTableFixture register_;
  ArticleTableData data_;
  TableGrid grid_;
  std::vector<TableMessage> messages_;
  // Result of the latest CheckTableGrid call, kept apart from the messages so that a test can
  // compare the two.
  bool passed_ = false;
};

// Deriving from TableCheck as well lets the tests below call Check and read its members directly,
// while RunCellCases can create plain TableCheck objects without a test around them.
class TableCheckTest : public ::testing::Test, public TableCheck {};

// One typed cell: the messages it gives (none: accepted), and a field of the
// table copy with the value it then holds.
struct CellCase {
  int row;
  int column;
  std::string text;
  std::vector<std::string> messages;
  // Byte offset in the table copy, as PriceField, ArticleField or OperatorField give it. It means
  // nothing while width is 0.
  std::size_t field = 0;
  int width = 0;  // 1, 2 or 4 bytes; 0: no field checked
  uint32_t value = 0;
};

// Each width but 1 and 2 is read as four bytes. Width 0 must be sorted out by the caller, as
// RunCellCases does.
uint32_t FieldValue(const ArticleTableData& data, const CellCase& c) {
  if (c.width == 1) return data.U8(c.field);
  if (c.width == 2) return data.U16(c.field);
  return data.U32(c.field);
}

void RunCellCases(const std::vector<CellCase>& cases) {
  for (const CellCase& c : cases) {
    // A new register, grid and table copy for each case, so that no cell typed for one case can
    // affect the next.
    TableCheck run;
    const std::vector<std::string> messages = run.Check({{c.row, c.column, c.text}});
    const std::string where =
        "row " + std::to_string(c.row) + " column " + std::to_string(c.column) + " \"" + c.text.substr(0, 30) + "\"";
    EXPECT_EQ(messages, c.messages) << where;
    EXPECT_EQ(run.passed_, c.messages.empty()) << where;
    // A message must also name the cell that was typed in, since its row and column tell the user
    // where to correct.
    for (const TableMessage& m : run.messages_) {
      EXPECT_EQ(m.row, c.row) << where;
      EXPECT_EQ(m.column, c.column) << where;
    }
    // The field is compared even when the cell was refused. The exchange rate "0" relies on this:
    // it gives a message and still leaves 10000 in the table copy.
    if (c.width != 0) {
      EXPECT_EQ(FieldValue(run.data_, c), c.value) << where;
    }
  }
}

using namespace table;

// Row 1 is article index 0, so row 30 lands in PriceField(29, 0). The highest price accepted is
// 654,99, stored as 65499; 655.00 and above is too large, except 655.35, which counts as no price.
// An empty price 1 is refused, an empty price 2 or 3 takes price 1, here 100, and an empty
// combination price becomes 0. Price 4 is checked like the others, though a valid 5 leaves price 1
// at 100.
TEST(TableCellCasesTest, ArticleCells) {
  const std::size_t price1 = PriceField(0, 0);
  const std::size_t price2 = PriceField(0, 1);
  const std::size_t price3 = PriceField(0, 2);
  const std::size_t combinationPrice = ArticleField(0, kCombinationPrice);
  RunCellCases({
      {1, 2, "12,5", {}, price1, 2, 1250},
      {1, 2, "12.505", {}, price1, 2, 1250},
      {1, 2, "654,99", {}, price1, 2, 65499},
      {1, 2, "655.00", {"Artikel 1 Preis 1 zu gro\xDF"}},
      {1, 3, "700", {"Artikel 1 Preis 2 zu gro\xDF"}},
      {1, 4, "655,01", {"Artikel 1 Preis 3 zu gro\xDF"}},
      {1, 2, "", {"Artikel 1 Preis 1 ung\xFCltig"}},
      {1, 2, "-", {"Artikel 1 Preis 1 ung\xFCltig"}},
      {1, 2, "_", {"Artikel 1 Preis 1 ung\xFCltig"}},
      {1, 2, "655.35", {"Artikel 1 Preis 1 ung\xFCltig"}},
      {1, 2, "1,2,3", {"Artikel 1 Preis 1 zu viele Kommas"}},
      {1, 2, "1a", {"Artikel 1 Preis 1 ung\xFCltige Zeichen"}},
      {1, 3, "", {}, price2, 2, 100},  // price 2 left empty: price 1
      {1, 4, "-", {}, price3, 2, 100},
      {1, 3, "2", {}, price2, 2, 200},
      {1, 5, "x", {"Artikel 1 Preis 4 ung\xFCltige Zeichen"}},
      {1, 5, "1.1.1", {"Artikel 1 Preis 4 zu viele Kommas"}},
      {1, 5, "700", {"Artikel 1 Preis 4 zu gro\xDF"}},
      {1, 5, "5", {}, price1, 2, 100},
      {1, 9, "2,5", {}, combinationPrice, 4, 250},
      {1, 9, "", {}, combinationPrice, 4, 0},
      {1, 9, "1.5.5", {"Artikel 1 Kombipreis zu viele Kommas"}},
      {1, 9, "a", {"Artikel 1 Kombipreis ung\xFCltige Zeichen"}},
      {1, 9, "700", {"Artikel 1 Kombipreis zu gro\xDF"}},
      {1, 6, "0", {}, ArticleField(0, kPrintMode), 4, 0},
      {1, 6, "2", {}, ArticleField(0, kPrintMode), 4, 2},
      {1, 6, "3", {"Artikel 1 Bondruck nur Werte 0, 1 oder 2 m\xF6glich!"}},
      {1, 6, "65538", {"Artikel 1 Bondruck nur Werte 0, 1 oder 2 m\xF6glich!"}},  // not cut to 16 bits
      {1, 6, "", {"Artikel 1 f\xFCr Bondruck nur Zifferneingabe zul\xE4ssig!"}},
      {1, 6, "x", {"Artikel 1 f\xFCr Bondruck nur Zifferneingabe zul\xE4ssig!"}},
      {1, 7, "30", {}, ArticleField(0, kCounter), 4, 30},
      {1, 7, "0", {"Artikel 1 Theke nur Werte von 1 bis 30 m\xF6glich!"}},
      {1, 7, "", {"Artikel 1 Theke nur Werte von 1 bis 30 m\xF6glich!"}},
      {1, 7, "31", {"Artikel 1 Theke nur Werte von 1 bis 30 m\xF6glich!"}},
      {1, 7, "65537", {"Artikel 1 Theke nur Werte von 1 bis 30 m\xF6glich!"}},
      {1, 7, "1 ", {"Artikel 1 f\xFCr Theke nur Zifferneingabe zul\xE4ssig!"}},
      {1, 10, "0", {}, ArticleField(0, kCombinationPrintMode), 4, 0},
      {1, 10, "2", {"Artikel 1 Kombidruck nur Wert 0 oder 1 m\xF6glich!"}},
      {1, 10, "x", {"Artikel 1 f\xFCr Kombibondruck nur Ziffereingabe zul\xE4ssig!"}},
      {1, 1, std::string(28, 'A'), {"Artikel 1 Name zu lang!"}},
      {1, 1, "Bier\"", {"Artikel 1 Name enth\xE4lt unzul\xE4ssiges Zeichen!"}},
      {1, 1, std::string(1 << 20, 'x'), {"Artikel 1 Name zu lang!"}},
      {1, 8, std::string(28, 'A'), {"Kombination 1 Name zu lang!"}},
      {1, 8, "A;B", {"Kombination 1 Name enth\xE4lt unzul\xE4ssiges Zeichen!"}},
      {30, 2, "7", {}, PriceField(29, 0), 2, 700},
  });
}

// Percentages are kept in hundredths, so 19 gives 1900, and 100 is the highest accepted. Operators
// start at row 43, which puts row 54 at operator 11. Key numbers 0 and 255 pass although the
// message speaks of 1 to 31, and 287 is refused rather than cut to one byte, where it would become
// 31. An empty exchange rate quietly becomes 10000, that is 1.0000.
TEST(TableCellCasesTest, TextAndNumberSheets) {
  // Some literals are split after \xFC or \xDF because a hex escape takes in every hex digit that
  // follows: the "b" and "e" of "berschrift" would otherwise belong to the escape.
  RunCellCases({
      {33,
       1,
       std::string(28, 'A'),
       {"Bon\xFC"
        "berschrift 1 zu lang!"}},
      {35,
       1,
       "A$",
       {"Bon\xFC"
        "berschrift 3 enth\xE4lt unzul\xE4ssiges Zeichen!"}},
      {36, 1, std::string(28, '1'), {"Steuernummer zu lang!"}},
      {36, 1, "12;3", {"Steuernummer enth\xE4lt unzul\xE4ssiges Zeichen!"}},
      {37, 1, "19", {}, kVat, 2, 1900},
      {37, 1, "", {}, kVat, 2, 0},
      {37, 1, "1,2,3", {"Mehrwertsteuer zu viele Kommas"}},
      {37, 1, "x", {"Mehrwertsteuer ung\xFCltige Zeichen"}},
      {37,
       1,
       "100,01",
       {"Mehrwertsteuer nicht gr\xF6\xDF"
        "er als 100 Prozent"}},
      {40, 1, "1", {}, kAutoPrintList, 1, 1},
      {40, 2, "1", {}, kFreeReceipts, 1, 1},
      {40, 3, "1", {}, kShowSum, 1, 1},
      {40, 4, "1", {}, kTurboMode, 1, 1},
      {40, 1, "2", {"Autoquittung nur 0 oder 1!"}},
      {40, 2, "1,1,", {"Gratisbons zu viele Kommas!"}},
      {40, 3, "j", {"Summenanzeige ung\xFCltige Zeichen!"}},
      {40, 4, "65537", {"Turbobetrieb nur 0 oder 1!"}},
      {43, 1, "ABCDEFGHIJKLM", {}},
      {43, 1, "ABCDEFGHIJKLMN", {"Bedienername 1 Name zu lang!"}},
      {44, 1, "A[B", {"Bedienername 2 Name enth\xE4lt unzul\xE4ssiges Zeichen!"}},
      {43, 2, "31", {}, OperatorField(0, kKeyNumber), 1, 31},
      {43, 2, "255", {}, OperatorField(0, kKeyNumber), 1, 255},
      {43, 2, "0", {}, OperatorField(0, kKeyNumber), 1, 0},
      {43,
       2,
       "32",
       {"Schl\xFC"
        "sselnummer nur von 1 bis 31 m\xF6glich!"}},
      {43,
       2,
       "287",
       {"Schl\xFC"
        "sselnummer nur von 1 bis 31 m\xF6glich!"}},
      {43,
       2,
       "a",
       {"Schl\xFC"
        "sselnummer ung\xFCltige Zeichen"}},
      {43,
       2,
       "1.1.1",
       {"Schl\xFC"
        "sselnummer zu viele Kommas"}},
      {43, 3, "3", {}, OperatorField(0, kPriceLevel), 1, 3},
      {43, 3, "4", {"Preisstufe nur von 1 bis 3 m\xF6glich!"}},
      {43, 3, "0", {"Preisstufe nur von 1 bis 3 m\xF6glich!"}},
      {43, 3, "x", {"Preisstufe ung\xFCltige Zeichen"}},
      {43, 3, ",,", {"Preisstufe zu viele Kommas"}},
      {54, 4, "0", {}, OperatorField(11, kOperatingMode), 1, 0},
      {54, 4, "3", {"Druckart nur 0, 1 und 2 m\xF6glich!"}},
      {54, 4, "?", {"Druckart ung\xFCltige Zeichen"}},
      {54, 4, "1..", {"Druckart zu viele Kommas"}},
      {54, 5, "2", {"Privileg nur 0 oder 1 m\xF6glich!"}},
      {54, 5, "p", {"Privileg ung\xFCltige Zeichen"}},
      {54, 5, "..", {"Privileg zu viele Kommas"}},
      {56, 1, "12,5", {}, kCommission, 2, 1250},
      {56, 1, "100", {}, kCommission, 2, 10000},
      {56,
       1,
       "100,5",
       {"Provision nicht gr\xF6\xDF"
        "er als 100 Prozent"}},
      {56, 1, "1,,", {"Provision zu viele Kommas"}},
      {56, 1, "%", {"Provision ung\xFCltige Zeichen"}},
      {58, 1, "ABCDEFGHIJKLMN", {"Preisstufentext 1 zu lang!"}},
      {60, 1, "A_B", {"Preisstufentext 3 enth\xE4lt unzul\xE4ssiges Zeichen!"}},
      {63, 1, "EURO", {"W\xE4hrung 1 zu lang!"}},
      {63, 2, "$", {"W\xE4hrung 2 enth\xE4lt unzul\xE4ssiges Zeichen!"}},
      {63, 3, "1,05", {}, kExchangeRate, 4, 10500},
      {63, 3, "0", {"Kurs 0 nicht zul\xE4ssig"}, kExchangeRate, 4, 10000},
      {63, 3, "", {}, kExchangeRate, 4, 10000},
      {63, 3, "x", {"Kurs ung\xFCltige Zeichen"}},
      {63, 3, "1.0.5", {"Kurs zu viele Kommas"}},
      {65, 1, std::string(28, 'A'), {"Vermietertext 1 zu lang!"}},
      {66, 1, "A~", {"Vermietertext 2 enth\xE4lt unzul\xE4ssiges Zeichen!"}},
  });
}

// The window's cells hold what was typed or pasted; what the register's
// character set lacks is refused with its cell, never taken as "?".
TEST(TypedCellsTest, BecomePcTextOrAreRefusedWithTheirPlace) {
  struct Case {
    int row;
    int column;
    std::string typed;  // UTF-8
    std::string pc;     // empty with a message
    std::string message;
  };
  // Messages count rows and columns from 1, so cell 5, 1 is reported as "Zeile 6" and "Spalte 2".
  // The expected texts are only beginnings of the messages. The control characters 01 and 7F
  // convert without complaint; refusing them in a name is left to CheckText. The zero byte needs
  // the explicit length 2, or the string would end before it.
  const Case cases[] = {
      {1, 1, "K\xC3\xA4se \xE2\x82\xAC", "K\xE4se \x80", ""},
      {70, 1, "\x01\x7F", "\x01\x7F", ""},
      {5, 1, "BIER\xF0\x9F\x98\x80", "",
       "Zeile 6 (Artikel  5), Spalte 2: Zeichen U+1F600 nicht im Zeichensatz der Tabelle (Windows-1252)"},
      {70, 1, "TEL \xE4\xB8\xAD \xE2\x82\xAC", "", "Zeile 71 (Telefon), Spalte 2: Zeichen U+4E2D nicht im"},
      {40, 3, std::string("1\0", 2), "", "Zeile 41, Spalte 4: Zeichen U+0000 nicht im"},
  };
  for (const Case& c : cases) {
    TableGrid typed = test::ArticleTableFixture().FilledGrid();
    // The whole grid has to become UTF-8 first, titles included. Otherwise the umlauts in the
    // titles, single Windows-1252 bytes, would not be valid typed text and could be refused in
    // place of the cell under test.
    for (int row = 0; row < kTableRows; ++row) {
      for (int column = 0; column < kTableColumns; ++column) {
        typed.At(row, column) = Windows1252ToUtf8(typed.At(row, column));
      }
    }
    typed.At(c.row, c.column) = c.typed;
    TableGrid pc;
    std::vector<TableMessage> messages;
    const bool read = PcTextsOfTypedCells(typed, pc, [&](const TableMessage& m) { messages.push_back(m); });
    EXPECT_EQ(read, c.message.empty()) << c.typed;
    if (read) {
      EXPECT_EQ(pc.At(c.row, c.column), c.pc);
      // A title cell nobody typed in must come back in Windows-1252 too, which shows that the
      // whole grid is converted and not just the changed cell.
      EXPECT_EQ(pc.At(33, 0),
                "Bon\xFC"
                "berschrift 1  (Fkt. 101)");
      continue;
    }
    ASSERT_EQ(messages.size(), 1u) << c.typed;
    // The message itself is in Windows-1252, so it is turned into UTF-8 and cut to the length of
    // the expected beginning before the comparison.
    EXPECT_EQ(Windows1252ToUtf8(messages[0].text).substr(0, c.message.size()), c.message);
    EXPECT_EQ(messages[0].row, c.row);
    EXPECT_EQ(messages[0].column, c.column);
  }
}

// Errors within one row are collected, not cut off at the first, and they come in column order:
// price 1, print mode, combination print mode.
TEST_F(TableCheckTest, OneRowCanGiveSeveralMessages) {
  EXPECT_EQ(
      Check({{2, 1, "Wein"}, {2, 2, ""}, {2, 6, "9"}, {2, 10, "x"}}),
      (std::vector<std::string>{"Artikel 2 Preis 1 ung\xFCltig", "Artikel 2 Bondruck nur Werte 0, 1 oder 2 m\xF6glich!",
                                "Artikel 2 f\xFCr Kombibondruck nur Ziffereingabe zul\xE4ssig!"}));
  EXPECT_EQ(messages_.front().row, 2);
  EXPECT_EQ(messages_.front().column, 2);
}

// The second call works on the same grid, so it first repairs what the first one left: a valid
// counter in row 2, an empty price in row 3 and an empty heading. Then the tax number is refused,
// and the 7 among the settings in row 40 gives no message.
TEST_F(TableCheckTest, TheChecksStopAfterTheFirstRefusedRow) {
  // Row 3's and the headings' errors are not reached; what row 2 accepted
  // before its refusal stays in the table copy.
  EXPECT_EQ(Check({{2, 1, "Wein"}, {2, 2, "2,50"}, {2, 7, "99"}, {3, 2, "x"}, {33, 1, "$"}}),
            (std::vector<std::string>{"Artikel 2 Theke nur Werte von 1 bis 30 m\xF6glich!"}));
  EXPECT_FALSE(passed_);
  EXPECT_EQ(data_.Text(ArticleField(1, kName), kTextSize), "Wein");
  EXPECT_EQ(data_.U16(PriceField(1, 0)), 250);
  // One sheet refused stops the sheets after it.
  EXPECT_EQ(Check({{2, 7, "1"}, {3, 2, ""}, {33, 1, ""}, {36, 1, "$"}, {40, 1, "7"}}),
            (std::vector<std::string>{"Steuernummer enth\xE4lt unzul\xE4ssiges Zeichen!"}));
}

TEST_F(TableCheckTest, AnUnnamedRowMayLackPriceOneAndDelNeedsNone) {
  EXPECT_TRUE(Check({{2, 2, ""}, {3, 1, "DEL"}, {3, 2, ""}}).empty());
  // Only the name changes here; the empty price of row 3 is still there from the call before.
  // DELFIN merely begins with DEL, so it is a name and needs a price.
  EXPECT_EQ(Check({{3, 1, "DELFIN"}}), (std::vector<std::string>{"Artikel 3 Preis 1 ung\xFCltig"}));
}

// Notes take characters that other texts refuse, such as the semicolon and the dollar sign, and a
// long one is cut without a message. The typed text has 51 characters, of which the first 11 and
// 16 of the x remain.
TEST_F(TableCheckTest, NotesKeepTheirFirst27CharactersAsTyped) {
  const std::string typed = "Tel. \x01\x7F\xE9;$ " + std::string(40, 'x');
  EXPECT_TRUE(Check({{69, 1, typed}, {78, 1, "Notiz"}}).empty());
  EXPECT_EQ(data_.Text(NoteField(0), kTextSize), typed.substr(0, 27));
  EXPECT_EQ(data_.Text(NoteField(9), kTextSize), "Notiz");
}

TEST_F(TableCheckTest, AFilledGridPassesAsItStands) {
  // The constructor filled data_ and grid_ from the cleared register, so both are filled again
  // after the programming. This also drops the article typed in there.
  register_.ProgramEverySheet();
  FillTableData(data_);
  // The copy has to be taken before Check, which writes the values it reads back into data_.
  const ArticleTableData filled = data_;
  grid_ = TableTexts(data_);
  EXPECT_TRUE(Check({}).empty());
  EXPECT_TRUE(passed_);
  // Only what the grid cannot show differs: the price 2 and 3 of an article
  // without own prices now hold price 1.
  ArticleTableData expected = filled;
  for (unsigned r = 0; r < kArticleRowCount; ++r) {
    // Rows without a name keep their prices as filled, so nothing is expected to change in them.
    if (filled.Text(ArticleField(r, kName), kTextSize).empty()) continue;
    // Levels 1 and 2 are prices 2 and 3. A price of the article's own stays; only kNoPrice is
    // replaced.
    for (unsigned level = 1; level < 3; ++level) {
      if (filled.U16(PriceField(r, level)) == kNoPrice)
        expected.SetU16(PriceField(r, level), filled.U16(PriceField(r, 0)));
    }
  }
  for (unsigned j = 0; j < kOperatorCount; ++j) {
    // A free slot reads back its grid's defaults.
    if (filled.U8(OperatorField(j, kKeyNumber)) != kFreeSlot) continue;
    // The whole name field is cleared, not just its first byte, because the comparison below looks
    // at bytes and not at texts.
    std::fill_n(expected.Field(OperatorField(j, 0)), kOperatorNameSize, 0);
    expected.SetU8(OperatorField(j, kKeyNumber), 0);
    expected.SetU8(OperatorField(j, kPriceLevel), 1);
    expected.SetU8(OperatorField(j, kOperatingMode), 2);
    expected.SetU8(OperatorField(j, kPrivilege), 0);
  }
  // Going through all kSize bytes also catches a change in a field that no cell case looks at, and
  // the failure names its offset.
  for (std::size_t at = 0; at < kSize; ++at) EXPECT_EQ(data_.bytes[at], expected.bytes[at]) << "byte " << at;
}

}  // namespace
}  // namespace ferli
