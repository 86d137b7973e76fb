// SPDX-License-Identifier: GPL-3.0-or-later
// Byte layout of the register's two non-volatile memories. A readout of a
// real register is DeviceMemory followed by DataSetStore byte for byte, so
// every offset here is an external format: unused and reserved bytes included.
#pragma once

#include <cstddef>

namespace ferli {

// --- DeviceMemory (32768 bytes) -------------------------------------------
//     0  ProgrammingArea (2257)
//  2257  15 OperatorRecords of 24 bytes, by operator number 0..14
//  2617  unused (31)
//  2648  PIN, triple u16          2654  voucher counter, triple u16
//  2660  commission, triple u16   2666  unused (2)
//  2668  readout identifier (6)
//  2674  CounterTable: 15 x 30 x 4 triple u16
// 13474  PriceTable prices: 30 x 3 triple u16
// 14014  PriceTable combination prices: 30 triple u16
// 14194  operator totals: 15 x 36 bytes
// 14734  unused (12)
// 14746  exchange rate, u32
// 14750  SystemBlock (698)
// 15448  journal: 3464 records of 5 bytes
namespace mem {
// Fixes the position and size of the stored fields in DeviceMemory and DataSetStore. The mem
// offsets count from the start of DeviceMemory, while those in prog, art, op and sys count from
// the start of their own area or record, and callers add the two. The dset offsets from the beep
// setting onward count from the start of one record. The static_asserts tie neighbouring areas
// together, so a changed size stops the build instead of silently moving the data behind it.
inline constexpr std::size_t kDeviceMemorySize = 32768;
inline constexpr std::size_t kDataSetStoreSize = 32768;

inline constexpr std::size_t kProgrammingArea = 0;
// The size is odd, so the operator records start at an odd address. Multi-byte fields need the
// bytewise helpers or memcpy, not a cast to a wider pointer.
inline constexpr std::size_t kProgrammingAreaSize = 2257;
inline constexpr std::size_t kOperatorRecords = 2257;
inline constexpr std::size_t kOperatorRecordSize = 24;
inline constexpr std::size_t kOperatorNumbers = 15;
inline constexpr std::size_t kPinArea = 2648;
// Three triples of 6 bytes plus 2 unused bytes. The readout identifier that follows lies outside
// this size, so saving the PIN area leaves it alone.
inline constexpr std::size_t kPinAreaSize = 20;
inline constexpr std::size_t kPin = 2648;
inline constexpr std::size_t kVoucherCounter = 2654;
inline constexpr std::size_t kCommission = 2660;
inline constexpr std::size_t kReadoutIdentifier = 2668;
inline constexpr std::size_t kReadoutIdentifierSize = 6;
inline constexpr std::size_t kCounterTable = 2674;
// 30 articles * 4 columns * 6 bytes.
inline constexpr std::size_t kCountersPerOperator = 720;
inline constexpr std::size_t kCountersPerArticle = 24;
inline constexpr std::size_t kCounterEntrySize = 6;
inline constexpr std::size_t kCounterColumns = 4;
inline constexpr std::size_t kPriceTable = 13474;
// 540 bytes of article prices followed by 180 bytes of combination prices. Both are moved together
// with the ProgrammingArea.
inline constexpr std::size_t kPriceTableSize = 720;
inline constexpr std::size_t kCombinationPrices = 14014;
inline constexpr std::size_t kOperatorTotals = 14194;
inline constexpr std::size_t kOperatorTotalsSize = 36;
// A single copy, so the power-up vote does not cover it.
inline constexpr std::size_t kExchangeRate = 14746;
inline constexpr std::size_t kSystemBlock = 14750;
inline constexpr std::size_t kSystemBlockSize = 698;
inline constexpr std::size_t kJournal = 15448;
inline constexpr std::size_t kJournalRecordSize = 5;
// 3464 * 5 = 17320 bytes, which fill the memory from 15448 to its last byte. An area in front of
// the journal can grow just at the cost of records or unused bytes.
inline constexpr std::size_t kJournalCapacity = 3464;

static_assert(kOperatorRecords + kOperatorNumbers * kOperatorRecordSize + 31 == kPinArea);
static_assert(kCounterTable + kOperatorNumbers * kCountersPerOperator == kPriceTable);
static_assert(kCountersPerArticle * 30 == kCountersPerOperator);
static_assert(kPriceTable + 30 * 18 == kCombinationPrices);
static_assert(kCombinationPrices + 30 * 6 == kOperatorTotals);
static_assert(kOperatorTotals + kOperatorNumbers * kOperatorTotalsSize + 12 == kExchangeRate);
static_assert(kSystemBlock + kSystemBlockSize == kJournal);
static_assert(kJournal + kJournalCapacity * kJournalRecordSize == kDeviceMemorySize);
}  // namespace mem

// --- ProgrammingArea (DeviceMemory 0..2256) ---------------------------------
namespace prog {
inline constexpr std::size_t kPowerUpMarker = 0;
// Occupies offsets 2 to 4, directly followed by the three copies of the current operator at 5 to
// 7.
inline constexpr std::size_t kCurrentPriceLevel = 2;   // triple u8
inline constexpr std::size_t kCurrentOperator = 5;     // triple u8
inline constexpr std::size_t kSavedFreeOperator = 11;  // 255 = none
inline constexpr std::size_t kKeyBeep = 12;
inline constexpr std::size_t kFreeReceipts = 13;  // "GRATISBONS"
inline constexpr std::size_t kTurboMode = 14;     // "TURBOBETRIEB"
// DeriveConfiguration sets this to 1 when a key leads to an article, but does not set it back to
// 0. ClearAllData does that.
inline constexpr std::size_t kDataPresent = 15;
inline constexpr std::size_t kAutoPrintList = 16;  // "AUTO DRUCKLISTE"
inline constexpr std::size_t kPriceChangeWarning = 17;
inline constexpr std::size_t kShowSum = 18;  // "SUMMENANZEIGE"
// One byte per key, offsets 19 to 48, holding an article number. Values of 30 or more mean that
// the key has no article.
inline constexpr std::size_t kKeyMap = 19;
inline constexpr std::size_t kBaseCurrency = 49;
inline constexpr std::size_t kSecondCurrency = 53;
inline constexpr std::size_t kCurrencyNameSize = 4;
inline constexpr std::size_t kArticles = 57;
// Two 28-byte names and 12 single bytes. 30 records take 2040 bytes, from 57 up to the price level
// texts at 2097.
inline constexpr std::size_t kArticleRecordSize = 68;
inline constexpr std::size_t kPriceLevelTexts = 2097;
// The text ends at byte 13 at the latest. Byte 14 is a flag that DeriveConfiguration sets when an
// active article has a valid price at this level, so text must not run into it.
inline constexpr std::size_t kPriceLevelTextSize = 16;
inline constexpr std::size_t kHeadingLines = 2145;
inline constexpr std::size_t kTextSize = 28;  // 27 characters + NUL
inline constexpr std::size_t kTaxNumber = 2229;

inline constexpr std::size_t kArticleCount = 30;
inline constexpr std::size_t kKeyCount = 30;
// Equal to the article count, so one test for kArticleCount or more catches this value and damaged
// ones alike.
inline constexpr unsigned kNoArticle = 30;

static_assert(kArticles + kArticleCount * kArticleRecordSize == kPriceLevelTexts);
static_assert(kPriceLevelTexts + 3 * kPriceLevelTextSize == kHeadingLines);
static_assert(kHeadingLines + 3 * kTextSize == kTaxNumber);
static_assert(kTaxNumber + kTextSize == mem::kProgrammingAreaSize);
}  // namespace prog

// --- ArticleRecord (68 bytes) -----------------------------------------------
namespace art {
inline constexpr std::size_t kName = 0;
// Bit l stands for price level l: the value 5 marks levels 0 and 2 as valid.
inline constexpr std::size_t kValidPrices = 28;
inline constexpr std::size_t kCounter = 29;
inline constexpr std::size_t kQuantity = 30;
// Derived from the key map by DeriveConfiguration, so a value written by hand lasts until the next
// call.
inline constexpr std::size_t kActive = 32;
inline constexpr std::size_t kNameLength = 33;
inline constexpr std::size_t kFlags = 34;
inline constexpr std::size_t kBooked = 35;
inline constexpr std::size_t kCombinationName = 36;
inline constexpr std::size_t kHasCombination = 64;
inline constexpr std::size_t kCombinationNameLength = 65;
inline constexpr std::size_t kCombinationFlags = 66;
inline constexpr std::size_t kOwnIndex = 67;

inline constexpr unsigned kFlagOrdinary = 0x01;
inline constexpr unsigned kFlagDeposit = 0x02;
inline constexpr unsigned kFlagDrawer = 0x04;
inline constexpr unsigned kFlagNoVoucher = 0x08;   // "OHNE BON"
inline constexpr unsigned kFlagCollective = 0x10;  // "SAMMEL"
// Covers ordinary, deposit and drawer, of which SetArticleKinds leaves exactly one set. The bits
// 0x08 and 0x10 lie outside the mask and survive.
inline constexpr unsigned kFlagKindBits = 0x07;
}  // namespace art

// --- OperatorRecord (24 bytes) ----------------------------------------------
namespace op {
inline constexpr std::size_t kName = 0;  // 13 characters + NUL
inline constexpr std::size_t kNameSize = 14;
inline constexpr std::size_t kKeyNumber = 14;  // 1..31, 255 = none
inline constexpr std::size_t kDefaultPriceLevel = 15;
// The quoted words are the texts for the values: 1 and 2 are the two modes, and ClearAllData gives
// 2 to the twelve operators and 1 to the special ones.
inline constexpr std::size_t kOperatingMode = 16;  // 1 EINZEL, 2 SAMMEL
inline constexpr std::size_t kPrivilege = 17;
inline constexpr std::size_t kClearingTime = 18;  // broken-down time, 6 bytes

// Numbers 0 to 11 are people with keys. Loops over records must choose between this count and
// mem::kOperatorNumbers, which adds the three special numbers 12 to 14.
inline constexpr unsigned kOperators = 12;
inline constexpr unsigned kTotalsOperator = 12;     // "GESAMTDATEN"
inline constexpr unsigned kFreeOperator = 13;       // "GRATIS"
inline constexpr unsigned kCancelledOperator = 14;  // "STORNIERT"
// DeriveConfiguration takes a key number below this as an assigned key, and one such operator is
// enough to switch operator mode on.
inline constexpr unsigned kNoKey = 255;
}  // namespace op

// --- SystemBlock (698 bytes at DeviceMemory 14750) ---------------------------
namespace sys {
inline constexpr std::size_t kPrintDarkness = 1;  // "DRUCKFARBE" 50..100
inline constexpr std::size_t kDrawer = 4;         // "SCHUBLADE", only 1
inline constexpr std::size_t kKeySpacing = 5;     // "TASTENABSTAND" 72..92
inline constexpr std::size_t kTenantIndex = 7;
inline constexpr std::size_t kDemoMode = 20;        // triple u8
inline constexpr std::size_t kOptions = 23;         // triple u8, "OPTIONEN"
inline constexpr std::size_t kLandlordTexts = 34;   // 3 x 28
// The landlord texts end at 34 + 84 = 118, and this history ends at 118 + 140 = 258, where the
// temperatures start. Another entry would overwrite them.
inline constexpr std::size_t kTenantHistory = 118;  // 5 x 28
inline constexpr std::size_t kTenantHistoryEntries = 5;
inline constexpr std::size_t kLowestTemperature = 258;
inline constexpr std::size_t kHighestTemperature = 260;
inline constexpr std::size_t kPowerUpNumber = 262;  // printed signed at power-up
inline constexpr std::size_t kDeviceNumber = 268;   // triple u16
inline constexpr std::size_t kJournalCount = 280;   // triple u16
inline constexpr std::size_t kSoftwareVersion = 446;
inline constexpr std::size_t kPowerUpCount = 450;  // u32 "HOCHLÄUFE"
inline constexpr std::size_t kCutCount = 458;      // u32 "CUTS TOTAL"
inline constexpr std::size_t kJamCount = 462;      // u32 "STAUS"
// A single u32 like the other counts nearby. It ends at 469, right before a voted triple at 470.
inline constexpr std::size_t kRepairCount = 466;   // u32 "KORREKTUR"
inline constexpr std::size_t kClock = 542;         // triple u32
inline constexpr std::size_t kReportNumber = 554;  // triple u32

// The options are separate bits of one byte. PowerUp writes 0x01 | 0x04 = 0x05 on each start.
inline constexpr unsigned kOptionBookCounters = 0x01;
inline constexpr unsigned kOptionInfoCounterList = 0x02;
inline constexpr unsigned kOptionCalculator = 0x04;
inline constexpr unsigned kOptionListOnInfoOnly = 0x08;

// The lowest time PowerUp accepts, in seconds since 1970 in UTC. An earlier clock is raised to it.
inline constexpr unsigned kEarliestClock = 1669762800;  // 29.11.2022 23:00:00
}  // namespace sys

// --- DataSetStore (32768 bytes) ---------------------------------------------
namespace dset {
inline constexpr std::size_t kIndexEntries = 12;
// 1 + 3 * 28 = 85 bytes.
inline constexpr std::size_t kIndexEntrySize = 85;  // age, 3 heading lines
inline constexpr std::size_t kRecords = 1020;
// Twelve records take 28644 bytes and end at 29664, which leaves the 3104 bytes counted in the
// assertion below.
inline constexpr std::size_t kRecordSize = 2387;
inline constexpr int kFreeAge = 12;

// DataSetRecord offsets
inline constexpr std::size_t kKeyBeep = 0;
inline constexpr std::size_t kFreeReceipts = 1;
inline constexpr std::size_t kTurboMode = 2;
inline constexpr std::size_t kAutoPrintList = 3;
inline constexpr std::size_t kShowSum = 4;
inline constexpr std::size_t kBaseCurrency = 5;
inline constexpr std::size_t kSecondCurrency = 9;
inline constexpr std::size_t kKeyMap = 13;
inline constexpr std::size_t kArticles = 43;  // 30 x 31
// Shorter than the 68-byte ArticleRecord, so the two cannot be copied onto each other as blocks.
// The same holds for operators, with 18 bytes here and 24 there.
inline constexpr std::size_t kArticleSize = 31;
inline constexpr std::size_t kCombinations = 973;  // 30 x 30
inline constexpr std::size_t kCombinationSize = 30;
inline constexpr std::size_t kPriceLevelTexts = 1873;  // 3 x 16
inline constexpr std::size_t kOperators = 1921;        // 12 x 18
inline constexpr std::size_t kOperatorSize = 18;
inline constexpr std::size_t kCommission = 2137;
inline constexpr std::size_t kPin = 2141;
// Prices are kept once here, 180 bytes in place of the 540 in the PriceTable. Bringing them back
// into the WorkingSet means writing all three copies.
inline constexpr std::size_t kPrices = 2143;             // 30 x 3 u16
inline constexpr std::size_t kCombinationPrices = 2323;  // 30 u16
inline constexpr std::size_t kExchangeRate = 2383;

static_assert(kRecords == kIndexEntries * kIndexEntrySize);
static_assert(kRecords + kIndexEntries * kRecordSize + 3104 == mem::kDataSetStoreSize);
static_assert(kArticles + 30 * kArticleSize == kCombinations);
static_assert(kCombinations + 30 * kCombinationSize == kPriceLevelTexts);
static_assert(kOperators + 12 * kOperatorSize == kCommission);
static_assert(kPrices + 180 == kCombinationPrices);
static_assert(kExchangeRate + 4 == kRecordSize);
}  // namespace dset

}  // namespace ferli
