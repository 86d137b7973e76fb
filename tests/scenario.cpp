// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenario.h"

#include <gtest/gtest.h>

#include "register_image.h"

namespace ferli::test {

namespace {

// Drives a KeySession from key strings: the constructor starts it and keeps that first output
// apart, Keys runs the parsed steps and gathers their lines, and RunKeys joins both. Each result
// pairs lines already taken from the session with the display as it stands at that moment.
ScenarioResult Collect(KeySession& session, std::vector<std::string> printed) {
  ScenarioResult result;
  result.printed = std::move(printed);
  result.line1 = session.DisplayLine1();
  result.line2 = session.DisplayLine2();
  return result;
}

}  // namespace

Scenario::Scenario(uint32_t clock) : session_(std::make_unique<KeySession>(clock)) {
  // gImage outlives a scenario, so what an earlier one left there is wiped before Start runs.
  gImage = RegisterImage{};
  session_->Start("");
  start_ = Collect(*session_, session_->TakePrinted());
}

ScenarioResult Scenario::Keys(const std::string& keys) {
  std::vector<KeyStep> steps;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(keys, steps, error)) << error;
  std::vector<std::string> printed;
  for (const KeyStep& step : steps) {
    session_->Run(step);
    for (std::string& line : session_->TakePrinted()) printed.push_back(std::move(line));
  }
  return Collect(*session_, std::move(printed));
}

ScenarioResult RunKeys(const std::string& keys, uint32_t clock) {
  Scenario scenario(clock);
  ScenarioResult result = scenario.Keys(keys);
  std::vector<std::string> all = scenario.StartResult().printed;
  all.insert(all.end(), result.printed.begin(), result.printed.end());
  // Only the printed lines are replaced; line1 and line2 stay as the last key left them.
  result.printed = std::move(all);
  return result;
}

std::string Pc(const std::string& deviceSpelling) {
  std::string out;
  for (const char c : deviceSpelling) out += static_cast<char>(DeviceToPcChar(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace ferli::test
