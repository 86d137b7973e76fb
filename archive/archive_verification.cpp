// SPDX-License-Identifier: GPL-3.0-or-later
// Verification of an archive folder and of its second copy.
#include "archive_verification.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "fill.h"
#include "journal.h"
#include "little_endian.h"
#include "manifest.h"
#include "memory_layout.h"
#include "program_texts.h"
#include "readout_file.h"
#include "register_time.h"
#include "sha256.h"

namespace ferli {

namespace {

// The value the register would take from three copies: two that agree win.
uint32_t Voted(uint32_t a, uint32_t b, uint32_t c) { return (a == b || a == c) ? a : (b == c ? b : a); }

// Takes the copies lying side by side at at, at + 2 and at + 4 and lets Voted choose: 7, 9, 7
// gives 7; 7, 9, 9 gives 9; with three different values the first copy stands. The range is not
// checked here, so ReadoutFactsOf tests the size first.
uint16_t VotedU16(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint16_t>(Voted(LoadU16(&bytes[at]), LoadU16(&bytes[at + 2]), LoadU16(&bytes[at + 4])));
}

uint32_t VotedU32(const std::vector<uint8_t>& bytes, std::size_t at) {
  return Voted(LoadU32(&bytes[at]), LoadU32(&bytes[at + 4]), LoadU32(&bytes[at + 8]));
}

// The manifest, and what this program keeps in a readout folder for a
// while: work files, a manifest's replacement being written, and a readout
// that waits for its repetition (the register still holds that data).
bool Skipped(const std::string& name) {
  return name == kManifestName || name.starts_with(kTemporaryPrefix) || name == kRepeatedReadoutName ||
         name.starts_with(std::string(kManifestName) + ".tmp");
}

// The regular files of a folder (by name) that the manifest may list.
bool FilesOf(const std::string& folder, std::set<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || Skipped(name)) continue;
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link is collected even when it points to a
    // folder; Sha256OfFile later refuses it and it is reported as unreadable. folder must end with
    // "/", since the name is simply appended.
    if (::lstat((folder + name).c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
    names.insert(name);
  }
  ::closedir(dir);
  return true;
}

std::string Why(int error) { return std::strerror(error); }

namespace af = texts::archive_findings;
using texts::Fill;

std::string Unreadable(int error) { return Fill(af::kUnreadable, {{"reason", Why(error)}}); }

struct StoredReadout {
  std::string file;
  ReadoutFacts facts;
};

// One verification of one folder: Run takes the file list and the manifest, then tests the chain,
// the listed files, the unlisted ones and last the continuity, for which ReadOne gathers readouts_
// on the way. Findings, readouts and the progress count accumulate without a reset, so an object
// serves for one Run.
class FolderCheck {
 public:
  FolderCheck(const std::string& folder, const ArchiveProgress& progress)
      : folder_(ArchiveFolderPath(folder)), progress_(progress) {}

  std::vector<ArchiveFinding> Run() {
    const std::string manifestPath = folder_ + std::string(kManifestName);
    std::set<std::string> files;
    if (!FilesOf(folder_, files)) {
      Add(folder_, Unreadable(errno));
      return findings_;
    }
    Manifest manifest;
    bool exists = false;
    // An unreadable or missing manifest does not end the run: with no entries, the files are
    // reported as not listed below, yet still read and their readouts checked. A folder with
    // neither manifest nor files gives no finding.
    if (!ReadManifest(folder_, manifest, exists)) {
      Add(manifestPath, Unreadable(errno));
    } else if (!exists && !files.empty()) {
      Add(manifestPath, std::string(af::kManifestMissing));
    }
    for (const ManifestFault& fault : manifest.faults) {
      Add(manifestPath, Fill(af::kNoManifestLine, {{"line", std::to_string(fault.lineNumber)}}));
    }
    CheckChain(manifest);
    // Equals the number of ReadOne calls: a file is read either for its first entry or in the loop
    // over unlisted files, while repeated entries and entries without a file are passed over
    // before the read.
    total_ = files.size();
    std::map<std::string, std::size_t> listed;  // name -> line
    for (const ManifestEntry& entry : manifest.entries) {
      const std::string path = folder_ + entry.name;
      const std::string line = std::to_string(entry.lineNumber);
      if (const auto first = listed.find(entry.name); first != listed.end()) {
        Add(path, Fill(af::kListedTwice,
                       {{"manifest", kManifestName}, {"first", std::to_string(first->second)}, {"line", line}}));
        continue;
      }
      listed.emplace(entry.name, entry.lineNumber);
      // files holds bare names from the folder, so an entry whose name contains a path finds no
      // match and counts as missing without being opened.
      if (files.count(entry.name) == 0) {
        Add(path, Fill(af::kMissing, {{"line", line}}));
        continue;
      }
      std::string digest;
      // A failed read has its own finding already; comparing the digest left empty would add a
      // second one.
      if (ReadOne(entry.name, digest) && digest != entry.digest) {
        Add(path, Fill(af::kChanged, {{"line", line}}));
      }
    }
    for (const std::string& name : files) {
      // Files without an entry are read as well, so that a readout among them gets its check byte
      // tested and takes its place in the continuity.
      if (listed.count(name) != 0) continue;
      Add(folder_ + name, Fill(af::kNotListed, {{"manifest", kManifestName}}));
      std::string ignored;
      ReadOne(name, ignored);
    }
    CheckContinuity();
    return findings_;
  }

 private:
  void Add(const std::string& file, std::string text) { findings_.push_back({file, std::move(text)}); }

  // Every entry's chain line must follow from the one before it; each break
  // is named once and the check goes on from the value that stands there.
  void CheckChain(const Manifest& manifest) {
    std::string chain(kChainStart);
    for (const ManifestEntry& entry : manifest.entries) {
      const std::string expected = NextChainValue(chain, entry.line);
      const std::string path = folder_ + entry.name;
      if (entry.chain.empty()) {
        Add(path, Fill(af::kChainLinkMissing, {{"line", std::to_string(entry.lineNumber)}}));
        // With no stored value the computed one carries on, so an absent chain line does not make
        // the following entries look broken.
        chain = expected;
        continue;
      }
      if (entry.chain != expected) {
        Add(path, Fill(af::kChainBroken, {{"line", std::to_string(entry.lineNumber)}}));
      }
      // Say the line of entry 2 was altered: its chain value no longer fits and is reported, while
      // entry 3 is computed from the value stored after entry 2 and still fits.
      chain = entry.chain;
    }
  }

  // Reads a file once: its digest, and for a readout its check byte and
  // what the continuity needs.
  bool ReadOne(const std::string& name, std::string& digest) {
    const std::string path = folder_ + name;
    std::vector<uint8_t> bytes;
    const bool readout = name.ends_with(".GOBD");
    const bool read = Sha256OfFile(path, digest, readout ? &bytes : nullptr);
    if (progress_) progress_(++done_, total_);
    if (!read) {
      Add(path, Unreadable(errno));
      return false;
    }
    if (!readout) return true;
    const ReadoutFacts facts = ReadoutFactsOf(bytes);
    // A readout gets at most one of these findings. With a wrong size or check byte it stays out
    // of readouts_, because its times and numbers cannot be relied on; without a time record it
    // stays out silently, having no place in the order.
    if (!facts.readoutSize) {
      Add(path, Fill(af::kNoReadout,
                     {{"size", std::to_string(bytes.size())}, {"readoutSize", std::to_string(kReadoutFileSize)}}));
    } else if (!facts.checkByteRight) {
      Add(path, std::string(af::kCheckByteWrong));
    } else if (facts.dated) {
      readouts_.push_back({path, facts});
    }
    return true;
  }

  // Each device's readouts, by time, follow each other without overlap,
  // and their report numbers without a gap.
  void CheckContinuity() {
    // Brings a device's readouts together in time order, so that the loop below can compare
    // neighbours.
    std::stable_sort(readouts_.begin(), readouts_.end(), [](const StoredReadout& a, const StoredReadout& b) {
      if (a.facts.device != b.facts.device) return a.facts.device < b.facts.device;
      if (a.facts.firstTime != b.facts.firstTime) return a.facts.firstTime < b.facts.firstTime;
      return a.facts.lastTime < b.facts.lastTime;
    });
    for (std::size_t i = 1; i < readouts_.size(); ++i) {
      const StoredReadout& before = readouts_[i - 1];
      const StoredReadout& after = readouts_[i];
      if (before.facts.device != after.facts.device) continue;
      const std::string device = std::to_string(after.facts.device);
      // Touching is allowed: after a readout ending at second 1000, one beginning at 1000 passes
      // and one beginning at 999 overlaps.
      if (after.facts.firstTime < before.facts.lastTime) {
        Add(after.file, Fill(af::kOverlaps, {{"other", NameOf(before.file)},
                                             {"device", device},
                                             {"first", ArchiveTimeText(after.facts.firstTime)},
                                             {"otherLast", ArchiveTimeText(before.facts.lastTime)}}));
      }
      const uint32_t from = before.facts.reportNumber;
      const uint32_t to = after.facts.reportNumber;
      // After report number 7 both 7 and 8 pass; 9 leaves a gap and 6 runs backwards.
      if (to > from + 1 || to < from) {
        Add(after.file, Fill(af::kReportNumberJumps, {{"from", std::to_string(from)},
                                                      {"other", NameOf(before.file)},
                                                      {"to", std::to_string(to)},
                                                      {"device", device}}));
      }
    }
  }

  static std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

  std::string folder_;
  // A reference, not a copy: the function must outlive this object, which VerifyArchiveFolder
  // keeps for a single expression.
  const ArchiveProgress& progress_;
  std::vector<ArchiveFinding> findings_;
  std::vector<StoredReadout> readouts_;
  std::size_t done_ = 0;
  std::size_t total_ = 0;
};

}  // namespace

ReadoutFacts ReadoutFactsOf(const std::vector<uint8_t>& bytes) {
  ReadoutFacts facts;
  facts.readoutSize = bytes.size() == kReadoutFileSize;
  // The offsets used below belong to a whole readout, so another size returns here with the
  // remaining facts at their defaults.
  if (!facts.readoutSize) return facts;
  unsigned sum = 0;
  // The last byte is the check byte and stays out of the sum, of which the low eight bits count: a
  // sum of 0x1234 asks for 0x34. A mismatch does not stop the other facts from being filled in.
  for (std::size_t i = 0; i + 1 < kReadoutFileSize; ++i) sum += bytes[i];
  facts.checkByteRight = static_cast<uint8_t>(sum) == bytes[kReadoutFileSize - 1];
  facts.device = VotedU16(bytes, mem::kSystemBlock + sys::kDeviceNumber);
  facts.reportNumber = VotedU32(bytes, mem::kSystemBlock + sys::kReportNumber);
  // The stored count comes from the file and can be anything up to 65535; the cap keeps the loop
  // within the journal's capacity.
  const std::size_t count =
      std::min<std::size_t>(VotedU16(bytes, mem::kSystemBlock + sys::kJournalCount), mem::kJournalCapacity);
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* entry = &bytes[mem::kJournal + i * mem::kJournalRecordSize];
    if (entry[0] == record::kDataCleared) break;
    if (entry[0] != record::kTime) continue;
    const uint32_t time = LoadU32(entry + 1);
    // firstTime starts at 0, which would win in min, so the first time record sets it; lastTime
    // can start at 0, which loses in max. The records need not be in time order.
    if (!facts.dated) facts.firstTime = time;
    facts.firstTime = std::min(facts.firstTime, time);
    facts.lastTime = std::max(facts.lastTime, time);
    facts.dated = true;
  }
  return facts;
}

std::string ArchiveTimeText(uint32_t seconds) {
  uint8_t date[kBrokenDownTimeSize] = {};
  DateFromSeconds(seconds, date);
  char text[32];
  // The year is an offset from 1970, so 54 prints as 2024. The braces make the bytes unsigned, as
  // %u expects; a plain uint8_t would be passed as int.
  std::snprintf(text, sizeof text, "%02u.%02u.%04u %02u:%02u:%02u", unsigned{date[kTimeDay]},
                unsigned{date[kTimeMonth]}, date[kTimeYear] + 1970u, unsigned{date[kTimeHour]},
                unsigned{date[kTimeMinute]}, unsigned{date[kTimeSecond]});
  return text;
}

std::vector<ArchiveFinding> VerifyArchiveFolder(const std::string& folder, const ArchiveProgress& progress) {
  return FolderCheck(folder, progress).Run();
}

// The original is represented by its manifest; its files are not opened here. The copy's files are
// held against those entries first, then the copy's manifest.
std::vector<ArchiveFinding> CompareArchiveCopy(const std::string& copy, const std::string& folder,
                                               const ArchiveProgress& progress) {
  std::vector<ArchiveFinding> findings;
  const std::string original = ArchiveFolderPath(folder);
  const std::string copied = ArchiveFolderPath(copy);
  const std::string manifestName(kManifestName);
  Manifest originalManifest;
  Manifest copyManifest;
  bool exists = false;
  if (!ReadManifest(original, originalManifest, exists) || !exists) {
    findings.push_back({original + manifestName, exists ? Unreadable(errno) : std::string(af::kManifestAbsent)});
    return findings;
  }
  // The copy's files can be judged without its own manifest, so the run goes on; with no entries
  // read, the names the original lists are also reported below as lacking in that manifest.
  if (!ReadManifest(copied, copyManifest, exists) || !exists) {
    findings.push_back({copied + manifestName, exists ? Unreadable(errno) : std::string(af::kAbsentInCopy)});
  }
  std::set<std::string> files;
  if (!FilesOf(copied, files)) {
    findings.push_back({copied, Unreadable(errno)});
    return findings;
  }
  std::map<std::string, std::string> wanted;  // name -> digest, as the original lists them
  for (const ManifestEntry& entry : originalManifest.entries) wanted.emplace(entry.name, entry.digest);
  std::map<std::string, std::string> listed;
  for (const ManifestEntry& entry : copyManifest.entries) listed.emplace(entry.name, entry.digest);
  std::size_t done = 0;
  for (const std::string& name : files) {
    std::string digest;
    const bool read = Sha256OfFile(copied + name, digest);
    if (progress) progress(++done, files.size());
    const auto it = wanted.find(name);
    if (!read) {
      findings.push_back({copied + name, Unreadable(errno)});
    } else if (it == wanted.end()) {
      findings.push_back({copied + name, std::string(af::kOnlyInCopy)});
    } else if (digest != it->second) {
      findings.push_back({copied + name, std::string(af::kDiffersFromOriginal)});
    }
  }
  for (const auto& [name, digest] : wanted) {
    // A name can give two findings, one for the missing file and one for the copy's manifest,
    // which is judged separately.
    if (files.count(name) == 0) findings.push_back({copied + name, std::string(af::kAbsentInCopy)});
    const auto it = listed.find(name);
    if (it == listed.end()) {
      findings.push_back({copied + manifestName, Fill(af::kCopyManifestLacks, {{"file", name}})});
    } else if (it->second != digest) {
      findings.push_back({copied + manifestName, Fill(af::kCopyManifestOtherDigest, {{"file", name}})});
    }
  }
  for (const auto& [name, digest] : listed) {
    // If the copy holds a file of that name, the loop over files has named it already.
    if (wanted.count(name) == 0 && files.count(name) == 0) {
      findings.push_back({copied + manifestName, Fill(af::kCopyManifestExtra, {{"file", name}})});
    }
  }
  return findings;
}

}  // namespace ferli
