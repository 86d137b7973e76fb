// SPDX-License-Identifier: GPL-3.0-or-later
#include "programming_check.h"

#include <algorithm>
#include <string_view>

#include "device_text.h"
#include "fill.h"
#include "little_endian.h"
#include "program_texts.h"
#include "text_format.h"
#include "windows1252.h"

namespace ferli {

namespace {

// Compares two memory images of a register, the programming that was sent and the one the register
// holds, and lists each field that differs as a pair of readable texts. Programming finds the
// fields within one image; Comparison walks both images in step and passes every pair through
// Value, which keeps only unequal ones. Since the formatted texts are compared and not the raw
// bytes, two encodings that read the same count as equal. HoldsSalesData stands apart: it looks at
// one image for anything that sales have left there.
constexpr std::size_t kPriceLevelTextSize = 14;  // 13 characters + NUL, as the function takes them
constexpr uint16_t kNoPrice = 65535;
constexpr unsigned kFirstOperatorKey = 1;
constexpr unsigned kLastOperatorKey = 31;

// One memory image and the fields of it that a programming sets.
class Programming {
 public:
  explicit Programming(DeviceMemoryView memory) : memory_(memory) {}

  const uint8_t* At(std::size_t offset) const { return memory_.data() + offset; }
  uint8_t Byte(std::size_t offset) const { return memory_[offset]; }

  const uint8_t* SystemField(std::size_t offset) const { return At(mem::kSystemBlock + offset); }
  const uint8_t* Article(unsigned a) const { return At(prog::kArticles + prog::kArticleRecordSize * a); }
  const uint8_t* OperatorRecord(unsigned o) const { return At(mem::kOperatorRecords + mem::kOperatorRecordSize * o); }

  // The article on key k when it is active, else none.
  const uint8_t* ArticleOnKey(unsigned k, unsigned& a) const {
    // a is set even when the result is null, and may then lie beyond the article table, so callers
    // use it only together with a non-null result.
    a = Byte(prog::kKeyMap + k);
    if (a >= prog::kArticleCount) return nullptr;
    const uint8_t* article = Article(a);
    return article[art::kActive] == 1 ? article : nullptr;
  }

  // Each article takes 18 bytes, 6 for each of its three levels, and the price is the first two of
  // them: article 2 at level 1 is read 18 * 2 + 6 = 42 bytes into the table. level must be 0 to 2,
  // or the price of the next article is read.
  uint16_t Price(unsigned a, unsigned level) const { return LoadU16(At(mem::kPriceTable + 18 * a + 6 * level)); }
  uint16_t CombinationPrice(unsigned a) const { return LoadU16(At(mem::kCombinationPrices + 6 * a)); }

  // The operator whose key bears this number; none when no operator has it.
  const uint8_t* OperatorWithKey(unsigned keyNumber) const {
    // Should two records bear the same key number, the one with the lower index is taken, in both
    // images alike.
    for (unsigned o = 0; o < op::kOperators; ++o) {
      if (OperatorRecord(o)[op::kKeyNumber] == keyNumber) return OperatorRecord(o);
    }
    return nullptr;
  }

 private:
  DeviceMemoryView memory_;
};

namespace fd = texts::fields;
namespace vf = texts::verification_fields;
using texts::Fill;
using texts::Pc;

std::string Number(unsigned n) { return std::to_string(n); }

// A field's part: "Artikel auf Taste 4 Preis 2".
std::string Part(std::string_view format, const std::string& field) { return Fill(format, {{"field", field}}); }

// A register text as the PC shows it, in quotes.
std::string QuotedText(const uint8_t* field, std::size_t size) {
  std::string text = "\"";
  // The length ends at the first NUL, so leftover bytes behind it never make two texts differ.
  const std::size_t length = DeviceTextLength(field, size);
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(DeviceToPcChar(field[i]));
  return text + "\"";
}

std::string Amount(unsigned cents) { return FormatText("%u,%02u", cents / 100u, cents % 100u); }

// Without this case the marker 65535 would be shown as the price 655,35.
std::string PriceText(uint16_t price) { return price == kNoPrice ? std::string(Pc<vf::kNoPrice>) : Amount(price); }

// The rate is held in ten-thousandths: 19558 becomes "1,9558" and 10000 becomes "1,0000". The
// casts make the arguments fit %lu where uint32_t is not an unsigned long.
std::string RateText(uint32_t rate) {
  return FormatText("%lu,%04lu", static_cast<unsigned long>(rate / 10000u), static_cast<unsigned long>(rate % 10000u));
}

// Every value but 0 is on, so a 1 in one image and a 2 in the other are no difference.
std::string OnOff(uint8_t value) { return std::string(value != 0 ? Pc<vf::kOn> : Pc<vf::kOff>); }

std::string PrintModeText(uint8_t flags) {
  // The no-voucher flag goes before the collective one: an article with both set reads the same as
  // one with the first alone.
  if ((flags & art::kFlagNoVoucher) != 0) return std::string(Pc<vf::kNoVoucher>);
  if ((flags & art::kFlagCollective) != 0) return std::string(Pc<vf::kCollective>);
  return std::string(Pc<vf::kSingle>);
}

std::string OperatingModeText(uint8_t mode) {
  if (mode == 1) return std::string(Pc<vf::kSingle>);
  if (mode == 2) return std::string(Pc<vf::kCollective>);
  // An unexpected mode keeps its number, so that it still shows up as different from modes 1 and
  // 2.
  return FormatText("%u", unsigned{mode});
}

// A level without a price of its own sells at price 1.
uint16_t LevelPrice(const Programming& data, unsigned a, unsigned level) {
  const uint16_t price = data.Price(a, level);
  // With price 1 at 250, a level holding 65535 and a level holding 250 both give 250 and compare
  // as equal. Level 0 has nothing to fall back on and keeps the marker.
  return level > 0 && price == kNoPrice ? data.Price(a, 0) : price;
}

class Comparison {
 public:
  Comparison(DeviceMemoryView sent, DeviceMemoryView held) : sent_(sent), held_(held) {}

  // Differences are kept in the order of the calls, which is the order the caller gets them in.
  void Value(const std::string& field, const std::string& sent, const std::string& held) {
    if (sent != held) differences_.push_back({field, sent, held});
  }
  void Text(const std::string& field, const uint8_t* sent, const uint8_t* held, std::size_t size) {
    Value(field, QuotedText(sent, size), QuotedText(held, size));
  }
  // A text field at the same offset of both images.
  void TextAt(const std::string& field, std::size_t offset, std::size_t size) {
    // offset counts from the start of the image; a field of the system block needs
    // mem::kSystemBlock added by the caller.
    Text(field, sent_.At(offset), held_.At(offset), size);
  }
  void SettingAt(const std::string& field, std::size_t offset) {
    Value(field, OnOff(sent_.Byte(offset)), OnOff(held_.Byte(offset)));
  }

  void Articles();
  void Operators();
  void Everything();

  // The list is moved out, so this is called once, after Everything has filled it.
  std::vector<ProgrammingDifference> Take() { return std::move(differences_); }

 private:
  void Article(unsigned k, unsigned sentIndex, const uint8_t* sent, unsigned heldIndex, const uint8_t* held);
  void Operator(unsigned keyNumber, const uint8_t* sent, const uint8_t* held);

  Programming sent_;
  Programming held_;
  std::vector<ProgrammingDifference> differences_;
};

void Comparison::Article(unsigned k, unsigned sentIndex, const uint8_t* sent, unsigned heldIndex, const uint8_t* held) {
  const std::string field = Fill(Pc<fd::kArticleOnKey>, {{"key", Number(k + 1)}});
  Text(Part(Pc<vf::kName>, field), sent + art::kName, held + art::kName, prog::kTextSize);
  for (unsigned level = 0; level < 3; ++level) {
    // The same key may lead to different article numbers in the two images, so each price is
    // looked up with the index of its own side.
    Value(Fill(Pc<vf::kLevelPrice>, {{"field", field}, {"level", Number(level + 1)}}),
          PriceText(LevelPrice(sent_, sentIndex, level)), PriceText(LevelPrice(held_, heldIndex, level)));
  }
  Value(Part(Pc<vf::kPrintMode>, field), PrintModeText(sent[art::kFlags]), PrintModeText(held[art::kFlags]));
  // Counters are stored from 0 and shown from 1. The sum is unsigned, so a stored 255 shows as 256
  // and does not wrap to 0.
  Value(Part(Pc<vf::kCounter>, field), FormatText("%u", sent[art::kCounter] + 1u),
        FormatText("%u", held[art::kCounter] + 1u));
  const bool sentCombination = sent[art::kHasCombination] == 1;
  const bool heldCombination = held[art::kHasCombination] == 1;
  // When just one side has a combination, a single difference names it, and its price and print
  // mode are left out because the other side has none to set against them.
  if (sentCombination != heldCombination) {
    const std::string none(Pc<vf::kNoCombination>);
    Value(Part(Pc<vf::kCombination>, field),
          sentCombination ? QuotedText(sent + art::kCombinationName, prog::kTextSize) : none,
          heldCombination ? QuotedText(held + art::kCombinationName, prog::kTextSize) : none);
    return;
  }
  if (!sentCombination) return;
  const std::string combination = Part(Pc<vf::kCombination>, field);
  Text(combination, sent + art::kCombinationName, held + art::kCombinationName, prog::kTextSize);
  Value(Part(Pc<vf::kPrice>, combination), PriceText(sent_.CombinationPrice(sentIndex)),
        PriceText(held_.CombinationPrice(heldIndex)));
  // Only the no-voucher bit counts for a combination; a collective bit in its flags is ignored and
  // reads as single.
  const auto noVoucher = [](const uint8_t* article) {
    return std::string((article[art::kCombinationFlags] & art::kFlagNoVoucher) != 0 ? Pc<vf::kNoVoucher>
                                                                                    : Pc<vf::kSingle>);
  };
  Value(Part(Pc<vf::kPrintMode>, combination), noVoucher(sent), noVoucher(held));
}

// Each key in turn: the article the PC had on it against the one the
// register has there.
void Comparison::Articles() {
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    unsigned sentIndex = 0;
    unsigned heldIndex = 0;
    const uint8_t* sent = sent_.ArticleOnKey(k, sentIndex);
    const uint8_t* held = held_.ArticleOnKey(k, heldIndex);
    if (sent == nullptr && held == nullptr) continue;
    // An article on one side only is reported by its name alone. Article reads both records and
    // must not be given a null pointer.
    if (sent == nullptr || held == nullptr) {
      const auto named = [](const uint8_t* article) {
        return article == nullptr ? std::string(Pc<vf::kNoArticle>) : QuotedText(article + art::kName, prog::kTextSize);
      };
      Value(Fill(Pc<fd::kArticleOnKey>, {{"key", Number(k + 1)}}), named(sent), named(held));
      continue;
    }
    Article(k, sentIndex, sent, heldIndex, held);
  }
}

// sent must not be null, while held may be: a missing operator then makes one difference, and its
// fields are not compared.
void Comparison::Operator(unsigned keyNumber, const uint8_t* sent, const uint8_t* held) {
  const std::string field = Fill(Pc<fd::kOperator>, {{"key", Number(keyNumber)}});
  if (held == nullptr) {
    Value(field, QuotedText(sent + op::kName, op::kNameSize), std::string(Pc<vf::kNoOperator>));
    return;
  }
  // Without a name of its own an operator is named by the register.
  if (sent[op::kName] != 0) Text(Part(Pc<vf::kName>, field), sent + op::kName, held + op::kName, op::kNameSize);
  // The level is stored from 0 and shown from 1, so a stored 2 appears as 3.
  Value(Part(Pc<vf::kPriceLevel>, field), FormatText("%u", sent[op::kDefaultPriceLevel] + 1u),
        FormatText("%u", held[op::kDefaultPriceLevel] + 1u));
  Value(Part(Pc<vf::kOperatingMode>, field), OperatingModeText(sent[op::kOperatingMode]),
        OperatingModeText(held[op::kOperatingMode]));
  Value(Part(Pc<vf::kPrivilege>, field), FormatText("%u", unsigned{sent[op::kPrivilege]}),
        FormatText("%u", unsigned{held[op::kPrivilege]}));
}

// The operators with a key, found on the register by their key number; an
// operator there that was not sent is named as well.
void Comparison::Operators() {
  // Going by key number and not by record index lets the same operator match when the two images
  // keep it in different records. Records with a key number outside 1 to 31 are passed over.
  for (unsigned keyNumber = kFirstOperatorKey; keyNumber <= kLastOperatorKey; ++keyNumber) {
    const uint8_t* sent = sent_.OperatorWithKey(keyNumber);
    const uint8_t* held = held_.OperatorWithKey(keyNumber);
    if (sent != nullptr) {
      Operator(keyNumber, sent, held);
    } else if (held != nullptr) {
      Value(Fill(Pc<fd::kOperator>, {{"key", Number(keyNumber)}}), std::string(Pc<vf::kNoOperator>),
            QuotedText(held + op::kName, op::kNameSize));
    }
  }
}

// The fields come in the order in which BuildProgrammingMacro types them, so the list of
// differences follows the course of the programming.
void Comparison::Everything() {
  for (unsigned k = 0; k < 3; ++k) {
    TextAt(Fill(Pc<fd::kLandlordText>, {{"n", Number(k + 1)}}),
           mem::kSystemBlock + sys::kLandlordTexts + prog::kTextSize * k, prog::kTextSize);
  }
  // Five digits with leading zeros, as the PIN is typed: a stored 42 shows as 00042.
  Value(std::string(Pc<fd::kPin>), FormatText("%05u", unsigned{LoadU16(sent_.At(mem::kPin))}),
        FormatText("%05u", unsigned{LoadU16(held_.At(mem::kPin))}));
  TextAt(std::string(Pc<fd::kBaseCurrency>), prog::kBaseCurrency, prog::kCurrencyNameSize);
  const uint32_t sentRate = LoadU32(sent_.At(mem::kExchangeRate));
  // At 1:1 the second currency is not typed: the register takes the first.
  if (sentRate != 10000) TextAt(std::string(Pc<fd::kSecondCurrency>), prog::kSecondCurrency, prog::kCurrencyNameSize);
  // The rate is compared in any case, so a register that holds another rate is still named when
  // 1:1 was sent and the second currency was skipped.
  Value(std::string(Pc<fd::kRate>), RateText(sentRate), RateText(LoadU32(held_.At(mem::kExchangeRate))));
  for (unsigned k = 0; k < 3; ++k) {
    TextAt(Fill(Pc<fd::kHeadingLine>, {{"n", Number(k + 1)}}), prog::kHeadingLines + prog::kTextSize * k,
           prog::kTextSize);
  }
  Articles();
  Operators();
  Value(std::string(Pc<fd::kCommission>), Amount(LoadU16(sent_.At(mem::kCommission))),
        Amount(LoadU16(held_.At(mem::kCommission))));
  for (unsigned level = 0; level < 3; ++level) {
    // The step from one text to the next is the size of the stored field, but only the first 14
    // bytes take part in the comparison.
    TextAt(Fill(Pc<fd::kPriceLevelText>, {{"n", Number(level + 1)}}),
           prog::kPriceLevelTexts + prog::kPriceLevelTextSize * level, kPriceLevelTextSize);
  }
  SettingAt(std::string(Pc<vf::kAutoPrintList>), prog::kAutoPrintList);
  SettingAt(std::string(Pc<vf::kFreeReceipts>), prog::kFreeReceipts);
  SettingAt(std::string(Pc<vf::kShowSum>), prog::kShowSum);
  SettingAt(std::string(Pc<vf::kTurboMode>), prog::kTurboMode);
  TextAt(std::string(Pc<fd::kTaxNumber>), prog::kTaxNumber, prog::kTextSize);
}

// from + count must stay within the image, since the range is not checked here; a count of 0 gives
// false.
bool AnyByteSet(DeviceMemoryView memory, std::size_t from, std::size_t count) {
  const auto first = memory.begin() + static_cast<std::ptrdiff_t>(from);
  return std::any_of(first, first + static_cast<std::ptrdiff_t>(count), [](uint8_t b) { return b != 0; });
}

}  // namespace

std::vector<ProgrammingDifference> CompareProgrammingData(DeviceMemoryView sent, DeviceMemoryView held) {
  Comparison comparison(sent, held);
  comparison.Everything();
  return comparison.Take();
}

bool HoldsSalesData(DeviceMemoryView memory) {
  const Programming data(memory);
  // A journal count other than 0 settles the question before the larger areas are searched.
  if (LoadU16(data.SystemField(sys::kJournalCount)) != 0) return true;
  // The first area runs from the counter table up to the price table, so it depends on the counter
  // table lying before it: the other way round the unsigned difference would wrap to a huge count.
  // Prices themselves are programming and stay outside.
  return AnyByteSet(memory, mem::kCounterTable, mem::kPriceTable - mem::kCounterTable) ||
         AnyByteSet(memory, mem::kOperatorTotals, mem::kOperatorNumbers * mem::kOperatorTotalsSize);
}

std::string DifferenceLine(const ProgrammingDifference& difference) {
  return Fill(Pc<vf::kDifference>, {{"field", difference.field}, {"sent", difference.sent}, {"held", difference.held}});
}

}  // namespace ferli
