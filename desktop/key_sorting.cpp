// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_sorting.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "device_text.h"
#include "file_kind.h"
#include "function_dispatcher.h"
#include "memory_areas.h"
#include "memory_layout.h"
#include "pc_text.h"
#include "programming_accessors.h"
#include "programming_file.h"
#include "register_session.h"

namespace ferli {

namespace {

constexpr uint16_t kKeySwapping = 117;
constexpr std::size_t kLinePiece = 100;     // a line is read in pieces of 99 characters
constexpr std::size_t kLastSeparator = 27;  // "$" at index 0..27
// 30 is itself a valid position, so an entry without a number goes to key 29.
constexpr int kPositionWithoutNumber = 30;

struct SortingEntry {
  std::string name;  // in the register's spelling
  int position = kPositionWithoutNumber;
};

// The number after "$" as "%d" reads it: blanks, a sign, digits.
int PositionAfter(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text)) != 0) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  if (std::isdigit(static_cast<unsigned char>(*text)) == 0) return kPositionWithoutNumber;
  long value = 0;
  // The bound prevents an overflow: the value ends at 9999 at most, which KeyOfPosition refuses
  // anyway.
  for (; std::isdigit(static_cast<unsigned char>(*text)) != 0 && value < 1000; ++text)
    value = value * 10 + (*text - '0');
  return static_cast<int>(negative ? -value : value);
}

std::optional<SortingEntry> EntryOf(const char* line) {
  if (line[0] == ';') return std::nullopt;
  const char* separator = std::strchr(line, '$');
  // Measured in bytes of the file, before the name is converted.
  if (separator == nullptr || separator - line > static_cast<std::ptrdiff_t>(kLastSeparator)) return std::nullopt;
  // A file written on Linux holds UTF-8, one from Windows the PC characters.
  std::string name(line, separator);
  if (IsValidUtf8(name)) name = Utf8ToWindows1252(name);
  ToDeviceText(name.data());
  return SortingEntry{name, PositionAfter(separator + 1)};
}

bool NamedSo(unsigned article, const std::string& name) {
  const uint8_t* field = ArticleBytes(article) + art::kName;
  const std::size_t length = DeviceTextLength(field, prog::kTextSize);
  // Comparing the lengths first keeps "Cola" from matching "Cola light".
  return length == name.size() && std::memcmp(field, name.data(), length) == 0;
}

unsigned KeyCarrying(unsigned article) {
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    if (ArticleOnKey(k) == article) return k;
  }
  // Key indexes stay below kKeyCount, so this value means "on no key".
  return prog::kKeyCount;
}

// Each active article of the name moves to the position in turn; the last
// of several namesakes stays there. An article on no key stays off the keys.
void Apply(const SortingEntry& entry) {
  const int key = KeyOfPosition(entry.position);
  if (key < 0) return;
  const auto k = static_cast<unsigned>(key);
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    if (ArticleBytes(a)[art::kActive] != 1 || !NamedSo(a, entry.name)) continue;
    const unsigned from = KeyCarrying(a);
    if (from == prog::kKeyCount) continue;
    // Read before the key is overwritten, so that the displaced article can take the old key. If
    // the article is already in place, both writes put it back there.
    const unsigned old = ArticleOnKey(k);
    PutArticleOnKey(k, a);
    PutArticleOnKey(from, old);
  }
}

std::vector<uint8_t> KeyMap() {
  std::vector<uint8_t> keys;
  for (unsigned k = 0; k < prog::kKeyCount; ++k) keys.push_back(static_cast<uint8_t>(ArticleOnKey(k)));
  return keys;
}

}  // namespace

// Positions 1..14 and 26..30 map to the key one lower. Position 15 is key 24, and 16..25 move down
// to keys 14..23, so no key is used twice.
int KeyOfPosition(int position) {
  if (position < 1 || position > 30) return -1;
  const int p = position - 1;
  if (p == 14) return 24;
  if (p >= 15 && p <= 24) return p - 1;
  return p;
}

void SortKeys(RegisterSession& session, const std::string& path) {
  // A sorting file that is no regular file is taken as missing: a pipe
  // would stall the window.
  const bool readable = KindOfPath(path) != PathKind::kOther;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(readable ? std::fopen(path.c_str(), "r") : nullptr,
                                                             &std::fclose);
  if (file) {
    const std::vector<uint8_t> before = KeyMap();
    char line[kLinePiece];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
      if (const std::optional<SortingEntry> entry = EntryOf(line)) Apply(*entry);
    }
    if (KeyMap() != before) {
      session.ProgrammingDataChanged(DataChange::kEdited);
    } else {
      session.RefreshArticleLabels();
    }
  }
  RunFunction(kKeySwapping);
  session.MarkRefreshPending();
}

}  // namespace ferli
