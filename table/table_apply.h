// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the article table into the register: the articles with their
// prices and combinations, commission, operators, headings, tax number,
// landlord texts, price-level texts, rental notes, settings and currencies.
// Everything that can refuse the table is found before anything is
// written, so a refused apply leaves the register as it was.
#pragma once

#include "article_table_data.h"
#include "article_table_sheets.h"
#include "program_texts.h"
#include "register_session.h"
#include "table_checks.h"
#include "windows1252.h"

namespace ferli {

// CheckArticleTable results: 30 when the article rows agree; else the row
// (0..29) of a name that another row has too, 100 + row for a named row
// without price 1, 500 + row for a combination that another row has with
// a different price or print mode.
inline constexpr int kArticlesConsistent = 30;
inline constexpr int kArticleWithoutPrice = 100;
inline constexpr int kCombinationDiffers = 500;
// Converts the names to the register's spelling in place and normalises
// print modes and counters outside their ranges.
int CheckArticleTable(ArticleTableData& data);
// The message of a CheckArticleTable result other than 30, with its cell.
TableMessage ArticleTableMessage(int result);

inline constexpr int kApplied = 0;
inline constexpr int kArticlesRefused = 1;
inline constexpr int kCellsRefused = 2;  // ApplyTableTexts: a sheet check refused a cell
inline constexpr int kOperatorKeyTwice = 11;
inline constexpr const char* kAppliedText = texts::Pc<texts::table_apply::kApplied>.data();

// Writes the checked table copy into the register. On success the
// correction notice is recomputed, the programming data is derived, stored
// and marked modified, the key labels and the display are refreshed, the
// link runs one register cycle at its next tick, kAppliedText is reported
// and 0 returned. A refusal is reported with its cell; the register's data
// is then unchanged (the modified mark is set all the same).
int ApplyTableData(RegisterSession& session, ArticleTableData& data, const MessageSink& report);

// The whole road from a grid of texts into the register: the table copy is
// filled from the register (so that an emptied number cell keeps its value),
// the grid checked into it and, when every check passed, applied.
int ApplyTableTexts(RegisterSession& session, const TableGrid& grid, const MessageSink& report);

}  // namespace ferli
