// SPDX-License-Identifier: GPL-3.0-or-later
// The article table as the editor shows it: 83 rows of 11 cells holding the
// sheets one below the other (articles, receipt headings, tax number, VAT,
// settings, operators, commission, price-level names, currencies, landlord
// texts, rental notes), column 0 the row titles. Cell texts are PC texts
// (Windows-1252 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "article_table_data.h"

namespace ferli {

inline constexpr int kTableRows = 83;
inline constexpr int kTableColumns = 11;

// The first row of each sheet; the sheet checks start there.
namespace sheet {
inline constexpr int kArticles = 0;  // header; the articles on rows 1..30
inline constexpr int kHeadings = 33;
inline constexpr int kTaxNumber = 36;
inline constexpr int kVat = 37;
inline constexpr int kSettings = 39;   // names; the values on row 40
inline constexpr int kOperators = 42;  // header; the operators on rows 43..54
inline constexpr int kCommission = 56;
inline constexpr int kPriceLevelNames = 58;
inline constexpr int kCurrencies = 62;  // header; the values on row 63
inline constexpr int kLandlordTexts = 65;
inline constexpr int kNotes = 69;
}  // namespace sheet

// Every cell's text, by row and column.
class TableGrid {
 public:
  TableGrid() : cells_(static_cast<std::size_t>(kTableRows * kTableColumns)) {}
  std::string& At(int row, int column) { return cells_[Index(row, column)]; }
  const std::string& At(int row, int column) const { return cells_[Index(row, column)]; }

 private:
  static std::size_t Index(int row, int column) { return static_cast<std::size_t>(row * kTableColumns + column); }
  std::vector<std::string> cells_;
};

// The grid of the table copy: the row titles, the column headers and the
// values. Title cells and header cells do not change with the data.
TableGrid TableTexts(const ArticleTableData& data);

// How a cell is drawn.
enum class CellFormat : uint8_t {
  kSingleLineLeft,  // one line, vertically centred, elided at the end
  kSingleLineCentred,
  kWrappedLeft,  // broken into words over several lines
  kWrappedCentred,
};
CellFormat FormatOfCell(int row, int column);

// "%u,%02u" of an amount in hundredths.
std::string HundredthsText(uint32_t hundredths);

}  // namespace ferli
