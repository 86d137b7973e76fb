// SPDX-License-Identifier: GPL-3.0-or-later
// Names for the cases of parameterised tests, made from what a case holds,
// so that a case keeps its name when rows are added around it and
// `ctest -R` or `--gtest_filter` can pick it out.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace ferli::test {

// A key string as a name: letters and digits stay, every other byte becomes
// "_" and its two hex digits ("12.5" is "12_2E5"), so that different keys
// give different names; no keys at all is "none".
inline std::string KeysName(std::string_view keys) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (const char c : keys) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      name += c;
    } else {
      name += '_';
      name += kHex[byte >> 4];
      name += kHex[byte & 0x0F];
    }
  }
  return name.empty() ? "none" : name;
}

// A description as a name: its words joined by "_" ("a with scan code" is
// "a_with_scan_code").
inline std::string WordsName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "none" : name;
}

}  // namespace ferli::test
