// SPDX-License-Identifier: GPL-3.0-or-later
// The article table editor's data without its window: the table copy filled
// from the register, the grid of every sheet, the cell formats and the rows
// of the article keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "article_table_fixture.h"
#include "little_endian.h"
#include "programming_file.h"
#include "readout_file.h"
#include "register_image.h"
#include "scratch_folder.h"

namespace ferli {
namespace {

using test::ArticleTableFixture;

// Checks the path from the register to the table data and on to the grid. Two tests compare whole
// grids with golden files; the others check key mapping, offsets, formats and single cells after
// programming, a legacy load or a readout load. The register is shared by the process, so a test
// first builds a fixture, then loads or programs, and only then fills the table. In the grid,
// article rows start at 1 and operator rows at 43, while the table data counts both from 0.
TEST(ArticleTableGridTest, ClearedRegisterGivesTheGoldenGrid) {
  ArticleTableFixture fixture;
  test::ExpectGridMatchesGolden(fixture.FilledGrid(), "article_table_cleared.txt");
}

TEST(ArticleTableGridTest, ProgrammedRegisterGivesTheGoldenGrid) {
  ArticleTableFixture fixture;
  fixture.ProgramEverySheet();
  test::ExpectGridMatchesGolden(fixture.FilledGrid(), "article_table_programmed.txt");
}

TEST(ArticleTableGridTest, TableRowsFollowTheKeyLabels) {
  // Article 15 sits on key 24, which moves the keys behind it back by one: row 15 has key 14 and
  // row 24 has key 23, and at row 25 both numbers agree again.
  EXPECT_EQ(KeyOfTableRow(14), 24u);  // "Artikel 15"
  EXPECT_EQ(KeyOfTableRow(15), 14u);  // "Artikel 16"
  EXPECT_EQ(KeyOfTableRow(24), 23u);
  EXPECT_EQ(KeyOfTableRow(25), 25u);
  // Going to the key and back must return each of the 30 rows, so no two rows can share a key.
  for (unsigned r = 0; r < 30; ++r) {
    EXPECT_EQ(TableRowOfKey(KeyOfTableRow(r)), r);
    EXPECT_EQ(LabelOfKey(KeyOfTableRow(r)), static_cast<int>(r) + 1) << "row " << r;
  }
}

// Each field lands at its offset of the table layout, little-endian.
TEST(ArticleTableDataTest, FillWritesTheFieldsAtTheirOffsets) {
  ArticleTableFixture fixture;
  fixture.ProgramEverySheet();
  const ArticleTableData data = fixture.Filled();
  // An article row takes 78 bytes: 28 for the name, three 16-bit prices, two 32-bit fields, 28 for
  // the combination name and two more 32-bit fields. The 30 rows end at 30 * 78 = 2340, where the
  // heading lines begin.
  const uint8_t* row14 = data.Field(14 * 78);  // key 24: SCHNITZEL
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row14)), "SCHNITZEL");
  EXPECT_EQ(LoadU16(row14 + 28), 1250);
  EXPECT_EQ(LoadU16(row14 + 30), 1100);
  EXPECT_EQ(LoadU16(row14 + 32), 990);
  EXPECT_EQ(LoadU32(row14 + 34), 0u);  // OHNE BON
  EXPECT_EQ(LoadU32(row14 + 38), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row14 + 42)), "BEILAGE");
  EXPECT_EQ(LoadU32(row14 + 70), 0u);
  EXPECT_EQ(LoadU32(row14 + 74), 0u);
  const uint8_t* row1 = data.Field(78);  // K\xC4SE: price 2 equals price 1
  // The register was programmed with byte E1 for this letter; the table holds C4, its Windows-1252
  // code.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row1)), "K\xC4SE");
  // Price 2 was programmed as 250, the same as price 1, and comes out as 65535, the mark for no
  // price.
  EXPECT_EQ(LoadU16(row1 + 30), 65535);
  EXPECT_EQ(LoadU32(row1 + 34), 2u);
  const uint8_t* row2 = data.Field(2 * 78);  // no article on key 2
  EXPECT_EQ(row2[0], 0);
  EXPECT_EQ(LoadU16(row2 + 28), 65535);
  EXPECT_EQ(LoadU32(row2 + 34), 1u);
  EXPECT_EQ(LoadU32(row2 + 38), 1u);
  EXPECT_EQ(LoadU32(row2 + 70), 0u);
  EXPECT_EQ(LoadU32(row2 + 74), 1u);

  // Twelve operator slots of 24 bytes run from 2452 to 2740. Slot 1 starts at 2476, with the name
  // in front and key number, price level and mode at 14, 15 and 16.
  const uint8_t* operator1 = data.Field(2452 + 24);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(operator1)), "BERT M\xDCLLER");
  EXPECT_EQ(operator1[14], 31);
  EXPECT_EQ(operator1[15], 3);  // price level 3, kept 1-based
  EXPECT_EQ(operator1[16], 2);
  EXPECT_EQ(data.U8(2452 + 24 * 3 + 14), 255);  // key number 0: a free slot
  EXPECT_EQ(data.U8(2452 + 24 * 4 + 14), 255);  // key number 32
  EXPECT_EQ(data.Text(2340 + 28, 28), "M\xDCNCHEN & UMGEBUNG");
  EXPECT_EQ(data.Text(2424, 28), "12/345/67890");
  EXPECT_EQ(data.Text(2740 + 14, 14), "HAPPY HOUR");
  EXPECT_EQ(data.Text(2782, 4), "EUR");
  EXPECT_EQ(data.Text(2786, 4), "CHF");
  EXPECT_EQ(data.Text(2790 + 56, 28), "TEL. 0815");
  EXPECT_EQ(data.Text(2874, 28), "HERR M\xDCLLER");
  EXPECT_EQ(LoadU16(data.Field(3154)), 1250);
  EXPECT_EQ(LoadU16(data.Field(3156)), 0);
  EXPECT_EQ(data.U8(3158), 1);  // GRATISBONS
  EXPECT_EQ(data.U8(3159), 0);  // TURBOBETRIEB
  EXPECT_EQ(data.U8(3160), 1);  // AUTO DRUCKLISTE
  EXPECT_EQ(data.U8(3161), 1);  // SUMMENANZEIGE
  EXPECT_EQ(LoadU32(data.Field(3162)), 15432u);
}

TEST(ArticleTableGridTest, CellFormatsFollowTheSheets) {
  using enum CellFormat;
  struct Case {
    int row;
    int column;
    CellFormat format;
  };
  // Rows 1 and 30 bound the articles. The same column can change its format between blocks: column
  // 1 is left-aligned at row 36 and centred at row 37.
  const Case cases[] = {
      {0, 0, kSingleLineLeft},     {0, 1, kWrappedLeft},        {0, 8, kWrappedLeft},
      {0, 2, kWrappedCentred},     {0, 7, kWrappedCentred},     {0, 10, kWrappedCentred},
      {1, 0, kSingleLineLeft},     {30, 1, kSingleLineLeft},    {15, 8, kSingleLineLeft},
      {1, 2, kWrappedCentred},     {30, 5, kWrappedCentred},    {12, 9, kWrappedCentred},
      {1, 6, kSingleLineCentred},  {1, 7, kSingleLineCentred},  {30, 10, kSingleLineCentred},
      {31, 0, kSingleLineLeft},    {33, 1, kSingleLineLeft},    {36, 1, kSingleLineLeft},
      {37, 0, kSingleLineLeft},    {37, 1, kSingleLineCentred}, {56, 1, kSingleLineCentred},
      {39, 0, kSingleLineLeft},    {39, 1, kSingleLineCentred}, {40, 4, kSingleLineCentred},
      {42, 0, kSingleLineLeft},    {42, 1, kSingleLineLeft},    {42, 2, kSingleLineCentred},
      {54, 1, kSingleLineLeft},    {54, 5, kSingleLineCentred}, {58, 1, kSingleLineLeft},
      {62, 1, kSingleLineCentred}, {63, 3, kSingleLineCentred}, {63, 0, kSingleLineLeft},
      {65, 1, kSingleLineLeft},    {78, 1, kSingleLineLeft},    {82, 0, kSingleLineLeft},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatOfCell(c.row, c.column), c.format) << "row " << c.row << " column " << c.column;
  }
}

// A legacy file: an article with prices 65535 (none), an operator with
// price level 4, which the grid shows as it is so that it can be corrected.
TEST(ArticleTableDataTest, LegacyLoadedRegisterShowsMissingPricesEmpty) {
  ArticleTableFixture fixture;
  std::string legacy(kLegacyFileSize, '\0');
  std::copy(kLegacySignature.begin(), kLegacySignature.end(), legacy.begin());
  auto u8 = [&](std::size_t at, unsigned v) { legacy[at] = static_cast<char>(v); };
  auto u32 = [&](std::size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) u8(at + static_cast<std::size_t>(b), (v >> (8 * b)) & 0xFF);
  };
  auto text = [&](std::size_t at, const std::string& t) { legacy.replace(at, t.size(), t); };
  u8(19, 1);
  // Index 30 leaves a key without an article; keys 0 and 24 then get articles 0 and 3.
  for (std::size_t i = 0; i < 30; ++i) u8(35 + i, 30);
  u8(35 + 0, 0);
  u8(35 + 24, 3);
  const auto article = [&](std::size_t i, const std::string& name, uint32_t p1, uint32_t p2, uint32_t p3) {
    text(65 + 37 * i, name);
    u8(94 + 37 * i, 4);  // counter index
    u8(97 + 37 * i, 1);
    u8(99 + 37 * i, 1);
    // The twelve 32-bit prices lie in four groups of three: price 1, price 2, price 3 and price 1
    // again. WEIN gets 300 at n = 0 to 2 and 9 to 11, 65535 at 3 to 5 and 280 at 6 to 8.
    for (std::size_t n = 0; n < 12; ++n) u32(21503 + 48 * i + 4 * n, n < 3 || n >= 9 ? p1 : n < 6 ? p2 : p3);
  };
  article(0, "SEKT", 65535, 65535, 65535);
  article(3, "WEIN", 300, 65535, 280);
  text(2249, "ANNA");
  u8(2263, 3);
  u8(2264, 3);  // price level 4
  u8(2265, 1);
  text(2249 + 24, "BERT");
  u8(2263 + 24, 4);
  u8(2264 + 24, 1);
  u8(2265 + 24, 2);
  test::ScratchFolder folder;
  fixture.session.LoadFile(folder.Write("alt.fer", legacy));
  ASSERT_EQ(fixture.session.CorrectionFlags(), kLoadPriceLevel4);

  const TableGrid grid = fixture.FilledGrid();
  const std::vector<std::string> sekt{grid.At(1, 1), grid.At(1, 2), grid.At(1, 3), grid.At(1, 4), grid.At(1, 7)};
  EXPECT_EQ(sekt, (std::vector<std::string>{"SEKT", "", "", "", "5"}));
  // WEIN lies on key 24, which is table row 14 and, below the heading row, grid row 15.
  const std::vector<std::string> wein{grid.At(15, 1), grid.At(15, 2), grid.At(15, 3), grid.At(15, 4)};
  EXPECT_EQ(wein, (std::vector<std::string>{"WEIN", "3,00", "", "2,80"}));
  const std::vector<std::string> anna{grid.At(43, 1), grid.At(43, 2), grid.At(43, 3), grid.At(43, 4)};
  EXPECT_EQ(anna, (std::vector<std::string>{"ANNA", "3", "4", "1"}));
  // Column 3 is the price level, stored from 0 and shown from 1: BERT's 1 reads 2, as ANNA's 3
  // reads 4.
  EXPECT_EQ(grid.At(44, 3), "2");
}

// A readout: every operator slot after the first holds key number 0.
TEST(ArticleTableDataTest, ReadoutLoadedRegisterShowsItsArticlesAndFreeSlots) {
  ArticleTableFixture fixture;
  std::string readout(kReadoutFileSize, '\0');
  auto bytes = [&](std::size_t at) { return reinterpret_cast<uint8_t*>(readout.data() + at); };
  for (std::size_t k = 0; k < 30; ++k) *bytes(19 + k) = 30;
  *bytes(19 + 5) = 7;
  // Articles take 68 bytes each here, so article 7, which key 5 points to, starts at 57 + 476 =
  // 533.
  const std::size_t limo = 57 + 68 * 7;
  std::copy_n("LIMO", 4, readout.begin() + static_cast<long>(limo));
  *bytes(limo + 32) = 1;
  *bytes(limo + 34) = 0x11;  // SAMMEL
  // Each price takes 6 bytes and each article 18, so the three prices of article 7 begin at 13600,
  // 13606 and 13612.
  WriteTripleU16(bytes(13474 + 18 * 7), 180);
  WriteTripleU16(bytes(13474 + 18 * 7 + 6), 65535);
  WriteTripleU16(bytes(13474 + 18 * 7 + 12), 150);
  std::copy_n("X", 1, readout.begin() + 2257);
  *bytes(2257 + 14) = 2;
  *bytes(2257 + 15) = 2;
  *bytes(2257 + 16) = 2;
  *bytes(2257 + 17) = 1;
  StoreU32(bytes(14746), 10000);
  test::ScratchFolder folder;
  // DeriveConfiguration has to follow the load, since it works on what the load left in the
  // register; the grid is read only after both.
  ASSERT_TRUE(LoadReadout(folder.Write("fest.GOBD", readout)));
  DeriveConfiguration();

  const TableGrid grid = fixture.FilledGrid();
  const std::vector<std::string> limoRow{grid.At(6, 1), grid.At(6, 2), grid.At(6, 3), grid.At(6, 4), grid.At(6, 6)};
  EXPECT_EQ(limoRow, (std::vector<std::string>{"LIMO", "1,80", "", "1,50", "2"}));
  const std::vector<std::string> x{grid.At(43, 1), grid.At(43, 2), grid.At(43, 3), grid.At(43, 4), grid.At(43, 5)};
  EXPECT_EQ(x, (std::vector<std::string>{"X", "2", "3", "2", "1"}));
  const std::vector<std::string> free{grid.At(44, 1), grid.At(44, 2), grid.At(44, 3), grid.At(44, 4), grid.At(44, 5)};
  EXPECT_EQ(free, (std::vector<std::string>{"", "0", "1", "2", "0"}));
  EXPECT_EQ(grid.At(63, 3), "1,0000");
}

// A stored memory fills the table as the register fills it once it has
// loaded that memory, while the running register holds something else and
// stays as it was. The stored bytes mark article 0 inactive although it lies
// on key 0, which a load derives anew.
TEST(ArticleTableDataTest, AStoredMemoryFillsAsTheRegisterThatLoadedIt) {
  ArticleTableFixture fixture;
  fixture.ProgramEverySheet();
  std::string readout(kReadoutFileSize, '\0');
  const DeviceMemoryBytes programmed = HeldDeviceMemory();
  // The readout string keeps the programmed bytes when the image is reset below; both ways of
  // filling the table start from it.
  std::copy(programmed.begin(), programmed.end(), readout.begin());
  readout[prog::kArticles + art::kActive] = 0;
  std::array<uint8_t, kRentalNotesSize> notes{};
  std::copy_n("NOTIZ", 5, notes.begin() + kRentalNoteSize * 3);

  // The running register is reset and started again, so that a fill reading it instead of the
  // stored memory would show in the checks below.
  gImage = RegisterImage{};
  PowerUp();
  const RegisterImage running = gImage;
  ArticleTableData stored;
  // The span only views the first kDeviceMemorySize bytes of the string, so readout has to stay
  // alive and unchanged in size until the fill is done.
  const auto memory = std::span<const uint8_t, mem::kDeviceMemorySize>(reinterpret_cast<const uint8_t*>(readout.data()),
                                                                       mem::kDeviceMemorySize);
  FillTableData(stored, RegisterMemory(memory, false), notes);
  EXPECT_EQ(gImage.deviceMemory, running.deviceMemory);
  EXPECT_EQ(gImage.working.programming, running.working.programming);
  EXPECT_EQ(gImage.working.slots[0].record, running.working.slots[0].record);
  EXPECT_EQ(stored.Text(table::ArticleField(0, table::kName), table::kTextSize), "BIER 0.5L");
  EXPECT_EQ(stored.Text(table::NoteField(3), table::kTextSize), "NOTIZ");

  test::ScratchFolder folder;
  ASSERT_TRUE(LoadReadout(folder.Write("fest.GOBD", readout)));
  DeriveConfiguration();
  // The notes are set by hand after the load to match the array given to the stored fill, in which
  // only note 3 has text.
  ClearRentalNotes();
  SetRentalNote(3, "NOTIZ");
  EXPECT_TRUE(stored.bytes == fixture.Filled().bytes) << "the stored memory fills otherwise than the loaded register";
}

}  // namespace
}  // namespace ferli
