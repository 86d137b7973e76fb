// SPDX-License-Identifier: GPL-3.0-or-later
// The register's whole data: its two non-volatile memories, the working copies
// the core computes with, and the volatile run state. One process-wide
// RegisterImage lives for the whole run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "little_endian.h"
#include "memory_layout.h"

namespace ferli {

using Bytes28 = std::array<uint8_t, 28>;

// One of the four working slots: an operator record, its 30 x 4 counters and
// its totals. Slot 0 holds whichever of operators 0..11 was loaded last.
struct OperatorSlot {
  std::array<uint8_t, mem::kOperatorRecordSize> record{};
  std::array<uint8_t, mem::kCountersPerOperator> counters{};
  std::array<uint8_t, mem::kOperatorTotalsSize> totals{};
};

// Working copies in the byte layout of the areas they mirror, so that
// loading and saving an area is a byte-exact copy, reserved bytes included.
struct WorkingSet {
  std::array<uint8_t, mem::kProgrammingAreaSize> programming{};
  std::array<OperatorSlot, 4> slots{};
  std::array<uint8_t, mem::kPinAreaSize> pinArea{};  // PIN, vouchers, commission
  std::array<uint8_t, mem::kPriceTableSize> priceTable{};
  std::array<uint8_t, 4> exchangeRate{};
  std::array<uint8_t, mem::kSystemBlockSize> systemBlock{};
};

// Register modes (one character of the run state).
inline constexpr uint8_t kModeIdle = '4';
inline constexpr uint8_t kModeTooLittle = '5';
inline constexpr uint8_t kModeFunction = '6';
inline constexpr uint8_t kModeNumberEntry = '7';
inline constexpr uint8_t kModePinEntry = '8';
inline constexpr uint8_t kModeKeySelection = '9';

// Results of the number entry routine.
enum class NumberStatus : uint8_t { Empty, Typing, Entered, EnterEmpty, Cancelled, Cleared };
// Results of the text entry routine.
enum class TextStatus : uint8_t { Typing, EmptyText, Back, Text, BlankText, EnterEmpty, DeleteWord, DeleteAllWord };

inline constexpr uint8_t kNoPriceLevel = 3;
inline constexpr uint8_t kNoOperatorKey = 255;
inline constexpr uint8_t kUnreadableKey = 254;
inline constexpr uint8_t kNoPointPosition = 8;
inline constexpr uint16_t kNoOutgoing = 1000;

using AfterJobAction = void (*)();

// The register's volatile variables. PowerUp clears all of them at once.
struct RunState {
  // keys and modes
  uint8_t key = 0;
  uint8_t mode = 0;
  uint8_t shiftArmed = 0;
  uint8_t articleOfKey = 0;
  uint8_t requestedPriceLevel = 0;
  uint8_t displayPending = 0;
  uint8_t receiptStarted = 0;
  uint8_t operatorMode = 0;
  uint8_t waitingForKey = 0;
  uint8_t presentedKey = 0;
  uint8_t keyShown = 0;
  uint8_t keyGrace = 0;
  uint8_t entryTimer = 0;
  uint8_t testOrder = 0;
  uint8_t testOperator = 0;  // operator of the test orders since the last receipt, 15 none
  uint8_t testLevels = 0;    // levels they covered: bits 0..2, bit 3 free
  uint8_t configurationPending = 0;
  uint8_t currentSlot = 0;
  uint8_t powerUpFlag = 0;
  uint8_t lastReceiptLevel = 0;  // 0..2, 4 free receipt, 3 none: no receipt since Reset
  uint8_t infoMarker = 0;        // "i" once Info asked for the receipt list

  // function protocol
  uint16_t functionNumber = 0;
  uint8_t firstCall = 0;
  uint8_t functionStep = 0;
  uint16_t expectedPin = 0;
  uint16_t secondExpectedPin = 0;
  uint16_t enteredPin = 0;
  uint16_t pendingSave = 0;
  uint8_t serviceFlag = 0;

  // programming functions
  uint8_t articleStep = 0;      // article dialogue step, 17 at rest
  uint8_t nextArticleStep = 0;  // 16 = stay
  uint8_t keyPosition = 0;
  std::array<uint8_t, 2> keyLetters{};
  uint8_t articleChanged = 0;
  std::array<uint8_t, 28> rememberedCombination{};
  uint8_t textIndex = 0;
  uint8_t textLengthLimit = 0;
  uint8_t operatorIndex = 0;
  uint8_t keyNumber = 0;
  uint8_t operatorField = 0;
  uint16_t newPin = 0;
  uint8_t settingIndex = 0;

  // clearing and service functions
  uint16_t clearingOperator = 0;
  uint8_t firstSwapKey = 0;
  uint8_t cutterFaultMode = 0;
  std::array<uint8_t, 6> clockEntry{};
  uint8_t clockEntryPending = 0;  // the next clock update shows the clock entry

  // display
  std::array<uint8_t, 21> line1{};
  std::array<uint8_t, 21> line2{};
  std::array<uint8_t, 42> pcLine1{};
  std::array<uint8_t, 42> pcLine2{};
  std::array<uint8_t, 9> amountText{};
  std::array<uint8_t, 4> displayCurrencyName{};
  uint32_t displayDivisor = 0;
  uint32_t changeAmount = 0;
  uint32_t changeDivisor = 0;
  uint32_t conversionResult = 0;
  uint8_t messageHold = 0;
  uint8_t macroHold = 0;

  // number, PIN and text entry
  std::array<uint8_t, 9> entryBuffer{};
  uint8_t digitCount = 0;
  uint8_t pointPosition = 0;
  uint8_t entryLimit = 0;
  uint8_t entryKind = 0;
  uint8_t lettersAllowed = 0;
  uint16_t enteredNumber = 0;
  NumberStatus numberStatus = NumberStatus::Empty;
  uint8_t pinStatus = 0;
  std::array<uint8_t, 41> textLine{};
  uint8_t textStart = 0;
  uint8_t textCursor = 0;
  uint8_t windowStart = 0;
  TextStatus textStatus = TextStatus::Typing;
  uint8_t textEntryOn = 0;
  uint8_t yesNoAnswer = 0;

  // the receipt being built
  uint16_t itemCount = 0;
  uint32_t goodsSum = 0;
  uint32_t depositSum = 0;
  uint32_t receiptTotal = 0;
  uint16_t quantity = 0;
  uint8_t quantityEntered = 0;
  uint8_t cancelFlag = 0;
  uint8_t lastArticle = 0;
  std::array<uint8_t, 30> counterUsed{};
  std::array<uint8_t, 30> listCounts{};  // units of each article in the last receipt

  // goods-value calculator ("WARENWERTRECHNER")
  uint8_t calculatorMode = 0;  // 0 off, 1 on, 2 on with counted units
  std::array<uint16_t, 30> calculatorQuantity{};
  uint8_t calculatorLastArticle = 0;

  // printer
  std::array<uint8_t, 28> printerLine{};
  std::array<uint8_t, 28> bannerLine{};
  uint8_t printJob = 0;
  AfterJobAction afterJob = nullptr;
  int16_t cutDistance = 0;
  int16_t footDistance = 0;
  int16_t stepsToFeed = 0;
  uint8_t cutPending = 0;
  uint8_t firstHead = 0;
  uint8_t headingFlags = 0;

  // journal
  std::array<uint8_t, 5> recordBuffer{};
  uint16_t journalCapacity = 0;

  // clock
  uint32_t clock = 0;
  uint8_t clockSaveTimer = 0;
  uint8_t clockUpdated = 0;  // the first update after PowerUp keeps the stored clock
  std::array<uint8_t, 6> brokenDownTime{};

  // transfer engine and link
  uint8_t linkState = 0;
  uint8_t linkJob = 0;
  uint8_t transferPhase = 0;
  uint16_t outgoingRequest = 0;
};

struct RegisterImage {
  std::array<uint8_t, mem::kDeviceMemorySize> deviceMemory{};
  std::array<uint8_t, mem::kDataSetStoreSize> dataSetStore{};
  WorkingSet working;
  RunState run;
};

// The one register of this process.
extern RegisterImage gImage;

// Its volatile variables.
inline RunState& Run() { return gImage.run; }

}  // namespace ferli
