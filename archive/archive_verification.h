// SPDX-License-Identifier: GPL-3.0-or-later
// Proof that an archive folder is complete and unaltered: every file
// against its manifest entry, the chain, the check byte of every readout,
// files without entry and entries without file, and the continuity of each
// device's readouts; and the comparison of a second copy with its original.
// Stored files are read as values; nothing is loaded into the register.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ferli {

// One thing that does not hold, naming the file it concerns (a path in
// the folder as given); the text is UTF-8.
struct ArchiveFinding {
  std::string file;
  std::string text;
  bool operator==(const ArchiveFinding&) const = default;
};

// What a stored readout says of itself, read from its bytes.
struct ReadoutFacts {
  bool readoutSize = false;  // 65536 bytes
  bool checkByteRight = false;
  uint16_t device = 0;
  uint32_t reportNumber = 0;
  bool dated = false;  // it holds a time record
  uint32_t firstTime = 0;
  uint32_t lastTime = 0;
};

ReadoutFacts ReadoutFactsOf(const std::vector<uint8_t>& bytes);

// Called after each file read: how many of how many.
using ArchiveProgress = std::function<void(std::size_t done, std::size_t total)>;

// The findings of folder; empty when everything holds. Every file is read
// once.
std::vector<ArchiveFinding> VerifyArchiveFolder(const std::string& folder, const ArchiveProgress& progress = {});

// What copy lacks of folder's entries or holds otherwise: files and entries
// missing there, files that differ from the original's entries, and files
// or entries the original does not have. Every file of the copy is read once.
std::vector<ArchiveFinding> CompareArchiveCopy(const std::string& copy, const std::string& folder,
                                               const ArchiveProgress& progress = {});

// "03.03.2024 14:05:09".
std::string ArchiveTimeText(uint32_t seconds);

}  // namespace ferli
