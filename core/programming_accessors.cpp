// SPDX-License-Identifier: GPL-3.0-or-later
#include "programming_accessors.h"

#include <algorithm>

#include "memory_areas.h"

namespace ferli {

namespace {

uint8_t& SettingByte(std::size_t offset) { return *ProgrammingBytes(offset); }
uint8_t* PinAreaBytes(std::size_t deviceOffset) {
  return gImage.working.pinArea.data() + (deviceOffset - mem::kPinArea);
}

}  // namespace

bool IsDataPresent() { return SettingByte(prog::kDataPresent) == 1; }
void SetDataPresent() { SettingByte(prog::kDataPresent) = 1; }

unsigned ArticleOnKey(unsigned keyIndex) {
  return keyIndex < prog::kKeyCount ? ProgrammingBytes(prog::kKeyMap)[keyIndex] : prog::kNoArticle;
}

void PutArticleOnKey(unsigned keyIndex, unsigned article) {
  if (keyIndex < prog::kKeyCount && article <= prog::kNoArticle) {
    ProgrammingBytes(prog::kKeyMap)[keyIndex] = static_cast<uint8_t>(article);
  }
}

bool ShowSumSetting() { return SettingByte(prog::kShowSum) != 0; }
void SetShowSumSetting(bool on) { SettingByte(prog::kShowSum) = on ? 1 : 0; }
bool TurboModeSetting() { return SettingByte(prog::kTurboMode) != 0; }
void SetTurboModeSetting(bool on) { SettingByte(prog::kTurboMode) = on ? 1 : 0; }
bool FreeReceiptsSetting() { return SettingByte(prog::kFreeReceipts) != 0; }
void SetFreeReceiptsSetting(bool on) { SettingByte(prog::kFreeReceipts) = on ? 1 : 0; }
bool AutoPrintListSetting() { return SettingByte(prog::kAutoPrintList) != 0; }
void SetAutoPrintListSetting(bool on) { SettingByte(prog::kAutoPrintList) = on ? 1 : 0; }

void SetCommission(uint16_t percentTimes100) {
  WriteTripleU16(PinAreaBytes(mem::kCommission), percentTimes100 > 10000 ? uint16_t{10000} : percentTimes100);
}

uint16_t GetCommission() { return LoadU16(PinAreaBytes(mem::kCommission)); }
uint16_t GetPin() { return LoadU16(PinAreaBytes(mem::kPin)); }
uint32_t GetExchangeRate() { return LoadU32(gImage.working.exchangeRate.data()); }
void SetExchangeRate(uint32_t rateTimes10000) { StoreU32(gImage.working.exchangeRate.data(), rateTimes10000); }
unsigned GetVatPercent() { return 0; }

uint8_t* OperatorRecordOf(unsigned operatorNumber) {
  if (operatorNumber >= op::kOperators) return nullptr;
  LoadArea(Area::OperatorRecord, operatorNumber);
  return OperatorBytes(operatorNumber);
}

uint8_t* PriceLevelText(unsigned level) {
  return level < 3 ? ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * level) : nullptr;
}

uint8_t* CurrencyName(unsigned index) {
  if (index > 1) return nullptr;
  return ProgrammingBytes(index == 0 ? prog::kBaseCurrency : prog::kSecondCurrency);
}

uint8_t* LandlordText(unsigned index) {
  return index < 3 ? SystemBytes(sys::kLandlordTexts + prog::kTextSize * index) : nullptr;
}

uint8_t* HeadingLine(unsigned index) {
  return index < 3 ? ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * index) : nullptr;
}

uint8_t* TaxNumberText() { return ProgrammingBytes(prog::kTaxNumber); }

void MarkEmptyNamesForRestoring() {
  auto mark = [](uint8_t* field) {
    if (field[0] != 0) return;
    field[0] = '_';
    field[1] = 0;
  };
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    mark(ArticleBytes(a) + art::kName);
    mark(ArticleBytes(a) + art::kCombinationName);
  }
  for (unsigned k = 0; k < 3; ++k) mark(HeadingLine(k));
}

DeviceMemoryBytes HeldDeviceMemory() {
  DeviceMemoryBytes memory = gImage.deviceMemory;
  const WorkingSet& w = gImage.working;
  auto place = [&memory](const auto& area, std::size_t at) {
    std::copy(area.begin(), area.end(), memory.begin() + at);
  };
  place(w.programming, mem::kProgrammingArea);
  place(w.priceTable, mem::kPriceTable);
  place(w.pinArea, mem::kPinArea);
  place(w.exchangeRate, mem::kExchangeRate);
  place(w.systemBlock, mem::kSystemBlock);
  return memory;
}

}  // namespace ferli
