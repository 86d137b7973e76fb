// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV evaluation of the register's memory: device and settings,
// operators, articles, counters and the journal of single records.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "register_memory.h"

namespace ferli {

struct EvaluationTimes {
  std::string firstRecordTime;  // "%u%02u%02u_%02u%02u%02u" of the first dated record, or empty
  std::string lastRecordTime;   // of the last dated record, or empty
};

// Builds the evaluation of a memory byte for byte as the file holds it. While
// restoring, every one of the 3464 journal records is read up to the first
// data-cleared record. Operators without a name read "_" in the rows.
std::string BuildEvaluation(const RegisterMemory& memory, EvaluationTimes& times);

// The same of a DeviceMemory (the first 32768 bytes of a readout or
// programming-data file, or HeldDeviceMemory() of the running register), so
// that any number of memories can be evaluated side by side. A view shorter
// than a DeviceMemory gives nothing.
std::string BuildEvaluation(std::span<const uint8_t> deviceMemory, bool restoreJournal, EvaluationTimes& times);

}  // namespace ferli
