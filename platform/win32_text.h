// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8, the program's text for paths and messages, to and from the wide
// characters of the Win32 API.
#pragma once

#include <string>
#include <string_view>

namespace ferli::platform {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
// The system's text for a Win32 error code, in UTF-8, without the line end.
std::string SystemMessage(unsigned long error);

}  // namespace ferli::platform
