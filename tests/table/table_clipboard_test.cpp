// SPDX-License-Identifier: GPL-3.0-or-later
// Cell ranges as tab-separated text, as spreadsheet programs copy and paste
// them: the cells read from a paste, the text of a copy, and where a pasted
// range lands in the table.
#include "table_clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "article_table_sheets.h"

namespace ferli {
namespace {

using namespace std::string_literals;

// Tabs separate cells, and LF, CR LF or CR ends a row. A break at the very end closes the last row
// without opening another, so "\n" is one empty cell while an empty text has no rows. Quote marks
// group a cell only when they open it and are closed later; inside such a cell a doubled mark
// stands for one.
TEST(TableClipboardTest, PastedTextGivesItsCells) {
  struct Case {
    const char* name;
    std::string text;
    CellRows rows;
  };
  const Case cases[] = {
      {"a price list, line break at the end", "BIER\t3,50\nWEIN\t4\n", {{"BIER", "3,50"}, {"WEIN", "4"}}},
      {"Windows and old Mac line breaks", "a\r\nb\rc", {{"a"}, {"b"}, {"c"}}},
      {"empty cells and an empty line", "\t\t\n\nx", {{"", "", ""}, {""}, {"x"}}},
      {"quoted cells with tab, line break and quote marks",
       "\"a\tb\"\t\"x\r\ny\"\t\"q\"\"\"\n",
       {{"a\tb", "x\r\ny", "q\""}}},
      {"a quote mark inside a cell is a character", "5\"\tzoll\"\"", {{"5\"", "zoll\"\""}}},
      {"text after a closing quote stays with the cell", "\"ab\"cd\te", {{"abcd", "e"}}},
      {"a quote mark never closed is a character", "\"abc\tdef", {{"\"abc", "def"}}},
      {"control characters and every byte kept", "\x01\x7F\xFF\0z\tDEL"s, {{"\x01\x7F\xFF\0z"s, "DEL"}}},
      {"nothing pasted", "", {}},
      {"a lone line break is one empty cell", "\n", {{""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTabSeparated(c.text, 83, 11), c.rows) << c.name;
}

// Rows and columns beyond the limits are dropped. Each cell holds row times 100 plus column, so
// the last one kept, row 82 and column 10, must read 8210.
TEST(TableClipboardTest, APasteLargerThanTheTableKeepsWhatFits) {
  std::string text;
  for (int row = 0; row < 5000; ++row) {
    for (int column = 0; column < 40; ++column) text += (column ? "\t" : "") + std::to_string(row * 100 + column);
    text += '\n';
  }
  const CellRows rows = ParseTabSeparated(text, kTableRows, kTableColumns);
  ASSERT_EQ(rows.size(), std::size_t{kTableRows});
  for (const auto& cells : rows) EXPECT_EQ(cells.size(), std::size_t{kTableColumns});
  EXPECT_EQ(rows[82][10], "8210");

  // The limits count cells, not characters: a cell of four megabytes arrives whole.
  const std::string huge(4 << 20, 'x');
  const CellRows one = ParseTabSeparated(huge + "\t1", kTableRows, kTableColumns);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (std::vector<std::string>{huge, "1"}));
}

// Only cells with a tab or line break, or with a quote mark in front, are quoted. The mark in a"b
// needs no quoting, as it reads back as a plain character. The tab before the first row's end
// preserves its empty last cell.
TEST(TableClipboardTest, CopiedTextReadsBackAsTheSameCells) {
  const CellRows rows = {{"Druck\n(0,1,2)", "\"zitat\"", "tab\there", ""}, {"12,50", "a\"b", "\r", "\x01"}};
  const std::string text = TabSeparatedText(rows);
  EXPECT_EQ(text, "\"Druck\n(0,1,2)\"\t\"\"\"zitat\"\"\"\t\"tab\there\"\t\n12,50\ta\"b\t\"\r\"\t\x01\n");
  EXPECT_EQ(ParseTabSeparated(text, 83, 11), rows);
}

TEST(TableClipboardTest, APastedRangeStartsAtTheCurrentCellAndStaysInTheTable) {
  const CellRows rows = {{"a", "b", "c"}, {"d", "e", "f"}};
  auto places = [&rows](int row, int column) {
    std::vector<std::string> out;
    // The last argument is the first column that may be written. Cells falling before it are
    // dropped, not moved right, so a paste at column 0 loses "a" and "d".
    for (const PastedCell& cell : PlacePastedCells(rows, row, column, kTableRows, kTableColumns, 1)) {
      out.push_back(std::to_string(cell.row) + "," + std::to_string(cell.column) + "=" + *cell.text);
    }
    return out;
  };
  EXPECT_EQ(places(1, 2), (std::vector<std::string>{"1,2=a", "1,3=b", "1,4=c", "2,2=d", "2,3=e", "2,4=f"}));
  EXPECT_EQ(places(82, 9), (std::vector<std::string>{"82,9=a", "82,10=b"}));
  EXPECT_EQ(places(5, 0), (std::vector<std::string>{"5,1=b", "5,2=c", "6,1=e", "6,2=f"}));  // titles stay
}

}  // namespace
}  // namespace ferli
