#include "readout_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "csv_evaluation.h"
#include "durable_file.h"
#include "register_image.h"

namespace ferli {

namespace {

constexpr std::size_t kDataBytes = kReadoutFileSize - 1;  // bytes 0..65534, the check byte follows
constexpr std::size_t kCheckByte = kReadoutFileSize - 1;
constexpr uint8_t kShortForm = 1;
constexpr uint8_t kStoredForm = 2;

// A readout in work: DeviceMemory followed by DataSetStore, 65536 bytes.
using ReadoutBytes = std::vector<uint8_t>;

// The first 65536 bytes of the file, the rest 0; size is how many the file
// had of them. False when the file cannot be opened or read.
bool ReadReadout(const std::string& path, ReadoutBytes& bytes, std::size_t& size) {
  if (!ReadWholeFile(path, bytes, kReadoutFileSize)) return false;
  size = bytes.size();
  bytes.resize(kReadoutFileSize, 0);
  return true;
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
      case record::kOperatorCleared:
        break;
      case record::kDataCleared:
        return;
      case record::kCashIn:
      case record::kCashOut:
      case record::kReportNumber:
        ReverseU32(entry + 1);
        break;
      default:  // an item
        if (fullFormNext) {
          std::swap(entry[3], entry[4]);
          fullFormNext = false;
        }
        break;
    }
  }
}

// Turns every multi-byte number of a short-form readout from big-endian into
// little-endian, field by field as the memory layout places them.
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

std::string CompletedFolder(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

bool ForbiddenInName(unsigned char c) {
  switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return c < 0x20 || c == 0x7F;
  }
}

// The tenant text of the first receipt heading line.
std::string TenantText(const uint8_t* line) {
  constexpr std::size_t kCharacters = prog::kTextSize - 1;
  if (line[0] == 0) return "OHNE_MIETERTEXT";
  std::size_t end = 0;
  while (end < kCharacters && line[end] != 0) ++end;
  std::size_t start = 0;
  while (start < end && line[start] == ' ') ++start;
  if (start == end) return std::string(reinterpret_cast<const char*>(line), end);  // blanks only: kept
  std::string text(reinterpret_cast<const char*>(line + start), end - start);
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

std::string_view AsText(const ReadoutBytes& bytes, std::size_t from, std::size_t count) {
  return {reinterpret_cast<const char*>(bytes.data() + from), count};
}

}  // namespace

int TestReadoutChecksum(const std::string& path) {
  ReadoutBytes bytes;
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size)) return kChecksumNoFile;
  // A file without its check byte (shorter than 65536 bytes) never matches.
  if (size == kReadoutFileSize && SumOfData(bytes) == bytes[kCheckByte]) return kChecksumRight;
  SetLine1("CHECKSUM FEHLER");
  ShowNow();
  return kChecksumWrong;
}

int TestReadoutIdentifier(const std::string& path) {
  ReadoutBytes bytes;
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size)) return kIdentifierNoFile;
  const bool same = std::equal(kReadoutIdentifier.begin(), kReadoutIdentifier.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(mem::kReadoutIdentifier));
  return same ? kIdentifierRight : kIdentifierWrong;
}

ConvertResult ConvertReadout(const std::string& path, const std::string& folder, bool restoreJournal) {
  if (folder.empty()) return ConvertResult::Skipped;
  ReadoutBytes bytes;
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size) || size < kShortestConvertibleReadout) return ConvertResult::Skipped;

  uint8_t* device = bytes.data();
  if (device[0] == kShortForm) ConvertBigEndian(device, restoreJournal);
  device[0] = kStoredForm;
  std::copy(kReadoutIdentifier.begin(), kReadoutIdentifier.end(), device + mem::kReadoutIdentifier);
  // The last DataSetStore byte is not part of the file: the check byte takes its place.
  bytes[kCheckByte] = SumOfData(bytes);
  return ReplaceFileDurably(path, AsText(bytes, 0, kReadoutFileSize)) ? ConvertResult::Converted
                                                                      : ConvertResult::WriteFailed;
}

bool LoadReadout(const std::string& path) {
  ReadoutBytes bytes;
  std::size_t size = 0;
  if (!ReadReadout(path, bytes, size)) return false;
  std::copy_n(bytes.begin(), mem::kDeviceMemorySize, gImage.deviceMemory.begin());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(mem::kDeviceMemorySize), mem::kDataSetStoreSize,
              gImage.dataSetStore.begin());
  // The stored areas, as a power-up loads them; the run state (and with it
  // the register's current time) stays.
  LoadStoredAreas();
  return true;
}

std::string EvaluationPathOf(const std::string& readoutPath) {
  const std::size_t slash = readoutPath.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t mark = readoutPath.find(".GOBD", nameStart);
  if (mark == std::string::npos) return {};
  return readoutPath.substr(0, mark) + ".csv";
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
  std::replace_if(name.begin(), name.end(), [](char c) { return ForbiddenInName(static_cast<unsigned char>(c)); },
                  '_');
  return name;
}

int NameReadoutFiles(const std::string& temporaryReadout, const std::string& firstTime,
                     const std::string& lastTime, const std::string& folder) {
  const bool dated = !firstTime.empty() && !lastTime.empty();
  const std::string base =
      CompletedFolder(folder) + FormReadoutName(ProgrammingBytes(prog::kHeadingLines), firstTime, lastTime,
                                                DeviceNumber());
  const std::string temporaryEvaluation = EvaluationPathOf(temporaryReadout);
  const std::string evaluation = base + ".csv";
  const std::string readout = base + (dated ? ".GOBD" : ".fer");

  if (temporaryEvaluation.empty() || !MoveWithoutReplacing(temporaryEvaluation, evaluation)) {
    return kEvaluationNotMoved;
  }
  if (!MoveWithoutReplacing(temporaryReadout, readout)) {
    // Both temporary files stay together for the next attempt.
    MoveWithoutReplacing(evaluation, temporaryEvaluation);
    return kReadoutNotMoved;
  }
  if (dated && !MarkReadOnly(readout)) return kReadoutNotMarked;
  return kReadoutStored;
}

int FinishReadout(const std::string& name, const std::string& folder, bool restoreJournal) {
  const bool storing = !folder.empty();
  const std::string path = storing ? CompletedFolder(folder) + name : name;
  if (storing && ConvertReadout(path, folder, restoreJournal) != ConvertResult::Converted) {
    return kReadoutNotConverted;
  }
  if (!LoadReadout(path)) return kReadoutNotLoaded;
  DeriveConfiguration();

  EvaluationTimes times;
  const std::string evaluationPath = EvaluationPathOf(path);
  if (!evaluationPath.empty()) {
    const std::string evaluation = BuildEvaluation(restoreJournal, times);
    if (!ReplaceFileDurably(evaluationPath, evaluation)) return kEvaluationNotWritten;
  }
  if (!storing) return kReadoutStored;
  return NameReadoutFiles(path, times.firstRecordTime, times.lastRecordTime, folder);
}

}  // namespace ferli
