// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the article table's cells back: each sheet's cells are tested
// and the accepted values stored into the table copy. Every refusal is one
// message (a PC text) naming the cell it is about, so that the window can
// show it in a message box and select the cell. The register is not touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "article_table_data.h"
#include "article_table_sheets.h"

namespace ferli {

struct TableMessage {
  std::string text;  // Windows-1252
  int row = -1;      // the cell the message is about; -1 for none
  int column = -1;
};
using MessageSink = std::function<void(const TableMessage&)>;

// --- Cell helpers ------------------------------------------------------------
// Every comma after the first character becomes a point; 1 when the text
// is longer than maximum, 2 when a character is not one of the 88 that the
// register's texts may hold, else 0.
int CheckText(std::string& text, std::size_t maximum);

inline constexpr int kNumberTooManyPoints = 1;
inline constexpr int kNumberBadCharacter = 2;
inline constexpr int kNumberNoValue = 4;
// Every comma becomes a point; 1 for more than one point. A text that is
// empty, only blanks, or holds a minus sign or an underscore means no value
// and becomes "655.35". 2 for a character other than digits, point and minus
// sign; 4 when the text reads as 655.35 (no value); else 0.
int CheckNumber(std::string& text);

// The leading whole number: blanks skipped, an optional sign, the digits up
// to the first other character; 0 without digits. Very long numbers stay at
// a bound far beyond every limit the checks compare with.
int64_t ReadWholeNumber(std::string_view text);
// The first 27 characters as a number times 100: the whole number, then at
// most two digits after the first point ("12.505" gives 1250).
int64_t ParseHundredths(std::string_view text);
// The first 6 characters as an exchange rate times 10000; the last point or
// comma among them separates the fraction, at most 5 digits count.
uint32_t ParseRate(std::string_view text);
// True when every character is a digit; an empty text too.
bool IsAllDigits(std::string_view text);
// True when the first 27 characters are empty or all blanks, and for the
// word "DEL" or "del" (trailing blanks allowed): such a text cell clears its
// item.
bool IsBlankText(std::string_view text);

// --- The cells as typed ---------------------------------------------------------
// Makes the cells of typed (UTF-8 texts, as the window's cells hold them)
// PC text in pc, the row titles and the column headers (row 0, column 0)
// aside. A character that Windows-1252 lacks, or a NUL, has no place in
// the register: the first such cell is reported with its place and the
// code point ("Zeile 6 (Artikel  5), Spalte 2: Zeichen U+1F600 nicht im
// Zeichensatz der Tabelle (Windows-1252)"), and false is returned.
bool PcTextsOfTypedCells(const TableGrid& typed, TableGrid& pc, const MessageSink& report);

// --- The sheet checks ----------------------------------------------------------
// Each takes the row at which its sheet starts and returns the row after
// the sheet, or -1 when a row was refused: the check stops after that row,
// but every column of it is tested. Accepted values are stored as they go.
using SheetCheck = int (*)(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckArticleSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckHeadingSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckTaxNumberSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckVatSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckSettingsSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckOperatorSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckCommissionSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckPriceLevelSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckCurrencySheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckLandlordSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);
int CheckNotesSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report);

// Runs the eleven checks in their order, each from the row the one before
// returned, and stops at the first that refuses. True when all passed.
bool CheckTableGrid(const TableGrid& grid, ArticleTableData& data, const MessageSink& report);

}  // namespace ferli
