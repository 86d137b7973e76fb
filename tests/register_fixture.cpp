// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_fixture.h"

#include "register_image.h"

namespace ferli::test {

void ProgramArticle(unsigned a, const ArticleSetup& setup) {
  uint8_t* article = ArticleBytes(a);
  SetDeviceText(article + art::kName, prog::kTextSize, setup.name);
  article[art::kCounter] = static_cast<uint8_t>(setup.counter - 1);
  article[art::kValidPrices] = 0;
  for (unsigned l = 0; l < 3; ++l) {
    const int price = setup.prices[l] != kNoPrice ? setup.prices[l] : setup.prices[0];
    if (setup.prices[l] != kNoPrice)
      article[art::kValidPrices] = static_cast<uint8_t>(article[art::kValidPrices] | (1u << l));
    WriteTripleU16(PriceBytes(a, l), static_cast<uint16_t>(price));
  }
  uint8_t flags = 0;
  if (setup.mode == PrintMode::NoVoucher) flags = art::kFlagNoVoucher;
  if (setup.mode == PrintMode::Collective) flags = art::kFlagCollective;
  article[art::kFlags] = flags;
  if (setup.combination != nullptr) {
    SetDeviceText(article + art::kCombinationName, prog::kTextSize, setup.combination);
    article[art::kHasCombination] = 1;
    article[art::kCombinationFlags] = setup.combinationVoucher ? 0 : static_cast<uint8_t>(art::kFlagNoVoucher);
    WriteTripleU16(CombinationPriceBytes(a), static_cast<uint16_t>(setup.combinationPrice));
  } else {
    // Programmed again without a combination: the old one goes.
    SetDeviceText(article + art::kCombinationName, prog::kTextSize, "");
    article[art::kHasCombination] = 0;
    article[art::kCombinationFlags] = 0;
    WriteTripleU16(CombinationPriceBytes(a), 65535);
  }
  PutArticleOnKey(setup.key, a);
}

void ProgramOperator(unsigned o, const OperatorSetup& setup) {
  LoadArea(Area::OperatorRecord, o);
  uint8_t* record = OperatorBytes(o);
  SetDeviceText(record + op::kName, op::kNameSize, setup.name);
  record[op::kKeyNumber] = setup.keyNumber;
  record[op::kDefaultPriceLevel] = setup.priceLevel;
  record[op::kOperatingMode] = setup.mode;
  record[op::kPrivilege] = setup.privilege;
  SaveArea(Area::OperatorRecord, o);
}

void FinishProgramming() {
  DeriveConfiguration();
  SaveArea(Area::ProgrammingData);
  SaveArea(Area::PinArea);
  if (gImage.run.operatorMode) gImage.run.waitingForKey = 1;
  gImage.run.receiptStarted = 0;
  RegisterCycle();
}

}  // namespace ferli::test
