// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of the program's texts into Windows-1252 while compiling,
// held against the conversion of PC texts at run time.
#include <gtest/gtest.h>

#include <string>

#include "fill.h"
#include "pc_text.h"
#include "windows1252.h"

namespace ferli {
namespace {

TEST(ProgramTextsTest, EveryWindows1252ByteComesBackFromItsUtf8Form) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Windows1252ToUtf8(byte);
    const auto converted = texts::ToWindows1252Bytes<4>(utf8);
    EXPECT_TRUE(converted.complete) << "byte " << b;
    EXPECT_EQ(std::string(converted.bytes.data(), converted.size), byte) << "byte " << b;
    EXPECT_EQ(Utf8ToWindows1252(utf8), byte) << "byte " << b;
  }
}

TEST(ProgramTextsTest, ACharacterWithoutAWindows1252FormIsCaught) {
  struct Case {
    const char* utf8;
    const char* bytes;
  } const cases[] = {{"Pr\xC3\xBC"
                      "fen \xE2\x86\x92",
                      "Pr\xFC"
                      "fen ?"},
                     {"\xC3", "?"},
                     {"a\xE2\x82", "a??"}};
  for (const Case& c : cases) {
    const auto converted = texts::ToWindows1252Bytes<16>(c.utf8);
    EXPECT_FALSE(converted.complete) << c.utf8;
    EXPECT_EQ(std::string(converted.bytes.data(), converted.size), c.bytes);
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes);
  }
}

// A value is put in as it is: a path that holds braces names no place.
TEST(ProgramTextsTest, FillPutsEachValueInOnceAndKeepsUnknownPlaces) {
  struct Case {
    std::string_view format;
    std::string_view path;
    std::string_view expected;
  } const cases[] = {
      {"Die Datei {path} fehlt.", "/a/{path}.fer", "Die Datei /a/{path}.fer fehlt."},
      {"{path}: {path}", "x", "x: x"},
      {"{other} und {path}", "x", "{other} und x"},
      {"offen {path", "x", "offen {path"},
      {"", "x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(texts::Fill(c.format, {{"path", c.path}}), c.expected) << c.format;
}

}  // namespace
}  // namespace ferli
