// SPDX-License-Identifier: GPL-3.0-or-later
// Key strings read piece by piece: the steps and their positions do not
// depend on where the pieces end, and nothing unbounded is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script.h"

namespace ferli {
namespace {

// One expected reading: tokens[i] begins at positions[i]. Positions count bytes from 1 over the
// whole key string, not within a piece.
struct PiecesCase {
  std::vector<std::string> pieces;
  bool skipLineEnds;
  std::vector<std::string> tokens;
  std::vector<std::size_t> positions;
};

// Finished steps are taken out after each Add, so a step split over several pieces stays in the
// reader until its end arrives. Finish must come before Error is read: it says that no piece
// follows, which makes an error of a brace still open.
std::vector<KeyStep> ReadAll(const PiecesCase& c, std::string& error) {
  KeyScriptReader reader(c.skipLineEnds);
  std::vector<KeyStep> steps;
  for (const std::string& piece : c.pieces) {
    reader.Add(piece);
    for (KeyStep step; reader.Next(step);) steps.push_back(step);
  }
  reader.Finish();
  error = reader.Error();
  return steps;
}

TEST(KeyScriptReader, StepsAndPositionsDoNotDependOnWhereThePiecesEnd) {
  // In the third case A is byte 1, {K 12} covers bytes 2 to 7 although three pieces carry it, and
  // e is byte 8. In the key file l, \r and \n are bytes 1 to 3, so 1 stands at 4 and, after
  // another line feed, e at 6.
  const PiecesCase cases[] = {
      {{"l1e"}, false, {"l", "1", "e"}, {1, 2, 3}},
      {{"l", "1e"}, false, {"l", "1", "e"}, {1, 2, 3}},
      {{"A{K", " 1", "2}", "e"}, false, {"A", "{K 12}", "e"}, {1, 2, 8}},
      {{"{T3}{P0x1B}"}, false, {"{T3}", "{P0x1B}"}, {1, 5}},
      // a key file: its line ends are skipped but counted
      {{"l\r\n1", "\ne\n"}, true, {"l", "1", "e"}, {1, 4, 6}},
      {{"l\n"}, false, {"l", "\n"}, {1, 2}},
  };
  for (const PiecesCase& c : cases) {
    std::string error;
    const std::vector<KeyStep> steps = ReadAll(c, error);
    EXPECT_EQ(error, "") << ::testing::PrintToString(c.pieces);
    std::vector<std::string> tokens;
    std::vector<std::size_t> positions;
    for (const KeyStep& step : steps) {
      tokens.push_back(step.token);
      positions.push_back(step.position);
    }
    EXPECT_EQ(tokens, c.tokens) << ::testing::PrintToString(c.pieces);
    EXPECT_EQ(positions, c.positions) << ::testing::PrintToString(c.pieces);
  }
}

TEST(KeyScriptReader, MalformedStepsAreNamed) {
  const struct {
    std::vector<std::string> pieces;
    std::string error;
  } cases[] = {
      {{"l{K"}, "unterminated step starting at {K"},
      {{"{K", "1"}, "unterminated step starting at {K1"},
      {{"{X1}"}, "unknown step {X1} (expected {K n}, {T n} or {P code})"},
      {{"{K256}"}, "number out of range in {K256}"},
      {{"{T}"}, "step {T} needs a number"},
  };
  for (const auto& c : cases) {
    std::string error;
    ReadAll({c.pieces, false, {}, {}}, error);
    EXPECT_EQ(error, c.error) << ::testing::PrintToString(c.pieces);
  }
}

TEST(KeyScriptReader, AStepInBracesThatNeverEndsFailsBeforeTheKeyStringEnds) {
  KeyScriptReader reader;
  KeyStep step;
  reader.Add("{K");
  EXPECT_FALSE(reader.Next(step));
  EXPECT_FALSE(reader.Failed());  // it may still end in the next piece
  // The bound of 100 ends the loop even if the reader goes on accepting digits.
  for (int i = 0; i < 100 && !reader.Failed(); ++i) {
    reader.Add("1");
    EXPECT_FALSE(reader.Next(step));
  }
  EXPECT_TRUE(reader.Failed());
  // The text named stops at 12 characters, the opening "{K" and ten digits.
  EXPECT_EQ(reader.Error(), "unterminated step starting at {K1111111111");
}

TEST(KeyScriptReader, RegisterKeyCodes) {
  for (const char c : std::string("AZ[\\]^09./eliifkabcdjgmx")) {
    EXPECT_TRUE(IsRegisterKeyCode(static_cast<uint8_t>(c))) << c;
  }
  // h, y and z are refused although other small letters are key codes, so the codes are no plain
  // range of letters.
  for (const char c : std::string(" h$#-_`yz{}\n\x7f")) {
    EXPECT_FALSE(IsRegisterKeyCode(static_cast<uint8_t>(c))) << c;
  }
}

}  // namespace
}  // namespace ferli
