// SPDX-License-Identifier: GPL-3.0-or-later
// A range of table cells as tab-separated text, the form spreadsheet
// programs put on the clipboard: cells separated by tabs, rows by line
// breaks; a cell holding a tab, a line break or a leading quote mark is
// quoted, with its quote marks doubled. The cells are kept byte for byte
// (control characters, any length); only the separators are taken out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferli {

using CellRows = std::vector<std::vector<std::string>>;

// The rows of a pasted text. Line breaks are "\r\n", "\n" or "\r"; a line
// break at the very end closes the last row and starts none. Cells beyond
// maxRows rows or maxColumns columns are read over and dropped, so a paste
// of megabytes keeps no more than the table can take.
CellRows ParseTabSeparated(std::string_view text, std::size_t maxRows, std::size_t maxColumns);

// The text of a range of cells, each row ended by a line break.
std::string TabSeparatedText(const CellRows& rows);

// Where a pasted cell lands: the pasted range starts at the current cell;
// cells outside the table and cells of read-only columns are left out.
struct PastedCell {
  int row = 0;
  int column = 0;
  const std::string* text = nullptr;
};
std::vector<PastedCell> PlacePastedCells(const CellRows& rows, int startRow, int startColumn, int rowCount,
                                         int columnCount, int firstEditableColumn);

}  // namespace ferli
