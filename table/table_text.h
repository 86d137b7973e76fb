// SPDX-License-Identifier: GPL-3.0-or-later
// The article table as a text file, for a spreadsheet: the editor's grid as
// 83 lines of 11 cells, the cells separated by a tab, each line ending in a
// line feed, UTF-8. Reading it back puts the cells a user can edit into a
// grid that already holds the table of the register.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "article_table_sheets.h"

namespace ferli {

// A table file larger than this is no table: an export is a few kilobytes,
// and a cell of megabytes still reaches the checks, which refuse it.
inline constexpr std::size_t kTableTextLimit = 16u << 20;

// The grid as the editor shows it; a tab or a line break inside a cell text
// is written as a blank, so that every cell stays in its line and column.
std::string GridAsTableText(const TableGrid& grid);

// Why a table text cannot be read, with the place (line and column counted
// from 1, as a spreadsheet counts its rows and columns).
struct TableTextError {
  std::size_t line = 0;
  std::size_t column = 0;  // 0: the line as a whole
  std::string reason;
};

// Puts the cells of text into grid, converted to Windows-1252. Row 0 (the
// headers) and column 0 (the row titles) are not taken; a line or a cell
// that text does not have keeps what grid holds. Every line that holds text
// or empties a cell must carry grid's title of its row in column 0 (blanks
// around it aside), so that lines moved, left out or doubled are refused;
// a text without any cell text is refused as empty. A line may end in
// CR LF, and a byte order mark in front is skipped. Lines beyond the table
// and cells beyond its columns must be empty. Nothing in grid changes when
// an error is returned; line 0 in the error: the text as a whole.
std::optional<TableTextError> ReadTableText(std::string_view text, TableGrid& grid);

}  // namespace ferli
