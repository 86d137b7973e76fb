// SPDX-License-Identifier: GPL-3.0-or-later
// printf-style formatting into a std::string, for register lines.
#pragma once

#include <string>

namespace ferli {

[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);

}  // namespace ferli
