// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_checks.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "fill.h"
#include "pc_text.h"
#include "program_texts.h"
#include "windows1252.h"

namespace ferli {

namespace {

using namespace table;

// Beyond every limit a check compares with, and far from overflowing.
constexpr int64_t kWholeNumberBound = 1'000'000'000'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The byte is looked at unsigned, because a signed char would make the umlauts negative and they
// would then match none of the 0xC4 to 0xFC labels. The text must already be Windows-1252; UTF-8
// umlauts would be judged as two separate bytes.
bool IsTextCharacter(char c) {
  const auto b = static_cast<uint8_t>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || IsDigit(c)) return true;
  switch (b) {
    case ' ':
    case '!':
    case '#':
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case 0xC4:
    case 0xD6:
    case 0xDC:
    case 0xDF:
    case 0xE4:
    case 0xF6:
    case 0xFC:  // Ä Ö Ü ß ä ö ü
      return true;
    default: return false;
  }
}

std::string Number(int64_t n) { return std::to_string(n); }

namespace tc = texts::table_checks;
using texts::Fill;
using texts::Pc;

// Reads the cells of one sheet and reports what it refuses.
class SheetReader {
 public:
  SheetReader(const TableGrid& grid, ArticleTableData& data, const MessageSink& report)
      : grid_(grid), data_(data), report_(report) {}

  std::string Cell(int row, int column) const { return grid_.At(row, column); }
  ArticleTableData& Data() { return data_; }

  // Only marks the row and returns, so the checks of the same row go on and one row can report
  // several messages. The mark is set without a sink too, so a silent check still stops.
  void Refuse(std::string text, int row, int column) {
    if (report_) report_({std::move(text), row, column});
    rowRefused_ = true;
  }
  // Ends a row: true when it was refused, so that the sheet stops.
  bool RowRefused() {
    // Reading the mark also clears it, so a caller has to ask once per row and act on the answer.
    const bool refused = rowRefused_;
    rowRefused_ = false;
    return refused;
  }

  // A text cell checked with CheckText and stored into a field of size
  // bytes; what stands in front of " zu lang!" and " enthält unzulässiges
  // Zeichen!" names the item.
  void TextCell(int row, int column, std::size_t field, std::size_t size, const std::string& item) {
    // Works on a copy, since CheckText changes the text. The limit is one byte less than the
    // field, and a refused text is not stored, so the field keeps what it held.
    std::string text = Cell(row, column);
    switch (CheckText(text, size - 1)) {
      case 1: Refuse(Fill(Pc<tc::kTooLong>, {{"item", item}}), row, column); break;
      case 2: Refuse(Fill(Pc<tc::kBadCharacter>, {{"item", item}}), row, column); break;
      default: data_.SetText(field, size, text); break;
    }
  }

  // A number cell through CheckNumber: the message for 1 and 2 from the
  // item name; the accepted text (points for commas) is returned with 0.
  int NumberCell(int row, int column, const std::string& item, std::string& text, const char* ending = "") {
    // A cell without a value comes back as kNumberNoValue with no message. Whether that is a
    // refusal, a default or "keep the old value" is left to the caller.
    text = Cell(row, column);
    const int result = CheckNumber(text);
    if (result == kNumberTooManyPoints)
      Refuse(Fill(Pc<tc::kTooManyCommas>, {{"item", item}, {"ending", ending}}), row, column);
    if (result == kNumberBadCharacter)
      Refuse(Fill(Pc<tc::kBadCharacters>, {{"item", item}, {"ending", ending}}), row, column);
    return result;
  }

  // A whole number through CheckNumber: true with the value when the cell
  // holds one; a refused cell or one without a value gives false.
  bool SmallNumberCell(int row, int column, const std::string& item, int64_t& value, const char* ending = "") {
    std::string text;
    // False covers both a refused cell and a blank one. Callers just skip storing, so a blank cell
    // leaves the field as it was, while a refused one has already marked the row.
    if (NumberCell(row, column, item, text, ending) != 0) return false;
    // Reading stops at the point, so "2,7" counts as 2. No negative value gets here, because
    // CheckNumber turns a text with a minus into the no-value number.
    value = ReadWholeNumber(text);
    return true;
  }

 private:
  const TableGrid& grid_;
  ArticleTableData& data_;
  const MessageSink& report_;
  bool rowRefused_ = false;
};

// --- Articles ------------------------------------------------------------------

void CheckArticlePrice(SheetReader& sheet, int row, unsigned r, int column, bool named) {
  const std::string article = Fill(Pc<tc::kArticle>, {{"n", Number(r + 1)}});
  // Column 9 is the combination price; the other columns are numbered from column 2, so column 3
  // is named as price 2.
  const std::string item = column == 9 ? Fill(Pc<tc::kCombinationPrice>, {{"article", article}})
                                       : Fill(Pc<tc::kPrice>, {{"article", article}, {"n", Number(column - 1)}});
  std::string text;
  const int result = sheet.NumberCell(row, column, item, text);
  ArticleTableData& data = sheet.Data();
  if (result == kNumberNoValue) {
    // Price 1 may be left out only in a row without a name. For an unnamed row the stored price
    // stays.
    if (column == 2 && named) sheet.Refuse(Fill(Pc<tc::kFirstPriceInvalid>, {{"article", article}}), row, column);
    if (column == 3 || column == 4) {
      // Prices 2 and 3 left blank take over price 1. This needs column 2 to be handled before
      // columns 3 and 4, or they would copy the price from before this check.
      data.SetU16(PriceField(r, static_cast<unsigned>(column - 2)), data.U16(PriceField(r, 0)));
    }
    return;
  }
  if (result != 0) return;
  const int64_t value = ParseHundredths(text);
  // The highest price accepted is 654.99, that is 65499. This keeps prices clear of 65535, the
  // no-value number, and within the 16 bits they are cast to.
  if (value >= 65500) {
    sheet.Refuse(Fill(Pc<tc::kTooLarge>, {{"item", item}}), row, column);
  } else if (column == 9) {
    data.SetU32(ArticleField(r, kCombinationPrice), static_cast<uint32_t>(value));
  } else if (column <= 4) {
    // Only columns 2 to 4 are stored as prices 1 to 3; column 5 goes through the same checks and
    // stores nothing.
    data.SetU16(PriceField(r, static_cast<unsigned>(column - 2)), static_cast<uint16_t>(value));
  }
}

void CheckArticleRow(SheetReader& sheet, int row, unsigned r) {
  ArticleTableData& data = sheet.Data();
  const std::string article = Fill(Pc<tc::kArticle>, {{"n", Number(r + 1)}});
  // Taken from the cell as typed, before the name is stored. A cell holding just DEL or del counts
  // as unnamed here, so such a row needs no price 1.
  const bool named = !IsBlankText(sheet.Cell(row, 1));
  sheet.TextCell(row, 1, ArticleField(r, kName), kTextSize, Fill(Pc<tc::kArticleName>, {{"article", article}}));
  // The order matters: blank prices in columns 3 and 4 fall back on the price 1 stored from column
  // 2.
  for (const int column : {2, 3, 4, 5}) CheckArticlePrice(sheet, row, r, column, named);

  std::string text = sheet.Cell(row, 6);
  // Unlike a price, a blank print mode is refused, because any result other than 0 counts here,
  // kNumberNoValue included.
  if (CheckNumber(text) != 0) {
    sheet.Refuse(Fill(Pc<tc::kPrintModeDigits>, {{"article", article}}), row, 6);
  } else if (const int64_t mode = ReadWholeNumber(text); mode > 2) {
    sheet.Refuse(Fill(Pc<tc::kPrintModeRange>, {{"article", article}}), row, 6);
  } else {
    data.SetU32(ArticleField(r, kPrintMode), static_cast<uint32_t>(mode));
  }

  text = sheet.Cell(row, 7);
  // An empty cell passes IsAllDigits and is then read as 0, so it is refused by the range test
  // below and not by this one. Blanks, signs and points are refused here.
  if (!IsAllDigits(text)) {
    sheet.Refuse(Fill(Pc<tc::kCounterDigits>, {{"article", article}}), row, 7);
  } else if (const int64_t counter = ReadWholeNumber(text); counter == 0 || counter > 30) {
    sheet.Refuse(Fill(Pc<tc::kCounterRange>, {{"article", article}}), row, 7);
  } else {
    data.SetU32(ArticleField(r, kCounter), static_cast<uint32_t>(counter));
  }

  sheet.TextCell(row, 8, ArticleField(r, kCombinationName), kTextSize,
                 Fill(Pc<tc::kCombinationName>, {{"n", Number(r + 1)}}));
  CheckArticlePrice(sheet, row, r, 9, named);

  text = sheet.Cell(row, 10);
  // An empty cell passes as all digits and reads as 0, so it stores print mode 0; only a number
  // above 1 or a character that is no digit is refused.
  if (!IsAllDigits(text)) {
    sheet.Refuse(Fill(Pc<tc::kCombinationPrintDigits>, {{"article", article}}), row, 10);
  } else if (const int64_t mode = ReadWholeNumber(text); mode > 1) {
    sheet.Refuse(Fill(Pc<tc::kCombinationPrintRange>, {{"article", article}}), row, 10);
  } else {
    data.SetU32(ArticleField(r, kCombinationPrintMode), static_cast<uint32_t>(mode));
  }
}

// --- Operators -----------------------------------------------------------------

// A small operator number: stored when accepted is true for it.
template <typename Accept>
void OperatorNumberCell(SheetReader& sheet, int row, int column, std::size_t field, const std::string& item,
                        Accept accepted, const std::string& refusal) {
  // A blank cell leaves the stored number alone. The accepted range has to fit into one byte,
  // since the value is cut to uint8_t without a further test.
  int64_t value = 0;
  if (!sheet.SmallNumberCell(row, column, item, value)) return;
  if (accepted(value)) {
    sheet.Data().SetU8(field, static_cast<uint8_t>(value));
  } else {
    sheet.Refuse(refusal, row, column);
  }
}

void CheckOperatorRow(SheetReader& sheet, int row, unsigned j) {
  sheet.TextCell(row, 1, OperatorField(j, kOperatorName), kOperatorNameSize,
                 Fill(Pc<tc::kOperatorName>, {{"n", Number(j + 1)}}));
  // Each operator is checked alone, so a key number used by two operators passes here. kFreeSlot
  // is accepted beside the keys 0 to 31.
  OperatorNumberCell(
      sheet, row, 2, OperatorField(j, kKeyNumber), std::string(Pc<tc::kKeyNumber>),
      [](int64_t key) { return (key >= 0 && key < 32) || key == kFreeSlot; }, std::string(Pc<tc::kKeyNumberRange>));
  OperatorNumberCell(
      sheet, row, 3, OperatorField(j, kPriceLevel), std::string(Pc<tc::kPriceLevel>),
      [](int64_t level) { return level >= 1 && level <= 3; }, std::string(Pc<tc::kPriceLevelRange>));
  OperatorNumberCell(
      sheet, row, 4, OperatorField(j, kOperatingMode), std::string(Pc<tc::kPrintKind>),
      [](int64_t mode) { return mode >= 0 && mode <= 2; }, std::string(Pc<tc::kPrintKindRange>));
  OperatorNumberCell(
      sheet, row, 5, OperatorField(j, kPrivilege), std::string(Pc<tc::kPrivilege>),
      [](int64_t privilege) { return privilege >= 0 && privilege <= 1; }, std::string(Pc<tc::kPrivilegeRange>));
}

// VAT and commission: hundredths of a percent up to 100 %.
void CheckPercentCell(SheetReader& sheet, int row, std::size_t field, const std::string& item) {
  std::string text;
  if (sheet.NumberCell(row, 1, item, text) != 0) return;
  const int64_t value = ParseHundredths(text);
  // 100 % is 10000 and still accepted; "100,01" gives 10001 and is refused. "19,5" is stored as
  // 1950, and a blank cell keeps the stored percentage.
  if (value > 10000) {
    sheet.Refuse(Fill(Pc<tc::kOverHundredPercent>, {{"item", item}}), row, 1);
  } else {
    sheet.Data().SetU16(field, static_cast<uint16_t>(value));
  }
}

// Text rows one below the other, stopping after the first refused row.
int CheckTextRows(SheetReader& sheet, int startRow, unsigned count, std::size_t (*fieldOf)(unsigned), std::size_t size,
                  const std::string& item) {
  for (unsigned k = 0; k < count; ++k) {
    const int row = startRow + static_cast<int>(k);
    sheet.TextCell(row, 1, fieldOf(k), size, item + " " + Number(k + 1));
    if (sheet.RowRefused()) return -1;
  }
  // The row right after the last text. Sheets followed by a spare row compute their own next row
  // and use this result only to see a refusal.
  return startRow + static_cast<int>(count);
}

}  // namespace

// --- The cells as typed -------------------------------------------------------

bool PcTextsOfTypedCells(const TableGrid& typed, TableGrid& pc, const MessageSink& report) {
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < kTableColumns; ++column) {
      const std::string& cell = typed.At(row, column);
      // Titles in the first row and column are converted without a refusal; only the cells inside
      // are held to the strict check below.
      if (row == 0 || column == 0) {
        pc.At(row, column) = Utf8ToWindows1252(cell);
        continue;
      }
      std::string text;
      text.reserve(cell.size());
      for (std::size_t at = 0; at < cell.size();) {
        // The loop has no step of its own: NextUtf8CodePoint moves the position on, also when it
        // finds no valid character.
        const std::optional<char32_t> c = NextUtf8CodePoint(cell, at);
        // Three cases leave no byte and refuse the cell: a sequence that does not decode, a zero
        // character, and a character that Windows-1252 does not have.
        const std::optional<char> byte = c && *c != 0 ? Windows1252Of(*c) : std::nullopt;
        if (byte) {
          text += *byte;
          continue;
        }
        // A sequence that does not decode is shown as "?"; a decoded one by its number, for
        // example U+0416 for a Cyrillic letter.
        char codePoint[16] = "?";
        if (c) std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(*c));
        // The message text counts rows and columns from 1 for the reader, while the row and column
        // passed along with it stay zero-based like the grid.
        std::string place = Fill(Pc<tc::kRow>, {{"row", Number(row + 1)}});
        const std::string title = Utf8ToWindows1252(typed.At(row, 0));
        if (title.find_first_not_of(' ') != std::string::npos) place += " (" + title + ")";
        if (report) {
          report({Fill(Pc<tc::kNotInCharacterSet>,
                       {{"place", place}, {"column", Number(column + 1)}, {"character", codePoint}}),
                  row, column});
        }
        // Stops at the first bad character. The target grid is then only partly filled and must
        // not be used.
        return false;
      }
      pc.At(row, column) = std::move(text);
    }
  }
  return true;
}

// --- Cell helpers ------------------------------------------------------------

int CheckText(std::string& text, std::size_t maximum) {
  // Commas become points from the second character on, so "Tee, gross" turns into "Tee. gross"
  // while a leading comma stays. The caller's text is changed even when the result is a refusal.
  if (text.size() > 1) std::replace(text.begin() + 1, text.end(), ',', '.');
  // Length is tested first, so a text that is both too long and holds a bad character gives 1. An
  // empty text gives 0.
  if (text.size() > maximum) return 1;
  return std::all_of(text.begin(), text.end(), IsTextCharacter) ? 0 : 2;
}

int CheckNumber(std::string& text) {
  std::replace(text.begin(), text.end(), ',', '.');
  // Counted before the substitution below, so a text with two points is refused even if it also
  // holds a minus.
  if (std::count(text.begin(), text.end(), '.') > 1) return kNumberTooManyPoints;
  const bool onlyBlanks = text.find_first_not_of(' ') == std::string::npos;
  // A blank cell, or one with a minus or underscore anywhere, becomes the no-value number. The
  // caller's text is replaced as well, so it must look at the result before using the text.
  if (onlyBlanks || text.find_first_of("-_") != std::string::npos) text = "655.35";
  // Blanks are not allowed beside digits: " 12" is refused, although a cell of blanks alone has
  // just been taken as no value.
  const bool numeric = std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '.' || c == '-'; });
  if (!numeric) return kNumberBadCharacter;
  // 655 * 100 + 30 + 5 = 65535. Typing 655.35 therefore means no value too, just like leaving the
  // cell blank.
  return ParseHundredths(text) == 65535 ? kNumberNoValue : 0;
}

// Skips leading blanks, takes one sign and reads digits up to the first other character: "12.5"
// gives 12, "-7" gives -7, and a text without leading digits gives 0. It reports no error, so the
// text has to be checked beforehand.
int64_t ReadWholeNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // Capping at every digit keeps the next multiplication by ten, and the factor 100 in
    // ParseHundredths, far inside 64 bits. However long the digits, the result stays above every
    // limit and is refused as too large.
    value = std::min(value * 10 + (text[at] - '0'), kWholeNumberBound);
  }
  return negative ? -value : value;
}

// Fixed-point reading without floating point: whole part times 100, then at most two decimals.
// "12.5" gives 1200 + 50 = 1250; further decimals are cut and not rounded, so "1.239" gives 123.
// Only a point separates, so commas must have been replaced before.
int64_t ParseHundredths(std::string_view text) {
  text = text.substr(0, 27);
  int64_t hundredths = ReadWholeNumber(text) * 100;
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return hundredths;
  const std::size_t first = text.find_first_not_of(' ');
  // The sign is taken from the text because the whole part can lose it: "-0.50" has the whole part
  // 0 and still has to give -50. There is a non-blank character for certain, since a point was
  // found.
  const int64_t sign = text[first] == '-' ? -1 : 1;
  int64_t weight = 10;
  for (std::size_t at = point + 1; at < text.size() && at <= point + 2 && IsDigit(text[at]); ++at) {
    hundredths += sign * weight * (text[at] - '0');
    weight /= 10;
  }
  return hundredths;
}

// The result is the rate times 10000. At most six characters and five digits count: "1.9558" gives
// 19558, "1.5" gives 15 and is filled up to 15000, "2" gives 20000. The largest result, 99999 *
// 10000, still fits into 32 bits.
uint32_t ParseRate(std::string_view text) {
  text = text.substr(0, 6);
  const std::size_t separator = text.find_last_of(".,");
  uint32_t digits = 0;
  unsigned kept = 0;
  unsigned fractionKept = 0;
  for (std::size_t at = 0; at < text.size() && kept < 5; ++at) {
    if (!IsDigit(text[at])) continue;
    digits = digits * 10 + static_cast<uint32_t>(text[at] - '0');
    ++kept;
    // Counts the decimals among the digits kept, which tells the loops below how far the number is
    // from four decimals.
    if (separator != std::string_view::npos && at > separator) ++fractionKept;
  }
  for (unsigned k = fractionKept; k < 4; ++k) digits *= 10;
  // Needed when five decimals were kept: ".12345" gives 12345 and is cut to 1234.
  for (unsigned k = 4; k < fractionKept; ++k) digits /= 10;
  return digits;
}

// True for an empty text as well; callers that need a number have to deal with the 0 that
// ReadWholeNumber then gives.
bool IsAllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

bool IsBlankText(std::string_view text) {
  // Only the first 27 characters count. Trailing blanks are ignored but leading ones are not, and
  // only the spellings DEL and del match, so " DEL" or "Del" is a name.
  text = text.substr(0, 27);
  const std::size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return true;
  const std::string_view word = text.substr(0, end + 1);
  return word == "DEL" || word == "del";
}

// --- The sheet checks ----------------------------------------------------------

int CheckArticleSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  for (unsigned r = 0; r < kArticleRowCount; ++r) {
    // The articles begin one row below the start row. A row is checked to its end before the sheet
    // stops, so its refusals are all reported together.
    CheckArticleRow(sheet, startRow + 1 + static_cast<int>(r), r);
    if (sheet.RowRefused()) return -1;
  }
  return startRow + 33;
}

int CheckHeadingSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  // Passes the next row through unchanged: the tax number follows the three headings directly,
  // without a spare row.
  return CheckTextRows(sheet, startRow, 3, HeadingField, kTextSize, std::string(Pc<tc::kHeading>));
}

int CheckTaxNumberSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  sheet.TextCell(startRow, 1, kTaxNumber, kTextSize, std::string(Pc<tc::kTaxNumber>));
  return sheet.RowRefused() ? -1 : startRow + 1;
}

int CheckVatSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  CheckPercentCell(sheet, startRow, kVat, std::string(Pc<tc::kVat>));
  return sheet.RowRefused() ? -1 : startRow + 2;
}

int CheckSettingsSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  const std::array<std::string_view, 4>& names = texts::PcLines<tc::kSettings>;
  // Runs parallel to the names: the same index picks the item name, the field and, plus one, the
  // column. A new order in one list needs the same order in the other.
  const std::array<std::size_t, 4> fields{kAutoPrintList, kFreeReceipts, kShowSum, kTurboMode};
  const int row = startRow + 1;
  for (std::size_t c = 0; c < names.size(); ++c) {
    const int column = static_cast<int>(c) + 1;
    int64_t value = 0;
    // A blank setting keeps its stored value. The loop goes on after a refusal too, so all four
    // cells are looked at before the row is judged.
    if (!sheet.SmallNumberCell(row, column, std::string(names[c]), value, "!")) continue;
    if (value > 1) {
      sheet.Refuse(Fill(Pc<tc::kZeroOrOne>, {{"item", names[c]}}), row, column);
    } else {
      data.SetU8(fields[c], static_cast<uint8_t>(value));
    }
  }
  return sheet.RowRefused() ? -1 : startRow + 3;
}

int CheckOperatorSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  for (unsigned j = 0; j < kOperatorCount; ++j) {
    CheckOperatorRow(sheet, startRow + 1 + static_cast<int>(j), j);
    if (sheet.RowRefused()) return -1;
  }
  // Must match the grid's layout and not just the operator count, as the commission check starts
  // at the row returned here.
  return startRow + 14;
}

int CheckCommissionSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  CheckPercentCell(sheet, startRow, kCommission, std::string(Pc<tc::kCommission>));
  return sheet.RowRefused() ? -1 : startRow + 2;
}

int CheckPriceLevelSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  const int next =
      CheckTextRows(sheet, startRow, 3, PriceLevelTextField, kPriceLevelTextSize, std::string(Pc<tc::kPriceLevelText>));
  // The next sheet starts one row beyond what CheckTextRows returns, so its result serves only to
  // pass on a refusal.
  return next < 0 ? -1 : startRow + 4;
}

int CheckCurrencySheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  const int row = startRow + 1;
  sheet.TextCell(row, 1, kBaseCurrency, kCurrencySize, std::string(Pc<tc::kBaseCurrency>));
  sheet.TextCell(row, 2, kSecondCurrency, kCurrencySize, std::string(Pc<tc::kSecondCurrency>));
  std::string text;
  if (sheet.NumberCell(row, 3, std::string(Pc<tc::kRate>), text) == 0) {
    // Read with four decimals by ParseRate, unlike the prices and percentages with their two.
    const uint32_t rate = ParseRate(text);
    // A rate of zero is refused, yet 10000, a rate of 1, is stored so that this check never leaves
    // a zero in the field. A blank cell does not get here and keeps the stored rate.
    data.SetU32(kExchangeRate, rate == 0 ? 10000 : rate);
    if (rate == 0) sheet.Refuse(std::string(Pc<tc::kRateZero>), row, 3);
  }
  return sheet.RowRefused() ? -1 : startRow + 3;
}

int CheckLandlordSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink& report) {
  SheetReader sheet(grid, data, report);
  const int next = CheckTextRows(sheet, startRow, 3, LandlordTextField, kTextSize, std::string(Pc<tc::kLandlordText>));
  return next < 0 ? -1 : startRow + 4;
}

int CheckNotesSheet(const TableGrid& grid, int startRow, ArticleTableData& data, const MessageSink&) {
  for (unsigned n = 0; n < kNoteCount; ++n) {
    // Notes are the one sheet that refuses nothing: a longer text is cut to 27 bytes and its
    // characters are not checked.
    data.SetText(NoteField(n), kTextSize, std::string_view(grid.At(startRow + static_cast<int>(n), 1)).substr(0, 27));
  }
  return startRow + 12;
}

// Each check returns the row where the next sheet starts, or a negative number after a refusal,
// which ends the run. Values accepted up to then are already in data, so after false it holds a
// mixture and should be discarded.
bool CheckTableGrid(const TableGrid& grid, ArticleTableData& data, const MessageSink& report) {
  // The order is that of the sheets down the grid. Moving, adding or dropping a check shifts the
  // start row of all that follow.
  constexpr std::array<SheetCheck, 11> kChecks{CheckArticleSheet,    CheckHeadingSheet,    CheckTaxNumberSheet,
                                               CheckVatSheet,        CheckSettingsSheet,   CheckOperatorSheet,
                                               CheckCommissionSheet, CheckPriceLevelSheet, CheckCurrencySheet,
                                               CheckLandlordSheet,   CheckNotesSheet};
  int row = sheet::kArticles;
  for (const SheetCheck check : kChecks) {
    row = check(grid, row, data, report);
    if (row < 0) return false;
  }
  return true;
}

}  // namespace ferli
