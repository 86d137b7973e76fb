// SPDX-License-Identifier: GPL-3.0-or-later
// Readouts made for tests from stored-form journal records.
#include "festival_readouts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "readout_file.h"
#include "register_image.h"

namespace ferli::test {

namespace {
// Positions in StandOne's article list. Records and counters refer to articles by these numbers,
// so reordering that list means changing them too.
constexpr uint8_t kBier = 0, kWurst = 1, kPfand = 2;
}  // namespace

// The seconds fill the four bytes behind the kind, so nothing of the record is left over. Item
// records carry no full time and are dated by the Time record before them.
Record Time(uint32_t seconds) {
  Record r{record::kTime};
  StoreU32(&r[1], seconds);
  return r;
}
Record Cash(uint8_t kind, uint32_t cents) {
  Record r{kind};
  StoreU32(&r[1], cents);
  return r;
}
// Units get a whole byte and the price 16 bits. kind is the article's index, with a flag such as
// record::kDeposit ORed in where needed.
Record Full(uint8_t kind, uint8_t operatorNumber, uint8_t units, uint16_t price) {
  Record r{kind, operatorNumber, units};
  StoreU16(&r[3], price);
  return r;
}
// Units and operator share a byte, and price and offset get 12 bits each, so units above 15 or
// values above 4095 do not fit. StandOne's cancellation (operator 15, 1 unit, price 425 = 0x1A9,
// offset 20) packs to 1F A9 01 14 behind the kind. The report books it to ANNA, the operator of
// the full record before it, 20 seconds after the Time record.
Record Compact(uint8_t kind, uint8_t operatorNumber, uint8_t units, uint16_t price, uint16_t offset) {
  return {kind, static_cast<uint8_t>(units << 4 | operatorNumber), static_cast<uint8_t>(price),
          static_cast<uint8_t>((price >> 8 & 0x0F) | (offset >> 8) << 4), static_cast<uint8_t>(offset)};
}

// Overwrites gImage, so whatever a test had programmed there is gone afterwards.
std::string Readout(const Register& r) {
  gImage = RegisterImage{};
  PowerUp();
  ClearAllData();
  ProgramOperator(0, {.keyNumber = 1, .name = "ANNA"});
  ProgramOperator(1, {.keyNumber = 2, .name = "BERND"});
  for (unsigned a = 0; a < r.articles.size(); ++a) ProgramArticle(a, r.articles[a]);
  // An index of kArticleCount or more means no deposit article.
  if (r.depositArticle < prog::kArticleCount) ArticleBytes(r.depositArticle)[art::kFlags] |= art::kFlagDeposit;
  SetDeviceText(HeadingLine(0), prog::kTextSize, r.tenant);
  FinishProgramming();
  std::string bytes(kReadoutFileSize, '\0');
  auto* memory = reinterpret_cast<uint8_t*>(bytes.data());
  std::copy(gImage.deviceMemory.begin(), gImage.deviceMemory.end(), memory);
  // The store's last byte is left out, since the file's last byte is the check byte set at the
  // end.
  std::copy(gImage.dataSetStore.begin(), gImage.dataSetStore.end() - 1, memory + mem::kDeviceMemorySize);
  memory[0] = 2;
  std::copy(kReadoutIdentifier.begin(), kReadoutIdentifier.end(), memory + mem::kReadoutIdentifier);
  WriteTripleU16(memory + mem::kSystemBlock + sys::kDeviceNumber, r.device);
  WriteTripleU16(memory + mem::kCommission, r.commission);
  // Zeroed first, so that a counter not listed in r.counters reads 0.
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      for (unsigned c = 0; c < 4; ++c) {
        WriteTripleU16(memory + mem::kCounterTable + mem::kCountersPerOperator * o + mem::kCountersPerArticle * a +
                           mem::kCounterEntrySize * c,
                       0);
      }
    }
  }
  for (const Counter& c : r.counters) {
    WriteTripleU16(memory + mem::kCounterTable + mem::kCountersPerOperator * c.o + mem::kCountersPerArticle * c.a +
                       mem::kCounterEntrySize * c.level,
                   static_cast<uint16_t>(c.units));
  }
  for (std::size_t i = 0; i < r.journal.size(); ++i) {
    std::copy(r.journal[i].begin(), r.journal[i].end(), memory + mem::kJournal + mem::kJournalRecordSize * i);
  }
  WriteTripleU16(memory + mem::kSystemBlock + sys::kJournalCount, static_cast<uint16_t>(r.journal.size()));
  // The check byte is the sum of all bytes before it, modulo 256. It has to come last: any later
  // write to memory would make the readout count as damaged.
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < kReadoutFileSize; ++i) sum += memory[i];
  memory[kReadoutFileSize - 1] = static_cast<uint8_t>(sum);
  return bytes;
}

// The counters must agree with the journal or the report names the register. Row 12 adds up
// operators 0 and 1: BIER 2 + 3 = 5, WURST 2 - 1 cancelled = 1. The free BIER counts under 13
// only.
Register StandOne() {
  return {101,
          "BIERSTAND M\xF5LLER",
          500,
          {{.key = 0, .name = "BIER", .prices = {350, -1, -1}, .counter = 1},
           {.key = 1, .name = "WURST", .prices = {425, -1, -1}, .counter = 2},
           {.key = 2, .name = "PFAND", .prices = {200, -1, -1}, .counter = 1}},
          {Time(kAt14 - 300), Cash(record::kCashIn, 5000),                                          //
           Time(kAt14), Full(kBier, 0, 2, 350), Compact(kPfand | record::kDeposit, 15, 1, 200, 0),  //
           Time(kAt14 + 1800), Full(kBier, 1, 3, 350),                                              //
           Time(kAt14 + 4200), Full(kWurst, 0, 2, 425), Compact(kWurst | record::kCancellation, 15, 1, 425, 20),
           Time(kAt14 + 4500), Full(kBier, op::kFreeOperator, 1, 350)},
          {{0, kBier, 0, 2},
           {0, kWurst, 0, 1},
           {0, kPfand, 0, 1},
           {1, kBier, 0, 3},
           {12, kBier, 0, 5},
           {12, kWurst, 0, 1},
           {12, kPfand, 0, 1},
           {13, kBier, 0, 1}},
          kPfand};
}

// Sales without an operator key are booked straight to 12, so there is no row for a single
// operator.
Register StandOneSecondRegister() {
  return {102,
          "BIERSTAND M\xF5LLER",
          500,
          {{.key = 0, .name = "BIER", .prices = {350, -1, -1}, .counter = 1}},
          {Time(kAt14 + 7200), Full(kBier, 12, 4, 350)},
          {{12, kBier, 0, 4}}};
}

// ANNA's two units appear under 0 and again in the sum under 12.
Register Crepes() {
  return {201,
          "CREPES",
          1000,
          {{.key = 0, .name = "CR\xEFPE", .prices = {450, -1, -1}, .counter = 3}},
          {Time(kAt14 + 3600), Full(0, 0, 2, 450)},
          {{0, 0, 0, 2}, {12, 0, 0, 2}}};
}

// The subfolder and the lower-case extension make the search for readouts cover both. Existing
// files of these names are replaced.
void WriteSmallFestival(const std::string& folder) {
  std::filesystem::create_directories(folder + "/bar");
  const std::pair<std::string, Register> files[] = {{"/stand_101.GOBD", StandOne()},
                                                    {"/bar/stand_102.gobd", StandOneSecondRegister()},
                                                    {"/crepes_201.GOBD", Crepes()}};
  for (const auto& [name, r] : files) {
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out << Readout(r);
  }
}

}  // namespace ferli::test
