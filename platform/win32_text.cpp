// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 to and from the Win32 API's wide characters.
#include "win32_text.h"

#include <windows.h>

namespace ferli::platform {

// MultiByteToWideChar is called twice: without a buffer it gives the length, then it fills a
// string of just that length. The explicit size keeps a terminating zero out of the count, so "é",
// two bytes, becomes one wide character.
std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (length <= 0) {
    // Not UTF-8: the bytes are taken as they are, one character each.
    return std::wstring(text.begin(), text.end());
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  // The API fails on a size of 0, so empty text is answered before the call.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// FormatMessageW allocates the buffer itself, hence the cast of its address and the LocalFree.
// Without a text for the code the result is its number, such as "error 5".
std::string SystemMessage(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length == 0 ? "error " + std::to_string(error) : Utf8FromWide(std::wstring_view(buffer, length));
  if (buffer != nullptr) LocalFree(buffer);
  // "Access is denied." plus its line end becomes "Access is denied", so callers can append more.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

}  // namespace ferli::platform
