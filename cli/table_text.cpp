/*
 * Turns the grid into tab-separated UTF-8 text and reads such text back. The grid holds
 * Windows-1252, so every cell is converted on its way in or out. ReadTableText cuts the text into
 * lines and cells, sends each cell through ToPcText and collects the taken ones in a copy, which
 * replaces the caller's grid only after the whole text was accepted.
 */
#include "table_text.h"

#include <algorithm>
#include <cstdio>

#include "pc_text.h"

namespace ferli::cli {

std::string GridAsTableText(const TableGrid& grid) {
  std::string text;
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < kTableColumns; ++column) {
      if (column > 0) text += '\t';
      // The blanks go into a copy, one for each character, so a CR LF inside a cell becomes two
      // blanks.
      std::string cell = grid.At(row, column);
      for (char& c : cell) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      }
      text += Windows1252ToUtf8(cell);
    }
    text += '\n';
  }
  return text;
}

namespace {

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
    // NextUtf8CodePoint moves at forward, so the start is kept for the messages that quote the
    // byte or the character.
    const std::size_t start = at;
    const std::optional<char32_t> c = NextUtf8CodePoint(cell, at);
    if (!c) {
      char byte[8];
      // Without the step through uint8_t a signed char would be sign-extended, and the byte 0xE4
      // would print as 0xFFFFFFE4.
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(cell[start])));
      reason = std::string("the byte ") + byte + " is no UTF-8; save the table as UTF-8 text";
      return std::nullopt;
    }
    // Headers and row titles may hold characters outside Windows-1252. Their result stays empty,
    // and the caller uses it only as a sign that the cell was valid.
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
  TableGrid read = grid;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    // A last line without a line feed ends at the end of the text. A line feed at the very end
    // does not open a further line, because at then equals the size.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t row = lineNumber - 1;
    std::size_t column = 0;
    // The loop runs at least once, so an empty line is one empty cell in column 0. A trailing tab
    // adds an empty cell that is taken: "x", tab, "5", tab sets column 1 to 5 and empties column
    // 2, while columns 3 to 10 keep what the grid holds.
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

}  // namespace ferli::cli
