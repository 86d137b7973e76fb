// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_table_data.h"

#include <algorithm>

#include "programming_file.h"
#include "register_image.h"

namespace ferli {

uint16_t ArticleTableData::U16(std::size_t offset) const { return LoadU16(Field(offset)); }
void ArticleTableData::SetU16(std::size_t offset, uint16_t value) { StoreU16(Field(offset), value); }
uint32_t ArticleTableData::U32(std::size_t offset) const { return LoadU32(Field(offset)); }
void ArticleTableData::SetU32(std::size_t offset, uint32_t value) { StoreU32(Field(offset), value); }

std::string ArticleTableData::Text(std::size_t offset, std::size_t size) const {
  const uint8_t* field = Field(offset);
  const std::size_t length = static_cast<std::size_t>(std::find(field, field + size, 0) - field);
  return std::string(reinterpret_cast<const char*>(field), length);
}

void ArticleTableData::SetText(std::size_t offset, std::size_t size, std::string_view text) {
  text = text.substr(0, std::min(text.find('\0'), size - 1));
  uint8_t* field = Field(offset);
  std::fill(field, field + size, 0);
  std::copy(text.begin(), text.end(), field);
}

void ArticleTableData::ClearArticleRow(unsigned r) {
  using namespace table;
  std::fill(Field(ArticleField(r, 0)), Field(ArticleField(r, kArticleRowSize)), 0);
  for (unsigned level = 0; level < 3; ++level) SetU16(PriceField(r, level), kNoPrice);
  SetU32(ArticleField(r, kPrintMode), 1);
  SetU32(ArticleField(r, kCounter), 1);
  SetU32(ArticleField(r, kCombinationPrice), 0);
  SetU32(ArticleField(r, kCombinationPrintMode), 1);
}

unsigned KeyOfTableRow(unsigned r) {
  if (r == 14) return 24;
  if (r >= 15 && r <= 24) return r - 1;
  return r;
}

unsigned TableRowOfKey(unsigned k) {
  if (k == 24) return 14;
  if (k >= 14 && k <= 23) return k + 1;
  return k;
}

namespace {

// A register text of count characters as the PC shows it, NUL-terminated.
void CopyPcText(uint8_t* target, const uint8_t* source, std::size_t count) {
  ToPcText(target, source, count, false);
  target[count] = 0;
}

void FillArticleRow(ArticleTableData& data, const RegisterMemory& memory, unsigned r) {
  using namespace table;
  data.ClearArticleRow(r);
  const unsigned a = memory.ArticleOnKey(KeyOfTableRow(r));
  if (a >= prog::kArticleCount || memory.ArticleRecord(a)[art::kActive] == 0) return;
  const uint8_t* article = memory.ArticleRecord(a);
  CopyPcText(data.Field(ArticleField(r, kName)), article + art::kName, 27);
  const uint16_t price1 = memory.Price(a, 0);
  data.SetU16(PriceField(r, 0), price1);
  for (unsigned level = 1; level < 3; ++level) {
    const uint16_t price = memory.Price(a, level);
    data.SetU16(PriceField(r, level), price == price1 ? kNoPrice : price);
  }
  data.SetU32(ArticleField(r, kCounter), article[art::kCounter] + 1u);
  const unsigned flags = article[art::kFlags];
  unsigned printMode = 1;
  if ((flags & art::kFlagNoVoucher) != 0) {
    printMode = 0;
  } else if ((flags & art::kFlagCollective) != 0) {
    printMode = 2;
  }
  data.SetU32(ArticleField(r, kPrintMode), printMode);
  if (article[art::kHasCombination] != 0) {
    CopyPcText(data.Field(ArticleField(r, kCombinationName)), article + art::kCombinationName, 27);
    const bool noVoucher = (article[art::kCombinationFlags] & art::kFlagNoVoucher) != 0;
    data.SetU32(ArticleField(r, kCombinationPrintMode), noVoucher ? 0 : 1);
    data.SetU32(ArticleField(r, kCombinationPrice), memory.CombinationPrice(a));
  }
}

void FillOperator(ArticleTableData& data, const RegisterMemory& memory, unsigned j) {
  using namespace table;
  const uint8_t* record = memory.OperatorRecord(j);
  CopyPcText(data.Field(OperatorField(j, kOperatorName)), record + op::kName, 13);
  const uint8_t key = record[op::kKeyNumber];
  data.SetU8(OperatorField(j, kKeyNumber), key == 0 || key > 31 ? kFreeSlot : key);
  data.SetU8(OperatorField(j, kPriceLevel), static_cast<uint8_t>(record[op::kDefaultPriceLevel] + 1u));
  data.SetU8(OperatorField(j, kOperatingMode), record[op::kOperatingMode]);
  data.SetU8(OperatorField(j, kPrivilege), record[op::kPrivilege]);
}

}  // namespace

void FillTableData(ArticleTableData& data, const RegisterMemory& memory, std::span<const uint8_t> rentalNotes) {
  using namespace table;
  data = ArticleTableData{};
  for (unsigned r = 0; r < kArticleRowCount; ++r) FillArticleRow(data, memory, r);
  for (unsigned k = 0; k < 3; ++k) {
    CopyPcText(data.Field(HeadingField(k)), memory.HeadingLine(k), 27);
    CopyPcText(data.Field(LandlordTextField(k)), memory.LandlordText(k), 27);
    CopyPcText(data.Field(PriceLevelTextField(k)), memory.PriceLevelText(k), 13);
  }
  CopyPcText(data.Field(kTaxNumber), memory.ProgrammingField(prog::kTaxNumber), 27);
  for (unsigned n = 0; n < kNoteCount && kRentalNoteSize * (n + 1) <= rentalNotes.size(); ++n) {
    CopyPcText(data.Field(NoteField(n)), rentalNotes.data() + kRentalNoteSize * n, 27);
  }
  for (unsigned j = 0; j < kOperatorCount; ++j) FillOperator(data, memory, j);
  CopyPcText(data.Field(kBaseCurrency), memory.CurrencyName(0), 3);
  CopyPcText(data.Field(kSecondCurrency), memory.CurrencyName(1), 3);

  data.SetU16(kCommission, memory.Commission());
  data.SetU16(kVat, static_cast<uint16_t>(GetVatPercent()));
  data.SetU8(kFreeReceipts, *memory.ProgrammingField(prog::kFreeReceipts));
  data.SetU8(kTurboMode, *memory.ProgrammingField(prog::kTurboMode));
  data.SetU8(kAutoPrintList, *memory.ProgrammingField(prog::kAutoPrintList));
  data.SetU8(kShowSum, *memory.ProgrammingField(prog::kShowSum));
  data.SetU32(kExchangeRate, memory.ExchangeRate());
}

void FillTableData(ArticleTableData& data) {
  const DeviceMemoryBytes held = HeldDeviceMemory();
  std::array<uint8_t, kRentalNotesSize> notes{};
  for (unsigned n = 0; n < kRentalNoteCount; ++n) {
    std::copy_n(RentalNote(n), kRentalNoteSize, notes.begin() + kRentalNoteSize * n);
  }
  FillTableData(data, RegisterMemory(held, false), notes);
}

}  // namespace ferli
