// SPDX-License-Identifier: GPL-3.0-or-later
// Small programming fixtures written straight into the register's memory,
// for tests of selling and printing.
#pragma once

#include <array>
#include <cstdint>

namespace ferli::test {

enum class PrintMode : uint8_t { NoVoucher = 0, Single = 1, Collective = 2 };
inline constexpr int kNoPrice = -1;

struct ArticleSetup {
  unsigned key = 0;  // register key 0..29 ('A' + key)
  const char* name = "";
  std::array<int, 3> prices{kNoPrice, kNoPrice, kNoPrice};  // cents; a level without a price holds level 1's
  unsigned counter = 1;                                     // "Theke" 1..30
  PrintMode mode = PrintMode::Single;
  const char* combination = nullptr;
  int combinationPrice = 0;
  bool combinationVoucher = true;
};

// Programs article a and puts it on its key.
void ProgramArticle(unsigned a, const ArticleSetup& setup);

struct OperatorSetup {
  uint8_t keyNumber = 1;
  const char* name = "";
  uint8_t priceLevel = 0;  // 0..2
  uint8_t mode = 1;        // 1 EINZEL, 2 SAMMEL
  uint8_t privilege = 0;
};

void ProgramOperator(unsigned o, const OperatorSetup& setup);

// Derives the configuration, saves the programming data and starts a new
// receipt, as the end of a programming function does.
void FinishProgramming();

}  // namespace ferli::test
