// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, chaining and writing the manifest of an archive folder.
#include "manifest.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

#include "durable_file.h"
#include "fill.h"
#include "pc_text.h"
#include "program_texts.h"
#include "sha256.h"
#include "windows1252.h"

namespace ferli {

namespace {

// Upper-case digits are refused, so accepted digests can be compared as plain text with what
// Sha256 writes.
bool IsLowerHex(std::string_view text) {
  if (text.size() != kDigestHexSize) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// sha256sum's escaped names: "\\", "\n" and "\r" in a line that starts
// with "\".
bool Unescape(std::string_view escaped, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      name += escaped[i];
      continue;
    }
    if (++i >= escaped.size()) return false;
    if (escaped[i] == '\\') {
      name += '\\';
    } else if (escaped[i] == 'n') {
      name += '\n';
    } else if (escaped[i] == 'r') {
      name += '\r';
    } else {
      return false;
    }
  }
  return true;
}

bool ParseEntry(std::string_view line, ManifestEntry& entry) {
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) line.remove_prefix(1);
  // 64 digits, two mode characters and at least one character of name: 67 is the shortest line
  // accepted.
  if (line.size() < kDigestHexSize + 3) return false;
  const std::string_view digest = line.substr(0, kDigestHexSize);
  const std::string_view mode = line.substr(kDigestHexSize, 2);
  // sha256sum writes two blanks for text mode and a blank with an asterisk for binary mode; both
  // are read, and EntryLine writes the first.
  if (!IsLowerHex(digest) || (mode != "  " && mode != " *")) return false;
  const std::string_view name = line.substr(kDigestHexSize + 2);
  if (escaped) {
    if (!Unescape(name, entry.name)) return false;
  } else {
    entry.name = std::string(name);
  }
  if (entry.name.empty()) return false;
  entry.digest = std::string(digest);
  return true;
}

std::string SystemReason(int error) { return Utf8ToWindows1252(std::strerror(error)); }

namespace ac = texts::archive_copy;
using texts::Fill;
using texts::Pc;

}  // namespace

// Hashes the previous value as hex text, not as raw bytes. The line feed is added here, so
// entryLine must come without one. Since the previous value goes in, changing, removing or moving
// an entry alters the values computed after it.
std::string NextChainValue(std::string_view previous, std::string_view entryLine) {
  Sha256 sha;
  sha.Add(previous);
  sha.Add(entryLine);
  sha.Add("\n");
  return sha.FinishHex();
}

std::string EntryLine(std::string_view digest, std::string_view name) {
  // One such character is enough to mark the line with a leading backslash, and then backslashes
  // in the name are doubled too: a\b is written as a\\b. ParseEntry undoes this.
  const bool escape = name.find_first_of("\\\n\r") != std::string_view::npos;
  std::string line;
  if (escape) line += '\\';
  line.append(digest).append("  ");
  for (const char c : name) {
    if (escape && c == '\\') {
      line += "\\\\";
    } else if (escape && c == '\n') {
      line += "\\n";
    } else if (escape && c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  return line;
}

Manifest ParseManifest(std::string_view text) {
  Manifest manifest;
  std::size_t lineNumber = 0;
  bool chainExpected = false;  // the line before was an entry
  std::string chain(kChainStart);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(kChainPrefix)) {
      const std::string_view value = line.substr(kChainPrefix.size());
      // A chain line counts just while an entry waits for one; elsewhere, or with a malformed
      // value, it is a fault. The stored value is taken over without recomputing it, which is left
      // to FolderCheck::CheckChain.
      if (chainExpected && IsLowerHex(value)) {
        ManifestEntry& entry = manifest.entries.back();
        entry.chain = std::string(value);
        entry.chainLineNumber = lineNumber;
        chain = entry.chain;
        chainExpected = false;
        continue;
      }
      manifest.faults.push_back({lineNumber, std::string(line)});
      continue;
    }
    // Another line came where the chain line was due, so the value is computed and later entries
    // can still be chained on.
    if (chainExpected) chain = NextChainValue(chain, manifest.entries.back().line);
    chainExpected = false;
    if (line.starts_with('#')) continue;
    ManifestEntry entry;
    if (!ParseEntry(line, entry)) {
      manifest.faults.push_back({lineNumber, std::string(line)});
      continue;
    }
    entry.line = std::string(line);
    entry.lineNumber = lineNumber;
    manifest.entries.push_back(std::move(entry));
    chainExpected = true;
  }
  if (chainExpected) chain = NextChainValue(chain, manifest.entries.back().line);
  manifest.lastChain = chain;
  return manifest;
}

std::string ArchiveFolderPath(const std::string& folder) {
  if (folder.empty()) return "./";
  return folder.back() == '/' ? folder : folder + '/';
}

bool ReadManifest(const std::string& folder, Manifest& manifest, bool& exists) {
  const std::string path = ArchiveFolderPath(folder) + std::string(kManifestName);
  manifest = Manifest{};
  struct stat status {};
  exists = ::stat(path.c_str(), &status) == 0;
  // A missing manifest is a success with no entries; another reason, such as a denied folder,
  // fails with exists still false.
  if (!exists) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, kManifestLimit)) return false;
  manifest = ParseManifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

bool RecordInManifest(const std::string& folder, const std::vector<std::string>& names,
                      std::vector<std::string>& digests, std::string& reason) {
  const std::string base = ArchiveFolderPath(folder);
  const std::string path = base + std::string(kManifestName);
  digests.clear();
  std::vector<uint8_t> old;
  struct stat status {};
  // An outcome other than ENOENT counts as an existing manifest that must be read, so one that
  // cannot be read is not replaced by a new one holding just these names.
  if (::lstat(path.c_str(), &status) == 0 || errno != ENOENT) {
    if (!ReadWholeFile(path, old, kManifestLimit)) {
      reason = Fill(Pc<ac::kUnreadable>, {{"file", kManifestName}, {"reason", SystemReason(errno)}});
      return false;
    }
  }
  std::string text(old.begin(), old.end());
  // Without this a new entry would be joined to an unfinished last line. The old text is otherwise
  // kept as it is, including lines ParseManifest lists as faults.
  if (!text.empty() && text.back() != '\n') text += '\n';
  Manifest manifest = ParseManifest(text);
  std::string chain = manifest.lastChain;
  for (const std::string& name : names) {
    std::string digest;
    if (!Sha256OfFile(base + name, digest)) {
      reason = Fill(Pc<ac::kUnreadable>, {{"file", Utf8ToWindows1252(name)}, {"reason", SystemReason(errno)}});
      return false;
    }
    digests.push_back(digest);
    bool listed = false;
    // Name and digest must both match; a listed name with a new digest gets a further entry while
    // the old one stays.
    for (const ManifestEntry& entry : manifest.entries)
      listed = listed || (entry.name == name && entry.digest == digest);
    if (listed) continue;
    const std::string line = EntryLine(digest, name);
    chain = NextChainValue(chain, line);
    text.append(line).append("\n").append(kChainPrefix).append(chain).append("\n");
    // Lets a name given twice in names be found as listed the second time. The line numbers are
    // not used here and stay 0.
    manifest.entries.push_back({digest, name, line, 0, chain, 0});
  }
  // Written once, after the loop, so a file that cannot be read ends the call before the manifest
  // is touched.
  if (!ReplaceFileDurably(path, text)) {
    reason = Fill(Pc<ac::kCannotWrite>, {{"file", kManifestName}, {"reason", SystemReason(errno)}});
    return false;
  }
  return true;
}

}  // namespace ferli
