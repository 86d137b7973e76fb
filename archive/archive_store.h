// SPDX-License-Identifier: GPL-3.0-or-later
// Storing a readout into an archive folder: its files, their manifest
// entries, and the second copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "readout_file.h"

namespace ferli {

struct ArchiveStoreReport {
  ReadoutStoreReport store;  // result 0 only when the files and their entries are on disk
  std::string copyFolder;    // the second copy's folder; empty when none is kept
  bool copied = false;
  std::string copyReason;  // why the copy failed (PC characters)
};

// Every readout that is stored goes through here, before the register is
// told that its data is safe. Stores the received bytes as
// StoreReceivedReadout does, then adds the new files to the folder's
// manifest durably; when that fails, the new files are removed again and
// the result is kManifestNotWritten with the reason, so that the register
// keeps its data. With a copy folder the stored files are then copied
// there (checked by their digests, with entries in the copy's manifest);
// a copy that fails leaves the stored readout as it is.
ArchiveStoreReport StoreReadoutInArchive(const std::vector<uint8_t>& received, std::size_t size,
                                         const std::string& folder, bool restoreJournal, const std::string& copyFolder);

// Copies the named files of folder, whose digests are given, into
// copyFolder: each is written as a new file, synced, read back and checked
// against its digest and then given its name without replacing anything (a
// file of that name holding the same bytes counts as copied); a .GOBD is
// made read-only. Then the copy's manifest gets their entries. False with
// the reason (PC characters) at the first step that fails.
bool CopyIntoArchive(const std::string& folder, const std::vector<std::string>& names,
                     const std::vector<std::string>& digests, const std::string& copyFolder, std::string& reason);

}  // namespace ferli
