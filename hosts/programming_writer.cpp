// SPDX-License-Identifier: GPL-3.0-or-later
// Articles and operators written into the register's working memory.
#include "programming_writer.h"

#include "register_image.h"

namespace ferli {

// Turns setup structs into the register's byte layout. WriteArticle fills an article in place and
// then puts it on its key, while WriteOperator changes a stored record and saves it. Indexes and
// keys are not checked here, so callers must keep them in range.
void WriteArticle(unsigned a, unsigned key, const ArticleProgramming& setup) {
  uint8_t* article = ArticleBytes(a);
  SetDeviceText(article + art::kName, prog::kTextSize, setup.name.c_str());
  // Stored from zero: counter 1 becomes 0 and 30 becomes 29.
  article[art::kCounter] = static_cast<uint8_t>(setup.counter - 1);
  article[art::kValidPrices] = 0;
  for (unsigned l = 0; l < 3; ++l) {
    const bool own = setup.prices[l] != ArticleProgramming::kNoOwnPrice;
    const int price = own ? setup.prices[l] : setup.prices[0];
    // Prices 250, none, 300 set bits 0 and 2, giving 5, and the middle level holds 250.
    if (own) article[art::kValidPrices] = static_cast<uint8_t>(article[art::kValidPrices] | (1u << l));
    WriteTripleU16(PriceBytes(a, l), static_cast<uint16_t>(price));
  }
  article[art::kFlags] = setup.flags;
  const bool combined = !setup.combination.empty();
  SetDeviceText(article + art::kCombinationName, prog::kTextSize, setup.combination.c_str());
  article[art::kHasCombination] = combined ? 1 : 0;
  article[art::kCombinationFlags] = combined && !setup.combinationVoucher ? uint8_t{art::kFlagNoVoucher} : uint8_t{0};
  WriteTripleU16(CombinationPriceBytes(a), combined ? setup.combinationPrice : 65535);
  PutArticleOnKey(key, a);
}

void WriteOperator(unsigned o, const OperatorProgramming& setup) {
  // Loaded first so that bytes not set below keep their stored values when the record is saved.
  LoadArea(Area::OperatorRecord, o);
  uint8_t* record = OperatorBytes(o);
  SetDeviceText(record + op::kName, op::kNameSize, setup.name.c_str());
  record[op::kKeyNumber] = setup.keyNumber;
  record[op::kDefaultPriceLevel] = setup.priceLevel;
  record[op::kOperatingMode] = setup.mode;
  record[op::kPrivilege] = setup.privilege;
  SaveArea(Area::OperatorRecord, o);
}

}  // namespace ferli
