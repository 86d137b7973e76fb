// SPDX-License-Identifier: GPL-3.0-or-later
// Value readers of a readout's DeviceMemory.
#include "readout_memory.h"

#include "device_text.h"
#include "little_endian.h"
#include "memory_layout.h"
#include "pc_text.h"

namespace ferli::report {

namespace {

// A register text field of at most count characters as UTF-8, without the
// blanks around it when trim says so.
std::string TextOf(const uint8_t* field, std::size_t count, bool trimFront) {
  // Two bytes larger than the kTextSize - 1 characters that the heading and article callers ask
  // for.
  uint8_t converted[prog::kTextSize + 1] = {};
  const std::size_t length = DeviceTextLength(field, count);
  // A damaged memory may hold control characters, which must not reach a
  // console, a CSV line or a workbook's XML.
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t c = DeviceToPcChar(field[i]);
    // The check runs on the converted character, so a device code that only becomes a control
    // character through the conversion is replaced too.
    converted[i] = c < 0x20 || c == 0x7F ? uint8_t{'?'} : c;
  }
  // Trailing blanks go in either case; trimFront decides only about the leading ones. "  AB "
  // gives "AB" with it and "  AB" without. A field of blanks ends as an empty string.
  std::size_t begin = 0;
  std::size_t end = length;
  if (trimFront) {
    while (begin < end && converted[begin] == ' ') ++begin;
  }
  while (end > begin && converted[end - 1] == ' ') --end;
  return Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(converted) + begin, end - begin));
}

}  // namespace

uint16_t ReadoutMemory::DeviceNumber() const {
  // Read without a bounds check: the span must hold the whole device memory, as the constructor
  // asks.
  return LoadU16(memory_.data() + mem::kSystemBlock + sys::kDeviceNumber);
}

uint16_t ReadoutMemory::Commission() const { return LoadU16(memory_.data() + mem::kCommission); }

std::string ReadoutMemory::Tenant() const {
  return TextOf(memory_.data() + prog::kHeadingLines, prog::kTextSize - 1, true);
}

std::string ReadoutMemory::ArticleName(unsigned a, bool combination) const {
  // The index is checked before the address is formed, so a number from a damaged record reads
  // nothing outside the article table.
  if (a >= prog::kArticleCount) return "";
  const uint8_t* article = memory_.data() + prog::kArticles + prog::kArticleRecordSize * a;
  return TextOf(article + (combination ? art::kCombinationName : art::kName), prog::kTextSize - 1, false);
}

bool ReadoutMemory::IsDeposit(unsigned a, bool combination) const {
  if (a >= prog::kArticleCount) return false;
  const uint8_t* article = memory_.data() + prog::kArticles + prog::kArticleRecordSize * a;
  return (article[combination ? art::kCombinationFlags : art::kFlags] & art::kFlagDeposit) != 0;
}

unsigned ReadoutMemory::Theke(unsigned a) const {
  if (a >= prog::kArticleCount) return 0;
  // The stored byte counts from zero, so a stored 4 is Theke 5. This keeps 0 free to mean "no such
  // article".
  return memory_[prog::kArticles + prog::kArticleRecordSize * a + art::kCounter] + 1u;
}

std::string ReadoutMemory::OperatorName(unsigned o) const {
  if (o >= mem::kOperatorNumbers) return "";
  return TextOf(memory_.data() + mem::kOperatorRecords + mem::kOperatorRecordSize * o + op::kName, op::kNameSize - 1,
                false);
}

unsigned ReadoutMemory::Counter(unsigned o, unsigned a, unsigned c) const {
  if (o >= mem::kOperatorNumbers || a >= prog::kArticleCount || c >= mem::kCounterColumns) return 0;
  // The table is nested: a block per operator, in it a block per article, in it one 16-bit entry
  // per column. The three checks above keep the sum of offsets inside the table.
  return LoadU16(memory_.data() + mem::kCounterTable + mem::kCountersPerOperator * o + mem::kCountersPerArticle * a +
                 mem::kCounterEntrySize * c);
}

bool ReadoutMemory::OperatorMode() const {
  for (unsigned o = 0; o < op::kOperators; ++o) {
    const unsigned key = memory_[mem::kOperatorRecords + mem::kOperatorRecordSize * o + op::kKeyNumber];
    // Only 1 to 31 count as a key number; 0 or a larger value leaves the operator without one. The
    // first match settles the answer.
    if (key >= 1 && key <= 31) return true;
  }
  return false;
}

}  // namespace ferli::report
