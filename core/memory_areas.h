// SPDX-License-Identifier: GPL-3.0-or-later
// Area transfer between DeviceMemory and the WorkingSet. Code that changes
// data saves the matching area itself: there is no automatic write-back.
#pragma once

#include <cstdint>

#include "register_state.h"

namespace ferli {

enum class Area : uint8_t {
  ProgrammingData,  // DeviceMemory 0..2256 and the PriceTable
  PowerUpMarker,
  KeyBeep,
  PinArea,  // PIN, voucher counter, commission, 2 unused bytes
  Commission,
  OperatorRecord,  // operator number o into the slot SlotOf(o)
  CounterEntry,    // operator o, article a, column c
  OperatorTotals,  // operator o
  ExchangeRate,
  SystemBlock,
  TenantIndex,
  TenantTexts,   // saving also advances the tenant index
  JournalCount,  // save only
  ReportNumber,  // mode 1 or 2 load; 3 sets it to 1, 4 adds 1, both then save
};

inline constexpr uint8_t kLoad = 1;
inline constexpr uint8_t kSave = 2;
inline constexpr uint8_t kReportNumberSetOne = 3;
inline constexpr uint8_t kReportNumberAdvance = 4;

// Slot that holds operator number o: 0..11 slot 0, 12 slot 1, 13 slot 2,
// 14 slot 3, anything larger slot 2.
unsigned SlotOf(unsigned operatorNumber);

void TransferArea(Area area, uint8_t mode, unsigned o = 0, unsigned a = 0, unsigned c = 0);
inline void LoadArea(Area area, unsigned o = 0, unsigned a = 0, unsigned c = 0) { TransferArea(area, kLoad, o, a, c); }
inline void SaveArea(Area area, unsigned o = 0, unsigned a = 0, unsigned c = 0) { TransferArea(area, kSave, o, a, c); }

// Field views into the WorkingSet, in the layout of the area they mirror.
uint8_t* ProgrammingBytes(std::size_t offset);
uint8_t* SystemBytes(std::size_t offset);
uint8_t* ArticleBytes(unsigned article);          // article < 30
uint8_t* OperatorBytes(unsigned operatorNumber);  // the record in the operator's slot
uint8_t* CounterEntryBytes(unsigned operatorNumber, unsigned article, unsigned column);
uint8_t* PriceBytes(unsigned article, unsigned level);  // article < 30, level < 3
uint8_t* CombinationPriceBytes(unsigned article);

// Frequently read fields (first copies).
uint8_t CurrentOperatorNumber();
uint8_t CurrentPriceLevel();
void SetCurrentOperatorNumber(uint8_t operatorNumber);  // three copies, and its slot
void SetCurrentPriceLevel(uint8_t level);               // three copies
uint8_t Options();
bool DemoModeOn();
uint16_t Pin();
uint32_t ExchangeRate();
uint32_t ClockSeconds();
uint16_t DeviceNumber();
uint16_t JournalCount();

}  // namespace ferli
