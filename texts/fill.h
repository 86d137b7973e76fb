// SPDX-License-Identifier: GPL-3.0-or-later
// The values of a catalogue text put into its named places: "{path} ist
// keine gewöhnliche Datei" with {"path", ...}. The values are not read
// again, so a value holding braces stays as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ferli::texts {

struct Placed {
  std::string_view name;
  std::string_view value;
};

inline std::string Fill(std::string_view format, std::initializer_list<Placed> values) {
  std::string out;
  out.reserve(format.size());
  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t open = format.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : format.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(format, at, open - at);
    const std::string_view name = format.substr(open + 1, close - open - 1);
    const Placed* found = nullptr;
    for (const Placed& value : values) {
      if (value.name == name) found = &value;
    }
    if (found != nullptr) {
      out.append(found->value);
    } else {
      out.append(format, open, close - open + 1);  // no value for it: the text keeps the place as written
    }
    at = close + 1;
  }
  out.append(format, at);
  return out;
}

}  // namespace ferli::texts
