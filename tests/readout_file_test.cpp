// SPDX-License-Identifier: GPL-3.0-or-later
// Readout files: the conversion of a received stream, the tests of a stored
// file, the names of the stored files and their durable storing. Fixtures are
// memories built by the register itself and written to a scratch folder.
#include "readout_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "register_image.h"
#include "scratch_folder.h"

namespace ferli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, 5>;

// A stream starts with DeviceMemory, so an offset in the memory is also the offset in the file.
constexpr std::size_t kIdentifierAt = mem::kReadoutIdentifier;
// Seconds since 1970; the time beside it is the one in UTC.
constexpr uint32_t kFirstRecord = 1709474709;  // 03.03.2024 14:05:09
constexpr uint32_t kLastRecord = 1709514600;   // 04.03.2024 01:10:00
// The two underscores after 2024 have different origins: one replaces the blank at the end of the
// heading, the other separates the heading from the first time.
const char* const kExampleName = "SOMMERFEST_2024__20240303_140509_20240304_011000_12345";

// The shared scratch folder as a readout folder, whose name ends in "/".
class ReadoutFolder : public test::ScratchFolder {
 public:
  // Hides the function of the same name in the base class and returns a string that ends in "/",
  // the form in which the tests pass a folder to the readout functions.
  std::string Folder() const { return test::ScratchFolder::Folder().string() + "/"; }
  std::string operator/(const std::string& name) const { return Path(name); }
  // A set compares the names without regard to the order in which the folder lists them.
  std::set<std::string> Names() const {
    // The list is kept in a variable because both iterators of the next line must come from the
    // same vector.
    const std::vector<std::string> entries = Entries();
    return {entries.begin(), entries.end()};
  }
};

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // An existing file is emptied first, so a shorter content leaves nothing of a longer one behind.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, so comparing with the expected bytes also fails
// when the file is missing.
Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Looks at the permission bits and not at what the running process may do: root can write a
// read-only file, and an attempt to open it would then say nothing. A missing file counts as not
// writable.
bool Writable(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The check byte is the sum of the first count bytes modulo 256: 200 and 100 give 300, stored as
// 44.
uint8_t Sum(const Bytes& bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum);
}

// A full-form stream as a register sends it: DeviceMemory, DataSetStore but
// its last byte, the check byte.
Bytes FullStream() {
  // The buffer has the size of the whole file. The check byte takes the place of the last byte of
  // DataSetStore, which is why one byte less is copied from there.
  Bytes stream(kReadoutFileSize);
  std::memcpy(stream.data(), gImage.deviceMemory.data(), mem::kDeviceMemorySize);
  std::memcpy(stream.data() + mem::kDeviceMemorySize, gImage.dataSetStore.data(), mem::kDataSetStoreSize - 1);
  stream.back() = Sum(stream, kReadoutFileSize - 1);
  return stream;
}

// A short-form stream as the receiving stores it: DeviceMemory but its last
// byte, 32768 zeros, the check byte of the data.
Bytes ShortStream(const Bytes& device) {
  // The last byte of the memory is left out, because in the short form the check byte follows in
  // its place.
  Bytes stream(device.begin(), device.end() - 1);
  // The sum is taken before the zeros are added. Since zeros add nothing to it, the same byte is
  // also right for the padded file.
  const uint8_t check = Sum(stream, stream.size());
  stream.resize(kReadoutFileSize - 1, 0);
  stream.push_back(check);
  return stream;
}

// What storing makes of a full-form stream.
Bytes Stored(Bytes stream) {
  // The stream is a copy, so the caller can still compare with what was sent. Marker and
  // identifier come first, because the check byte covers both.
  stream[0] = 2;
  std::copy(kReadoutIdentifier.begin(), kReadoutIdentifier.end(), stream.begin() + kIdentifierAt);
  stream.back() = Sum(stream, stream.size() - 1);
  return stream;
}

// The rest of the line is filled with NULs. A text as long as the line or longer is cut to its
// size and leaves no NUL, a case that the naming has to cope with.
std::array<uint8_t, prog::kTextSize> HeadingOf(const char* text, std::size_t length) {
  std::array<uint8_t, prog::kTextSize> line{};
  std::memcpy(line.data(), text, std::min(length, line.size()));
  return line;
}
std::array<uint8_t, prog::kTextSize> HeadingOf(const std::string& text) { return HeadingOf(text.data(), text.size()); }

// Each test gets its own scratch folder and starts from a cleared register with an empty heading.
// Tests that need a heading call StartRegister again before they build a stream.
class ReadoutFileTest : public ::testing::Test {
 protected:
  // The file the readout tests probe: these bytes, or a folder in its place.
  std::string Probe(const Bytes& content, bool directory) {
    const std::string path = scratch_ / "probe.GOBD";
    // The rows of a table use one path for files and folders in turn, so whatever the row before
    // left has to go first.
    fs::remove_all(path);
    if (directory) {
      fs::create_directory(path);
    } else {
      WriteBytes(path, content);
    }
    return path;
  }

  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    StartRegister("");
  }

  // A cleared register with the given first heading line, device 12345.
  static void StartRegister(const std::string& heading) {
    // The whole image is replaced before the power-up, so nothing of an earlier test reaches the
    // streams built from it.
    gImage = RegisterImage{};
    PowerUp();
    ClearAllData();
    const auto line = HeadingOf(heading);
    // The heading is the part of the data from which the name of a stored readout is built, so
    // each test chooses its file names here.
    std::copy(line.begin(), line.end(), ProgrammingBytes(prog::kHeadingLines));
    // The streams are copied from DeviceMemory; the heading is saved before a test builds one.
    SaveArea(Area::ProgrammingData);
  }

  // Two time records in the journal of the register's memory.
  static void DateTheJournal() {
    // A journal record has five bytes: its kind, then here the time as a little-endian u32. The
    // two records begin at offsets 0 and 5, and the journal count is set to match them.
    uint8_t* journal = gImage.deviceMemory.data() + mem::kJournal;
    journal[0] = record::kTime;
    StoreU32(journal + 1, kFirstRecord);
    journal[5] = record::kTime;
    StoreU32(journal + 6, kLastRecord);
    WriteTripleU16(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kJournalCount, 2);
  }

  std::string TemporaryReadout() const { return scratch_ / std::string(kTemporaryReadoutName); }

  ReadoutFolder scratch_;
};

TEST_F(ReadoutFileTest, FullFormKeepsEveryByteButMarkerIdentifierAndCheckByte) {
  // Neighbouring bytes differ by 7, so data that the conversion moved by a few positions would not
  // compare equal.
  for (std::size_t i = 0; i < gImage.dataSetStore.size(); ++i) {
    gImage.dataSetStore[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  const Bytes stream = FullStream();
  ASSERT_EQ(stream[0], 255);  // the power-up marker: a full form
  WriteBytes(TemporaryReadout(), stream);
  // The identifier is missing before the conversion, so finding it afterwards shows that the
  // conversion wrote it.
  EXPECT_EQ(TestReadoutIdentifier(TemporaryReadout()), kIdentifierWrong);

  // The conversion replaces the file under its own name; the naming is a separate step.
  ASSERT_EQ(ConvertReadout(TemporaryReadout(), scratch_.Folder(), false), ConvertResult::Converted);
  const Bytes stored = ReadBytes(TemporaryReadout());
  ASSERT_EQ(stored.size(), kReadoutFileSize);
  EXPECT_EQ(stored[0], 2);
  EXPECT_TRUE(std::equal(kReadoutIdentifier.begin(), kReadoutIdentifier.end(), stored.begin() + kIdentifierAt));
  EXPECT_EQ(stored.back(), Sum(stored, kReadoutFileSize - 1));
  // Byte 0 and the last byte are left out here and the identifier is skipped in the loop, because
  // the conversion rewrites these. The ASSERT stops at the first difference instead of reporting
  // thousands.
  for (std::size_t i = 1; i < kReadoutFileSize - 1; ++i) {
    if (i >= kIdentifierAt && i < kIdentifierAt + kReadoutIdentifier.size()) continue;
    ASSERT_EQ(stored[i], stream[i]) << "byte " << i;
  }
  EXPECT_EQ(TestReadoutChecksum(TemporaryReadout()), kChecksumRight);
  EXPECT_EQ(TestReadoutIdentifier(TemporaryReadout()), kIdentifierRight);
  // only the stored file remains: no scratch file of the replacement is left
  EXPECT_EQ(scratch_.Names(), std::set<std::string>{std::string(kTemporaryReadoutName)});
}

TEST_F(ReadoutFileTest, ShortFormTurnsEveryListedNumberLittleEndian) {
  // Each row gives the bytes as the register sends them and as the file must hold them. A u32 is
  // reversed as a whole, so 00 00 27 10, which is 10000, becomes 10 27 00 00.
  const struct {
    const char* field;
    std::size_t offset;
    Bytes sent, stored;
  } fields[] = {
      {"voucher counter", mem::kVoucherCounter, {0x12, 0x34}, {0x34, 0x12}},
      {"PIN", mem::kPin, {0xE3, 0xB5}, {0xB5, 0xE3}},
      {"u16 after the commission", 2666, {0x01, 0x02}, {0x02, 0x01}},
      {"first counter", mem::kCounterTable, {0x00, 0x07}, {0x07, 0x00}},
      {"last counter copy", mem::kPriceTable - 2, {0xAB, 0xCD}, {0xCD, 0xAB}},
      {"first price", mem::kPriceTable, {0x00, 0xFA}, {0xFA, 0x00}},
      {"last combination price copy", mem::kOperatorTotals - 2, {0xFF, 0x01}, {0x01, 0xFF}},
      {"exchange rate", mem::kExchangeRate, {0x00, 0x00, 0x27, 0x10}, {0x10, 0x27, 0x00, 0x00}},
      {"lowest temperature", mem::kSystemBlock + 258, {0x00, 0x64}, {0x64, 0x00}},
      {"device number", mem::kSystemBlock + sys::kDeviceNumber, {0x30, 0x39}, {0x39, 0x30}},
      {"u16 at 296", mem::kSystemBlock + 296, {0x01, 0x02}, {0x02, 0x01}},
      {"software version", mem::kSystemBlock + sys::kSoftwareVersion, {0x01, 0xD6}, {0xD6, 0x01}},
      {"u32 at 442", mem::kSystemBlock + 442, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"repair count", mem::kSystemBlock + sys::kRepairCount, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"u32 at 514", mem::kSystemBlock + 514, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"clock", mem::kSystemBlock + sys::kClock, {0x65, 0xE4, 0x84, 0x05}, {0x05, 0x84, 0xE4, 0x65}},
      {"last report number copy", mem::kSystemBlock + 562, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"first u16 from 572", mem::kSystemBlock + 572, {0x01, 0x02}, {0x02, 0x01}},
      {"last u16 from 572", mem::kSystemBlock + 572 + 12 * 10 + 4, {0x01, 0x02}, {0x02, 0x01}},
      // not numbers of the list: as sent
      {"reserved triple at 470", mem::kSystemBlock + 470, Bytes(12, 0x5A), Bytes(12, 0x5A)},
      {"reserved triple at 518",
       mem::kSystemBlock + 518,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"unused after the operators", 2617, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  Bytes device(mem::kDeviceMemorySize, 0);
  // A first byte of 1 marks the short form, whose numbers arrive with the high byte first.
  device[0] = 1;
  // All fields are placed in one memory and converted together, so a conversion that reached into
  // another listed field would show there.
  for (const auto& f : fields) std::copy(f.sent.begin(), f.sent.end(), device.begin() + static_cast<long>(f.offset));
  WriteBytes(TemporaryReadout(), ShortStream(device));

  ASSERT_EQ(ConvertReadout(TemporaryReadout(), scratch_.Folder(), false), ConvertResult::Converted);
  const Bytes stored = ReadBytes(TemporaryReadout());
  ASSERT_EQ(stored.size(), kReadoutFileSize);
  for (const auto& f : fields) {
    EXPECT_EQ(Bytes(stored.begin() + static_cast<long>(f.offset),
                    stored.begin() + static_cast<long>(f.offset + f.stored.size())),
              f.stored)
        << f.field;
  }
  // Marker 2 replaces the 1 of the short form. The numbers are little-endian from now on, and the
  // file no longer says that they need turning.
  EXPECT_EQ(stored[0], 2);
  EXPECT_EQ(TestReadoutChecksum(TemporaryReadout()), kChecksumRight);
  EXPECT_EQ(TestReadoutIdentifier(TemporaryReadout()), kIdentifierRight);
  // The part behind DeviceMemory was filled up by the receiving and stays zero; the last byte is
  // left out because it is the check byte.
  EXPECT_TRUE(std::all_of(stored.begin() + mem::kDeviceMemorySize, stored.end() - 1, [](uint8_t b) { return b == 0; }));
}

// The journal of a short-form readout, by record count (as sent, big-endian)
// and the restore setting.
TEST_F(ReadoutFileTest, ShortFormJournalIsConvertedRecordByRecord) {
  // The four bytes after the kind are one number and are reversed together.
  const Record time = {record::kTime, 0x65, 0xE4, 0x84, 0x05};
  const Record timeStored = {record::kTime, 0x05, 0x84, 0xE4, 0x65};
  // Operator and quantity are single bytes, so just the price at the end is turned: 00 FA, which
  // is 250, becomes FA 00.
  const Record fullItem = {4, 2, 3, 0x00, 0xFA};  // 3 x 2.50 for operator 2
  const Record fullItemStored = {4, 2, 3, 0xFA, 0x00};
  // The first byte equals that of the full item, so the bytes behind it have to tell the two
  // apart. A compact record contains no number to turn and is stored as sent.
  const Record compact = {4, 0x3F, 0xFA, 0x10, 0x05};
  // The conversion ends with this record; whatever lies behind it stays as sent, even within the
  // count.
  const Record cleared = {record::kDataCleared, 0, 0, 0, 0};
  // The records are compared one by one, including those behind the end of the conversion. There
  // the expected bytes are the sent ones, which shows where the conversion stopped.
  const struct {
    const char* what;
    uint16_t count;
    bool restore;
    std::vector<Record> sent, stored;
  } cases[] = {
      {"ten records, the fourth data-cleared: only the first four converted",
       10,
       false,
       {time, fullItem, compact, cleared, time, fullItem, {record::kCashIn, 0, 0, 3, 0xE8}, time, fullItem, compact},
       {timeStored,
        fullItemStored,
        compact,
        cleared,
        time,
        fullItem,
        {record::kCashIn, 0, 0, 3, 0xE8},
        time,
        fullItem,
        compact}},
      {"every kind of record",
       11,
       false,
       {time,
        {record::kCashIn, 0, 0, 3, 0xE8},
        {record::kCashOut, 0, 1, 2, 3},
        {record::kReportNumber, 0, 0, 0, 7},
        {record::kDemo, 1, 2, 3, 4},
        {record::kAllCountersCleared, 1, 2, 3, 4},
        {record::kOperatorCleared, 3, 1, 2, 4},
        {0x84, 12, 1, 0x01, 0x2C},
        {0x84, 0x1F, 0x2C, 0x51, 0x0A},
        time,
        {0xE0, 5, 2, 0x00, 0x64},
        time},
       {timeStored,
        {record::kCashIn, 0xE8, 3, 0, 0},
        {record::kCashOut, 3, 2, 1, 0},
        {record::kReportNumber, 7, 0, 0, 0},
        {record::kDemo, 1, 2, 3, 4},
        {record::kAllCountersCleared, 1, 2, 3, 4},
        {record::kOperatorCleared, 3, 1, 2, 4},
        {0x84, 12, 1, 0x2C, 0x01},
        {0x84, 0x1F, 0x2C, 0x51, 0x0A},
        timeStored,
        {0xE0, 5, 2, 0x64, 0x00},
        time /* past the count */}},
      {"a count of 0 converts nothing", 0, false, {time, fullItem}, {time, fullItem}},
      {"restoring reads past the count up to the data-cleared record",
       0,
       true,
       {time, fullItem, cleared, time},
       {timeStored, fullItemStored, cleared, time}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes device(mem::kDeviceMemorySize, 0);
    device[0] = 1;
    // The count is written into all three copies with its high byte first, as a short form carries
    // it: 10 becomes 00 0A.
    for (std::size_t copy = 0; copy < 3; ++copy) {
      device[mem::kSystemBlock + sys::kJournalCount + 2 * copy] = static_cast<uint8_t>(c.count >> 8);
      device[mem::kSystemBlock + sys::kJournalCount + 2 * copy + 1] = static_cast<uint8_t>(c.count);
    }
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      std::copy(c.sent[i].begin(), c.sent[i].end(), device.begin() + static_cast<long>(mem::kJournal + 5 * i));
    }
    WriteBytes(TemporaryReadout(), ShortStream(device));
    ASSERT_EQ(ConvertReadout(TemporaryReadout(), scratch_.Folder(), c.restore), ConvertResult::Converted);
    const Bytes stored = ReadBytes(TemporaryReadout());
    ASSERT_EQ(stored.size(), kReadoutFileSize);
    // Read as little-endian, the count has its old value again, so it was turned like the other
    // numbers.
    EXPECT_EQ(LoadU16(stored.data() + mem::kSystemBlock + sys::kJournalCount), c.count);
    // Five bytes are taken from the file for each expected record and compared as a unit, so a
    // failure names the record and shows it whole.
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
      const auto at = stored.begin() + static_cast<long>(mem::kJournal + 5 * i);
      EXPECT_EQ(Record({at[0], at[1], at[2], at[3], at[4]}), c.stored[i]) << "record " << i;
    }
  }
}

// A count from the line above the capacity converts the 3464 records of the
// journal area and nothing after it.
TEST_F(ReadoutFileTest, JournalCountAboveCapacityStaysInsideTheJournal) {
  // Built directly as a file and not with ShortStream, because the part behind DeviceMemory must
  // contain records here instead of zeros.
  Bytes file(kReadoutFileSize, 0);
  file[0] = 1;
  // 0xFFFF has two equal bytes, so the count is 65535 in either byte order.
  for (std::size_t copy = 0; copy < 3; ++copy)
    StoreU16(file.data() + mem::kSystemBlock + sys::kJournalCount + 2 * copy, 0xFFFF);
  // time records throughout the journal and on into the data-set part
  for (std::size_t at = mem::kJournal; at + 5 <= kReadoutFileSize - 1; at += 5) {
    // Four different bytes make the reversal visible: 1 2 3 4 must become 4 3 2 1.
    const Record time = {record::kTime, 1, 2, 3, 4};
    std::copy(time.begin(), time.end(), file.begin() + static_cast<long>(at));
  }
  file.back() = Sum(file, kReadoutFileSize - 1);
  WriteBytes(TemporaryReadout(), file);

  ASSERT_EQ(ConvertReadout(TemporaryReadout(), scratch_.Folder(), false), ConvertResult::Converted);
  const Bytes stored = ReadBytes(TemporaryReadout());
  ASSERT_EQ(stored.size(), kReadoutFileSize);
  // Every record up to the capacity must be turned, so the limit may not cut the journal short
  // either.
  for (std::size_t i = 0; i < mem::kJournalCapacity; ++i) {
    const std::size_t at = mem::kJournal + 5 * i;
    ASSERT_EQ(Bytes(stored.begin() + static_cast<long>(at), stored.begin() + static_cast<long>(at + 5)),
              Bytes({record::kTime, 4, 3, 2, 1}))
        << "record " << i;
  }
  // The part behind DeviceMemory is compared without its last byte, since the check byte is
  // computed anew.
  EXPECT_TRUE(
      std::equal(stored.begin() + mem::kDeviceMemorySize, stored.end() - 1, file.begin() + mem::kDeviceMemorySize));
}

TEST_F(ReadoutFileTest, ChecksumTest) {
  const Bytes stream = FullStream();
  Bytes changed = stream;
  // Flipping the lowest bit changes the sum by exactly one, so the old check byte can no longer
  // match.
  changed[100] ^= 0x01;
  Bytes longer = stream;
  // The added bytes are not zero; if they were part of the sum, or the last of them were taken for
  // the check byte, the result would change.
  longer.resize(70000, 0x77);
  const struct {
    const char* what;
    Bytes content;
    bool directory;
    int result;
  } cases[] = {
      {"a right readout", stream, false, kChecksumRight},
      {"a changed data byte", changed, false, kChecksumWrong},
      {"without its check byte", Bytes(stream.begin(), stream.end() - 1), false, kChecksumWrong},
      {"an empty file", {}, false, kChecksumWrong},
      {"bytes after the readout are not read", longer, false, kChecksumRight},
      {"a folder", {}, true, kChecksumNoFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Probe(c.content, c.directory);
    // A known text is put on the display first, so that afterwards it can be seen whether the test
    // of the file replaced it.
    SetLine1("ANDERS");
    ShowNow();
    EXPECT_EQ(TestReadoutChecksum(path), c.result);
    const std::string line1 = reinterpret_cast<const char*>(PcLine1());
    // Searching backwards from position 0 is a test for the beginning of the line. The error
    // message may appear for a wrong sum alone; a right file and a missing one leave the display
    // as it was.
    EXPECT_EQ(line1.rfind(c.result == kChecksumWrong ? "CHECKSUM FEHLER     " : "ANDERS", 0), 0u) << line1;
  }
  EXPECT_EQ(TestReadoutChecksum(scratch_ / "missing.GOBD"), kChecksumNoFile);
}

TEST_F(ReadoutFileTest, IdentifierTest) {
  const Bytes stored = Stored(FullStream());
  // The identifier has six bytes. A file that ends directly behind them is accepted and one that
  // ends a byte earlier is not, so the test of the identifier does not ask for a complete readout.
  const struct {
    const char* what;
    Bytes content;
    bool directory;
    int result;
  } cases[] = {
      {"a stored readout", stored, false, kIdentifierRight},
      {"a stream not yet stored", FullStream(), false, kIdentifierWrong},
      {"ending right after the identifier", Bytes(stored.begin(), stored.begin() + kIdentifierAt + 6), false,
       kIdentifierRight},
      {"ending inside the identifier", Bytes(stored.begin(), stored.begin() + kIdentifierAt + 5), false,
       kIdentifierWrong},
      {"a folder", {}, true, kIdentifierNoFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Probe(c.content, c.directory);
    EXPECT_EQ(TestReadoutIdentifier(path), c.result);
  }
  EXPECT_EQ(TestReadoutIdentifier(scratch_ / "missing.GOBD"), kIdentifierNoFile);
}

TEST_F(ReadoutFileTest, ConvertsOnlyWithAFolderAndFromSixtyFiveThousandBytes) {
  Bytes stream(100000);
  // The pattern reaches over the whole 100000 bytes, so bytes cut off too early or kept too long
  // differ from the expected content.
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 31 + 7);
  // 0x40 is treated as a full form just as 255 is, so the numbers stay as they are.
  stream[0] = 0x40;  // full form
  const struct {
    const char* what;
    std::size_t size;
    bool withFolder;
    ConvertResult result;
  } cases[] = {
      {"64999 bytes", 64999, true, ConvertResult::Skipped},
      {"65000 bytes", 65000, true, ConvertResult::Converted},
      {"100000 bytes", 100000, true, ConvertResult::Converted},
      {"no folder", kReadoutFileSize, false, ConvertResult::Skipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row takes the beginning of the same stream, so the rows with a folder differ in nothing
    // but the length.
    const Bytes content(stream.begin(), stream.begin() + static_cast<long>(c.size));
    WriteBytes(TemporaryReadout(), content);
    // An empty folder name means that nothing is to be stored, and the file is then skipped
    // whatever its size.
    EXPECT_EQ(ConvertReadout(TemporaryReadout(), c.withFolder ? scratch_.Folder() : "", false), c.result);
    const Bytes after = ReadBytes(TemporaryReadout());
    if (c.result == ConvertResult::Skipped) {
      // A skipped file must stay byte for byte as it was received.
      EXPECT_EQ(after, content);
      continue;
    }
    // missing bytes are 0, bytes after the readout are dropped
    Bytes readout = content;
    // One call covers both directions: it fills 65000 bytes up with zeros and cuts 100000 bytes
    // down to the size of a readout.
    readout.resize(kReadoutFileSize, 0);
    EXPECT_EQ(after, Stored(readout));
  }
  // A folder under the name of the received file is skipped like a missing file instead of raising
  // an error.
  fs::remove(TemporaryReadout());
  fs::create_directory(TemporaryReadout());
  EXPECT_EQ(ConvertReadout(TemporaryReadout(), scratch_.Folder(), false), ConvertResult::Skipped);
  EXPECT_EQ(ConvertReadout(scratch_ / "missing.GOBD", scratch_.Folder(), false), ConvertResult::Skipped);
}

TEST(ReadoutName, IsBuiltFromTenantTextTimesAndDeviceNumber) {
  const std::string first = "20240303_140509";
  const std::string last = "20240304_011000";
  // The name is heading, first time, last time and device number, joined by underscores. Blanks in
  // front of the heading are dropped, other blanks and forbidden characters become underscores one
  // for one, and without times a fixed text takes their place.
  const struct {
    const char* what;
    std::array<uint8_t, prog::kTextSize> heading;
    std::string first, last;
    uint16_t device;
    std::string name;
  } cases[] = {
      {"the example", HeadingOf("  SOMMERFEST 2024 "), first, last, 12345, kExampleName},
      {"an empty heading", HeadingOf(""), first, last, 12345, "OHNE_MIETERTEXT_" + first + "_" + last + "_12345"},
      {"no dated record", HeadingOf("FEST"), "", "", 7, "FEST_OHNE_EINZELDATEN_7"},
      {"no heading, no dated record", HeadingOf(""), "", "", 65535, "OHNE_MIETERTEXT_OHNE_EINZELDATEN_65535"},
      {"slash and colon", HeadingOf("A/B:C"), first, last, 1, "A_B_C_" + first + "_" + last + "_1"},
      {"a way out of the folder", HeadingOf("../../ETC/X"), "", "", 1, ".._.._ETC_X_OHNE_EINZELDATEN_1"},
      {"every forbidden character", HeadingOf("\\*?\"<>|/:"), "", "", 1, std::string(9, '_') + "_OHNE_EINZELDATEN_1"},
      {"control bytes",
       HeadingOf("A\tB\x01\x7F"
                 "C"),
       "", "", 1, "A_B__C_OHNE_EINZELDATEN_1"},
      {"register characters become UTF-8",
       HeadingOf("M\xE1RZ \xF5"
                 "BER \xE2\xEF"),
       "", "", 1,
       "M\xC3\x84RZ_\xC3\x9C"
       "BER_\xC3\x9F\xC3\x96_OHNE_EINZELDATEN_1"},
      {"PC characters beyond ASCII", HeadingOf("\x80 \xE9"), "", "", 1, "\xE2\x82\xAC_\xC3\xA9_OHNE_EINZELDATEN_1"},
      {"bytes without a PC character",
       HeadingOf("A\x81\x9D"
                 "B"),
       "", "", 1, "A__B_OHNE_EINZELDATEN_1"},
      {"blanks only are kept", HeadingOf("   "), "", "", 1, "   _OHNE_EINZELDATEN_1"},
      {"at most 27 characters of a line without its NUL", HeadingOf(std::string(28, 'X')), "", "", 1,
       std::string(27, 'X') + "_OHNE_EINZELDATEN_1"},
      {"times are cleaned too", HeadingOf("X"), "2024/03", std::string("a\0b", 3), 1, "X_2024_03_a_b_1"},
      // The next readout's clean-up must never take a stored readout for
      // one of this program's temporary files.
      {"a tenant text like a temporary name", HeadingOf("ferli_tmp.Sekt"), "", "", 12345,
       "_ferli_tmp.Sekt_OHNE_EINZELDATEN_12345"},
      {"a tenant text like a kept readout", HeadingOf("  ferli_tmp_wiederholen"), first, last, 1,
       "_ferli_tmp_wiederholen_" + first + "_" + last + "_1"},
  };
  for (const auto& c : cases) {
    // The heading is passed as a bare pointer, so the function itself must stop at the end of the
    // line when no NUL is found: 28 times X gives 27.
    EXPECT_EQ(FormReadoutName(c.heading.data(), c.first, c.last, c.device), c.name) << c.what;
  }
}

TEST(ReadoutName, EvaluationPathLooksOnlyAtTheFileName) {
  // The name is cut at ".GOBD" and ".csv" is put there, so "x.GOBD.bak" gives "x.csv". Upper and
  // lower case matter, a folder with such a name is ignored, and an empty result means that there
  // is no evaluation path.
  const struct {
    const char* path;
    const char* evaluation;
  } cases[] = {
      {"/r/ferli_tmp.GOBD", "/r/ferli_tmp.csv"},     {"/r/x.GOBD.bak", "/r/x.csv"}, {"x.GOBD", "x.csv"},
      {"/archiv.GOBD/x.GOBD", "/archiv.GOBD/x.csv"}, {"/archiv.GOBD/x.fer", ""},    {"/r/x.gobd", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluationPathOf(c.path), c.evaluation) << c.path;
}

// Moving the temporary files to their final names, with time texts given.
TEST_F(ReadoutFileTest, NamingMovesBothFilesAndMarksTheReadout) {
  // The heading comes from the register's memory, whereas the times are passed to the naming as
  // texts.
  StartRegister("  SOMMERFEST 2024 ");
  const struct {
    const char* what;
    std::string first, last, readout;
    bool readOnly;
  } cases[] = {
      {"dated records", "20240303_140509", "20240304_011000", std::string(kExampleName) + ".GOBD", true},
      {"no dated record", "", "", "SOMMERFEST_2024__OHNE_EINZELDATEN_12345.fer", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(TemporaryReadout(), {1, 2, 3});
    WriteBytes(scratch_ / "ferli_tmp.csv", {4, 5});
    // The evaluation is not named in the call: it is expected beside the readout under the same
    // temporary name with ".csv".
    EXPECT_EQ(NameReadoutFiles(TemporaryReadout(), c.first, c.last, scratch_.Folder()), kReadoutStored);
    // The expected name is cut at its last point, so readout and evaluation share everything but
    // the extension.
    const std::string evaluation = c.readout.substr(0, c.readout.rfind('.')) + ".csv";
    EXPECT_EQ(scratch_.Names(), (std::set<std::string>{c.readout, evaluation}));
    EXPECT_EQ(ReadBytes(scratch_ / c.readout), Bytes({1, 2, 3}));
    EXPECT_EQ(ReadBytes(scratch_ / evaluation), Bytes({4, 5}));
    // A readout with dated records becomes read-only and ends in ".GOBD"; without them it ends in
    // ".fer" and stays writable. The evaluation is writable in both cases.
    EXPECT_EQ(Writable(scratch_ / c.readout), !c.readOnly);
    EXPECT_TRUE(Writable(scratch_ / evaluation));
    // Both files are removed so that the next row finds an empty folder. A failure to change the
    // permission goes into the error code and raises no exception.
    std::error_code ignored;
    fs::permissions(scratch_ / c.readout, fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove(scratch_ / c.readout);
    fs::remove(scratch_ / evaluation);
  }
}

// A final name that exists already: nothing is replaced, both temporary
// files stay for the next attempt.
TEST_F(ReadoutFileTest, NamingNeverReplacesAFile) {
  StartRegister("  SOMMERFEST 2024 ");
  const std::string base = kExampleName;
  // Each row occupies one of the two final names, and the result tells which of the files could
  // not be moved.
  const struct {
    const char* existing;
    int result;
  } cases[] = {
      {".GOBD", kReadoutNotMoved},
      {".csv", kEvaluationNotMoved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    WriteBytes(TemporaryReadout(), {1, 2, 3});
    WriteBytes(scratch_ / "ferli_tmp.csv", {4, 5});
    WriteBytes(scratch_ / (base + c.existing), {9});
    EXPECT_EQ(NameReadoutFiles(TemporaryReadout(), "20240303_140509", "20240304_011000", scratch_.Folder()), c.result);
    // Even if one of the two names was free, no file may be left under it: both files get their
    // names or neither does.
    EXPECT_EQ(scratch_.Names(), (std::set<std::string>{"ferli_tmp.GOBD", "ferli_tmp.csv", base + c.existing}));
    EXPECT_EQ(ReadBytes(TemporaryReadout()), Bytes({1, 2, 3}));
    EXPECT_FALSE(Writable(TemporaryReadout())) << "a readout is read-only before it gets its name";
    EXPECT_EQ(ReadBytes(scratch_ / "ferli_tmp.csv"), Bytes({4, 5}));
    EXPECT_EQ(ReadBytes(scratch_ / (base + c.existing)), Bytes({9}));
    fs::remove(scratch_ / (base + c.existing));
    // The naming made the readout read-only before it failed. Without the write permission the
    // next row could not write its own temporary file here.
    fs::permissions(TemporaryReadout(), fs::perms::owner_write, fs::perm_options::add);
  }
}

// A readout without dated records: stored as ".fer", loaded and evaluated; a
// second readout of the same data finds its names taken.
TEST_F(ReadoutFileTest, FinishStoresAReadoutWithoutRecordsAsFer) {
  StartRegister("SOMMERFEST");
  const Bytes stream = FullStream();
  WriteBytes(TemporaryReadout(), stream);
  // The image is emptied after the stream was taken, so what the register holds later must have
  // come from the file.
  gImage = RegisterImage{};

  // A new readout is given by its bare name together with its folder. It passes through
  // conversion, loading, evaluation and naming.
  ASSERT_EQ(FinishReadout(std::string(kTemporaryReadoutName), scratch_.Folder(), false), kReadoutStored);
  const std::string readout = "SOMMERFEST_OHNE_EINZELDATEN_12345.fer";
  const std::string evaluation = "SOMMERFEST_OHNE_EINZELDATEN_12345.csv";
  EXPECT_EQ(scratch_.Names(), (std::set<std::string>{readout, evaluation}));
  // The file is compared with the stream after the three changes that storing makes, so any other
  // changed byte would be found.
  EXPECT_EQ(ReadBytes(scratch_ / readout), Stored(stream));
  EXPECT_TRUE(Writable(scratch_ / readout));
  // the register holds the stored readout
  EXPECT_EQ(gImage.deviceMemory[0], 2);
  EXPECT_TRUE(
      std::equal(kReadoutIdentifier.begin(), kReadoutIdentifier.end(), gImage.deviceMemory.begin() + kIdentifierAt));
  // The check byte lies where DataSetStore has its last byte, so it is loaded into the memory with
  // the rest of the file.
  EXPECT_EQ(gImage.dataSetStore.back(), Stored(stream).back());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ProgrammingBytes(prog::kHeadingLines))), "SOMMERFEST");
  EXPECT_EQ(DeviceNumber(), 12345);

  // The same data gives the same names, and these are taken by the first readout.
  WriteBytes(TemporaryReadout(), stream);
  EXPECT_NE(FinishReadout(std::string(kTemporaryReadoutName), scratch_.Folder(), false), kReadoutStored);
  // Only the received stream stays; the files made from it go again.
  EXPECT_EQ(scratch_.Names(), (std::set<std::string>{readout, evaluation, "ferli_tmp.GOBD"}));
  // The readout stored first is unchanged, so the failed attempt did not write over it.
  EXPECT_EQ(ReadBytes(scratch_ / readout), Stored(stream));
}

// A readout with dated records is stored read-only under the time span; it
// can be opened later, which writes a fresh evaluation beside it.
TEST_F(ReadoutFileTest, FinishStoresADatedReadoutReadOnly) {
  StartRegister("  SOMMERFEST 2024 ");
  // The journal has to be dated before the stream is copied, because the name of the file is built
  // from the times in it.
  DateTheJournal();
  const Bytes stream = FullStream();
  WriteBytes(TemporaryReadout(), stream);

  ASSERT_EQ(FinishReadout(std::string(kTemporaryReadoutName), scratch_.Folder(), false), kReadoutStored);
  const std::string readout = std::string(kExampleName) + ".GOBD";
  const std::string evaluation = std::string(kExampleName) + ".csv";
  EXPECT_EQ(scratch_.Names(), (std::set<std::string>{readout, evaluation}));
  EXPECT_FALSE(Writable(scratch_ / readout));
  EXPECT_EQ(ReadBytes(scratch_ / readout), Stored(stream));

  // The evaluation is deleted so that finding it again shows that opening the readout wrote a new
  // one.
  fs::remove(scratch_ / evaluation);
  gImage = RegisterImage{};
  EXPECT_EQ(TestReadoutChecksum(scratch_ / readout), kChecksumRight);
  EXPECT_EQ(TestReadoutIdentifier(scratch_ / readout), kIdentifierRight);
  // Given a full path and no folder, the function opens a stored readout: it is loaded and
  // evaluated, but neither converted nor renamed, so its bytes stay the same.
  EXPECT_EQ(FinishReadout(scratch_ / readout, "", false), kReadoutStored);
  EXPECT_EQ(scratch_.Names(), (std::set<std::string>{readout, evaluation}));
  EXPECT_EQ(ReadBytes(scratch_ / readout), Stored(stream));
  // The image was emptied before, so the device number can only come from the opened file.
  EXPECT_EQ(DeviceNumber(), 12345);
}

// Whatever cannot be stored is reported, and the register keeps its memory.
TEST_F(ReadoutFileTest, FinishReportsWhatCannotBeStored) {
  // A copy of the memory, not a reference, so that it can be compared after each attempt.
  const auto before = gImage.deviceMemory;
  enum class Received { ShortFile, Folder, Nothing };
  for (const Received received : {Received::ShortFile, Received::Folder, Received::Nothing}) {
    SCOPED_TRACE(static_cast<int>(received));
    fs::remove_all(TemporaryReadout());
    // 1000 bytes lie far below the 65000 from which a readout is converted.
    if (received == Received::ShortFile) WriteBytes(TemporaryReadout(), Bytes(1000, 7));
    if (received == Received::Folder) fs::create_directory(TemporaryReadout());
    EXPECT_EQ(FinishReadout(std::string(kTemporaryReadoutName), scratch_.Folder(), false), kReadoutNotConverted);
    EXPECT_EQ(gImage.deviceMemory, before);
  }
  // Without a folder there is no conversion, so a missing file is reported as not loaded instead
  // of as not converted.
  EXPECT_EQ(FinishReadout(scratch_ / "missing.GOBD", "", false), kReadoutNotLoaded);
  EXPECT_EQ(gImage.deviceMemory, before);
}

TEST_F(ReadoutFileTest, FinishFailsInAReadOnlyFolder) {
  // Permissions do not hold root back, so a run as root has to give up its rights for this test or
  // leave it out.
  if (!test::CanRunUnprivileged()) GTEST_SKIP() << "root writes into read-only folders and cannot drop root";
  const Bytes stream = FullStream();
  WriteBytes(TemporaryReadout(), stream);
  // The child without root rights must own the folder; otherwise it would fail for lack of access
  // and not because the folder is read-only.
  test::GiveToUnprivilegedChild(scratch_.Folder());
  // Read and execute let the child list the folder and open files in it, but not create, rename or
  // delete any.
  fs::permissions(scratch_.Folder(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  const int result =
      test::InChild(true, [&] { return FinishReadout(std::string(kTemporaryReadoutName), scratch_.Folder(), false); });
  EXPECT_NE(result, kReadoutStored);
  // The write permission comes back before the checks, so that the scratch folder can be emptied
  // at the end.
  fs::permissions(scratch_.Folder(), fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(scratch_.Names(), std::set<std::string>{"ferli_tmp.GOBD"});
  // The received stream is still the unconverted one, so nothing is lost and the storing can be
  // tried again.
  EXPECT_EQ(ReadBytes(TemporaryReadout()), stream);
}

// Only one readout stores into a folder at a time; the folder is checked
// before anything is asked of the register.
TEST_F(ReadoutFileTest, AFolderIsHeldByOneReadoutAtATime) {
  ReadoutFolderLock first;
  ReadoutFolderLock second;
  std::string reason;
  ASSERT_TRUE(first.Take(scratch_.Folder(), reason)) << reason;
  // Taking the same folder again with the lock that already holds it succeeds and does not block
  // itself.
  EXPECT_TRUE(first.Take(scratch_.Folder(), reason)) << "held already";
  EXPECT_FALSE(second.Take(scratch_.Folder(), reason));
  EXPECT_EQ(reason, "ein anderer Datenabzug wird gerade dort gespeichert");
  // The second lock gets the folder as soon as the first one lets go of it.
  first.Release();
  EXPECT_TRUE(second.Take(scratch_.Folder(), reason)) << reason;

  ReadoutFolderLock other;
  WriteBytes(scratch_ / "plain", {});
  // Here the reason is the text of the system error, not one of the program's own messages, so a
  // missing folder and a plain file can be told apart.
  const struct {
    std::string folder;
    std::string reason;
  } unusable[] = {
      {scratch_ / "missing/", "No such file or directory"},
      {scratch_ / "plain/", "Not a directory"},
  };
  for (const auto& u : unusable) {
    EXPECT_FALSE(other.Take(u.folder, reason)) << u.folder;
    EXPECT_EQ(reason, u.reason);
  }
}

TEST_F(ReadoutFileTest, NewFilesAreNeverOpenedThroughALinkOrOnSomethingThere) {
  // The targets of the links lie in a folder of their own, so that a write through a link would be
  // noticed there.
  ReadoutFolder outside;
  ASSERT_TRUE(outside.Made());
  WriteBytes(outside / "victim", {7});
  ASSERT_EQ(::symlink((outside / "victim").c_str(), (scratch_ / "link").c_str()), 0);
  // This link points to a file that does not exist. An ordinary open for writing would create the
  // target outside the folder.
  ASSERT_EQ(::symlink((outside / "nothing").c_str(), (scratch_ / "dangling").c_str()), 0);
  // Opening a FIFO normally waits for the other end, so code that did not guard against it would
  // hang here instead of failing.
  ASSERT_EQ(::mkfifo((scratch_ / "fifo").c_str(), 0600), 0);
  WriteBytes(scratch_ / "file", {1});
  for (const char* name : {"link", "dangling", "fifo", "file"}) {
    // Cleared for each name, so that an error number from an earlier call is not taken for the
    // reason of this one.
    errno = 0;
    EXPECT_EQ(CreateNewFile(scratch_ / name), -1) << name;
    // Which of the two errors a link gives depends on the flags of the open; both mean that
    // nothing was opened.
    EXPECT_TRUE(errno == EEXIST || errno == ELOOP) << name << ": " << std::strerror(errno);
  }
  EXPECT_EQ(ReadBytes(outside / "victim"), Bytes({7}));
  EXPECT_FALSE(fs::exists(outside / "nothing"));
  // Reading a received readout neither follows the link nor waits for a writer.
  Bytes bytes;
  std::size_t size = 0;
  FileIdentity identity;
  EXPECT_FALSE(ReadReceivedReadout(scratch_ / "link", bytes, size, identity));
  EXPECT_FALSE(ReadReceivedReadout(scratch_ / "fifo", bytes, size, identity));
  // A FIFO is reported like a missing file, so the test of the checksum does not wait for a writer
  // either.
  EXPECT_EQ(TestReadoutChecksum(scratch_ / "fifo"), kChecksumNoFile);
}

// What an interrupted store of this program left goes at the next readout;
// nothing of anyone else does.
TEST_F(ReadoutFileTest, LeftoversOfAnInterruptedStoreAreRemoved) {
  ReadoutFolder outside;
  ASSERT_TRUE(outside.Made());
  WriteBytes(outside / "victim", {7});
  WriteBytes(scratch_ / "ferli_tmp.GOBD", {1});
  WriteBytes(scratch_ / "ferli_tmp.archiv.GOBD", {2});
  // A scratch name is the temporary name followed by ".tmp" and sixteen lower-case hexadecimal
  // digits. The names kept below are too short, in upper case or have another ending.
  WriteBytes(scratch_ / "ferli_tmp.GOBD.tmp0123456789abcdef", {3});
  // killed between naming the evaluation and naming the readout
  WriteBytes(scratch_ / "ferli_tmp.csv", {4});
  // The hard link gives one file two names, as an interruption during the naming leaves it.
  // FEST_1.csv has no readout beside it, so it goes together with the temporary name.
  ASSERT_EQ(::link((scratch_ / "ferli_tmp.csv").c_str(), (scratch_ / "FEST_1.csv").c_str()), 0);
  // A link and a FIFO whose names begin like a temporary file stay, and the target of the link is
  // not touched.
  ASSERT_EQ(::symlink((outside / "victim").c_str(), (scratch_ / "ferli_tmp.link").c_str()), 0);
  ASSERT_EQ(::mkfifo((scratch_ / "ferli_tmp.fifo").c_str(), 0600), 0);
  WriteBytes(scratch_ / std::string(kRepeatedReadoutName), {5});
  // An evaluation without a readout beside it, like FEST_1.csv, but not the same file as the
  // temporary one; it may belong to someone else and stays.
  WriteBytes(scratch_ / "FEST_2.csv", {6});
  // Only the exact names of this program's temporary files count: a stored
  // readout that merely begins like one stays.
  const std::set<std::string> notTemporary = {"ferli_tmp.Sekt_OHNE_EINZELDATEN_12345.fer",
                                              "ferli_tmp.Sekt_OHNE_EINZELDATEN_12345.csv", "ferli_tmp.GOBD.tmp0123",
                                              "ferli_tmp.csv.tmp0123456789ABCDEF", "ferli_tmp.GOBD.bak"};
  for (const std::string& name : notTemporary) WriteBytes(scratch_ / name, {9});
  // This scratch name has the exact form and is missing from the expected names, so it must be
  // removed.
  WriteBytes(scratch_ / "ferli_tmp.csv.tmpfedcba9876543210", {3});

  RemoveLeftoverTemporaries(scratch_.Folder());
  // Compared as a complete set, so a file removed by mistake is found just like one left behind.
  std::set<std::string> kept = {"ferli_tmp.link", "ferli_tmp.fifo", std::string(kRepeatedReadoutName), "FEST_2.csv"};
  kept.insert(notTemporary.begin(), notTemporary.end());
  EXPECT_EQ(scratch_.Names(), kept);
  EXPECT_EQ(ReadBytes(outside / "victim"), Bytes({7}));

  // killed after naming the readout: its evaluation stays with it
  WriteBytes(scratch_ / "ferli_tmp.csv", {4});
  // The same hard link as for FEST_1, but now the readout FEST_3.GOBD stands beside it. The
  // evaluation is therefore complete and loses nothing but its temporary name.
  ASSERT_EQ(::link((scratch_ / "ferli_tmp.csv").c_str(), (scratch_ / "FEST_3.csv").c_str()), 0);
  WriteBytes(scratch_ / "FEST_3.GOBD", {8});
  RemoveLeftoverTemporaries(scratch_.Folder());
  EXPECT_TRUE(fs::exists(scratch_ / "FEST_3.csv"));
  EXPECT_FALSE(fs::exists(scratch_ / "ferli_tmp.csv"));
}

TEST(TripleValues, DisagreementsOfAReadoutAreFoundAndNamed) {
  const std::size_t pin = mem::kPin;
  // The operator number is used directly as an index, while article and column count from 0: 1440
  // + 96 + 6 puts this counter 1542 bytes into the table. Its six bytes are the three copies of a
  // u16.
  const std::size_t counter = mem::kCounterTable + 720 * 2 + 24 * 4 + 6 * 1;  // operator 2, article 5, column 2
  const std::size_t demo = mem::kSystemBlock + sys::kDemoMode;
  const struct {
    const char* what;
    bool shortForm;
    // Pairs of an offset and the bytes to write there; everything else in the readout is zero.
    std::vector<std::pair<std::size_t, Bytes>> bytes;
    // The expected descriptions in the register's characters, with the values of the three copies
    // in their order; an empty list means that nothing disagrees.
    std::vector<std::string> found;
  } cases[] = {
      {"all copies agree", false, {{pin, {0xB5, 0xE3, 0xB5, 0xE3, 0xB5, 0xE3}}}, {}},
      {"the last PIN copy differs", false, {{pin, {0xB5, 0xE3, 0xB5, 0xE3, 1, 0}}}, {"PIN: 58293 / 58293 / 1"}},
      {"a short form is read big-endian", true, {{pin, {0xE3, 0xB5, 0xE3, 0xB5, 0, 1}}}, {"PIN: 58293 / 58293 / 1"}},
      {"a counter's first copy outside demo mode",
       false,
       {{counter, {3, 0, 0, 0, 0, 0}}},
       {"Z\xE4hler Bediener 2 Artikel 5 Spalte 2: 3 / 0 / 0"}},
      {"a demo booking changes only the first copy", false, {{counter, {3, 0, 0, 0, 0, 0}}, {demo, {1, 1, 1}}}, {}},
      {"in demo mode the copies still agree with each other",
       false,
       {{counter, {3, 0, 2, 0, 0, 0}}, {demo, {1, 1, 1}}},
       {"Z\xE4hler Bediener 2 Artikel 5 Spalte 2: 3 / 2 / 0"}},
      {"a clock copy", false, {{mem::kSystemBlock + sys::kClock + 8, {1, 0, 0, 0}}}, {"Systemwert 542: 0 / 0 / 1"}},
      {"the operator totals are not voted", false, {{mem::kOperatorTotals, {1}}}, {}},
  };
  for (const auto& c : cases) {
    // In a readout full of zeros the copies of every value agree, so a disagreement can only come
    // from the bytes of the row.
    Bytes readout(kReadoutFileSize, 0);
    // The marker decides the byte order in which the copies are read: the bytes 0 and 1 give 1 in
    // a short form, but would give 256 in a full one.
    readout[0] = c.shortForm ? 1 : 255;
    for (const auto& [at, bytes] : c.bytes)
      std::copy(bytes.begin(), bytes.end(), readout.begin() + static_cast<long>(at));
    std::vector<std::string> found;
    // The disagreements are turned into text before the comparison, so each row tests the finding
    // and the naming together.
    for (const TripleDisagreement& d : FindTripleDisagreements(readout)) found.push_back(DescribeDisagreement(d));
    EXPECT_EQ(found, c.found) << c.what;
  }
}

}  // namespace
}  // namespace ferli
