// SPDX-License-Identifier: GPL-3.0-or-later
// The manifest of an archive folder: "SHA256SUMS", one line per stored file
// in the form `sha256sum -c` checks, each followed by a chain line that
// commits the entry to every entry before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferli {

inline constexpr std::string_view kManifestName = "SHA256SUMS";
// A chain line: sha256sum takes every line that starts with "#" for a
// comment and passes over it.
inline constexpr std::string_view kChainPrefix = "# chain ";
// The chain value before the first entry.
inline constexpr std::string_view kChainStart = "0000000000000000000000000000000000000000000000000000000000000000";
// A manifest is read up to this size.
inline constexpr std::size_t kManifestLimit = std::size_t{1} << 28;

// The chain value after an entry: SHA-256 of the value before it (64 hex
// characters) followed by the entry's line and its line feed.
std::string NextChainValue(std::string_view previous, std::string_view entryLine);

// The entry line for a file: its digest, two blanks and its name; a name
// holding a backslash, a line feed or a carriage return is escaped as
// sha256sum escapes it.
std::string EntryLine(std::string_view digest, std::string_view name);

struct ManifestEntry {
  std::string digest;  // 64 lower-case hex characters
  std::string name;    // unescaped
  std::string line;    // the line as it stands, without its line feed
  std::size_t lineNumber = 0;
  std::string chain;  // the chain value of the line after it; empty when that line is none
  std::size_t chainLineNumber = 0;
};

// A line of the manifest that is neither an entry, a chain line following
// an entry nor a comment.
struct ManifestFault {
  std::size_t lineNumber = 0;
  std::string line;
};

struct Manifest {
  std::vector<ManifestEntry> entries;
  std::vector<ManifestFault> faults;
  // The chain value to continue from: the last entry's chain line, or the
  // value computed over the entries where chain lines are missing.
  std::string lastChain{kChainStart};
};

Manifest ParseManifest(std::string_view text);

// Reads folder's manifest. False with errno when it exists but cannot be
// read; a manifest that does not exist is read as an empty one (exists is
// then false).
bool ReadManifest(const std::string& folder, Manifest& manifest, bool& exists);

// Adds an entry (with its chain line) for each named file of folder, from
// the file as it lies on disk, and replaces the manifest durably (synced,
// read back); a name already listed with the same digest is not added
// again. digests receives each name's digest. False with the reason (PC
// characters) when a file cannot be read or the manifest cannot be
// written; the manifest is then as it was.
bool RecordInManifest(const std::string& folder, const std::vector<std::string>& names,
                      std::vector<std::string>& digests, std::string& reason);

// folder with a "/" at its end ("./" for an empty one).
std::string ArchiveFolderPath(const std::string& folder);

}  // namespace ferli
