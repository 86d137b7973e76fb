// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary memories through the CSV evaluation: a DeviceMemory is filled
// from the input (repeated until it is full) and evaluated as it stands; the
// first input bit turns on restoring the journal. The same memory loaded as
// a readout is loaded must give the same evaluation from the register.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "csv_evaluation.h"
#include "register_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ferli::DeviceMemoryBytes memory;
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = data[i % size];
  const bool restoreJournal = (data[0] & 1u) != 0;

  ferli::EvaluationTimes times;
  const std::string evaluation = ferli::BuildEvaluation(memory, restoreJournal, times);

  ferli::gImage.deviceMemory = memory;
  ferli::LoadStoredAreas();
  ferli::DeriveConfiguration();
  ferli::EvaluationTimes heldTimes;
  if (ferli::BuildEvaluation(ferli::HeldDeviceMemory(), restoreJournal, heldTimes) != evaluation ||
      heldTimes.firstRecordTime != times.firstRecordTime || heldTimes.lastRecordTime != times.lastRecordTime) {
    std::abort();  // the loaded register reads otherwise than its memory
  }
  return 0;
}
