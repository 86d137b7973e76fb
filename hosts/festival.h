// SPDX-License-Identifier: GPL-3.0-or-later
// A festival made up from a seed, for trying everything on: registers with
// tenants, price lists and operators, and a day of sales on their keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "programming_writer.h"

namespace ferli {

// The festival's own random numbers (a SplitMix64 sequence), the same on
// every machine and library for a seed.
class FestivalRandom {
 public:
  explicit FestivalRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. n - 1; n must not be 0.
  unsigned Below(unsigned n);
  bool Percent(unsigned chance) { return Below(100) < chance; }

 private:
  uint64_t state_;
};

// An article of a festival register: programmed as any article is.
using FestivalArticle = ArticleProgramming;

struct FestivalOperator {
  uint8_t keyNumber = 1;
  std::string name;
  uint8_t mode = 1;  // 1 EINZEL, 2 SAMMEL
  bool privilege = false;
};

struct FestivalRegister {
  unsigned number = 0;  // 1..N
  std::string tenant;   // heading line 1
  std::string place;    // heading line 3
  uint16_t deviceNumber = 0;
  uint16_t commission = 0;                  // percent times 100
  std::vector<FestivalArticle> articles;    // article i on key i
  std::vector<FestivalOperator> operators;  // operator i
  uint32_t programmed = 0;                  // the clock when it was programmed
  uint32_t opening = 0;                     // the clock when its day starts
  uint32_t closing = 0;                     // the clock after the day's keys: its readout
  std::string keys;                         // the day, one receipt a line
};

inline constexpr unsigned kFestivalDefaultRegisters = 12;

// Register number (1..N) of the festival of seed on the day that starts at
// dayStart (00:00 of the festival's date, register seconds). Its keys come
// from the plan alone, so the same seed gives the same day.
FestivalRegister PlanFestivalRegister(uint64_t seed, unsigned number, uint32_t dayStart, uint32_t pin);

// Writes the register's programming into the running register's memory.
void ProgramFestivalRegister(const FestivalRegister& plan);

// The register's file names in the festival folder, without extension.
std::string FestivalSourceName(const FestivalRegister& plan);

}  // namespace ferli
