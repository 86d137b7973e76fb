// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_apply.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "fill.h"
#include "function_dispatcher.h"
#include "heading_centring.h"
#include "programming_file.h"
#include "register_image.h"

namespace ferli {

namespace {

using namespace table;

std::string Number(int n) { return std::to_string(n); }

bool SameText(const uint8_t* a, const uint8_t* b) {
  return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), kTextSize) == 0;
}

// A table text cut at its field size and converted to the register's
// spelling, as the apply writes it.
void ConvertText(ArticleTableData& data, std::size_t field, std::size_t size) {
  data.Field(field)[size - 1] = 0;
  ToDeviceText(data.Field(field), size);
}

bool IsNamed(const ArticleTableData& data, unsigned r) {
  return !IsBlankText(data.Text(ArticleField(r, kName), kTextSize));
}

bool HasCombination(const ArticleTableData& data, unsigned r) {
  return IsNamed(data, r) && !IsBlankText(data.Text(ArticleField(r, kCombinationName), kTextSize));
}

void ClampField(ArticleTableData& data, std::size_t field, uint32_t low, uint32_t high, uint32_t replacement) {
  const uint32_t value = data.U32(field);
  if (value < low || value > high) data.SetU32(field, replacement);
}

// --- Articles ------------------------------------------------------------------

// The article for a key without one: the first inactive article that lies
// on no key, so that no two keys come to share one.
std::optional<unsigned> UnusedArticle() {
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    if (ArticleBytes(a)[art::kActive] != 0) continue;
    bool onKey = false;
    for (unsigned k = 0; k < prog::kKeyCount; ++k) onKey = onKey || ArticleOnKey(k) == a;
    if (!onKey) return a;
  }
  return std::nullopt;
}

void WriteArticle(const ArticleTableData& data, unsigned r, unsigned k) {
  std::optional<unsigned> found = ArticleOnKey(k);
  if (*found >= prog::kArticleCount) found = UnusedArticle();
  if (!found) return;
  const unsigned a = *found;
  PutArticleOnKey(k, a);
  uint8_t* article = ArticleBytes(a);
  article[art::kActive] = 1;
  std::copy_n(data.Field(ArticleField(r, kName)), kTextSize, article + art::kName);
  ToDeviceText(article + art::kName, kTextSize);

  const uint16_t price1 = data.U16(PriceField(r, 0));
  uint8_t valid = 1;
  WriteTripleU16(PriceBytes(a, 0), price1);
  for (unsigned level = 1; level < 3; ++level) {
    const uint16_t price = data.U16(PriceField(r, level));
    const bool own = price != kNoPrice && price != price1;
    if (own) valid = static_cast<uint8_t>(valid | (1u << level));
    WriteTripleU16(PriceBytes(a, level), own ? price : price1);
  }
  article[art::kValidPrices] = valid;
  article[art::kCounter] = static_cast<uint8_t>(data.U32(ArticleField(r, kCounter)) - 1);

  unsigned flags = article[art::kFlags] & ~(art::kFlagNoVoucher | art::kFlagCollective);
  const uint32_t printMode = data.U32(ArticleField(r, kPrintMode));
  if (printMode == 0) flags |= art::kFlagNoVoucher;
  if (printMode == 2) flags |= art::kFlagCollective;
  article[art::kFlags] = static_cast<uint8_t>(flags);

  if (!HasCombination(data, r)) {
    article[art::kHasCombination] = 0;
    return;
  }
  article[art::kHasCombination] = 1;
  std::copy_n(data.Field(ArticleField(r, kCombinationName)), kTextSize, article + art::kCombinationName);
  ToDeviceText(article + art::kCombinationName, kTextSize);
  const uint32_t combinationPrice = data.U32(ArticleField(r, kCombinationPrice));
  WriteTripleU16(CombinationPriceBytes(a), combinationPrice >= kNoPrice ? 0 : static_cast<uint16_t>(combinationPrice));
  unsigned combinationFlags = article[art::kCombinationFlags] & ~art::kFlagNoVoucher;
  if (data.U32(ArticleField(r, kCombinationPrintMode)) == 0) combinationFlags |= art::kFlagNoVoucher;
  article[art::kCombinationFlags] = static_cast<uint8_t>(combinationFlags);
}

void RemoveArticle(unsigned k) {
  const unsigned a = ArticleOnKey(k);
  if (a < prog::kArticleCount) {
    ArticleBytes(a)[art::kActive] = 0;
    ArticleBytes(a)[art::kName] = 0;
  }
  PutArticleOnKey(k, prog::kNoArticle);
}

void WriteArticles(const ArticleTableData& data) {
  for (unsigned r = 0; r < kArticleRowCount; ++r) {
    if (IsNamed(data, r)) {
      WriteArticle(data, r, KeyOfTableRow(r));
    } else {
      RemoveArticle(KeyOfTableRow(r));
    }
  }
}

// --- Operators -----------------------------------------------------------------

// Where table operator i goes: operator numbers 0.. in table order.
struct OperatorPlan {
  struct Entry {
    unsigned tableIndex;
    uint8_t key;
    bool nameFromKey;  // "BED. n" for a blank name on a record without a key
  };
  std::array<Entry, kOperatorCount> entries{};
  unsigned count = 0;
};

// Plans the operators as they will be written, before any is; a key number
// given twice refuses the table.
bool PlanOperators(const ArticleTableData& data, OperatorPlan& plan, const MessageSink& report) {
  std::array<bool, 32> taken{};
  for (unsigned i = 0; i < kOperatorCount; ++i) {
    const uint8_t key = data.U8(OperatorField(i, kKeyNumber));
    if (key == 0 || key > 31) continue;
    const bool blank = IsBlankText(data.Text(OperatorField(i, kOperatorName), kOperatorNameSize));
    const bool recordHasKey = OperatorRecordOf(plan.count)[op::kKeyNumber] != op::kNoKey;
    if (recordHasKey && blank) continue;  // the operator is removed
    if (taken[key]) {
      if (report) {
        report({texts::Fill(texts::Pc<texts::table_apply::kKeyTwice>, {{"key", Number(key)}}),
                sheet::kOperators + 1 + static_cast<int>(i), 2});
      }
      return false;
    }
    taken[key] = true;
    plan.entries[plan.count++] = {i, key, blank};
  }
  return true;
}

void WriteOperators(ArticleTableData& data, const OperatorPlan& plan) {
  for (unsigned j = 0; j < plan.count; ++j) {
    const OperatorPlan::Entry& entry = plan.entries[j];
    const unsigned i = entry.tableIndex;
    uint8_t* record = OperatorRecordOf(j);
    record[op::kKeyNumber] = entry.key;
    record[op::kOperatingMode] = data.U8(OperatorField(i, kOperatingMode));
    record[op::kPrivilege] = data.U8(OperatorField(i, kPrivilege));
    record[op::kDefaultPriceLevel] = static_cast<uint8_t>(data.U8(OperatorField(i, kPriceLevel)) - 1u);
    if (entry.nameFromKey) {
      data.SetText(OperatorField(i, kOperatorName), kOperatorNameSize, "BED. " + Number(entry.key));
    }
    std::copy_n(data.Field(OperatorField(i, kOperatorName)), kOperatorNameSize, record + op::kName);
    record[op::kName + kOperatorNameSize - 1] = 0;
    ToDeviceText(record + op::kName, kOperatorNameSize);
    SaveArea(Area::OperatorRecord, j);
  }
  for (unsigned j = plan.count; j < kOperatorCount; ++j) {
    uint8_t* record = OperatorRecordOf(j);
    record[op::kKeyNumber] = op::kNoKey;
    std::fill_n(record + op::kName, kOperatorNameSize, 0);
    SaveArea(Area::OperatorRecord, j);
  }
}

// --- Texts -----------------------------------------------------------------------

// A text of the table into a register field of size bytes: cut, a blank
// text empty (or the replacement), converted.
void WriteText(uint8_t* target, const ArticleTableData& data, std::size_t field, std::size_t size,
               const std::string& blankReplacement = "") {
  std::string text = data.Text(field, size);
  if (IsBlankText(text)) text = blankReplacement;
  std::fill_n(target, size, 0);
  std::copy_n(text.begin(), std::min(text.size(), size - 1), target);
  ToDeviceText(target, size);
}

void WriteTexts(RegisterSession& session, const ArticleTableData& data) {
  for (unsigned k = 0; k < 3; ++k) WriteText(HeadingLine(k), data, HeadingField(k), kTextSize);
  if (session.Settings().centreHeadings) CentreHeadings(ProgrammingBytes(prog::kHeadingLines));
  WriteText(TaxNumberText(), data, kTaxNumber, kTextSize);
  for (unsigned k = 0; k < 3; ++k) WriteText(LandlordText(k), data, LandlordTextField(k), kTextSize);
  for (unsigned k = 0; k < 3; ++k) {
    WriteText(PriceLevelText(k), data, PriceLevelTextField(k), kPriceLevelTextSize,
              "PREISSTUFE " + Number(static_cast<int>(k) + 1));
  }
  for (unsigned n = 0; n < kNoteCount; ++n) WriteText(RentalNote(n), data, NoteField(n), kTextSize);
}

void WriteSettingsAndCurrencies(const ArticleTableData& data) {
  *ProgrammingBytes(prog::kAutoPrintList) = data.U8(kAutoPrintList);
  *ProgrammingBytes(prog::kFreeReceipts) = data.U8(kFreeReceipts);
  *ProgrammingBytes(prog::kShowSum) = data.U8(kShowSum);
  *ProgrammingBytes(prog::kTurboMode) = data.U8(kTurboMode);
  // A currency name is written as it stands, blank or not.
  for (unsigned index = 0; index < 2; ++index) {
    const std::size_t field = index == 0 ? kBaseCurrency : kSecondCurrency;
    uint8_t* target = CurrencyName(index);
    std::copy_n(data.Field(field), kCurrencySize, target);
    target[kCurrencySize - 1] = 0;
    ToDeviceText(target, kCurrencySize);
  }
  SetExchangeRate(data.U32(kExchangeRate));
}

}  // namespace

int CheckArticleTable(ArticleTableData& data) {
  for (unsigned i = 0; i < kArticleRowCount; ++i) {
    if (!IsNamed(data, i)) continue;
    ConvertText(data, ArticleField(i, kName), kTextSize);
    for (unsigned j = 0; j < kArticleRowCount; ++j) {
      if (j == i || !IsNamed(data, j)) continue;
      if (SameText(data.Field(ArticleField(i, kName)), data.Field(ArticleField(j, kName)))) {
        return static_cast<int>(i);
      }
    }
  }
  for (unsigned i = 0; i < kArticleRowCount; ++i) {
    if (IsNamed(data, i) && data.U16(PriceField(i, 0)) == kNoPrice) return kArticleWithoutPrice + static_cast<int>(i);
  }
  for (unsigned i = 0; i < kArticleRowCount; ++i) {
    ClampField(data, ArticleField(i, kPrintMode), 0, 2, 0);
    ClampField(data, ArticleField(i, kCounter), 1, 30, 1);
    ClampField(data, ArticleField(i, kCombinationPrintMode), 0, 1, 0);
  }
  for (unsigned i = 0; i < kArticleRowCount; ++i) {
    if (!HasCombination(data, i)) continue;
    ConvertText(data, ArticleField(i, kCombinationName), kTextSize);
    for (unsigned j = 0; j < kArticleRowCount; ++j) {
      if (j == i || !HasCombination(data, j)) continue;
      if (!SameText(data.Field(ArticleField(i, kCombinationName)), data.Field(ArticleField(j, kCombinationName)))) {
        continue;
      }
      if (data.U32(ArticleField(i, kCombinationPrintMode)) != data.U32(ArticleField(j, kCombinationPrintMode)) ||
          data.U32(ArticleField(i, kCombinationPrice)) != data.U32(ArticleField(j, kCombinationPrice))) {
        return kCombinationDiffers + static_cast<int>(i);
      }
    }
  }
  return kArticlesConsistent;
}

TableMessage ArticleTableMessage(int result) {
  if (result >= kCombinationDiffers) {
    const int row = result - kCombinationDiffers + 1;
    return {texts::Fill(texts::Pc<texts::table_apply::kCombinationDiffers>, {{"row", Number(row)}}), row, 8};
  }
  if (result >= kArticleWithoutPrice) {
    const int row = result - kArticleWithoutPrice + 1;
    return {texts::Fill(texts::Pc<texts::table_apply::kPriceInvalid>, {{"row", Number(row)}}), row, 2};
  }
  return {texts::Fill(texts::Pc<texts::table_apply::kArticleTwice>, {{"row", Number(result + 1)}}), result + 1, 1};
}

int ApplyTableData(RegisterSession& session, ArticleTableData& data, const MessageSink& report) {
  SetDataModified(true);
  session.ClearMessages();

  const int articles = CheckArticleTable(data);
  if (articles != kArticlesConsistent) {
    if (report) report(ArticleTableMessage(articles));
    return kArticlesRefused;
  }
  OperatorPlan plan;
  if (!PlanOperators(data, plan, report)) return kOperatorKeyTwice;

  session.EditProgramming([&] {
    WriteArticles(data);
    DeriveConfiguration();
    SetCommission(data.U16(kCommission));
    WriteOperators(data, plan);
    WriteTexts(session, data);
    WriteSettingsAndCurrencies(data);
  });
  if (report) report({kAppliedText, -1, -1});
  return kApplied;
}

int ApplyTableTexts(RegisterSession& session, const TableGrid& grid, const MessageSink& report) {
  ArticleTableData data;
  FillTableData(data);
  if (!CheckTableGrid(grid, data, report)) return kCellsRefused;
  return ApplyTableData(session, data, report);
}

}  // namespace ferli
