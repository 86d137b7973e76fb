// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_format.h"

#include <cstdarg>
#include <cstdio>

namespace ferli {

// Formats through a 128-byte buffer, so longer text is cut to 127 characters; a formatting error
// gives an empty string.
std::string FormatText(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return length < 0 ? std::string() : std::string(text);
}

}  // namespace ferli
