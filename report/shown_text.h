// SPDX-License-Identifier: GPL-3.0-or-later
// Texts as every output of the festival summary shows them: the console, the
// CSV, the workbook's XML, the printed page and the window.
#pragma once

#include <string>
#include <string_view>

#include "windows1252.h"

namespace ferli::report {

// Valid UTF-8 as it is; each byte that is no UTF-8 and each control
// character as "?". A file name need not be UTF-8, a damaged memory's bytes
// need not be texts, and neither a workbook's XML nor cairo takes them.
inline std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const int32_t c = texts::NextUtf8(text, at);  // moves by one byte where there is no UTF-8
    if (c < 0x20 || c == 0x7F) {
      shown += '?';
    } else {
      shown.append(text.substr(start, at - start));
    }
  }
  return shown;
}

}  // namespace ferli::report
