// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_text.h"

#include <algorithm>
#include <cstdio>

#include "pc_text.h"

namespace ferli {

namespace {

// A cell as the export writes it.
std::string ExportedCell(const std::string& pc) {
  std::string cell = pc;
  for (char& c : cell) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return Windows1252ToUtf8(cell);
}

}  // namespace

std::string GridAsTableText(const TableGrid& grid) {
  std::string text;
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < kTableColumns; ++column) {
      if (column > 0) text += '\t';
      text += ExportedCell(grid.At(row, column));
    }
    text += '\n';
  }
  return text;
}

namespace {

std::string_view WithoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A line needs its row title when it holds text or empties a cell that the
// grid fills: a line of the table that was moved, left out or doubled would
// otherwise put its cells into another row. A line without text that only
// repeats empty cells changes nothing and needs none.
bool NeedsTitle(std::string_view line, int row, const TableGrid& grid) {
  if (line.find_first_not_of('\t') != std::string_view::npos) return true;
  const std::size_t cells = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
  for (int column = 1; row > 0 && column < kTableColumns && static_cast<std::size_t>(column) < cells; ++column) {
    if (!grid.At(row, column).empty()) return true;
  }
  return false;
}

// Why the title cell of the line for row is not the grid's title of that
// row; empty when it is. Blanks around a title do not count, as a
// spreadsheet may trim them.
std::string TitleFault(std::string_view title, int row, const TableGrid& grid) {
  const std::string_view given = WithoutBlanks(title);
  if (given == WithoutBlanks(ExportedCell(grid.At(row, 0)))) return "";
  const std::string keep = "; keep the lines in the order of the export, each with its title in column 1";
  if (given.empty()) return "the row title is missing" + keep;
  for (int other = 0; other < kTableRows; ++other) {
    if (given == WithoutBlanks(ExportedCell(grid.At(other, 0)))) {
      return "the row title \"" + std::string(given) + "\" belongs to line " + std::to_string(other + 1) + keep;
    }
  }
  return "the row title \"" + std::string(given) + "\" is not the export's" + keep;
}

std::string CodePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// The cell's text in Windows-1252, or the reason why it has none. A cell
// that is not taken (convert false) only has to be UTF-8.
std::optional<std::string> ToPcText(std::string_view cell, bool convert, std::string& reason) {
  std::string pc;
  pc.reserve(cell.size());
  for (std::size_t at = 0; at < cell.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> c = NextUtf8CodePoint(cell, at);
    if (!c) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(cell[start])));
      reason = std::string("the byte ") + byte + " is no UTF-8; save the table as UTF-8 text";
      return std::nullopt;
    }
    if (!convert) continue;
    if (*c == 0) {
      reason = "a NUL byte, which no cell text holds";
      return std::nullopt;
    }
    const std::optional<char> byte = Windows1252Of(*c);
    if (!byte) {
      reason = "the character \"" + std::string(cell.substr(start, at - start)) + "\" (" + CodePointName(*c) +
               ") is not in Windows-1252, the character set of the table";
      return std::nullopt;
    }
    pc += *byte;
  }
  return pc;
}

}  // namespace

std::optional<TableTextError> ReadTableText(std::string_view text, TableGrid& grid) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (text.find_first_not_of("\t\r\n") == std::string_view::npos) {
    return TableTextError{0, 0, "the table is empty; a table export has 83 lines"};
  }
  TableGrid read = grid;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t row = lineNumber - 1;
    if (row < kTableRows && NeedsTitle(line, static_cast<int>(row), grid)) {
      const std::string_view title = line.substr(0, std::min(line.find('\t'), line.size()));
      std::string reason;
      if (!ToPcText(title, false, reason)) return TableTextError{lineNumber, 1, reason};
      reason = TitleFault(title, static_cast<int>(row), grid);
      if (!reason.empty()) return TableTextError{lineNumber, 1, reason};
    }
    std::size_t column = 0;
    for (std::size_t cellStart = 0;; ++column) {
      const std::size_t tab = std::min(line.find('\t', cellStart), line.size());
      const std::string_view cell = line.substr(cellStart, tab - cellStart);
      cellStart = tab + 1;
      const bool inTable = row < kTableRows && column < kTableColumns;
      if (!inTable && !cell.empty()) {
        if (row >= kTableRows) return TableTextError{lineNumber, 0, "the table has 83 lines, but this one holds text"};
        return TableTextError{lineNumber, column + 1, "the table has 11 columns, but this cell holds text"};
      }
      const bool taken = inTable && row > 0 && column > 0;
      std::string reason;
      const std::optional<std::string> pc = ToPcText(cell, taken, reason);
      if (!pc) return TableTextError{lineNumber, column + 1, reason};
      if (taken) read.At(static_cast<int>(row), static_cast<int>(column)) = *pc;
      if (tab == line.size()) break;
    }
  }
  grid = std::move(read);
  return std::nullopt;
}

}  // namespace ferli
