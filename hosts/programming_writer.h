// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an article or an operator straight into the running register's
// working memory, as the table apply does: for hosts that set a register up
// without typing its programming (the festival, fixtures of tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ferli {

struct ArticleProgramming {
  std::string name;  // register spelling
  // Cents; kNoOwnPrice: the level has no price of its own and holds level 1's.
  static constexpr int kNoOwnPrice = -1;
  std::array<int, 3> prices{kNoOwnPrice, kNoOwnPrice, kNoOwnPrice};
  unsigned counter = 1;     // "Theke" 1..30
  uint8_t flags = 0;        // art::kFlagNoVoucher or art::kFlagCollective
  std::string combination;  // empty: none (an old one goes)
  uint16_t combinationPrice = 0;
  bool combinationVoucher = true;
};

// Programs article a (0..prog::kArticleCount - 1) and puts it on register
// key `key` (0..29).
void WriteArticle(unsigned a, unsigned key, const ArticleProgramming& article);

struct OperatorProgramming {
  uint8_t keyNumber = 1;
  std::string name;
  uint8_t priceLevel = 0;  // 0..2
  uint8_t mode = 1;        // 1 EINZEL, 2 SAMMEL
  uint8_t privilege = 0;
};

// Programs operator o (0..op::kOperators - 1) in its stored record.
void WriteOperator(unsigned o, const OperatorProgramming& setup);

}  // namespace ferli
