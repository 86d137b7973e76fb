// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary memories through the CSV evaluation: DeviceMemory is filled from
// the input (repeated until it is full), loaded as a readout is loaded, and
// evaluated; the first input bit turns on restoring the journal.
#include <cstddef>
#include <cstdint>

#include "csv_evaluation.h"
#include "register_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto& memory = ferli::gImage.deviceMemory;
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = data[i % size];

  using ferli::Area;
  ferli::LoadArea(Area::SystemBlock);
  ferli::LoadArea(Area::ProgrammingData);
  ferli::LoadArea(Area::ExchangeRate);
  ferli::LoadArea(Area::PinArea);
  ferli::LoadArea(Area::TenantIndex);
  ferli::LoadArea(Area::KeyBeep);
  ferli::LoadArea(Area::ReportNumber);
  ferli::LoadArea(Area::Commission);
  ferli::DeriveConfiguration();

  ferli::EvaluationTimes times;
  const std::string evaluation = ferli::BuildEvaluation((data[0] & 1u) != 0, times);
  (void)evaluation;
  return 0;
}
