// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds key strings to the register exactly as `ferli keys` does and returns
// what it printed and showed, so that tests read as tables of keys and lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "key_session.h"

namespace ferli::test {

// 18.12.2026 12:00:00 local time, the clock of every scenario by default.
inline constexpr uint32_t kScenarioClock = 1797595200;

struct ScenarioResult {
  std::vector<std::string> printed;  // PC character set, in print order
  std::string line1;                 // display lines as the front panel shows them
  std::string line2;
};

// A running register; setUp may write the memory between the start and the
// keys (for fixtures that the programming functions cannot reach yet).
class Scenario {
 public:
  explicit Scenario(uint32_t clock = kScenarioClock);
  // Runs more keys; printed lines are those of these keys only.
  ScenarioResult Keys(const std::string& keys);
  ScenarioResult StartResult() const { return start_; }
  KeySession& Session() { return *session_; }

 private:
  std::unique_ptr<KeySession> session_;
  ScenarioResult start_;
};

// Starts a cleared register and runs the keys; printed lines include the
// power-up notice.
ScenarioResult RunKeys(const std::string& keys, uint32_t clock = kScenarioClock);

// A display or printed line in the register's spelling, converted to the PC
// character set (Ä Ö Ü ß as Windows-1252), for comparisons.
std::string Pc(const std::string& deviceSpelling);

}  // namespace ferli::test
