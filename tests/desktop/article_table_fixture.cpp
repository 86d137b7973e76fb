/*
 * Programs the register with a fixed set of articles, operators, headings and settings, and
 * compares table grids with golden text files. A test first calls ProgramEverySheet, which changes
 * the register's shared state; Filled then reads that state into a new ArticleTableData. For the
 * comparison a grid becomes escaped UTF-8 text with one line per table row, which is checked
 * against the file or, on request, replaces it.
 */
#include "article_table_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc_text.h"
#include "programming_file.h"
#include "register_fixture.h"
#include "register_image.h"

namespace ferli::test {

// The path is meant to name no file, so that the fixture does not start from data saved earlier.
ArticleTableFixture::ArticleTableFixture() { link.LoadFile("/nonexistent/ferli_m.fer"); }

void ArticleTableFixture::ProgramEverySheet() {
  ProgramArticle(0, {.key = 0,
                     .name = "BIER 0.5L",
                     .prices = {350, 300, kNoPrice},
                     .counter = 2,
                     .combination = "PFAND",
                     .combinationPrice = 200});
  // A hex escape takes in every hex digit that follows it. It ends here because S is not one; a
  // letter from A to F directly behind it would need a split literal.
  ProgramArticle(
      1, {.key = 1, .name = "K\xE1SE", .prices = {250, 250, 200}, .counter = 30, .mode = PrintMode::Collective});
  ProgramArticle(2, {.key = 24,
                     .name = "SCHNITZEL",
                     .prices = {1250, 1100, 990},
                     .mode = PrintMode::NoVoucher,
                     .combination = "BEILAGE",
                     .combinationPrice = 0,
                     .combinationVoucher = false});
  ProgramArticle(3, {.key = 14, .name = "CURRYWURST", .prices = {450, kNoPrice, kNoPrice}});
  ProgramArticle(4, {.key = 29, .name = "KAFFEE 100%", .prices = {65499, kNoPrice, kNoPrice}, .counter = 17});

  ProgramOperator(0, {.keyNumber = 1, .name = "ANNA", .priceLevel = 0, .mode = 1, .privilege = 1});
  ProgramOperator(1, {.keyNumber = 31, .name = "BERT M\xF5LLER", .priceLevel = 2, .mode = 2, .privilege = 0});
  // Key numbers 255, 0 and 32 lie outside the range 1 to 31 that the operator dialog accepts,
  // while operators 0 and 1 sit exactly on its two ends.
  ProgramOperator(2, {.keyNumber = 255, .name = "FREI"});
  ProgramOperator(3, {.keyNumber = 0, .name = "NULL"});
  ProgramOperator(4, {.keyNumber = 32, .name = "XXXII"});
  ProgramOperator(5, {.keyNumber = 7, .name = "CAROLA", .priceLevel = 1, .mode = 1, .privilege = 0});

  SetDeviceText(HeadingLine(0), 28, "SOMMERFEST");
  SetDeviceText(HeadingLine(1), 28, "M\xF5NCHEN & UMGEBUNG");
  SetDeviceText(HeadingLine(2), 28, "");
  SetDeviceText(TaxNumberText(), 28, "12/345/67890");
  SetFreeReceiptsSetting(true);
  SetTurboModeSetting(false);
  SetAutoPrintListSetting(true);
  SetShowSumSetting(true);
  SetCommission(1250);
  SetExchangeRate(15432);
  SetDeviceText(CurrencyName(0), 4, "EUR");
  SetDeviceText(CurrencyName(1), 4, "CHF");
  SetDeviceText(PriceLevelText(0), 14, "NORMAL");
  SetDeviceText(PriceLevelText(1), 14, "HAPPY HOUR");
  SetDeviceText(PriceLevelText(2), 14, "");
  SetDeviceText(LandlordText(0), 28, "DANKE");
  // Text 1 is left out on purpose of the sequence, as are most rental notes below, so that a
  // filled entry behind a gap has to appear at its own position.
  SetDeviceText(LandlordText(2), 28, "TEL. 0815");
  SetRentalNote(0, "HERR M\xF5LLER");
  SetRentalNote(3, "INFO@FEST.DE");
  SetRentalNote(9, "LETZTE NOTIZ");
  // The saves come after the last setter, as a value set later would not be in them.
  FinishProgramming();
  SaveArea(Area::SystemBlock);
  SaveArea(Area::ExchangeRate);
  SaveArea(Area::Commission);
}

// FillTableData receives only the empty target, so the content depends on the register's state at
// the time of the call. Program the register first; later changes do not reach a result already
// returned.
ArticleTableData ArticleTableFixture::Filled() const {
  ArticleTableData data;
  FillTableData(data);
  return data;
}

// Every row starts with its two-digit number, and a tab precedes each cell, so empty cells still
// count. Tabs and line breaks within a cell are escaped to keep one row on one line, and a
// backslash is doubled so that a real "\n" in the text stays distinguishable from a line break.
std::string GridAsText(const TableGrid& grid) {
  std::string out;
  for (int row = 0; row < kTableRows; ++row) {
    out += (row < 10 ? "0" : "") + std::to_string(row);
    for (int column = 0; column < kTableColumns; ++column) {
      out += '\t';
      // Escaping after the conversion is sound because the bytes of a multi-byte UTF-8 character
      // are all 0x80 or above and cannot be mistaken for a tab, line break or backslash.
      for (const char c : Windows1252ToUtf8(grid.At(row, column))) {
        if (c == '\n') {
          out += "\\n";
        } else if (c == '\t') {
          out += "\\t";
        } else if (c == '\\') {
          out += "\\\\";
        } else {
          out += c;
        }
      }
    }
    out += '\n';
  }
  return out;
}

void ExpectGridMatchesGolden(const TableGrid& grid, const std::string& name) {
  const std::string path = std::string(FERLI_TEST_DATA) + "/" + name;
  const std::string text = GridAsText(grid);
  // The variable only has to exist; even an empty value rewrites the file. Nothing is compared in
  // that case, so the result needs a look before it is kept.
  if (std::getenv("FERLI_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // A failed ASSERT leaves only this function, and the calling test goes on.
  ASSERT_TRUE(in) << "golden file " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  // Line by line, so that a difference names its row.
  std::istringstream want(golden.str());
  std::istringstream got(text);
  std::string wantLine;
  std::string gotLine;
  int row = 0;
  while (std::getline(want, wantLine)) {
    ASSERT_TRUE(std::getline(got, gotLine)) << "row " << row << " missing";
    EXPECT_EQ(gotLine, wantLine) << "row " << row;
    ++row;
  }
  // The loop follows the golden file, so a file that is too short would end it early without a
  // difference. The row count catches that, and the last check finds surplus rows in the grid.
  EXPECT_EQ(row, kTableRows);
  EXPECT_FALSE(std::getline(got, gotLine)) << "more rows than the golden file";
}

}  // namespace ferli::test
