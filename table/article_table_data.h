// SPDX-License-Identifier: GPL-3.0-or-later
// The article table editor's own copy of the programming data. The editor
// fills it from the register when it opens, the checks store the accepted
// cell values into it, and only the apply writes it into the register.
// Texts are NUL-terminated PC texts (Windows-1252); numbers little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "register_memory.h"

namespace ferli {

// --- ArticleTableData (3166 bytes) ------------------------------------------
//    0  30 article rows of 78 bytes      2340  3 receipt headings of 28
// 2424  tax number (28)                  2452  12 operators of 24
// 2740  3 price-level texts of 14        2782  base currency name (4)
// 2786  second currency name (4)         2790  3 landlord texts of 28
// 2874  10 rental notes of 28            3154  commission, u16
// 3156  VAT rate, u16                    3158  GRATISBONS, TURBOBETRIEB,
// 3160  AUTO DRUCKLISTE, SUMMENANZEIGE   3162  exchange rate, u32
namespace table {
inline constexpr std::size_t kSize = 3166;
inline constexpr unsigned kArticleRowCount = 30;
inline constexpr std::size_t kArticleRows = 0;
inline constexpr std::size_t kArticleRowSize = 78;
inline constexpr std::size_t kHeadings = 2340;
inline constexpr std::size_t kTextSize = 28;  // 27 characters + NUL
inline constexpr std::size_t kTaxNumber = 2424;
inline constexpr unsigned kOperatorCount = 12;
inline constexpr std::size_t kOperators = 2452;
inline constexpr std::size_t kOperatorSize = 24;
inline constexpr std::size_t kPriceLevelTexts = 2740;
inline constexpr std::size_t kPriceLevelTextSize = 14;  // 13 characters + NUL
inline constexpr std::size_t kBaseCurrency = 2782;
inline constexpr std::size_t kSecondCurrency = 2786;
inline constexpr std::size_t kCurrencySize = 4;  // 3 characters + NUL
inline constexpr std::size_t kLandlordTexts = 2790;
inline constexpr unsigned kNoteCount = 10;
inline constexpr std::size_t kNotes = 2874;
inline constexpr std::size_t kCommission = 3154;  // hundredths of a percent
inline constexpr std::size_t kVat = 3156;         // hundredths of a percent
inline constexpr std::size_t kFreeReceipts = 3158;
inline constexpr std::size_t kTurboMode = 3159;
inline constexpr std::size_t kAutoPrintList = 3160;
inline constexpr std::size_t kShowSum = 3161;
inline constexpr std::size_t kExchangeRate = 3162;  // ten-thousandths

// Article row (78 bytes).
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kPrices = 28;     // 3 x u16 cents, 65535 = none
inline constexpr std::size_t kPrintMode = 34;  // u32: 0 OHNE BON, 1 EINZEL, 2 SAMMEL
inline constexpr std::size_t kCounter = 38;    // u32, 1-based
inline constexpr std::size_t kCombinationName = 42;
inline constexpr std::size_t kCombinationPrice = 70;      // u32 cents
inline constexpr std::size_t kCombinationPrintMode = 74;  // u32: 0 no voucher, 1 EINZEL

// Operator entry (24 bytes, as the register's operator record).
inline constexpr std::size_t kOperatorName = 0;  // 13 characters + NUL
inline constexpr std::size_t kOperatorNameSize = 14;
inline constexpr std::size_t kKeyNumber = 14;   // 1..31, 255 = slot not used
inline constexpr std::size_t kPriceLevel = 15;  // 1-based, as the grid shows it
inline constexpr std::size_t kOperatingMode = 16;
inline constexpr std::size_t kPrivilege = 17;

inline constexpr uint16_t kNoPrice = 65535;
inline constexpr uint8_t kFreeSlot = 255;

static_assert(kArticleRows + kArticleRowCount * kArticleRowSize == kHeadings);
static_assert(kHeadings + 3 * kTextSize == kTaxNumber);
static_assert(kTaxNumber + kTextSize == kOperators);
static_assert(kOperators + kOperatorCount * kOperatorSize == kPriceLevelTexts);
static_assert(kPriceLevelTexts + 3 * kPriceLevelTextSize == kBaseCurrency);
static_assert(kSecondCurrency + kCurrencySize == kLandlordTexts);
static_assert(kLandlordTexts + 3 * kTextSize == kNotes);
static_assert(kNotes + kNoteCount * kTextSize == kCommission);
static_assert(kExchangeRate + 4 == kSize);
static_assert(kCombinationPrintMode + 4 == kArticleRowSize);

constexpr std::size_t ArticleField(unsigned r, std::size_t field) { return kArticleRows + kArticleRowSize * r + field; }
constexpr std::size_t PriceField(unsigned r, unsigned level) { return ArticleField(r, kPrices + 2 * level); }
constexpr std::size_t OperatorField(unsigned j, std::size_t field) { return kOperators + kOperatorSize * j + field; }
constexpr std::size_t HeadingField(unsigned k) { return kHeadings + kTextSize * k; }
constexpr std::size_t PriceLevelTextField(unsigned k) { return kPriceLevelTexts + kPriceLevelTextSize * k; }
constexpr std::size_t LandlordTextField(unsigned k) { return kLandlordTexts + kTextSize * k; }
constexpr std::size_t NoteField(unsigned n) { return kNotes + kTextSize * n; }
}  // namespace table

// The bytes with their fields read and written little-endian.
struct ArticleTableData {
  std::array<uint8_t, table::kSize> bytes{};

  uint8_t* Field(std::size_t offset) { return bytes.data() + offset; }
  const uint8_t* Field(std::size_t offset) const { return bytes.data() + offset; }
  uint8_t U8(std::size_t offset) const { return bytes[offset]; }
  void SetU8(std::size_t offset, uint8_t value) { bytes[offset] = value; }
  uint16_t U16(std::size_t offset) const;
  void SetU16(std::size_t offset, uint16_t value);
  uint32_t U32(std::size_t offset) const;
  void SetU32(std::size_t offset, uint32_t value);
  // The text of a field of size bytes, up to its NUL.
  std::string Text(std::size_t offset, std::size_t size) const;
  // At most size - 1 bytes of text (up to a NUL in it), NUL-filled.
  void SetText(std::size_t offset, std::size_t size, std::string_view text);

  // Sets article row r to the values of a row without an article.
  void ClearArticleRow(unsigned r);
};

// Table article row r (0..29) stands for the article key with this register
// key index; the front panel labels its keys the same way.
unsigned KeyOfTableRow(unsigned r);
unsigned TableRowOfKey(unsigned k);

// Fills the table copy from a memory and the rental notes (10 texts of 28
// bytes, as a programming-data file holds them after the two memories).
// Price levels are kept 1-based, as the grid shows them and the checks store
// them; an operator slot whose key number is 0 or above 31 becomes a free
// slot (255).
void FillTableData(ArticleTableData& data, const RegisterMemory& memory, std::span<const uint8_t> rentalNotes);
// The same from the running register: its HeldDeviceMemory() and its rental notes.
void FillTableData(ArticleTableData& data);

}  // namespace ferli
