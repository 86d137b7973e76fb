// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV evaluation of the register's memory: device and settings,
// operators, articles, counters and the journal of single records.
#pragma once

#include <string>

namespace ferli {

struct EvaluationTimes {
  std::string firstRecordTime;  // "%u%02u%02u_%02u%02u%02u" of the first dated record, or empty
  std::string lastRecordTime;   // of the last dated record, or empty
};

// Builds the evaluation of the memory as it is loaded now, byte for byte as
// the file holds it. With restoreJournal every one of the 3464 journal
// records is read up to the first data-cleared record. The evaluation gives
// empty names "_" in the WorkingSet while restoring, as the register does.
std::string BuildEvaluation(bool restoreJournal, EvaluationTimes& times);

}  // namespace ferli
