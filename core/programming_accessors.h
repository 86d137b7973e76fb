// SPDX-License-Identifier: GPL-3.0-or-later
// The programming data's accessors, by which the window and the console
// read and change the programming data. They act on the WorkingSet and
// never save by themselves; an index out of range does nothing and returns
// nothing (a null pointer).
#pragma once

#include <array>
#include <cstdint>

#include "memory_layout.h"

namespace ferli {

bool IsDataPresent();
void SetDataPresent();
unsigned ArticleOnKey(unsigned keyIndex);  // 30 for a key above 29
void PutArticleOnKey(unsigned keyIndex, unsigned article);

bool ShowSumSetting();
void SetShowSumSetting(bool on);
bool TurboModeSetting();
void SetTurboModeSetting(bool on);
bool FreeReceiptsSetting();
void SetFreeReceiptsSetting(bool on);
bool AutoPrintListSetting();
void SetAutoPrintListSetting(bool on);

void SetCommission(uint16_t percentTimes100);  // above 10000 becomes 10000
uint16_t GetCommission();
uint16_t GetPin();
uint32_t GetExchangeRate();
void SetExchangeRate(uint32_t rateTimes10000);
unsigned GetVatPercent();  // the register keeps no VAT rate

uint8_t* OperatorRecordOf(unsigned operatorNumber);  // loads operator 0..11 into slot 0
uint8_t* PriceLevelText(unsigned level);
uint8_t* CurrencyName(unsigned index);
uint8_t* LandlordText(unsigned index);
uint8_t* HeadingLine(unsigned index);
uint8_t* TaxNumberText();

// While the journal is restored, every article name, combination name and
// heading line whose first byte is 0 becomes the text "_" in the WorkingSet
// when the register is evaluated, so that what follows (the readout's file
// names, the key labels) reads them so. The evaluation of a memory marks its
// own copy; this is the running register's part.
void MarkEmptyNamesForRestoring();

// The bytes of a DeviceMemory, as a readout or programming-data file begins.
using DeviceMemoryBytes = std::array<uint8_t, mem::kDeviceMemorySize>;

// The DeviceMemory as the running register holds it: its stored bytes with
// the WorkingSet's copies of the programming data, the price table, the PIN
// area, the exchange rate and the system block in their places, as saving
// those areas would leave it. What reads a memory (the evaluation, the
// article table) takes this for the running register; nothing is changed.
DeviceMemoryBytes HeldDeviceMemory();

}  // namespace ferli
