// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_clipboard.h"

namespace ferli {

namespace {

// What ends an unquoted cell in ReadCell also makes NeedsQuotes quote a cell, so written text
// splits at the same places when it is read.
constexpr std::string_view kSeparators = "\t\r\n";

std::size_t NextSeparator(std::string_view text, std::size_t from) {
  const std::size_t at = text.find_first_of(kSeparators, from);
  return at == std::string_view::npos ? text.size() : at;
}

// One cell from at; at ends on the separator behind it or at the end. A
// quote mark that is never closed is an ordinary character, and what
// follows a closing quote up to the separator belongs to the cell as well.
std::string ReadCell(std::string_view text, std::size_t& at) {
  if (at < text.size() && text[at] == '"') {
    std::string cell;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] != '"') {
        cell += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        // A doubled quote mark stands for one and does not close the cell: "a""b" gives a"b.
        cell += '"';
        ++i;
      } else {
        const std::size_t end = NextSeparator(text, i + 1);
        cell.append(text.substr(i + 1, end - i - 1));
        at = end;
        return cell;
      }
    }
  }
  // Also reached when no closing quote was found. at has not moved by then, so the cell is read
  // again as plain text, quote mark included, and ends at the first separator.
  const std::size_t end = NextSeparator(text, at);
  std::string cell(text.substr(at, end - at));
  at = end;
  return cell;
}

// A quote mark further inside needs no quoting, because ReadCell looks for an opening one only at
// the start of a cell.
bool NeedsQuotes(const std::string& cell) {
  return cell.find_first_of(kSeparators) != std::string::npos || (!cell.empty() && cell.front() == '"');
}

}  // namespace

CellRows ParseTabSeparated(std::string_view text, std::size_t maxRows, std::size_t maxColumns) {
  CellRows rows;
  std::size_t at = 0;
  while (at < text.size() && rows.size() < maxRows) {
    std::vector<std::string> cells;
    for (;;) {
      std::string cell = ReadCell(text, at);
      // Surplus cells are still read, since ReadCell has to move at past them to find the end of
      // the row.
      if (cells.size() < maxColumns) cells.push_back(std::move(cell));
      if (at >= text.size() || text[at] != '\t') break;
      ++at;
    }
    // A cell that no tab follows ends at a line break or the text's end. "\r\n" is taken as one
    // break; taken as two, it would add a row with one empty cell.
    if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? std::size_t{2} : std::size_t{1};
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string TabSeparatedText(const CellRows& rows) {
  std::string text;
  for (const std::vector<std::string>& cells : rows) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      if (column > 0) text += '\t';
      const std::string& cell = cells[column];
      if (!NeedsQuotes(cell)) {
        text += cell;
        continue;
      }
      text += '"';
      for (const char c : cell) {
        if (c == '"') text += '"';
        text += c;
      }
      text += '"';
    }
    text += '\n';
  }
  return text;
}

// The result points into rows, which must outlive it unchanged.
std::vector<PastedCell> PlacePastedCells(const CellRows& rows, int startRow, int startColumn, int rowCount,
                                         int columnCount, int firstEditableColumn) {
  std::vector<PastedCell> placed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = startRow + static_cast<int>(i);
    if (row >= rowCount) break;
    // Rows above the table are skipped, not shifted: with startRow -1 the second pasted row lands
    // in row 0.
    if (row < 0) continue;
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      const int column = startColumn + static_cast<int>(j);
      if (column >= columnCount) break;
      // A cell over a read-only column is dropped and its neighbours keep their columns: pasted at
      // column 0 with firstEditableColumn 1, the second cell lands in column 1.
      if (column < firstEditableColumn) continue;
      placed.push_back({row, column, &rows[i][j]});
    }
  }
  return placed;
}

}  // namespace ferli
