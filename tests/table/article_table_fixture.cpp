// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_table_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc_text.h"
#include "programmed_register.h"
#include "programming_file.h"
#include "register_fixture.h"
#include "register_image.h"

namespace ferli::test {

// Supplies table data to the tests and turns a grid into text that is compared with a golden file
// or written over it. Filled() hands no register to FillTableData, which reads the register state
// shared by the whole process, so the result depends on the calls made before it. A test that
// wants the full register calls ProgramEverySheet() between construction and Filled().
ArticleTableFixture::ArticleTableFixture() { session.LoadFile("/nonexistent/ferli_m.fer"); }

void ArticleTableFixture::ProgramEverySheet() { ProgramRegisterForEverySheet(); }

ArticleTableData ArticleTableFixture::Filled() const {
  ArticleTableData data;
  FillTableData(data);
  return data;
}

std::string GridAsText(const TableGrid& grid) {
  std::string out;
  for (int row = 0; row < kTableRows; ++row) {
    out += (row < 10 ? "0" : "") + std::to_string(row);
    for (int column = 0; column < kTableColumns; ++column) {
      out += '\t';
      // Escaping keeps one grid row on one text line and one cell between its tabs. The backslash
      // is doubled so that a typed backslash followed by n stays distinct from a line break.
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
  // Setting the variable to 0 also rewrites the file: only its presence counts, and no comparison
  // follows.
  if (std::getenv("FERLI_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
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
  EXPECT_EQ(row, kTableRows);
  EXPECT_FALSE(std::getline(got, gotLine)) << "more rows than the golden file";
}

}  // namespace ferli::test
