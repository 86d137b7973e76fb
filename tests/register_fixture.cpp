// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_fixture.h"

#include "programming_writer.h"
#include "register_image.h"

namespace ferli::test {

// Turns the compact setup structs of the tests into programming records and hands them to the
// programming writer. Articles and operators are written in any order; FinishProgramming comes
// last, because it derives the configuration from what was written before it saves and starts a
// receipt.
void ProgramArticle(unsigned a, const ArticleSetup& setup) {
  ArticleProgramming article;
  article.name = setup.name;
  // Prices {250, 300, kNoPrice} keep two prices of their own; the third level gets the register's
  // own marker instead of -1.
  for (unsigned l = 0; l < 3; ++l)
    article.prices[l] = setup.prices[l] != kNoPrice ? setup.prices[l] : ArticleProgramming::kNoOwnPrice;
  article.counter = setup.counter;
  if (setup.mode == PrintMode::NoVoucher) article.flags = art::kFlagNoVoucher;
  if (setup.mode == PrintMode::Collective) article.flags = art::kFlagCollective;
  if (setup.combination != nullptr) article.combination = setup.combination;
  article.combinationPrice = static_cast<uint16_t>(setup.combinationPrice);
  article.combinationVoucher = setup.combinationVoucher;
  WriteArticle(a, setup.key, article);
}

void ProgramOperator(unsigned o, const OperatorSetup& setup) {
  WriteOperator(o, {.keyNumber = setup.keyNumber,
                    .name = setup.name,
                    .priceLevel = setup.priceLevel,
                    .mode = setup.mode,
                    .privilege = setup.privilege});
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
