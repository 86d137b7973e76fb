// SPDX-License-Identifier: GPL-3.0-or-later
// The store of a readout with its manifest entries and its second copy.
#include "archive_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "durable_file.h"
#include "fill.h"
#include "manifest.h"
#include "pc_text.h"
#include "program_texts.h"
#include "sha256.h"
#include "windows1252.h"

namespace ferli {

namespace {

// Stores a received readout, enters its files in the folder's manifest and, if a copy folder is
// given, copies them there. StoreReadoutInArchive runs these steps in that order. The digests that
// RecordInManifest hands back tie them together: CopyOne checks the source and the copy against
// them, and CopyIntoArchive compares them with those of the copy's manifest. A failed manifest
// entry undoes the store, while a failed copy is only reported.
std::string SystemReason(int error) { return Utf8ToWindows1252(std::strerror(error)); }

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write() may take fewer bytes than offered: if 60 of 100 are taken, the next round starts at
// offset 60 with 40 left. A call interrupted by a signal is repeated. True means that fsync has
// succeeded too.
bool WriteSynced(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

namespace ac = texts::archive_copy;
using texts::Fill;
using texts::Pc;

// One file into the copy folder; see CopyIntoArchive.
bool CopyOne(const std::string& source, const std::string& digest, const std::string& target, std::string& reason) {
  const std::string name = Utf8ToWindows1252(NameOf(target));
  std::vector<uint8_t> bytes;
  std::string found;
  if (!Sha256OfFile(source, found, &bytes)) {
    reason = Fill(Pc<ac::kUnreadable>, {{"file", name}, {"reason", SystemReason(errno)}});
    return false;
  }
  if (found != digest) {
    reason = Fill(Pc<ac::kChangedSinceSaved>, {{"file", name}});
    return false;
  }
  struct stat status {};
  // lstat does not follow links, so even a link that leads nowhere counts as a file in the way. A
  // file with the right digest is a success, which lets a copy that stopped halfway be repeated.
  if (::lstat(target.c_str(), &status) == 0) {
    if (Sha256OfFile(target, found) && found == digest) return true;
    reason = Fill(Pc<ac::kOtherFileThere>, {{"file", name}});
    return false;
  }
  // In the target's own folder, so that giving it the final name is a rename within one folder.
  const std::string temporary = FolderOf(target) + "/" + std::string(kTemporaryPrefix) + "kopie";
  ::unlink(temporary.c_str());  // a leftover of an interrupted copy: the copy folder is held
  const int fd = CreateNewFile(temporary);
  if (fd < 0) {
    reason = Fill(Pc<ac::kCannotCreate>, {{"file", name}, {"reason", SystemReason(errno)}});
    return false;
  }
  const bool written = WriteSynced(fd, bytes);
  // Kept because close() may overwrite errno; the message below takes it when writing failed, and
  // the errno of close() otherwise.
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    reason = Fill(Pc<ac::kCannotWrite>, {{"file", name}, {"reason", SystemReason(written ? errno : writeError)}});
    ::unlink(temporary.c_str());
    return false;
  }
  // Checked while it still has the temporary name, so the final name is given only to bytes that
  // were read back and match.
  if (!Sha256OfFile(temporary, found) || found != digest) {
    reason = Fill(Pc<ac::kReadBackDiffers>, {{"file", name}});
    ::unlink(temporary.c_str());
    return false;
  }
  // Made read-only before the move, so a .GOBD does not appear under its final name while it can
  // still be written to.
  if ((target.ends_with(".GOBD") && !MarkReadOnly(temporary)) || !MoveWithoutReplacing(temporary, target)) {
    reason = Fill(Pc<ac::kCannotRename>, {{"file", name}, {"reason", SystemReason(errno)}});
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool CopyIntoArchive(const std::string& folder, const std::vector<std::string>& names,
                     const std::vector<std::string>& digests, const std::string& copyFolder, std::string& reason) {
  // Must be held before the first CopyOne, which deletes and reuses one fixed temporary name in
  // the copy folder.
  ReadoutFolderLock lock;
  const std::string copy = ArchiveFolderPath(copyFolder);
  if (!lock.Take(copy, reason)) {
    reason = Utf8ToWindows1252(reason);
    return false;
  }
  // names and digests belong together by index. Files copied before a failure stay, and a later
  // call accepts them by their digest.
  for (std::size_t i = 0; i < names.size() && i < digests.size(); ++i) {
    if (!CopyOne(ArchiveFolderPath(folder) + names[i], digests[i], copy + names[i], reason)) return false;
  }
  std::vector<std::string> copied;
  if (!RecordInManifest(copy, names, copied, reason)) return false;
  // Compares number, order and value with the digests of the originals.
  if (copied != digests) {
    reason = Pc<ac::kManifestDiffers>;
    return false;
  }
  return true;
}

ArchiveStoreReport StoreReadoutInArchive(const std::vector<uint8_t>& received, std::size_t size,
                                         const std::string& folder, bool restoreJournal,
                                         const std::string& copyFolder) {
  ArchiveStoreReport report;
  report.store = StoreReceivedReadout(received, size, folder, restoreJournal);
  if (report.store.result != kReadoutStored) return report;
  // The manifest is given names without their folder, so the same list serves the copy folder too.
  std::vector<std::string> names = {NameOf(report.store.readout)};
  if (!report.store.evaluation.empty()) names.push_back(NameOf(report.store.evaluation));
  std::vector<std::string> digests;
  std::string reason;
  if (!RecordInManifest(folder, names, digests, reason)) {
    // Without its entry the readout is not proved stored: the register keeps
    // its data, and a repeated readout must find its names free.
    for (const std::string* path : {&report.store.readout, &report.store.evaluation}) {
      if (!path->empty()) ::unlink(path->c_str());
    }
    // Needs the readout's path, so it comes before the report is reset, which drops the paths of
    // the removed files.
    SyncFolder(report.store.readout);
    report.store = ReadoutStoreReport{};
    report.store.result = kManifestNotWritten;
    report.store.reason = reason;
    return report;
  }
  // copied is false here as after a failed copy; the empty report.copyFolder tells the two apart.
  if (copyFolder.empty()) return report;
  report.copyFolder = ArchiveFolderPath(copyFolder);
  report.copied = CopyIntoArchive(folder, names, digests, copyFolder, report.copyReason);
  return report;
}

}  // namespace ferli
