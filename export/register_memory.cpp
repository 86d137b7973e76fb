// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_memory.h"

#include <algorithm>

#include "little_endian.h"

namespace ferli {

namespace {

// Answers lookups from two sources: a patched copy of the programming area for articles, headings,
// key map and currency names, and the caller's bytes for prices, counters, operators and system
// fields. The constructor does all the patching, after which the const getters only compute
// offsets. This constant is the index of a text field's last byte, where the terminator goes.
constexpr std::size_t kNameCharacters = prog::kTextSize - 1;

// The index wraps, so a "no article" value would land on a real article; callers that care must
// test for it first.
std::size_t ArticleOffset(unsigned a) { return prog::kArticles + prog::kArticleRecordSize * (a % prog::kArticleCount); }
std::size_t HeadingOffset(unsigned k) { return prog::kHeadingLines + prog::kTextSize * (k % 3); }

// Only the first byte decides whether a text is empty. Two bytes are written, so the field must
// hold at least two.
void MarkEmpty(uint8_t* field) {
  if (field[0] != 0) return;
  field[0] = '_';
  field[1] = 0;
}

}  // namespace

RegisterMemory::RegisterMemory(std::span<const uint8_t, mem::kDeviceMemorySize> deviceMemory, bool restoreJournal)
    : memory_(deviceMemory), restoreJournal_(restoreJournal) {
  std::copy_n(deviceMemory.begin(), programming_.size(), programming_.begin());
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    uint8_t* article = Programming(ArticleOffset(a));
    article[art::kName + kNameCharacters] = 0;
    article[art::kCombinationName + kNameCharacters] = 0;
    // The stored flag is dropped for every article and set again below only for those found in the
    // key map.
    article[art::kActive] = 0;
  }
  for (unsigned k = 0; k < 3; ++k) Programming(HeadingOffset(k))[kNameCharacters] = 0;
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    const unsigned a = ArticleOnKey(k);
    // Without this test the wrapping offset would mark some other article as active for a key that
    // has none.
    if (a < prog::kArticleCount) Programming(ArticleOffset(a))[art::kActive] = 1;
  }
  for (unsigned o = 0; o < op::kOperators; ++o) {
    if (OperatorRecord(o)[op::kKeyNumber] < op::kNoKey) operatorMode_ = true;
  }
  // Outside a restore, empty texts stay empty in the copy.
  if (!restoreJournal) return;
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    MarkEmpty(Programming(ArticleOffset(a) + art::kName));
    MarkEmpty(Programming(ArticleOffset(a) + art::kCombinationName));
  }
  for (unsigned k = 0; k < 3; ++k) MarkEmpty(Programming(HeadingOffset(k)));
}

uint16_t RegisterMemory::DeviceNumber() const { return LoadU16(SystemField(sys::kDeviceNumber)); }
uint16_t RegisterMemory::SoftwareVersion() const { return LoadU16(SystemField(sys::kSoftwareVersion)); }
uint16_t RegisterMemory::Commission() const { return LoadU16(memory_.data() + mem::kCommission); }
uint32_t RegisterMemory::ExchangeRate() const { return LoadU32(memory_.data() + mem::kExchangeRate); }

const uint8_t* RegisterMemory::SystemField(std::size_t offset) const {
  return memory_.data() + mem::kSystemBlock + offset;
}

// The key map's byte is returned as stored, so it can be any value up to 255 and needs a range
// check before use as an article.
unsigned RegisterMemory::ArticleOnKey(unsigned keyIndex) const {
  return keyIndex < prog::kKeyCount ? programming_[prog::kKeyMap + keyIndex] : prog::kNoArticle;
}

const uint8_t* RegisterMemory::ArticleRecord(unsigned a) const { return ProgrammingField(ArticleOffset(a)); }
const uint8_t* RegisterMemory::HeadingLine(unsigned k) const { return ProgrammingField(HeadingOffset(k)); }

const uint8_t* RegisterMemory::PriceLevelText(unsigned level) const {
  return ProgrammingField(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * (level % 3));
}

const uint8_t* RegisterMemory::CurrencyName(unsigned index) const {
  return ProgrammingField(index == 0 ? prog::kBaseCurrency : prog::kSecondCurrency);
}

// Read from the caller's bytes, so the terminators and "_" set in the copy don't apply here.
const uint8_t* RegisterMemory::LandlordText(unsigned k) const {
  return SystemField(sys::kLandlordTexts + prog::kTextSize * (k % 3));
}

// Each article takes 18 bytes, 6 for each of three levels, and only the first two of those 6 are
// read: article 2 at level 1 starts at 36 + 6 = 42.
uint16_t RegisterMemory::Price(unsigned a, unsigned level) const {
  return LoadU16(memory_.data() + mem::kPriceTable + 18 * (a % prog::kArticleCount) + 6 * (level % 3));
}

uint16_t RegisterMemory::CombinationPrice(unsigned a) const {
  return LoadU16(memory_.data() + mem::kCombinationPrices + 6 * (a % prog::kArticleCount));
}

const uint8_t* RegisterMemory::OperatorRecord(unsigned o) const {
  return memory_.data() + mem::kOperatorRecords + mem::kOperatorRecordSize * (o % mem::kOperatorNumbers);
}

// The table nests operator, then article, then column, and each index wraps on its own, so no
// index can reach outside the table.
unsigned RegisterMemory::Counter(unsigned o, unsigned a, unsigned c) const {
  return LoadU16(memory_.data() + mem::kCounterTable + mem::kCountersPerOperator * (o % mem::kOperatorNumbers) +
                 mem::kCountersPerArticle * (a % prog::kArticleCount) +
                 mem::kCounterEntrySize * (c % mem::kCounterColumns));
}

}  // namespace ferli
