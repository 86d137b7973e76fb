// PC texts of the register core are Windows-1252 bytes; the console and the
// desktop speak UTF-8. The conversion happens here, at the edge.
#pragma once

#include <string>
#include <string_view>

namespace ferli {

std::string Windows1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 form become "?".
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace ferli
