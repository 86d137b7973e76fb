// SPDX-License-Identifier: GPL-3.0-or-later
// Readouts made for tests from stored-form journal records and counters: a
// small festival of two tenants on three registers, computed by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "register_fixture.h"

namespace ferli::test {

using Record = std::array<uint8_t, 5>;

inline constexpr uint32_t kAt14 = 1709474400;  // 03.03.2024 14:00:00

Record Time(uint32_t seconds);
Record Cash(uint8_t kind, uint32_t cents);
Record Full(uint8_t kind, uint8_t operatorNumber, uint8_t units, uint16_t price);
Record Compact(uint8_t kind, uint8_t operatorNumber, uint8_t units, uint16_t price, uint16_t offset);

struct Counter {
  unsigned o, a, level, units;
};

struct Register {
  uint16_t device;
  const char* tenant;  // register characters
  uint16_t commission;
  std::vector<ArticleSetup> articles;
  std::vector<Record> journal;
  std::vector<Counter> counters;
  unsigned depositArticle = 99;
};

// The 65536 bytes of a stored readout of a register programmed with ANNA
// (operator 0) and BERND (1), the articles, journal and counters of r.
// Uses the register image to program it.
std::string Readout(const Register& r);

// A beer stand on two registers (the first with two operators, cash paid
// in, a deposit, a cancellation and free units; the second without
// operator key) and a crêpe stand with a higher commission.
Register StandOne();
Register StandOneSecondRegister();
Register Crepes();

// Writes the three readouts into folder (one in a folder below).
void WriteSmallFestival(const std::string& folder);

}  // namespace ferli::test
