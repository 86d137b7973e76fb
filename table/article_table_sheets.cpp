// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_table_sheets.h"
#include "fill.h"
#include "program_texts.h"
#include "windows1252.h"

#include <array>

namespace ferli {

namespace {

using namespace table;

namespace ts = texts::table_sheets;
using texts::Fill;
using texts::Pc;
using texts::PcLines;

constexpr const auto& kArticleHeader = PcLines<ts::kArticleHeader>;
constexpr const auto& kNoteTitles = PcLines<ts::kNoteTitles>;

std::string Number(uint32_t value) { return std::to_string(value); }

// value / divisor, a comma and value mod divisor with the given digits.
std::string WithComma(uint32_t value, uint32_t divisor, std::size_t digits) {
  std::string fraction = Number(value % divisor);
  if (fraction.size() < digits) fraction.insert(0, digits - fraction.size(), '0');
  return Number(value / divisor) + "," + fraction;
}

// Single characters are assigned with assign(1, c), and no text is put in
// front of a number with "+": GCC 12 at -O3 takes both for overlapping
// copies (-Wrestrict), which would fail every optimised build.

// "%2d": a number below 10 with a blank in front.
std::string TwoWide(unsigned n) {
  std::string text(n < 10 ? 1 : 0, ' ');
  return text += Number(n);
}

void WriteArticleRows(TableGrid& grid, const ArticleTableData& data) {
  for (unsigned c = 0; c < kArticleHeader.size(); ++c)
    grid.At(sheet::kArticles, static_cast<int>(c)) = kArticleHeader[c];
  for (unsigned r = 0; r < kArticleRowCount; ++r) {
    const int row = static_cast<int>(r) + 1;
    grid.At(row, 0) = Fill(Pc<ts::kArticleRow>, {{"n", TwoWide(r + 1)}});
    grid.At(row, 1) = data.Text(ArticleField(r, kName), kTextSize);
    for (unsigned level = 0; level < 3; ++level) {
      const uint16_t price = data.U16(PriceField(r, level));
      grid.At(row, 2 + static_cast<int>(level)) = price == kNoPrice ? "" : HundredthsText(price);
    }
    grid.At(row, 6) = Number(data.U32(ArticleField(r, kPrintMode)));
    grid.At(row, 7) = Number(data.U32(ArticleField(r, kCounter)));
    grid.At(row, 8) = data.Text(ArticleField(r, kCombinationName), kTextSize);
    grid.At(row, 9) = HundredthsText(data.U32(ArticleField(r, kCombinationPrice)));
    grid.At(row, 10) = Number(data.U32(ArticleField(r, kCombinationPrintMode)));
  }
}

void WriteTextRows(TableGrid& grid, const ArticleTableData& data) {
  for (unsigned k = 0; k < 3; ++k) {
    const int row = sheet::kHeadings + static_cast<int>(k);
    grid.At(row, 0) = Fill(Pc<ts::kHeadingRow>, {{"n", Number(k + 1)}});
    grid.At(row, 1) = data.Text(HeadingField(k), kTextSize);
  }
  grid.At(sheet::kTaxNumber, 0) = Pc<ts::kTaxNumberRow>;
  grid.At(sheet::kTaxNumber, 1) = data.Text(kTaxNumber, kTextSize);
  for (unsigned k = 0; k < 3; ++k) {
    const int row = sheet::kPriceLevelNames + static_cast<int>(k);
    grid.At(row, 0) = Fill(Pc<ts::kPriceLevelRow>, {{"n", TwoWide(k + 1)}});
    grid.At(row, 1) = data.Text(PriceLevelTextField(k), kPriceLevelTextSize);
  }
  for (unsigned k = 0; k < 3; ++k) {
    const int row = sheet::kLandlordTexts + static_cast<int>(k);
    grid.At(row, 0) = Fill(Pc<ts::kLandlordRow>, {{"n", TwoWide(k + 1)}});
    grid.At(row, 1) = data.Text(LandlordTextField(k), kTextSize);
  }
  for (unsigned n = 0; n < kNoteCount; ++n) {
    const int row = sheet::kNotes + static_cast<int>(n);
    grid.At(row, 0) = kNoteTitles[n];
    grid.At(row, 1) = data.Text(NoteField(n), kTextSize);
  }
}

void WriteSettingRows(TableGrid& grid, const ArticleTableData& data) {
  grid.At(sheet::kVat, 0) = Pc<ts::kVatRow>;
  const uint16_t vat = data.U16(kVat);
  grid.At(sheet::kVat, 1) = Number(vat / 100u) + "," + Number(vat % 100u);

  const int names = sheet::kSettings;
  grid.At(names, 0) = Pc<ts::kSettingsRow>;
  const auto& settingNames = PcLines<ts::kSettingNames>;
  const std::array<std::size_t, 4> settingFields{kAutoPrintList, kFreeReceipts, kShowSum, kTurboMode};
  grid.At(names + 1, 0).assign(1, ' ');
  for (int c = 0; c < 4; ++c) {
    grid.At(names, c + 1) = settingNames[static_cast<std::size_t>(c)];
    grid.At(names + 1, c + 1) = Number(data.U8(settingFields[static_cast<std::size_t>(c)]));
  }

  grid.At(sheet::kCommission, 0) = Pc<ts::kCommissionRow>;
  grid.At(sheet::kCommission, 1) = HundredthsText(data.U16(kCommission));

  const int header = sheet::kCurrencies;
  for (int c = 0; c < 3; ++c) grid.At(header, c + 1) = PcLines<ts::kCurrencyHeader>[static_cast<std::size_t>(c)];
  grid.At(header + 1, 0) = Pc<ts::kCurrencyRow>;
  grid.At(header + 1, 1) = data.Text(kBaseCurrency, kCurrencySize);
  grid.At(header + 1, 2) = data.Text(kSecondCurrency, kCurrencySize);
  grid.At(header + 1, 3) = WithComma(data.U32(kExchangeRate), 10000, 4);
}

void WriteOperatorRows(TableGrid& grid, const ArticleTableData& data) {
  const int header = sheet::kOperators;
  const auto& titles = PcLines<ts::kOperatorHeader>;
  for (unsigned c = 0; c < titles.size(); ++c) grid.At(header, static_cast<int>(c)) = titles[c];
  for (unsigned j = 0; j < kOperatorCount; ++j) {
    const int row = header + 1 + static_cast<int>(j);
    grid.At(row, 0) = Fill(Pc<ts::kOperatorRow>, {{"n", Number(j + 1)}});
    const uint8_t key = data.U8(OperatorField(j, kKeyNumber));
    if (key == 0 || key > 31) {
      grid.At(row, 2).assign(1, '0');
      grid.At(row, 3).assign(1, '1');
      grid.At(row, 4).assign(1, '2');
      grid.At(row, 5).assign(1, '0');
      continue;
    }
    grid.At(row, 1) = data.Text(OperatorField(j, kOperatorName), kOperatorNameSize);
    grid.At(row, 2) = Number(key);
    grid.At(row, 3) = Number(data.U8(OperatorField(j, kPriceLevel)));
    grid.At(row, 4) = Number(data.U8(OperatorField(j, kOperatingMode)));
    grid.At(row, 5) = Number(data.U8(OperatorField(j, kPrivilege)));
  }
}

bool IsSeparatorRow(int row) {
  switch (row) {
    case 31:
    case 32:
    case 38:
    case 41:
    case 55:
    case 57:
    case 61:
    case 64:
    case 68: return true;
    default: return row >= 79;
  }
}

}  // namespace

std::string HundredthsText(uint32_t hundredths) { return WithComma(hundredths, 100, 2); }

TableGrid TableTexts(const ArticleTableData& data) {
  TableGrid grid;
  WriteArticleRows(grid, data);
  WriteTextRows(grid, data);
  WriteSettingRows(grid, data);
  WriteOperatorRows(grid, data);
  for (int row = 0; row < kTableRows; ++row) {
    if (IsSeparatorRow(row)) grid.At(row, 0).assign(1, ' ');
  }
  return grid;
}

CellFormat FormatOfCell(int row, int column) {
  using enum CellFormat;
  if (row == sheet::kArticles) {
    if (column == 0) return kSingleLineLeft;
    return column == 1 || column == 8 ? kWrappedLeft : kWrappedCentred;
  }
  if (row >= 1 && row <= 30) {
    if ((column >= 2 && column <= 5) || column == 9) return kWrappedCentred;
    if (column == 6 || column == 7 || column == 10) return kSingleLineCentred;
    return kSingleLineLeft;
  }
  if (row == sheet::kVat || row == sheet::kCommission) return column == 1 ? kSingleLineCentred : kSingleLineLeft;
  if (row == sheet::kSettings || row == sheet::kSettings + 1) {
    return column >= 1 && column <= 4 ? kSingleLineCentred : kSingleLineLeft;
  }
  if (row >= sheet::kOperators && row <= sheet::kOperators + 12) {
    return column >= 2 && column <= 5 ? kSingleLineCentred : kSingleLineLeft;
  }
  if (row == sheet::kCurrencies || row == sheet::kCurrencies + 1) {
    return column >= 1 && column <= 3 ? kSingleLineCentred : kSingleLineLeft;
  }
  return kSingleLineLeft;
}

}  // namespace ferli
