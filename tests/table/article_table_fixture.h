// SPDX-License-Identifier: GPL-3.0-or-later
// A register for the article table tests: cleared through the session as at a
// program start, and a fully programmed one that fills every sheet.
#pragma once

#include <string>

#include "article_table_sheets.h"
#include "recording_panel.h"
#include "register_session.h"

namespace ferli::test {

class ArticleTableFixture {
 public:
  ArticleTableFixture();

  // See ProgramRegisterForEverySheet.
  void ProgramEverySheet();

  ArticleTableData Filled() const;
  TableGrid FilledGrid() const { return TableTexts(Filled()); }

  RecordingPanel panel;
  RegisterSession session{&panel};
};

// The grid as lines of UTF-8 text, one per row: the row number, then the
// eleven cells, tab-separated, with a line break in a cell written as "\n".
std::string GridAsText(const TableGrid& grid);

// Compares the grid with a golden file under tests/data; with the
// environment variable FERLI_UPDATE_GOLDEN set the file is written instead.
void ExpectGridMatchesGolden(const TableGrid& grid, const std::string& name);

}  // namespace ferli::test
