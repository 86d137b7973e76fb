// SPDX-License-Identifier: GPL-3.0-or-later
// Programming-data files: the current layout byte for byte, the legacy
// layout and its conversion, file classes, the register text conversion and
// saves that fail without harming the old file.
#include "programming_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "durable_file.h"
#include "register_image.h"
#include "scratch_folder.h"

namespace ferli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Exercises saving, loading and converting programming data on real files in a scratch folder. A
// typical test builds a file byte by byte with Spit or LegacyFile, loads it into the global gImage
// and the rental notes, and compares bytes at fixed offsets; the save tests go the other way and
// look at the file and the folder afterwards. Because gImage and the notes are shared by the whole
// process, the fixture resets them before each of its tests. Steps that need lost privileges or a
// resource limit run through InChild, and their result comes back as a code.
Bytes Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates before writing, so a loop that reuses one name, such as alt.fer, leaves no tail of a
// longer file from the case before.
void Spit(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using test::InChild;
using test::kCannotDropRoot;

class ProgrammingFileTest : public ::testing::Test {
 protected:
  // The image and the notes are reset separately. A fatal failure in SetUp makes GoogleTest skip
  // the test body, so no test writes through an unset dir_.
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    dir_ = scratch_.Folder();
    fs::permissions(dir_, fs::perms::all);  // reachable for the unprivileged child
    gImage = RegisterImage{};
    ClearRentalNotes();
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // The order of a directory listing is unspecified, so callers compare a single name, a count or
  // a set, not a sequence of several names. Leftover temporary files show up here as extra
  // entries.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }

  test::ScratchFolder scratch_;
  fs::path dir_;
};

// Distinct bytes everywhere, so that a byte from the wrong place shows.
void FillMemories(uint8_t seed) {
  for (std::size_t i = 0; i < gImage.deviceMemory.size(); ++i) {
    // The quotient breaks the 256-byte period of the product. With seed 1, byte 0 is 1 and byte
    // 256 is 1792 + 1 + 1, which is 2 after the cast, so a block shifted by 256 bytes is noticed.
    // The other factor and divisor below keep the two memories from looking alike.
    gImage.deviceMemory[i] = static_cast<uint8_t>(i * 7 + i / 253 + seed);
    gImage.dataSetStore[i] = static_cast<uint8_t>(i * 11 + i / 241 + seed + 3);
  }
}

TEST_F(ProgrammingFileTest, SaveAndLoadKeepBothMemoriesAndTheNotesByteForByte) {
  FillMemories(1);
  for (unsigned k = 0; k < kRentalNoteCount; ++k) {
    // Each text has 28 characters: 8 up to the blank after the number, 4 high bytes, a blank and
    // 15 more. That is one more than a 28-byte field can hold beside its NUL, so the final E has
    // to be dropped.
    const std::string text = "NOTIZ " + std::to_string(k) + " \xE1\xEF\xF5\xE2 0123456789ABCDE";
    SetRentalNote(k, text.c_str());
  }
  const auto device = gImage.deviceMemory;
  const auto store = gImage.dataSetStore;
  Bytes notes;
  for (unsigned k = 0; k < kRentalNoteCount; ++k) notes.insert(notes.end(), RentalNote(k), RentalNote(k) + 28);
  EXPECT_EQ(notes[27], 0);  // 27 characters kept, then the NUL

  const std::string path = Path("daten.fer");
  ASSERT_EQ(WriteProgrammingFile(path), 0);
  const Bytes file = Slurp(path);
  // 32768 bytes of device memory, 32768 of DataSetStore and 10 notes of 28 bytes make 65816.
  ASSERT_EQ(file.size(), 65816u);
  EXPECT_TRUE(std::equal(device.begin(), device.end(), file.begin()));
  EXPECT_TRUE(std::equal(store.begin(), store.end(), file.begin() + 32768));
  EXPECT_TRUE(std::equal(notes.begin(), notes.end(), file.begin() + 65536));

  // Overwrites both memories with another pattern and empties the notes, so the comparisons below
  // can pass only if the load really brought the saved bytes back.
  FillMemories(9);
  ClearRentalNotes();
  EXPECT_EQ(ReadProgrammingFile(path), 0u);
  EXPECT_EQ(gImage.deviceMemory, device);
  EXPECT_EQ(gImage.dataSetStore, store);
  for (unsigned k = 0; k < kRentalNoteCount; ++k) {
    EXPECT_TRUE(std::equal(RentalNote(k), RentalNote(k) + 28, notes.begin() + 28 * k)) << "note " << k;
  }
  // The power-up areas of the WorkingSet follow the loaded memory.
  const WorkingSet& w = gImage.working;
  EXPECT_TRUE(std::equal(w.programming.begin(), w.programming.end(), device.begin()));
  EXPECT_TRUE(std::equal(w.priceTable.begin(), w.priceTable.end(), device.begin() + mem::kPriceTable));
  EXPECT_TRUE(std::equal(w.pinArea.begin(), w.pinArea.end(), device.begin() + mem::kPinArea));
  EXPECT_TRUE(std::equal(w.exchangeRate.begin(), w.exchangeRate.end(), device.begin() + mem::kExchangeRate));
  EXPECT_TRUE(std::equal(w.systemBlock.begin(), w.systemBlock.end(), device.begin() + mem::kSystemBlock));
}

TEST_F(ProgrammingFileTest, ShortCurrentFilesAndNotesEndAtHashOrAtTheFileEnd) {
  // 65000 bytes is the current layout: DataSetStore lacks 536 bytes, and
  // there are no notes. 65580 bytes hold the first note and 16 bytes of the
  // second; a "#" is stored as 0, a missing byte too.
  struct Case {
    std::size_t size;
    Bytes note0;
    std::string note1;
    std::size_t storeBytes;
  };
  // The expected first note: only the "#" turns into 0, and the characters behind it stay in the
  // field. Comparing all 28 bytes shows this, where a string comparison would stop at the NUL.
  Bytes cut(28, 0);
  std::memcpy(cut.data(), "AB\0CD", 5);
  const Case cases[] = {{65000, Bytes(28, 0), "", 32232}, {65580, cut, "0123456789ABCDEF", 32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes file(c.size);
    // Values run from 1 to 250 and are never 0, so a 0 in the loaded store can only stand for a
    // byte the file did not have. For 65000 bytes the store gets 65000 - 32768 = 32232 from the
    // file, and the rest must read 0.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i % 250 + 1);
    if (c.size > 65536) {
      std::fill(file.begin() + 65536, file.end(), 0);
      std::memcpy(file.data() + 65536, "AB#CD", 5);
      std::memcpy(file.data() + 65564, "0123456789ABCDEF", 16);
    }
    Spit(Path("kurz.fer"), file);
    // A note from before the load. It must be gone afterwards, although neither file reaches the
    // fourth note: a load replaces the notes as a whole.
    SetRentalNote(3, "ALT");
    ASSERT_EQ(ReadProgrammingFile(Path("kurz.fer")), 0u);
    EXPECT_TRUE(std::equal(gImage.deviceMemory.begin(), gImage.deviceMemory.end(), file.begin()));
    EXPECT_TRUE(std::equal(gImage.dataSetStore.begin(), gImage.dataSetStore.begin() + static_cast<long>(c.storeBytes),
                           file.begin() + 32768));
    for (std::size_t i = c.storeBytes; i < 32768; ++i) ASSERT_EQ(gImage.dataSetStore[i], 0) << i;
    EXPECT_EQ(Bytes(RentalNote(0), RentalNote(0) + 28), c.note0);
    EXPECT_STREQ(reinterpret_cast<const char*>(RentalNote(1)), c.note1.c_str());
    for (unsigned k = 2; k < kRentalNoteCount; ++k) EXPECT_EQ(RentalNote(k)[0], 0) << k;
  }
}

// --- Legacy layout ---------------------------------------------------------

// A legacy file with its signature; the fields are set by the test.
struct LegacyFile {
  Bytes bytes = Bytes(kLegacyFileSize, 0);
  LegacyFile() { std::copy(kLegacySignature.begin(), kLegacySignature.end(), bytes.begin()); }
  // Throws on an offset outside the file, so a mistyped field offset fails the test instead of
  // writing past the buffer.
  uint8_t* At(std::size_t at, std::size_t size) {
    if (at + size > bytes.size()) throw std::out_of_range("legacy field");
    return bytes.data() + at;
  }
  LegacyFile& U8(std::size_t at, uint8_t v) {
    *At(at, 1) = v;
    return *this;
  }
  LegacyFile& U16(std::size_t at, uint16_t v) {
    StoreU16(At(at, 2), v);
    return *this;
  }
  LegacyFile& U32(std::size_t at, uint32_t v) {
    StoreU32(At(at, 4), v);
    return *this;
  }
  // Copies the characters without a NUL; the zeros already in the buffer end the text.
  LegacyFile& Text(std::size_t at, const char* text) {
    std::memcpy(At(at, std::strlen(text)), text, std::strlen(text));
    return *this;
  }
};

// One converted field: where it lands and the bytes it must hold there.
struct Landing {
  const char* what;
  std::size_t device;
  Bytes expected;
};

// Low byte first, independent of the machine's byte order: 1250 is 0x04E2 and gives E2 04.
Bytes U16s(std::initializer_list<uint16_t> values) {
  Bytes out;
  for (const uint16_t v : values) out.insert(out.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  return out;
}

// Pads with zeros up to the field size and cuts a longer text there, in which case no NUL remains.
Bytes Chars(const char* text, std::size_t size) {
  Bytes out(size, 0);
  std::memcpy(out.data(), text, std::min(size, std::strlen(text)));
  return out;
}

// Every DeviceMemory byte that a legacy file may write.
std::vector<bool> LegacyDestinations() {
  std::vector<bool> hit(mem::kDeviceMemorySize, false);
  auto mark = [&](std::size_t at, std::size_t size) { std::fill_n(hit.begin() + static_cast<long>(at), size, true); };
  mark(12, 1);
  mark(2660, 8);  // commission triple and the two bytes behind it
  mark(13, 4);    // 13..16
  mark(18, 31);   // show sum, key map
  mark(49, 8);
  for (std::size_t i = 0; i < 30; ++i) {
    // An article record takes 68 bytes, of which bytes 30, 31 and 35 are not fed by a legacy file
    // and must survive the load. The thirty records end at 57 + 68 * 30 = 2097, where the
    // price-level texts begin.
    const std::size_t a = 57 + 68 * i;
    mark(a, 30);
    mark(a + 32, 3);
    mark(a + 36, 28);
    mark(a + 64, 4);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    mark(2097 + 16 * k, 14);
    mark(2145 + 28 * k, 28);
  }
  for (std::size_t j = 0; j < 15; ++j) {
    mark(2257 + 24 * j, 14);
    mark(2271 + 24 * j, 4);
  }
  mark(2648, 6);
  // Thirty articles with nine 16-bit prices take 540 bytes, followed from 14014 on by three 16-bit
  // combination prices per article, another 180.
  mark(13474, 720);
  mark(14746, 4);
  return hit;
}

TEST_F(ProgrammingFileTest, LegacyFieldsLandAtTheirPlacesConverted) {
  LegacyFile legacy;
  // Bytes 13 to 15 and byte 18 are the commission values. The values are chosen so that the scaled
  // results need 16 bits: 125 * 10 = 1250 and 255 * 100 = 25500. Turbo (17) is on while show sum
  // (23) is 2, the pair that switches turbo off.
  legacy.U8(12, 1).U8(13, 125).U8(14, 126).U8(15, 255).U8(16, 1).U8(17, 1).U8(18, 255).U8(19, 1).U8(20, 1).U8(23, 2);
  legacy.Text(27, "DKK").Text(31, "SEK");
  for (std::size_t i = 0; i < 30; ++i) legacy.U8(35 + i, static_cast<uint8_t>(29 - i));
  // Article 29 is the last one, so a wrong record size or an article count that is one short moves
  // or loses its fields. Legacy records take 37 bytes for the article and 31 for its combination,
  // and both end up in one 68-byte device record.
  for (const std::size_t i : {std::size_t{7}, std::size_t{29}}) {
    const std::size_t a = 65 + 37 * i;
    const std::size_t c = 1175 + 31 * i;
    // The name is 27 characters long and keeps its comma: a legacy load copies the text as it
    // stands and does not apply the register text conversion. The 9s at 30, 31 and 35 have no
    // place in the device record and must not turn up there.
    legacy.Text(a, "BIER 0,5L MIT LANGEM NAMEN!")
        .U8(a + 28, 5)
        .U8(a + 29, 11)
        .U8(a + 30, 9)
        .U8(a + 31, 9)
        .U8(a + 32, 1)
        .U8(a + 33, 27)
        .U8(a + 34, 0x11)
        .U8(a + 35, 9)
        .U8(a + 36, static_cast<uint8_t>(i));
    legacy.Text(c, "PFAND").U8(c + 28, 1).U8(c + 29, 5).U8(c + 30, 0x0A);
  }
  // Uses the third price-level text and the second heading line, so the record sizes count as
  // well: a price-level text grows from 15 bytes in the legacy file to 16 in the device memory,
  // while a heading line stays at 28.
  legacy.Text(2105 + 30, "HAPPY HOUR").Text(2165 + 28, "SOMMERFEST 2024");
  legacy.Text(2249 + 24 * 14, "LETZTE")
      .U8(2263 + 24 * 14, 31)
      .U8(2264 + 24 * 14, 2)
      .U8(2265 + 24 * 14, 1)
      .U8(2266 + 24 * 14, 1);
  legacy.U16(2865, 1111).U16(2867, 2222).U16(2869, 3333);
  // Twelve 32-bit values per article, of which nine are kept as 16 bits: 0x0001FFF0 becomes
  // 0xFFF0. The remainder by 9 makes the last three repeat the first three, so the value at n = 9
  // equals the one at n = 0 and raises no flag.
  for (std::size_t n = 0; n < 12; ++n) legacy.U32(21503 + 48 * 29 + 4 * n, 0x0001FFF0u + static_cast<uint32_t>(n % 9));
  for (std::size_t n = 0; n < 3; ++n) legacy.U32(22943 + 4 * n, 0xABCD0000u + 250u + static_cast<uint32_t>(n));
  legacy.U32(24867, std::bit_cast<uint32_t>(1.5f));
  Spit(Path("alt.fer"), legacy.bytes);

  // A pattern instead of zeros, so that bytes the conversion should leave alone can be told from
  // bytes it cleared.
  FillMemories(5);
  const auto before = gImage.deviceMemory;
  const uint32_t flags = ReadProgrammingFile(Path("alt.fer"));
  // Article 29's fourth price (n = 9) repeats its n = 0 value: no 0x100.
  EXPECT_EQ(flags, 0u);

  // Offsets and bytes are written out rather than computed by the converter's own rules. The rate
  // shows the pattern: 1.5 * 10000 = 15000 = 0x3A98, stored as 98 3A 00 00.
  std::vector<Landing> landings = {
      {"key beep", 12, {1}},
      {"commission x10 and byte 18 x100", 2660, U16s({1250, 1260, 2550, 25500})},
      {"free receipts", 13, {1}},
      {"turbo 0 when show sum was 2", 14, {0}},
      {"data present, auto print list", 15, {1, 1}},
      {"show sum 2 becomes 1", 18, {1}},
      {"currencies", 49, {'D', 'K', 'K', 0, 'S', 'E', 'K', 0}},
      {"price-level text 3", 2097 + 32, Chars("HAPPY HOUR", 14)},
      {"heading line 2", 2145 + 28, Chars("SOMMERFEST 2024", 28)},
      {"operator 14 name", 2257 + 24 * 14, Chars("LETZTE", 14)},
      {"operator 14 key, level, mode, privilege", 2271 + 24 * 14, {31, 2, 1, 1}},
      {"PIN", 2648, U16s({1111, 2222, 3333})},
      {"prices of article 29, low 16 bits", 13474 + 18 * 29,
       U16s({0xFFF0, 0xFFF1, 0xFFF2, 0xFFF3, 0xFFF4, 0xFFF5, 0xFFF6, 0xFFF7, 0xFFF8})},
      {"combination price of article 0", 14014, U16s({250, 251, 252})},
      {"exchange rate 1.5", 14746, {0x98, 0x3A, 0, 0}},
  };
  Bytes keyMap;
  for (std::size_t i = 0; i < 30; ++i) keyMap.push_back(static_cast<uint8_t>(29 - i));
  landings.push_back({"key map", 19, keyMap});
  for (const std::size_t i : {std::size_t{7}, std::size_t{29}}) {
    const std::size_t a = 57 + 68 * i;
    landings.push_back({"article name", a, Chars("BIER 0,5L MIT LANGEM NAMEN!", 28)});
    landings.push_back({"valid prices, counter", a + 28, {5, 11}});
    landings.push_back({"active, length, flags", a + 32, {1, 27, 0x11}});
    landings.push_back({"combination name", a + 36, Chars("PFAND", 28)});
    landings.push_back({"has combination, length, flags, own index", a + 64, {1, 5, 0x0A, static_cast<uint8_t>(i)}});
  }
  std::vector<bool> checked(mem::kDeviceMemorySize, false);
  for (const Landing& l : landings) {
    const Bytes got(gImage.deviceMemory.begin() + static_cast<long>(l.device),
                    gImage.deviceMemory.begin() + static_cast<long>(l.device + l.expected.size()));
    EXPECT_EQ(got, l.expected) << l.what << " at " << l.device;
  }
  // Bytes that no legacy field feeds keep the state before the load.
  const std::vector<bool> destinations = LegacyDestinations();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < mem::kDeviceMemorySize; ++i) {
    if (destinations[i]) continue;
    ASSERT_EQ(gImage.deviceMemory[i], before[i]) << "byte " << i;
    ++kept;
  }
  // Guards the loop above against a map that marks too much. The marks cover 3128 bytes, which
  // leaves 29640 of 32768 to be compared.
  EXPECT_GT(kept, 29000u);
}

TEST_F(ProgrammingFileTest, LegacyTurboAndShowSum) {
  struct Case {
    uint8_t turbo, showSum;
    uint8_t deviceTurbo, deviceShowSum;
  };
  // Only a show sum of 2 is special: it becomes 1 and forces turbo to 0 whatever turbo was. The
  // values 0, 1 and 3 pass through, and turbo with them.
  for (const Case& c : {Case{1, 2, 0, 1}, Case{1, 1, 1, 1}, Case{1, 0, 1, 0}, Case{0, 2, 0, 1}, Case{1, 3, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << int{c.turbo} << "/" << int{c.showSum});
    LegacyFile legacy;
    legacy.U8(17, c.turbo).U8(23, c.showSum);
    Spit(Path("alt.fer"), legacy.bytes);
    ASSERT_EQ(ReadProgrammingFile(Path("alt.fer")), 0u);
    EXPECT_EQ(gImage.deviceMemory[14], c.deviceTurbo);
    EXPECT_EQ(gImage.deviceMemory[18], c.deviceShowSum);
  }
}

TEST_F(ProgrammingFileTest, LegacyExchangeRateIsDefinedForEveryFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float rate;
    uint32_t stored;
  };
  // The stored rate is the float times 10000, cut to a whole number and held within 32 bits.
  // Negative values and NaN of either sign give 0, and values too large give 4294967295.
  // 429496.71875 is the largest float that still fits: its product 4294967187.5 loses the half,
  // which also shows that the multiplication needs more precision than a float has.
  for (const Case& c :
       {Case{1.0f, 10000}, Case{1.5f, 15000}, Case{0.00005f, 0}, Case{-0.0f, 0}, Case{-2.5f, 0}, Case{std::nanf(""), 0},
        Case{-std::nanf(""), 0}, Case{inf, 4294967295u}, Case{-inf, 0}, Case{1e9f, 4294967295u},
        Case{429496.71875f, 4294967187u}, Case{std::numeric_limits<float>::denorm_min(), 0}}) {
    SCOPED_TRACE(c.rate);
    LegacyFile legacy;
    legacy.U32(24867, std::bit_cast<uint32_t>(c.rate));
    Spit(Path("alt.fer"), legacy.bytes);
    ASSERT_EQ(ReadProgrammingFile(Path("alt.fer")), 0u);
    EXPECT_EQ(LoadU32(gImage.deviceMemory.data() + 14746), c.stored);
    EXPECT_EQ(GetExchangeRate(), c.stored);
  }
}

TEST_F(ProgrammingFileTest, LegacyFourthPriceAndPriceLevel4AreFlagged) {
  struct Case {
    const char* what;
    std::size_t at;  // legacy byte changed, 0 for none
    uint8_t value;
    uint32_t flags;
  };
  // Unset prices are all 0, so changing either side of the comparison is enough: offset 0 is the
  // first price and offset 36, the tenth value, is the fourth. Offset 40 belongs to a further
  // copy, which is not compared. Levels count from 0, so level 4 is stored as 3.
  const Case cases[] = {
      {"nothing", 0, 0, 0},
      {"article 5 fourth price differs", 21503 + 48 * 5 + 36, 7, kLoadFourthPrice},
      {"only a copy of the fourth price differs", 21503 + 48 * 5 + 40, 7, 0},
      {"article 5 first price differs from its fourth", 21503 + 48 * 5, 7, kLoadFourthPrice},
      {"operator 3 has level 4", 2264 + 24 * 3, 3, kLoadPriceLevel4},
      {"operator 14 has level 4", 2264 + 24 * 14, 3, kLoadPriceLevel4},
      {"operator 3 mode 3 is no price level", 2265 + 24 * 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LegacyFile legacy;
    if (c.at != 0) legacy.U8(c.at, c.value);
    Spit(Path("alt.fer"), legacy.bytes);
    EXPECT_EQ(ReadProgrammingFile(Path("alt.fer")), c.flags);
  }
  // Both at once.
  LegacyFile both;
  both.U8(2264 + 24 * 3, 3).U8(21503 + 48 * 29 + 36, 1);
  Spit(Path("alt.fer"), both.bytes);
  EXPECT_EQ(ReadProgrammingFile(Path("alt.fer")), kLoadFourthPrice | kLoadPriceLevel4);
}

TEST_F(ProgrammingFileTest, LegacyNotesCountOnlyWhenTheFileHoldsAllOfThem) {
  // The notes are taken only from a file of at least kLegacyFileSize bytes. One byte less and they
  // are emptied, though the other fields still load without a flag. 64999 is the longest file that
  // still counts as legacy.
  for (const std::size_t size : {kLegacyFileSize, kLegacyFileSize - 1, std::size_t{64999}}) {
    SCOPED_TRACE(size);
    LegacyFile legacy;
    legacy.bytes.resize(size, 0);
    const char note[] = "TEL 0171#12";  // no "#" rule in old files
    std::memcpy(legacy.bytes.data() + kLegacyNotes + 28, note, sizeof note);
    Spit(Path("alt.fer"), legacy.bytes);
    SetRentalNote(1, "VORHER");
    ASSERT_EQ(ReadProgrammingFile(Path("alt.fer")), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(RentalNote(1)), size >= kLegacyFileSize ? note : "");
  }
}

TEST_F(ProgrammingFileTest, WrongLegacySignatureFlagsEachByteAndConvertsNothing) {
  struct Case {
    const char* what;
    Bytes head;
    std::size_t size;
    uint32_t flags;
  };
  std::vector<Case> cases;
  // Each signature byte has its own flag, kLoadSignatureByte0 shifted by its position, and a
  // missing byte counts as a wrong one. So a file that ends after three good bytes reports
  // positions 3 to 6, the flags 0x10 to 0x80.
  for (std::size_t k = 0; k < 7; ++k) {
    Bytes head(kLegacySignature.begin(), kLegacySignature.end());
    head[k] ^= 0x01;
    cases.push_back({"one byte differs", head, 64999, kLoadSignatureByte0 << k});
  }
  cases.push_back({"no signature at all", {}, 64999, kLoadSignatureMask});
  cases.push_back({"file ends inside the signature", {0xFF, 0x2A, 0x0B}, 3, 0x10 | 0x20 | 0x40 | 0x80});
  cases.push_back({"empty file", {}, 0, kLoadSignatureMask});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file(c.size, 0x55);
    std::copy(c.head.begin(), c.head.end(), file.begin());
    // Plants a rate and an operator with level 4 where the file is long enough. If the conversion
    // ran despite the bad signature, the rate would change the memory and the level would add its
    // own flag.
    if (c.size > 24867 + 4) {
      StoreU32(file.data() + 24867, std::bit_cast<uint32_t>(2.0f));
      file[2264] = 3;
    }
    Spit(Path("alt.fer"), file);
    FillMemories(3);
    const auto device = gImage.deviceMemory;
    const auto store = gImage.dataSetStore;
    SetRentalNote(0, "VORHER");
    EXPECT_EQ(ReadProgrammingFile(Path("alt.fer")), c.flags);
    EXPECT_EQ(gImage.deviceMemory, device);
    EXPECT_EQ(gImage.dataSetStore, store);
    // The notes are emptied even though both memories stay as they were.
    EXPECT_EQ(RentalNote(0)[0], 0);
  }
}

TEST_F(ProgrammingFileTest, PathsThatCannotBeReadGiveFlag1AndLeaveTheMemory) {
  FillMemories(2);
  const auto device = gImage.deviceMemory;
  // A pipe or a device is refused at once, neither waited on nor read.
  ASSERT_EQ(::mkfifo(Path("rohr.fer").c_str(), 0600), 0);
  for (const std::string& path :
       {Path("fehlt.fer"), dir_.string(), std::string(), Path("rohr.fer"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadProgrammingFile(path), kLoadCannotOpen);
    EXPECT_EQ(gImage.deviceMemory, device);
  }
}

TEST_F(ProgrammingFileTest, FilesLargerThanTheLayoutReadTheirFirstBytes) {
  // The values 1 to 13 contain neither 0 nor "#", so no note ends by its content. The last byte of
  // note 9 lies at 65536 + 252 + 27 = 65815 and holds 10 in the file; it must still load as 0.
  Bytes file(200000);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i % 13 + 1);
  Spit(Path("gross.fer"), file);
  EXPECT_EQ(ReadProgrammingFile(Path("gross.fer")), 0u);
  EXPECT_TRUE(std::equal(gImage.deviceMemory.begin(), gImage.deviceMemory.end(), file.begin()));
  EXPECT_TRUE(std::equal(gImage.dataSetStore.begin(), gImage.dataSetStore.end(), file.begin() + 32768));
  EXPECT_EQ(RentalNote(9)[27], 0);  // a note always ends inside its field
}

// --- File classes --------------------------------------------------------------

TEST_F(ProgrammingFileTest, ClassifyFile) {
  Spit(Path("daten.fer"), {1, 2, 3});
  fs::permissions(Path("daten.fer"), fs::perms::all);
  Spit(Path("nurlesen.fer"), {1, 2, 3});
  fs::permissions(Path("nurlesen.fer"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Spit(Path("gesperrt.fer"), {1, 2, 3});
  fs::permissions(Path("gesperrt.fer"), fs::perms::none);
  struct Case {
    std::string path;
    int unprivileged;  // as a user without root's powers
  };
  // A path that contains ".GOBD" is a readout by its name alone, whether in the file name or in a
  // folder, and whether or not it exists. The match is case-sensitive, so ".gobd" is judged like
  // other paths.
  const Case cases[] = {
      {Path("daten.fer"), kFileWritable},       {Path("nurlesen.fer"), kFileReadOnly},
      {Path("gesperrt.fer"), kFileUnreadable},  {Path("fehlt.fer"), kFileUnreadable},
      {dir_.string(), kFileUnreadable},         {Path("fehlt.GOBD"), kFileReadout},  // never opened
      {Path("x.GOBD/daten.fer"), kFileReadout}, {Path("fehlt.gobd"), kFileUnreadable},
      {Path("rohr.fer"), kFileUnreadable},      {"/dev/null", kFileUnreadable},  // no regular files
  };
  ASSERT_EQ(::mkfifo(Path("rohr.fer").c_str(), 0666), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Root passes the permission checks for ordinary files, so the read-only and locked cases mean
    // something only without its powers.
    const int code = InChild(true, [&] { return ClassifyFile(c.path); });
    if (code == kCannotDropRoot) GTEST_SKIP() << "cannot drop root";
    EXPECT_EQ(code, c.unprivileged);
  }
  EXPECT_EQ(ClassifyFile(Path("daten.fer")), kFileWritable);
  // Testing for write access must not truncate or change the file.
  EXPECT_EQ(Slurp(Path("daten.fer")), (Bytes{1, 2, 3}));
}

// --- Register text ---------------------------------------------------------------

TEST(ToDeviceTextTest, ConvertsLettersUmlautsAndTheComma) {
  struct Case {
    const char* pc;
    const char* device;
  };
  // Input is Latin-1, one byte per character, and small and capital umlauts share one device code:
  // 0xE4 and 0xC4 both become 0xE1. The row with the backquote, "{", "@" and "[" holds the
  // neighbours of a to z and A to Z, where a range check that is off by one would show.
  const Case cases[] = {
      {"", ""},
      {"bier 0,5l", "BIER 0.5L"},
      {"\xE4\xF6\xFC\xC4\xD6\xDC\xDF", "\xE1\xEF\xF5\xE1\xEF\xF5\xE2"},
      {"caf\xE9 \xC9", "CAF\xE9 \xC9"},  // other accented letters stay
      {"`az{ @AZ[ 09.;!%", "`AZ{ @AZ[ 09.;!%"},
      {"\xE1\xEF\xF5\xE2", "\xE1\xEF\xF5\xE2"},  // converting twice changes nothing
  };
  for (const Case& c : cases) {
    // The conversion works in place and keeps the length, so it gets a writable copy.
    std::string text = c.pc;
    ToDeviceText(text.data());
    EXPECT_EQ(text, c.device) << c.pc;
  }
  // A field stops at its size even without a NUL.
  uint8_t field[4] = {'a', 'b', 'c', 'd'};
  ToDeviceText(field, 3);
  EXPECT_EQ(std::string(field, field + 4), "ABCd");
}

// --- Saves that fail ---------------------------------------------------------------

TEST_F(ProgrammingFileTest, AWriteErrorFailsTheSaveAndKeepsTheOldFile) {
  const std::string path = Path("daten.fer");
  const Bytes old(65816, 0x42);
  Spit(path, old);
  FillMemories(4);
  // The file-size limit makes a write fail after the file was opened.
  const int code = InChild(false, [&] {
    // By default SIGXFSZ ends the process. Ignored, the write past 4096 bytes returns an error
    // instead, and that is the path to be tested. The code 100 keeps a failed setup apart from the
    // expected 1.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
    return WriteProgrammingFile(path);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Slurp(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"daten.fer"});  // no temporary file left
}

TEST_F(ProgrammingFileTest, ASaveWithoutRightsFailsAndKeepsTheOldFile) {
  // A folder where no temporary file can be made, and a read-only file in a
  // writable folder: neither may be replaced.
  fs::create_directory(dir_ / "zu");
  // The file is created before the folder loses its write permission, since an ordinary user could
  // not create it afterwards. It is itself writable by everyone, so only the folder stands in the
  // way.
  Spit(dir_ / "zu" / "daten.fer", {7, 7, 7});
  fs::permissions(dir_ / "zu" / "daten.fer", fs::perms::all);
  fs::permissions(dir_ / "zu", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(dir_ / "offen");
  fs::permissions(dir_ / "offen", fs::perms::all);
  Spit(dir_ / "offen" / "daten.fer", {8, 8, 8});
  // Renaming over a file needs write permission on the folder only, so a rename would succeed
  // here. The save has to respect the file's own mode.
  fs::permissions(dir_ / "offen" / "daten.fer", fs::perms::owner_read | fs::perms::others_read);
  for (const fs::path& path : {dir_ / "zu" / "daten.fer", dir_ / "offen" / "daten.fer"}) {
    SCOPED_TRACE(path);
    const Bytes old = Slurp(path);
    const int code = InChild(true, [&] { return WriteProgrammingFile(path.string()); });
    if (code == kCannotDropRoot) GTEST_SKIP() << "cannot drop root";
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Slurp(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator{}), 1);
  }
}

TEST_F(ProgrammingFileTest, ASaveNeverReplacesAFolderOrAPipe) {
  fs::create_directory(dir_ / "ordner.fer");
  ASSERT_EQ(::mkfifo(Path("rohr.fer").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "rohr.fer", dir_ / "zum_rohr.fer");
  FillMemories(5);
  struct Case {
    const char* name;
    int reason;
  };
  // A rename could put a regular file in the place of a pipe, so the save must look at the
  // target's type first, and through the link as well. errno is cleared for each case so that an
  // old value cannot pass as the reason.
  for (const Case c : {Case{"ordner.fer", EISDIR}, Case{"rohr.fer", EPERM}, Case{"zum_rohr.fer", EPERM}}) {
    SCOPED_TRACE(c.name);
    errno = 0;
    EXPECT_EQ(WriteProgrammingFile(Path(c.name)), 1);
    EXPECT_EQ(errno, c.reason);
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "ordner.fer"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "rohr.fer"));
  EXPECT_EQ(Entries().size(), 3u);  // no temporary file left
}

// A save killed midway leaves its scratch file beside the file; the next
// save of that file removes exactly such leftovers of this program.
TEST_F(ProgrammingFileTest, ASaveRemovesWhatAKilledSaveOfTheSameFileLeft) {
  test::ScratchFolder outside;
  ASSERT_TRUE(outside.Made());
  Spit(outside.Folder() / "victim", {7});
  // A scratch name is the file's name, ".tmp" and 16 lowercase hex digits. The names made of a, b,
  // c and d further down fit this pattern on purpose, so only their type or owner keeps them from
  // being removed.
  const std::string leftover = "t.fer.tmp0123456789abcdef";
  const std::string running = "t.fer.tmpfedcba9876543210";
  std::set<std::string> kept = {
      "t.fer.tmp0123",                  // not a scratch name
      "t.fer.tmp0123456789ABCDEF",      // nor this
      "t.fer.tmp0123456789abcdef.bak",  // nor this
      "u.fer.tmp0123456789abcdef",      // another file's
      "t.csv.tmp0123456789abcdef",      // another file's
      "t.fer.tmpaaaaaaaaaaaaaaaa",      // a link
      "t.fer.tmpbbbbbbbbbbbbbbbb",      // a pipe: neither waited for nor removed
      "t.fer.tmpcccccccccccccccc",      // a folder
      running,                          // a save that is still writing
  };
  Spit(dir_ / "t.fer", {1});
  Spit(dir_ / leftover, {2});
  for (const char* name : {"t.fer.tmp0123", "t.fer.tmp0123456789ABCDEF", "t.fer.tmp0123456789abcdef.bak",
                           "u.fer.tmp0123456789abcdef", "t.csv.tmp0123456789abcdef"}) {
    Spit(dir_ / name, {3});
  }
  fs::create_symlink(outside.Folder() / "victim", dir_ / "t.fer.tmpaaaaaaaaaaaaaaaa");
  ASSERT_EQ(::mkfifo(Path("t.fer.tmpbbbbbbbbbbbbbbbb").c_str(), 0600), 0);
  fs::create_directory(dir_ / "t.fer.tmpcccccccccccccccc");
  Spit(dir_ / running, {4});
  // Only root can give a file away, so this case is left out for other users.
  if (::geteuid() == 0) {  // a file of another user
    Spit(dir_ / "t.fer.tmpdddddddddddddddd", {5});
    ASSERT_EQ(::chown(Path("t.fer.tmpdddddddddddddddd").c_str(), 65534, 65534), 0);
    kept.insert("t.fer.tmpdddddddddddddddd");
  }
  // flock locks belong to the open file description, so this lock also holds against the save in
  // the same process. It stands for a save still running and must last until WriteProgrammingFile
  // has returned.
  const int writing = ::open(Path(running.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writing, 0);
  ASSERT_EQ(::flock(writing, LOCK_EX), 0);

  FillMemories(7);
  ASSERT_EQ(WriteProgrammingFile(Path("t.fer")), 0);
  ::close(writing);
  std::set<std::string> expected = kept;
  expected.insert("t.fer");
  const std::vector<std::string> names = Entries();
  // Comparing the whole set checks three things at once: the leftover is gone, the others remain,
  // and the save left no scratch file of its own.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  EXPECT_EQ(Slurp(outside.Folder() / "victim"), Bytes({7}));
  EXPECT_EQ(Slurp(dir_ / "t.fer").size(), 65816u);
}

TEST_F(ProgrammingFileTest, ASaveKeepsPermissionsAndWritesThroughALink) {
  fs::create_directory(dir_ / "echt");
  Spit(dir_ / "echt" / "daten.fer", {1});
  fs::permissions(dir_ / "echt" / "daten.fer", fs::perms::owner_read | fs::perms::owner_write);
  // Replacing the link's own name would turn it into a regular file and leave the target old. The
  // save must follow the link, and the new file must carry the old mode 0600.
  fs::create_symlink(dir_ / "echt" / "daten.fer", dir_ / "link.fer");
  FillMemories(6);
  ASSERT_EQ(WriteProgrammingFile(Path("link.fer")), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.fer"));
  EXPECT_EQ(Slurp(dir_ / "echt" / "daten.fer").size(), 65816u);
  EXPECT_EQ(fs::status(dir_ / "echt" / "daten.fer").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// --- Notices and the correction flags ------------------------------------------------

TEST(LoadCorrectionLinesTest, BlocksForTheFlags) {
  // The literal is split because a hex escape takes all hex digits that follow, and the b and e of
  // the next word would be read as part of it.
  const std::string unreadable =
      "Die Datei konnte nicht ausgewertet werden. Bitte \xFC"
      "ber-";
  struct Case {
    uint32_t flags;
    std::size_t lines;
    const char* first;
  };
  // The blocks add up, 9 + 5 = 14 lines, with the correction block first. The two-line message for
  // an unreadable file appears only without the other blocks, which is why adding kLoadCannotOpen
  // leaves 14.
  const Case cases[] = {
      {0, 0, nullptr},
      {kLoadCannotOpen, 2, unreadable.c_str()},
      {0x80, 2, unreadable.c_str()},
      {kLoadPriceLevel4, 9, "Hinweis zur Korrektur:"},
      {kLoadFourthPrice, 5, "Hinweis zur Beachtung:"},
      {kLoadFourthPrice | kLoadPriceLevel4 | kLoadCannotOpen, 14, "Hinweis zur Korrektur:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const std::vector<std::string> lines = LoadCorrectionLines(c.flags);
    ASSERT_EQ(lines.size(), c.lines);
    if (c.first != nullptr) {
      EXPECT_EQ(lines.front(), c.first);
    }
  }
  const std::vector<std::string> both = LoadCorrectionLines(kLoadFourthPrice | kLoadPriceLevel4);
  EXPECT_EQ(both[7], "\"Funktionen\" - \"Programmieren\" - \"Artikeltabelle\"");
  EXPECT_EQ(both[9], "Hinweis zur Beachtung:");
  EXPECT_EQ(both.back(), "");
}

TEST_F(ProgrammingFileTest, CorrectionFlagsFollowTheOperatorsInMemory) {
  struct Case {
    unsigned o;
    uint8_t key, level;
    uint32_t flags;
  };
  // An operator is flagged if it is among the first twelve, its key is not 255 and its stored
  // level is exactly 3. Key 254 still counts, and a stored 4 does not. The load is stricter and
  // flags operator 14 as well.
  const Case cases[] = {
      {3, 1, 3, kLoadPriceLevel4},
      {11, 254, 3, kLoadPriceLevel4},
      {3, 255, 3, 0},
      {12, 1, 3, 0},  // the totals operator is no operator of the twelve
      {3, 1, 2, 0},
      {0, 1, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.o);
    gImage = RegisterImage{};
    uint8_t* record = gImage.deviceMemory.data() + mem::kOperatorRecords + 24 * c.o;
    record[op::kKeyNumber] = c.key;
    record[op::kDefaultPriceLevel] = c.level;
    EXPECT_EQ(RecomputeCorrectionFlags(), c.flags);
  }
  // A legacy operator with level 4 stays flagged until it is corrected.
  LegacyFile legacy;
  // The operator gets a key other than 255, as the recomputation works from the converted memory
  // and skips operators with that key.
  legacy.U8(2263 + 24 * 3, 5).U8(2264 + 24 * 3, 3);
  Spit(Path("alt.fer"), legacy.bytes);
  ASSERT_EQ(ReadProgrammingFile(Path("alt.fer")), kLoadPriceLevel4);
  EXPECT_EQ(RecomputeCorrectionFlags(), kLoadPriceLevel4);
  gImage.deviceMemory[mem::kOperatorRecords + 24 * 3 + op::kDefaultPriceLevel] = 2;
  EXPECT_EQ(RecomputeCorrectionFlags(), 0u);
}

}  // namespace
}  // namespace ferli
