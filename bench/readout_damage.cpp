// SPDX-License-Identifier: GPL-3.0-or-later
// How many of the damaged readouts that the 8-bit check byte cannot see the
// check of the triple-stored values finds. A damage is two bit flips at the
// same bit position of two data bytes that leave the sum unchanged: one bit
// set and one cleared, or two flips of bit 7 (128 + 128 is 0 modulo 256).
// The readout is a register with programming, bookings and journal records
// as a real one holds them. Prints the count found by the check over a
// sample of such damages, and the exact share from counting bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "readout_file.h"
#include "register_image.h"

namespace {

using ferli::FindTripleDisagreements;
using Bytes = std::vector<uint8_t>;

// A register in use: prices, counters of every operator and article, a PIN.
Bytes RegisterInUse() {
  using namespace ferli;
  gImage = RegisterImage{};
  PowerUp();
  ClearAllData();
  std::mt19937 random(7);
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    for (unsigned level = 0; level < 3; ++level)
      WriteTripleU16(PriceBytes(a, level), static_cast<uint16_t>(random() % 2000));
  }
  SaveArea(Area::ProgrammingData);
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      for (unsigned c = 0; c < mem::kCounterColumns; ++c) {
        LoadArea(Area::CounterEntry, o, a, c);
        WriteTripleU16(CounterEntryBytes(o, a, c), static_cast<uint16_t>(random() % 500));
        SaveArea(Area::CounterEntry, o, a, c);
      }
    }
  }
  Bytes readout(kReadoutFileSize);
  std::copy(gImage.deviceMemory.begin(), gImage.deviceMemory.end(), readout.begin());
  std::copy(gImage.dataSetStore.begin(), gImage.dataSetStore.end() - 1, readout.begin() + mem::kDeviceMemorySize);
  // journal and data-set bytes: anything
  for (std::size_t i = mem::kJournal; i + 1 < readout.size(); ++i) readout[i] = static_cast<uint8_t>(random());
  return readout;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long samples = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
  const Bytes clean = RegisterInUse();
  if (!FindTripleDisagreements(clean).empty()) {
    std::puts("the undamaged readout already disagrees");
    return 1;
  }
  constexpr std::size_t kDataBytes = ferli::kReadoutFileSize - 1;

  // Which data bytes lie in a voted triple: a single flip there always disagrees.
  std::vector<bool> voted(kDataBytes, false);
  for (std::size_t i = 0; i < kDataBytes; ++i) {
    Bytes probe = clean;
    probe[i] ^= 0x01;
    voted[i] = !FindTripleDisagreements(probe).empty();
  }

  // Exact share over all damages: pairs of bytes with opposite bits at
  // position k (k < 7), all pairs at bit 7.
  double all = 0;
  double unseen = 0;
  std::size_t votedBytes = 0;
  for (unsigned k = 0; k < 8; ++k) {
    double zeros = 0, ones = 0, freeZeros = 0, freeOnes = 0;
    for (std::size_t i = 0; i < kDataBytes; ++i) {
      const bool one = (clean[i] >> k) & 1u;
      (one ? ones : zeros) += 1;
      if (!voted[i]) (one ? freeOnes : freeZeros) += 1;
    }
    if (k < 7) {
      all += zeros * ones;
      unseen += freeZeros * freeOnes;
    } else {
      const double n = zeros + ones, free = freeZeros + freeOnes;
      all += n * (n - 1) / 2;
      unseen += free * (free - 1) / 2;
    }
  }
  for (std::size_t i = 0; i < kDataBytes; ++i) votedBytes += voted[i] ? 1u : 0u;

  // Sampled, through the check itself.
  std::mt19937_64 random(1);
  unsigned long found = 0;
  for (unsigned long n = 0; n < samples;) {
    const std::size_t i = random() % kDataBytes;
    const std::size_t j = random() % kDataBytes;
    const unsigned k = static_cast<unsigned>(random() % 8);
    if (i == j) continue;
    const bool bi = (clean[i] >> k) & 1u, bj = (clean[j] >> k) & 1u;
    if (k < 7 && bi == bj) continue;  // these two flips would change the sum
    Bytes damaged = clean;
    damaged[i] ^= static_cast<uint8_t>(1u << k);
    damaged[j] ^= static_cast<uint8_t>(1u << k);
    if (!FindTripleDisagreements(damaged).empty()) ++found;
    ++n;
  }
  std::printf("data bytes in voted triples: %zu of %zu\n", votedBytes, kDataBytes);
  std::printf("sampled: %lu of %lu sum-preserving double flips found (%.1f %%)\n", found, samples,
              100.0 * static_cast<double>(found) / static_cast<double>(samples));
  std::printf("exact:   %.1f %% of %.3g sum-preserving double flips found\n", 100.0 * (1 - unseen / all), all);
  return 0;
}
