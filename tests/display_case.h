// SPDX-License-Identifier: GPL-3.0-or-later
// The two display lines expected after a key string, checked against what a
// scenario shows; the shared form of the display tables.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "param_names.h"
#include "scenario.h"

namespace ferli::test {

struct DisplayCase {
  const char* keys;
  const char* line1;  // register spelling, blanks up to 20 characters implied; nullptr: not checked
  const char* line2;
};

inline void PrintTo(const DisplayCase& c, std::ostream* os) { *os << "keys \"" << c.keys << "\""; }

// A display line as the front panel shows it: 20 characters with trailing
// blanks, in the PC character set.
inline std::string Shown(const std::string& deviceSpelling) {
  std::string line = deviceSpelling;
  line.resize(20, ' ');
  return Pc(line);
}

inline void ExpectDisplay(const ScenarioResult& r, const DisplayCase& c) {
  if (c.line1 != nullptr) {
    EXPECT_EQ(r.line1, Shown(c.line1)) << "keys " << c.keys;
  }
  if (c.line2 != nullptr) {
    EXPECT_EQ(r.line2, Shown(c.line2)) << "keys " << c.keys;
  }
}

// The name of a table row of display cases: its keys.
inline std::string DisplayCaseName(const ::testing::TestParamInfo<DisplayCase>& info) {
  return KeysName(info.param.keys);
}

}  // namespace ferli::test
