// SPDX-License-Identifier: GPL-3.0-or-later
#include "programming_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "durable_file.h"
#include "register_image.h"

namespace ferli {

namespace {

// One store for the whole process: a load fills it, SetRentalNote edits it and
// WriteProgrammingFile writes it out. The last byte of a note stays 0 after each of these, so a
// note can be read as a NUL-terminated text.
std::array<std::array<uint8_t, kRentalNoteSize>, kRentalNoteCount> gRentalNotes{};

// Copies up to size bytes of the file from offset; what the file lacks is 0.
void CopyFromFile(uint8_t* target, const std::vector<uint8_t>& file, std::size_t offset, std::size_t size) {
  // An offset at or past the end gives 0 here, since the unsigned subtraction would wrap. For a
  // file of 65000 bytes and the DataSetStore at 32768, 32232 bytes are copied and the last 536
  // become 0.
  const std::size_t available = offset < file.size() ? std::min(size, file.size() - offset) : 0;
  if (available > 0) std::memcpy(target, file.data() + offset, available);
  std::memset(target + available, 0, size - available);
}

// A note that fills all 28 bytes loses its last character, so that a reader cannot run on into the
// next note.
void TerminateNotes() {
  for (auto& note : gRentalNotes) note[kRentalNoteSize - 1] = 0;
}

// Runs only for files of at least kCurrentLayoutMinimum bytes, so DeviceMemory is always complete;
// only the end of the DataSetStore and the notes can be missing.
void ReadCurrentLayout(const std::vector<uint8_t>& file) {
  CopyFromFile(gImage.deviceMemory.data(), file, 0, mem::kDeviceMemorySize);
  CopyFromFile(gImage.dataSetStore.data(), file, mem::kDeviceMemorySize, mem::kDataSetStoreSize);
  // A "#" in a note ends it, as does the end of the file.
  const std::size_t notes = mem::kDeviceMemorySize + mem::kDataSetStoreSize;
  for (std::size_t i = 0; i < kRentalNotesSize; ++i) {
    const std::size_t at = notes + i;
    const uint8_t c = at < file.size() ? file[at] : 0;
    // Only the "#" itself becomes 0. The bytes after it stay in the note, unseen by a reader that
    // stops at the NUL, and are saved again with it.
    gRentalNotes[i / kRentalNoteSize][i % kRentalNoteSize] = c == '#' ? 0 : c;
  }
  TerminateNotes();
}

// Legacy storage block offsets ("L") and their places in DeviceMemory.
namespace legacy {
constexpr std::size_t kKeyBeep = 12;
constexpr std::size_t kCommission = 13;  // three bytes, percent / 10
constexpr std::size_t kFreeReceipts = 16;
constexpr std::size_t kTurboMode = 17;
constexpr std::size_t kUnreadByte = 18;  // times 100 into the unused u16 after the commission
constexpr std::size_t kDataPresent = 19;
constexpr std::size_t kAutoPrintList = 20;
constexpr std::size_t kShowSum = 23;
constexpr std::size_t kBaseCurrency = 27;
constexpr std::size_t kSecondCurrency = 31;
constexpr std::size_t kKeyMap = 35;
constexpr std::size_t kArticles = 65;  // 30 x 37
constexpr std::size_t kArticleSize = 37;
constexpr std::size_t kCombinations = 1175;  // 30 x 31
constexpr std::size_t kCombinationSize = 31;
constexpr std::size_t kPriceLevelTexts = 2105;  // 3 x 15, 14 used
constexpr std::size_t kPriceLevelTextSize = 15;
constexpr std::size_t kHeadingLines = 2165;  // 3 x 28
constexpr std::size_t kOperators = 2249;     // 15 x 24
constexpr std::size_t kPin = 2865;           // three u16
constexpr std::size_t kPrices = 21503;       // 30 x 12 u32: 4 levels x 3 copies
constexpr std::size_t kPriceGroupSize = 48;
constexpr std::size_t kFourthPrice = 36;           // within the price group
constexpr std::size_t kCombinationPrices = 22943;  // 30 x 3 u32
constexpr std::size_t kCombinationPriceSize = 12;
constexpr std::size_t kExchangeRate = 24867;  // IEEE single

// The tables adjoin, so a wrong offset or record size stops the build: 65 + 30 * 37 = 1175. The
// last check keeps the four bytes of the rate inside the block buffer.
static_assert(kArticles + 30 * kArticleSize == kCombinations);
static_assert(kCombinations + 30 * kCombinationSize == kPriceLevelTexts);
static_assert(kPrices + 30 * kPriceGroupSize == kCombinationPrices);
static_assert(kExchangeRate + 4 <= kLegacyBlockSize);
}  // namespace legacy

// DeviceMemory 2666..2667: not read by the register, filled from old files.
constexpr std::size_t kUnusedAfterCommission = mem::kCommission + 6;

// Each differing byte sets a bit of its own, from 0x2 for byte 0 to 0x80 for byte 6. A byte the
// file lacks counts as differing, so an empty file gives 0xFE, the whole kLoadSignatureMask.
uint32_t CheckSignature(const std::vector<uint8_t>& file) {
  uint32_t flags = 0;
  for (std::size_t k = 0; k < kLegacySignature.size(); ++k) {
    if (k >= file.size() || file[k] != kLegacySignature[k]) flags |= kLoadSignatureByte0 << k;
  }
  return flags;
}

// Joins two legacy tables, articles and combinations, into one device record per article. Bytes
// 30, 31 and 35 of the legacy article are not carried over.
void ConvertArticles(const uint8_t* block, uint8_t* device) {
  for (std::size_t i = 0; i < prog::kArticleCount; ++i) {
    const uint8_t* from = block + legacy::kArticles + legacy::kArticleSize * i;
    const uint8_t* combination = block + legacy::kCombinations + legacy::kCombinationSize * i;
    uint8_t* to = device + prog::kArticles + prog::kArticleRecordSize * i;
    std::memcpy(to + art::kName, from, prog::kTextSize);
    to[art::kValidPrices] = from[28];
    to[art::kCounter] = from[29];
    to[art::kActive] = from[32];
    to[art::kNameLength] = from[33];
    to[art::kFlags] = from[34];
    to[art::kOwnIndex] = from[36];
    std::memcpy(to + art::kCombinationName, combination, prog::kTextSize);
    to[art::kHasCombination] = combination[28];
    to[art::kCombinationNameLength] = combination[29];
    to[art::kCombinationFlags] = combination[30];
  }
}

// Prices were u32 TripleValues; the register keeps the low 16 bits.
uint32_t ConvertPrices(const uint8_t* block, uint8_t* device) {
  uint32_t flags = 0;
  for (std::size_t i = 0; i < prog::kArticleCount; ++i) {
    const uint8_t* group = block + legacy::kPrices + legacy::kPriceGroupSize * i;
    // Nine values are three price levels with three copies each. The fourth level follows them at
    // byte 36 and has no place in the device table, whose groups are 18 bytes.
    for (std::size_t n = 0; n < 9; ++n) {
      // A larger price is cut without a flag: 70000 becomes 4464.
      StoreU16(device + mem::kPriceTable + 18 * i + 2 * n, static_cast<uint16_t>(LoadU32(group + 4 * n)));
    }
    // Compares the full 32 bits of the first copies. A fourth price equal to the first loses
    // nothing when dropped; a different one is reported through the flag.
    if (LoadU32(group + legacy::kFourthPrice) != LoadU32(group)) flags |= kLoadFourthPrice;
    const uint8_t* combination = block + legacy::kCombinationPrices + legacy::kCombinationPriceSize * i;
    for (std::size_t n = 0; n < 3; ++n) {
      StoreU16(device + mem::kCombinationPrices + 6 * i + 2 * n, static_cast<uint16_t>(LoadU32(combination + 4 * n)));
    }
  }
  return flags;
}

uint32_t ConvertLegacyBlock(const uint8_t* block) {
  uint8_t* device = gImage.deviceMemory.data();
  uint32_t flags = 0;

  device[prog::kKeyBeep] = block[legacy::kKeyBeep];
  for (std::size_t c = 0; c < 3; ++c) {
    // A byte of 19 becomes 190. The largest result, 2550, fits the u16. The three bytes fill the
    // three copies of the commission.
    StoreU16(device + mem::kCommission + 2 * c, static_cast<uint16_t>(block[legacy::kCommission + c] * 10u));
  }
  device[prog::kFreeReceipts] = block[legacy::kFreeReceipts];
  // The legacy value 2 is split over two device fields: the sum is shown (1) and turbo mode is off
  // (0), whatever the legacy turbo byte holds.
  const bool showSumWasTwo = block[legacy::kShowSum] == 2;
  device[prog::kTurboMode] = showSumWasTwo ? uint8_t{0} : block[legacy::kTurboMode];
  StoreU16(device + kUnusedAfterCommission, static_cast<uint16_t>(block[legacy::kUnreadByte] * 100u));
  device[prog::kDataPresent] = block[legacy::kDataPresent];
  device[prog::kAutoPrintList] = block[legacy::kAutoPrintList];
  device[prog::kShowSum] = showSumWasTwo ? uint8_t{1} : block[legacy::kShowSum];
  std::memcpy(device + prog::kBaseCurrency, block + legacy::kBaseCurrency, prog::kCurrencyNameSize);
  std::memcpy(device + prog::kSecondCurrency, block + legacy::kSecondCurrency, prog::kCurrencyNameSize);
  std::memcpy(device + prog::kKeyMap, block + legacy::kKeyMap, prog::kKeyCount);

  ConvertArticles(block, device);

  for (std::size_t k = 0; k < 3; ++k) {
    std::memcpy(device + prog::kPriceLevelTexts + prog::kPriceLevelTextSize * k,
                block + legacy::kPriceLevelTexts + legacy::kPriceLevelTextSize * k, 14);
    std::memcpy(device + prog::kHeadingLines + prog::kTextSize * k, block + legacy::kHeadingLines + prog::kTextSize * k,
                prog::kTextSize);
  }

  for (std::size_t j = 0; j < mem::kOperatorNumbers; ++j) {
    const uint8_t* from = block + legacy::kOperators + mem::kOperatorRecordSize * j;
    uint8_t* to = device + mem::kOperatorRecords + mem::kOperatorRecordSize * j;
    std::memcpy(to + op::kName, from, op::kNameSize);
    std::memcpy(to + op::kKeyNumber, from + op::kKeyNumber, 4);  // key, level, mode, privilege
    // Looks at all operator slots, with or without a key, so a load can raise this flag where
    // RecomputeCorrectionFlags later returns 0.
    if (from[op::kDefaultPriceLevel] == 3) flags |= kLoadPriceLevel4;
  }

  // Six bytes are the three u16 copies of the PIN, taken over in the same byte order.
  std::memcpy(device + mem::kPin, block + legacy::kPin, 6);
  flags |= ConvertPrices(block, device);
  const float rate = std::bit_cast<float>(LoadU32(block + legacy::kExchangeRate));
  StoreU32(device + mem::kExchangeRate, LegacyRateTimes10000(rate));
  return flags;
}

uint32_t ReadLegacyLayout(const std::vector<uint8_t>& file) {
  // The signature is checked before anything is written, so a file that fails it changes neither
  // the register image nor the notes.
  const uint32_t signature = CheckSignature(file);
  if (signature != 0) return signature;
  std::vector<uint8_t> block(kLegacyBlockSize);
  // The block is padded with 0, so a short file with a right signature is still converted. One of
  // 20000 bytes ends before the prices and the rate, which all become 0.
  CopyFromFile(block.data(), file, 0, kLegacyBlockSize);
  // The notes count only when the file holds all of them.
  if (file.size() >= kLegacyFileSize) {
    for (std::size_t k = 0; k < kRentalNoteCount; ++k) {
      // The notes start at 57725, behind the block and the ignored bytes. Unlike in the current
      // layout, a "#" stays part of the text.
      std::memcpy(gRentalNotes[k].data(), file.data() + kLegacyNotes + kRentalNoteSize * k, kRentalNoteSize);
    }
    TerminateNotes();
  }
  return ConvertLegacyBlock(block.data());
}

}  // namespace

// Small and capital umlauts share one register byte, so the case cannot be recovered. A byte
// without a counterpart passes through unchanged; IsDeviceChar tells whether the register has it.
uint8_t ToDeviceChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
  switch (c) {
    case 0xE4:
    case 0xC4: return kDeviceAUmlaut;
    case 0xF6:
    case 0xD6: return kDeviceOUmlaut;
    case 0xFC:
    case 0xDC: return kDeviceUUmlaut;
    case 0xDF: return kDeviceSharpS;
    case ',': return '.';
    default: return c;
  }
}

// Small letters and the comma pass too, so a true result does not mean that ToDeviceChar has been
// applied.
bool IsDeviceChar(uint8_t c) {
  return (c >= 0x20 && c <= 0x7E) || c == kDeviceAUmlaut || c == kDeviceOUmlaut || c == kDeviceUUmlaut ||
         c == kDeviceSharpS;
}

void ToDeviceText(char* text) {
  for (; *text != 0; ++text) *text = static_cast<char>(ToDeviceChar(static_cast<uint8_t>(*text)));
}

void ToDeviceText(uint8_t* field, std::size_t size) {
  // The size is tested before the byte, so a full field without a NUL is not read past its end.
  for (std::size_t i = 0; i < size && field[i] != 0; ++i) field[i] = ToDeviceChar(field[i]);
}

int ClassifyFile(const std::string& path) {
  // The whole path is searched, so a folder name with ".GOBD" counts as well, and a missing file
  // gets this class too.
  if (path.find(".GOBD") != std::string::npos) return kFileReadout;
  // Non-blocking, so that a pipe or a device in the path cannot stall the
  // question; nothing is read or written.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kFileUnreadable;
  struct stat status {};
  // Only a regular file can be read without waiting or without end.
  const bool isFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  if (!isFile) return kFileUnreadable;
  // The open has already proved read permission. Write permission is asked for by the effective
  // user, without opening the file for writing.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return kFileReadOnly;
  return kFileWritable;
}

uint32_t ReadProgrammingFile(const std::string& path) {
  // One buffer serves every load, so that a load neither allocates nor
  // touches fresh pages.
  static thread_local std::vector<uint8_t> file;
  if (ReadRegularFile(path, file, kFileCountLimit) != FileReading::kRead) {
    ClearRentalNotes();
    // The stored areas are loaded even after a failed read, so that the working data matches the
    // memories as they stand. On success ReadProgrammingBytes does this.
    LoadStoredAreas();
    return kLoadCannotOpen;
  }
  return ReadProgrammingBytes(file);
}

uint32_t ReadProgrammingBytes(const std::vector<uint8_t>& file) {
  ClearRentalNotes();
  uint32_t flags = 0;
  // The size alone picks the layout: 64999 bytes are taken as legacy, 65000 as current.
  if (file.size() >= kCurrentLayoutMinimum) {
    ReadCurrentLayout(file);
  } else {
    flags = ReadLegacyLayout(file);
  }
  // Must come after the conversion, because it loads from the image just filled.
  LoadStoredAreas();
  return flags;
}

// The order of the three parts must match the offsets in ReadCurrentLayout. The 65816 bytes lie
// above kCurrentLayoutMinimum, so the file is read back as current.
int WriteProgrammingFile(const std::string& path) {
  std::string bytes;
  bytes.reserve(kProgrammingFileSize);
  bytes.append(reinterpret_cast<const char*>(gImage.deviceMemory.data()), gImage.deviceMemory.size());
  bytes.append(reinterpret_cast<const char*>(gImage.dataSetStore.data()), gImage.dataSetStore.size());
  for (const auto& note : gRentalNotes) bytes.append(reinterpret_cast<const char*>(note.data()), note.size());
  return ReplaceFileAtomically(path, bytes) ? 0 : 1;
}

uint32_t LegacyRateTimes10000(float rate) {
  const double scaled = static_cast<double>(rate) * 10000.0;
  if (!(scaled > 0.0)) return 0;  // NaN, zero, negative
  // The limit is tested before the cast, because converting a double beyond the u32 range is
  // undefined in C++. A rate of 1.95583 gives 19558.
  if (scaled >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(scaled);
}

uint8_t* RentalNote(unsigned k) { return k < kRentalNoteCount ? gRentalNotes[k].data() : nullptr; }

void SetRentalNote(unsigned k, const char* text) {
  uint8_t* note = RentalNote(k);
  if (note == nullptr) return;
  // Clearing first removes the rest of a longer old text and supplies the final NUL. The text must
  // therefore not point into this same note.
  std::memset(note, 0, kRentalNoteSize);
  for (std::size_t i = 0; i + 1 < kRentalNoteSize && text[i] != 0; ++i) note[i] = static_cast<uint8_t>(text[i]);
}

void ClearRentalNotes() {
  for (auto& note : gRentalNotes) note.fill(0);
}

std::vector<std::string> LoadCorrectionLines(uint32_t correctionFlags) {
  std::vector<std::string> lines;
  if (correctionFlags == 0) return lines;
  using texts::PcLines;
  namespace lc = texts::load_corrections;
  // Flags with neither correction bit mean that the file could not be opened or its signature
  // differs, and give one notice of their own. With both bits set, the price-level lines come
  // before the fourth-price lines.
  if ((correctionFlags & (kLoadFourthPrice | kLoadPriceLevel4)) == 0) {
    return {PcLines<lc::kNotEvaluated>.begin(), PcLines<lc::kNotEvaluated>.end()};
  }
  if ((correctionFlags & kLoadPriceLevel4) != 0) {
    lines.insert(lines.end(), PcLines<lc::kPriceLevel4>.begin(), PcLines<lc::kPriceLevel4>.end());
  }
  if ((correctionFlags & kLoadFourthPrice) != 0) {
    lines.insert(lines.end(), PcLines<lc::kFourthPrice>.begin(), PcLines<lc::kFourthPrice>.end());
  }
  return lines;
}

uint32_t RecomputeCorrectionFlags() {
  for (std::size_t o = 0; o < op::kOperators; ++o) {
    const uint8_t* record = gImage.deviceMemory.data() + mem::kOperatorRecords + mem::kOperatorRecordSize * o;
    // One match decides the result. The fourth-price flag is never returned, since DeviceMemory
    // keeps no fourth price to compare.
    if (record[op::kKeyNumber] <= 254 && record[op::kDefaultPriceLevel] == 3) return kLoadPriceLevel4;
  }
  return 0;
}

}  // namespace ferli
