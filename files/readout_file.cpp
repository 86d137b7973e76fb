// SPDX-License-Identifier: GPL-3.0-or-later
#include "readout_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "csv_evaluation.h"
#include "device_text.h"
#include "durable_file.h"
#include "fill.h"
#include "majority_repair.h"
#include "pc_text.h"
#include "program_texts.h"
#include "register_image.h"
#include "windows1252.h"

namespace ferli {

namespace {

constexpr std::size_t kDataBytes = kReadoutFileSize - 1;  // bytes 0..65534, the check byte follows
constexpr std::size_t kCheckByte = kReadoutFileSize - 1;
constexpr uint8_t kShortForm = 1;
constexpr uint8_t kStoredForm = 2;

// A readout in work: DeviceMemory followed by DataSetStore, 65536 bytes.
using ReadoutBytes = std::vector<uint8_t>;

std::string SystemReason(int error) { return std::strerror(error); }

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

bool ReadAll(int fd, uint8_t* into, std::size_t wanted, std::size_t& got) {
  got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(fd, into + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// The first 65536 bytes of a regular file, the rest 0; size is how many the
// file had of them. The open never blocks (a FIFO is refused, not waited
// for). False when the file cannot be opened or read.
bool ReadRegularReadout(const std::string& path, bool followLink, ReadoutBytes& bytes, std::size_t& size,
                        FileIdentity* identity) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return false;
  struct stat status {};
  bytes.assign(kReadoutFileSize, 0);
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (ok && identity != nullptr) *identity = IdentityOf(status);
  ok = ok && ReadAll(fd, bytes.data(), kReadoutFileSize, size);
  ::close(fd);
  return ok;
}

bool ReadReadout(const std::string& path, ReadoutBytes& bytes, std::size_t& size) {
  return ReadRegularReadout(path, true, bytes, size, nullptr);
}

uint8_t SumOfData(const ReadoutBytes& bytes) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < kDataBytes; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum);
}

void SwapU16(uint8_t* at) { std::swap(at[0], at[1]); }

void ReverseU32(uint8_t* at) {
  std::swap(at[0], at[3]);
  std::swap(at[1], at[2]);
}

// Every u16 at base + from, base + from + 2, ... below base + to.
void SwapU16Range(uint8_t* base, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at + 2 <= to; at += 2) SwapU16(base + at);
}

// The journal of a big-endian register: records 0..count-1, stopping after
// a data-cleared record. The first item record after a time record is in
// full form and carries a u16 price in bytes 3 and 4; later item records are
// compact and hold no multi-byte number.
void ConvertJournal(uint8_t* device, std::size_t count) {
  bool fullFormNext = false;
  for (std::size_t i = 0; i < count; ++i) {
    uint8_t* entry = device + mem::kJournal + mem::kJournalRecordSize * i;
    switch (entry[0]) {
      case record::kTime:
        ReverseU32(entry + 1);
        fullFormNext = true;
        break;
      case record::kDemo:
      case record::kAllCountersCleared:
      case record::kOperatorCleared: break;
      case record::kDataCleared: return;
      case record::kCashIn:
      case record::kCashOut:
      case record::kReportNumber: ReverseU32(entry + 1); break;
      default:  // an item
        if (fullFormNext) {
          std::swap(entry[3], entry[4]);
          fullFormNext = false;
        }
        break;
    }
  }
}

}  // namespace

void ConvertBigEndian(uint8_t* device, bool restoreJournal) {
  // PIN, voucher counter, commission and the u16 after them.
  SwapU16Range(device, mem::kPin, mem::kReadoutIdentifier);
  // CounterTable, prices and combination prices: u16 triples back to back.
  SwapU16Range(device, mem::kCounterTable, mem::kPriceTable);
  SwapU16Range(device, mem::kPriceTable, mem::kCombinationPrices);
  SwapU16Range(device, mem::kCombinationPrices, mem::kOperatorTotals);
  ReverseU32(device + mem::kExchangeRate);

  uint8_t* system = device + mem::kSystemBlock;
  SwapU16Range(system, 258, 298);  // temperatures .. journal count and the reserved u16 after it
  SwapU16(system + sys::kSoftwareVersion);
  for (std::size_t at : {442u, 450u, 454u, 458u, 462u, 466u}) ReverseU32(system + at);
  // The u32 triples at 470 and 518 are reserved and stay as they are.
  for (std::size_t at = 482; at <= 514; at += 4) ReverseU32(system + at);
  for (std::size_t at = 530; at <= 562; at += 4) ReverseU32(system + at);
  for (std::size_t k = 0; k <= 10; ++k) SwapU16Range(system, 572 + 12 * k, 572 + 12 * k + 6);

  // The count comes from the line: never take more records than the journal holds.
  const std::size_t count = restoreJournal ? mem::kJournalCapacity : LoadU16(system + sys::kJournalCount);
  ConvertJournal(device, std::min<std::size_t>(count, mem::kJournalCapacity));
}

namespace {

std::string CompletedFolder(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

bool ForbiddenInName(unsigned char c) {
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|': return true;
    default: return c < 0x20 || c == 0x7F;
  }
}

// Windows-1252 bytes without a character of their own: control codes in UTF-8.
bool UnassignedPcByte(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// The tenant text of the first receipt heading line, in PC characters.
std::string TenantText(const uint8_t* line) {
  constexpr std::size_t kCharacters = prog::kTextSize - 1;
  if (line[0] == 0) return "OHNE_MIETERTEXT";
  std::size_t end = 0;
  while (end < kCharacters && line[end] != 0) ++end;
  std::size_t start = 0;
  while (start < end && line[start] == ' ') ++start;
  const bool blanksOnly = start == end;  // kept as they are
  std::string text;
  for (std::size_t i = blanksOnly ? 0 : start; i < end; ++i) {
    text += static_cast<char>(DeviceToPcChar(line[i]));
  }
  if (!blanksOnly) std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

std::string_view AsText(const ReadoutBytes& bytes, std::size_t from, std::size_t count) {
  return {reinterpret_cast<const char*>(bytes.data() + from), count};
}

// Brings readout bytes (65536) into the ReadoutFile layout.
void ConvertReadoutBytes(ReadoutBytes& bytes, bool restoreJournal) {
  uint8_t* device = bytes.data();
  if (device[0] == kShortForm) ConvertBigEndian(device, restoreJournal);
  device[0] = kStoredForm;
  std::copy(kReadoutIdentifier.begin(), kReadoutIdentifier.end(), device + mem::kReadoutIdentifier);
  // The last DataSetStore byte is not part of the file: the check byte takes its place.
  bytes[kCheckByte] = SumOfData(bytes);
}

// One buffer serves every load of a readout file, so that a load neither
// allocates nor touches fresh pages.
ReadoutBytes& LoadBuffer() {
  static thread_local ReadoutBytes bytes;
  return bytes;
}

// The DeviceMemory of readout bytes (65536).
std::span<const uint8_t, mem::kDeviceMemorySize> DeviceMemoryOf(const ReadoutBytes& bytes) {
  return std::span<const uint8_t, mem::kDeviceMemorySize>(bytes.data(), mem::kDeviceMemorySize);
}

void LoadReadoutBytes(const ReadoutBytes& bytes) {
  std::copy_n(bytes.begin(), mem::kDeviceMemorySize, gImage.deviceMemory.begin());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(mem::kDeviceMemorySize), mem::kDataSetStoreSize,
              gImage.dataSetStore.begin());
  // The stored areas, as a power-up loads them; the run state (and with it
  // the register's current time) stays.
  LoadStoredAreas();
}

// Writes bytes into a new file at path, syncs it and reads it back through
// the same descriptor. On failure the file is gone again and reason says why.
bool WriteNewFile(const std::string& path, std::string_view bytes, FileIdentity& identity, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = SystemReason(errno);
    return false;
  }
  std::string_view rest = bytes;
  bool ok = true;
  while (ok && !rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(written));
  }
  ok = ok && ::fsync(fd) == 0;
  std::vector<uint8_t> back(bytes.size() + 1);
  std::size_t got = 0;
  ok = ok && ::lseek(fd, 0, SEEK_SET) == 0 && ReadAll(fd, back.data(), back.size(), got);
  if (ok && (got != bytes.size() || !std::equal(bytes.begin(), bytes.end(), back.begin(),
                                                [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))) {
    errno = EIO;
    ok = false;
  }
  struct stat status {};
  ok = ok && ::fstat(fd, &status) == 0;
  if (!ok) reason = SystemReason(errno);
  if (::close(fd) != 0 && ok) {
    reason = SystemReason(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(path.c_str());
    return false;
  }
  identity = IdentityOf(status);
  return true;
}

bool SameFile(const std::string& path, const FileIdentity& identity) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && IdentityOf(status) == identity;
}

// Final names of a readout's files.
struct FinalNames {
  std::string readout;
  std::string evaluation;
  bool dated = false;  // a .GOBD, read-only
};

// The names come from the first receipt heading line and the device number
// of the memory as the evaluation read it (an empty heading reads "_" while
// restoring).
FinalNames FinalNamesFor(const std::string& folder, const RegisterMemory& memory, const std::string& firstTime,
                         const std::string& lastTime) {
  FinalNames names;
  names.dated = !firstTime.empty() && !lastTime.empty();
  const std::string base =
      CompletedFolder(folder) + FormReadoutName(memory.HeadingLine(0), firstTime, lastTime, memory.DeviceNumber());
  names.evaluation = base + ".csv";
  names.readout = base + (names.dated ? ".GOBD" : ".fer");
  return names;
}

// Gives the evaluation and then the readout their final names, never
// replacing a file. The evaluation gets its final name as a second link
// first: a store that is interrupted before the readout is named leaves the
// temporary evaluation with two links, by which the next readout recognises
// the final one as its own (RemoveLeftoverTemporaries). When the readout
// cannot be named, the evaluation's final name goes again.
void MoveToFinalNames(const std::string& readout, const std::string& evaluation, const FinalNames& names,
                      ReadoutStoreReport& report) {
  auto fail = [&report](int result, const std::string& taken) {
    report.result = result;
    report.reason = SystemReason(errno);
    if (errno == EEXIST) report.takenName = taken;
  };
  if (names.dated && !MarkReadOnly(readout)) return fail(kReadoutNotMarked, {});
  bool linked = ::link(evaluation.c_str(), names.evaluation.c_str()) == 0;
  if (!linked && errno == EEXIST) return fail(kEvaluationNotMoved, names.evaluation);
  // A file system without a second link: the evaluation is moved instead.
  if (!linked && !MoveWithoutReplacing(evaluation, names.evaluation))
    return fail(kEvaluationNotMoved, names.evaluation);
  if (!MoveWithoutReplacing(readout, names.readout)) {
    fail(kReadoutNotMoved, names.readout);
    if (linked) {
      ::unlink(names.evaluation.c_str());
    } else {
      MoveWithoutReplacing(names.evaluation, evaluation);
    }
    SyncFolder(evaluation);
    return;
  }
  if (linked) ::unlink(evaluation.c_str());
  SyncFolder(names.readout);
  report.readout = names.readout;
  report.evaluation = names.evaluation;
}

bool IsTemporaryName(const char* name) { return IsTemporaryReadoutName(name); }

bool OwnRegularFile(const struct stat& status) { return S_ISREG(status.st_mode) && status.st_uid == ::geteuid(); }

// The final evaluations that are further links of a temporary evaluation
// and whose readout was never named.
void RemoveOrphanedEvaluations(int folder, const struct stat& temporary) {
  DIR* entries = ::fdopendir(::dup(folder));
  if (entries == nullptr) return;
  ::rewinddir(entries);  // the duplicate shares the position of an earlier listing
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (IsTemporaryName(name.c_str()) || !name.ends_with(".csv")) continue;
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (IdentityOf(status) != IdentityOf(temporary)) continue;
    const std::string base = name.substr(0, name.size() - 4);
    struct stat readout {};
    const bool named = ::fstatat(folder, (base + ".GOBD").c_str(), &readout, AT_SYMLINK_NOFOLLOW) == 0 ||
                       ::fstatat(folder, (base + ".fer").c_str(), &readout, AT_SYMLINK_NOFOLLOW) == 0;
    if (!named) ::unlinkat(folder, name.c_str(), 0);
  }
  ::closedir(entries);
}

// One entry for each value the register votes at power-up: where its first
// copy lies in DeviceMemory, its width and its name.
struct VotedValue {
  std::size_t offset;
  std::size_t width;
  std::string name;
  bool counter = false;
};

std::vector<VotedValue> VotedValues() {
  std::vector<VotedValue> values;
  namespace vv = texts::voted_values;
  using texts::Fill;
  using texts::Pc;
  auto system = [](std::size_t at) { return mem::kSystemBlock + at; };
  auto systemValue = [](std::size_t at) { return Fill(Pc<vv::kSystemValue>, {{"offset", std::to_string(at)}}); };
  values.push_back({system(sys::kDemoMode), 1, std::string(Pc<vv::kDemoMode>)});
  values.push_back({prog::kCurrentPriceLevel, 1, std::string(Pc<vv::kPriceLevel>)});
  values.push_back({prog::kCurrentOperator, 1, std::string(Pc<vv::kOperator>)});
  for (const std::size_t at : kVotedSystemU8) values.push_back({system(at), 1, systemValue(at)});
  values.push_back({mem::kCommission, 2, std::string(Pc<vv::kCommission>)});
  for (const std::size_t at : kVotedSystemU16) values.push_back({system(at), 2, systemValue(at)});
  values.push_back({mem::kPin, 2, std::string(Pc<vv::kPin>)});
  values.push_back({mem::kVoucherCounter, 2, std::string(Pc<vv::kVoucherCounter>)});
  for (const std::size_t at : kVotedSystemU32) values.push_back({system(at), 4, systemValue(at)});
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      for (unsigned c = 0; c < mem::kCounterColumns; ++c) {
        const std::size_t at = mem::kCounterTable + mem::kCountersPerOperator * o + mem::kCountersPerArticle * a +
                               mem::kCounterEntrySize * c;
        values.push_back({at, 2,
                          Fill(Pc<vv::kCounter>, {{"operator", std::to_string(o)},
                                                  {"article", std::to_string(a + 1)},
                                                  {"column", std::to_string(c + 1)}}),
                          true});
      }
    }
  }
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    for (unsigned level = 0; level < 3; ++level) {
      values.push_back(
          {mem::kPriceTable + 18 * a + 6 * level, 2,
           Fill(Pc<vv::kPrice>, {{"article", std::to_string(a + 1)}, {"level", std::to_string(level + 1)}})});
    }
  }
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    values.push_back(
        {mem::kCombinationPrices + 6 * a, 2, Fill(Pc<vv::kCombinationPrice>, {{"article", std::to_string(a + 1)}})});
  }
  return values;
}

// A number of the readout in the register's byte order: big-endian in a
// short-form readout.
uint32_t ReadoutNumber(const uint8_t* at, std::size_t width, bool bigEndian) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const uint8_t byte = bigEndian ? at[i] : at[width - 1 - i];
    value = (value << 8) | byte;
  }
  return value;
}

}  // namespace

int TestReadoutChecksum(const std::vector<uint8_t>& bytes, std::size_t size) {
  // A file without its check byte (shorter than 65536 bytes) never matches.
  if (size == kReadoutFileSize && bytes.size() == kReadoutFileSize && SumOfData(bytes) == bytes[kCheckByte]) {
    return kChecksumRight;
  }
  SetLine1("CHECKSUM FEHLER");
  ShowNow();
  return kChecksumWrong;
}

int TestReadoutChecksum(const std::string& path) {
  ReadoutBytes bytes;
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size)) return kChecksumNoFile;
  return TestReadoutChecksum(bytes, size);
}

int TestReadoutIdentifier(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < mem::kReadoutIdentifier + kReadoutIdentifier.size()) return kIdentifierWrong;
  const bool same = std::equal(kReadoutIdentifier.begin(), kReadoutIdentifier.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(mem::kReadoutIdentifier));
  return same ? kIdentifierRight : kIdentifierWrong;
}

int TestReadoutIdentifier(const std::string& path) {
  ReadoutBytes bytes;
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size)) return kIdentifierNoFile;
  return TestReadoutIdentifier(bytes);
}

ConvertResult ConvertReadout(const std::string& path, const std::string& folder, bool restoreJournal) {
  if (folder.empty()) return ConvertResult::Skipped;
  ReadoutBytes bytes;
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size) || size < kShortestConvertibleReadout) return ConvertResult::Skipped;
  ConvertReadoutBytes(bytes, restoreJournal);
  return ReplaceFileDurably(path, AsText(bytes, 0, kReadoutFileSize)) ? ConvertResult::Converted
                                                                      : ConvertResult::WriteFailed;
}

bool LoadReadout(const std::string& path) {
  ReadoutBytes& bytes = LoadBuffer();
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size)) return false;
  LoadReadoutBytes(bytes);
  return true;
}

void LoadReadout(const std::vector<uint8_t>& bytes) {
  ReadoutBytes whole(kReadoutFileSize, 0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), kReadoutFileSize), whole.begin());
  LoadReadoutBytes(whole);
}

std::string EvaluationPathOf(const std::string& readoutPath) {
#ifdef _WIN32
  const std::size_t slash = readoutPath.find_last_of("/\\");
#else
  const std::size_t slash = readoutPath.find_last_of('/');
#endif
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t mark = readoutPath.find(".GOBD", nameStart);
  if (mark == std::string::npos) return {};
  return readoutPath.substr(0, mark) + ".csv";
}

namespace {

bool IsRegularFile(const std::string& path, struct stat& status) {
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool CarriesNoWriteBit(const struct stat& status) {
  return (status.st_mode & static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

EvaluationKeeping EvaluationKeepingOf(const std::string& evaluationPath, const std::string& readoutPath) {
  struct stat evaluation {};
  if (!IsRegularFile(evaluationPath, evaluation)) return EvaluationKeeping::kReplaceable;
  struct stat readout {};
  if (IsRegularFile(readoutPath, readout) && CarriesNoWriteBit(readout)) return EvaluationKeeping::kStoredReadout;
  if (CarriesNoWriteBit(evaluation) || ::faccessat(AT_FDCWD, evaluationPath.c_str(), W_OK, AT_EACCESS) != 0) {
    return EvaluationKeeping::kReadOnly;
  }
  return EvaluationKeeping::kReplaceable;
}

std::string FormReadoutName(const uint8_t* headingLine, std::string_view firstTime, std::string_view lastTime,
                            uint16_t deviceNumber) {
  std::string name = TenantText(headingLine);
  const bool dated = !firstTime.empty() && !lastTime.empty();
  if (dated) {
    name.append("_").append(firstTime).append("_").append(lastTime);
  } else {
    name.append("_OHNE_EINZELDATEN");
  }
  name.append("_").append(std::to_string(deviceNumber));
  // Nothing of the register's text may lead out of the readout folder.
  std::replace_if(
      name.begin(), name.end(),
      [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return ForbiddenInName(byte) || UnassignedPcByte(byte);
      },
      '_');
  if (name.starts_with(kOwnNameStem)) name.insert(0, "_");
  return Windows1252ToUtf8(name);
}

bool IsTemporaryReadoutName(std::string_view name) {
  for (const std::string_view own : {kTemporaryReadoutName, kTemporaryArchiveName, kTemporaryEvaluationName}) {
    if (name == own || IsScratchNameOf(name, own)) return true;
  }
  return false;
}

int NameReadoutFiles(const std::string& temporaryReadout, const std::string& firstTime, const std::string& lastTime,
                     const std::string& folder) {
  const std::string temporaryEvaluation = EvaluationPathOf(temporaryReadout);
  if (temporaryEvaluation.empty()) return kEvaluationNotMoved;
  ReadoutStoreReport report;
  const DeviceMemoryBytes held = HeldDeviceMemory();
  const RegisterMemory memory(held, false);
  MoveToFinalNames(temporaryReadout, temporaryEvaluation, FinalNamesFor(folder, memory, firstTime, lastTime), report);
  return report.result;
}

int FinishReadout(const std::string& name, const std::string& folder, bool restoreJournal) {
  if (!folder.empty()) {
    const std::string path = CompletedFolder(folder) + name;
    ReadoutBytes bytes;
    std::size_t size = 0;
    FileIdentity identity;
    if (!ReadReceivedReadout(path, bytes, size, identity)) return kReadoutNotConverted;
    const ReadoutStoreReport report = StoreReceivedReadout(bytes, size, folder, restoreJournal);
    if (report.result == kReadoutStored && SameFile(path, identity)) ::unlink(path.c_str());
    return report.result;
  }
  ReadoutBytes& bytes = LoadBuffer();
  std::size_t size = 0;
  if (!ReadReadout(name, bytes, size)) return kReadoutNotLoaded;
  LoadReadoutBytes(bytes);
  DeriveConfiguration();
  EvaluationTimes times;
  const std::string evaluationPath = EvaluationPathOf(name);
  if (!evaluationPath.empty()) {
    if (restoreJournal) MarkEmptyNamesForRestoring();
    const std::string evaluation = BuildEvaluation(DeviceMemoryOf(bytes), restoreJournal, times);
    if (EvaluationKeepingOf(evaluationPath, name) != EvaluationKeeping::kReplaceable) {
      // A kept evaluation that already holds these bytes needs nothing.
      return FileHolds(evaluationPath, evaluation) ? kReadoutStored : kEvaluationKept;
    }
    if (!ReplaceFileDurably(evaluationPath, evaluation)) return kEvaluationNotWritten;
  }
  return kReadoutStored;
}

bool ReadoutFolderLock::Take(const std::string& folder, std::string& reason) {
  if (fd_ >= 0 && folder == folder_) return true;
  Release();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    reason = SystemReason(errno);
    return false;
  }
  if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    reason = SystemReason(errno);
    ::close(fd);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A file system without locks still takes readouts; every file of a
    // store is created exclusively all the same.
    if (errno == EWOULDBLOCK) {
      reason = texts::Pc<texts::readout_notices::kFolderBusy>;
      ::close(fd);
      return false;
    }
  }
  fd_ = fd;
  folder_ = folder;
  return true;
}

void ReadoutFolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // ends the lock
  fd_ = -1;
  folder_.clear();
}

int CreateNewFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
}

bool ReadReceivedReadout(const std::string& path, std::vector<uint8_t>& bytes, std::size_t& size,
                         FileIdentity& identity) {
  return ReadRegularReadout(path, false, bytes, size, &identity);
}

void RemoveLeftoverTemporaries(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<std::string> leftovers;
  if (DIR* entries = ::fdopendir(::dup(fd))) {
    while (const dirent* entry = ::readdir(entries)) {
      if (IsTemporaryName(entry->d_name)) leftovers.emplace_back(entry->d_name);
    }
    ::closedir(entries);
  }
  for (const std::string& name : leftovers) {
    struct stat status {};
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !OwnRegularFile(status)) continue;
    if (status.st_nlink > 1) RemoveOrphanedEvaluations(fd, status);
    ::unlinkat(fd, name.c_str(), 0);
  }
  ::fsync(fd);
  ::close(fd);
}

ReadoutStoreReport StoreReceivedReadout(const std::vector<uint8_t>& received, std::size_t size,
                                        const std::string& folder, bool restoreJournal) {
  ReadoutStoreReport report;
  if (size < kShortestConvertibleReadout || received.size() < kReadoutFileSize) {
    report.result = kReadoutNotConverted;
    return report;
  }
  ReadoutBytes bytes(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(kReadoutFileSize));
  ConvertReadoutBytes(bytes, restoreJournal);
  LoadReadoutBytes(bytes);
  DeriveConfiguration();
  if (restoreJournal) MarkEmptyNamesForRestoring();
  EvaluationTimes times;
  const RegisterMemory memory(DeviceMemoryOf(bytes), restoreJournal);
  const std::string evaluation = BuildEvaluation(memory, times);
  const FinalNames names = FinalNamesFor(folder, memory, times.firstRecordTime, times.lastRecordTime);

  const std::string readoutFile = CompletedFolder(folder) + std::string(kTemporaryArchiveName);
  const std::string evaluationFile = CompletedFolder(folder) + std::string(kTemporaryEvaluationName);
  FileIdentity written;
  FileIdentity ignored;
  if (!WriteNewFile(readoutFile, AsText(bytes, 0, kReadoutFileSize), written, report.reason)) {
    report.result = kReadoutNotConverted;
    return report;
  }
  if (!WriteNewFile(evaluationFile, evaluation, ignored, report.reason)) {
    ::unlink(readoutFile.c_str());
    report.result = kEvaluationNotWritten;
    return report;
  }
  MoveToFinalNames(readoutFile, evaluationFile, names, report);
  if (report.result == kReadoutStored && !SameFile(names.readout, written)) {
    // Something else took the work file's place: what carries the final
    // name is not what was tested and written.
    report.result = kReadoutNotMoved;
    report.reason = texts::Pc<texts::readout_notices::kReplacedWhileStoring>;
  }
  if (report.result != kReadoutStored) {
    ::unlink(readoutFile.c_str());
    ::unlink(evaluationFile.c_str());
  }
  return report;
}

std::vector<TripleDisagreement> FindTripleDisagreements(std::span<const uint8_t> readout) {
  std::vector<TripleDisagreement> found;
  if (readout.size() < mem::kDeviceMemorySize) return found;
  const bool bigEndian = readout[0] == kShortForm;
  const bool demoMode = readout[mem::kSystemBlock + sys::kDemoMode] == 1;
  static const std::vector<VotedValue> kValues = VotedValues();
  for (const VotedValue& v : kValues) {
    const uint8_t* at = readout.data() + v.offset;
    TripleDisagreement d{v.name, {}};
    for (std::size_t copy = 0; copy < 3; ++copy)
      d.copies[copy] = ReadoutNumber(at + copy * v.width, v.width, bigEndian);
    const auto [a, b, c] = d.copies;
    if (a == b && b == c) continue;
    // Demo-mode bookings and their clearing change only the first copy.
    if (v.counter && demoMode && b == c) continue;
    found.push_back(std::move(d));
  }
  return found;
}

std::string DescribeDisagreement(const TripleDisagreement& disagreement) {
  return disagreement.value + ": " + std::to_string(disagreement.copies[0]) + " / " +
         std::to_string(disagreement.copies[1]) + " / " + std::to_string(disagreement.copies[2]);
}

}  // namespace ferli
