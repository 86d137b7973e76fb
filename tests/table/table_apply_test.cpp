// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the article table into the register: what lands where, that an
// unchanged table changes nothing, that a refused table changes nothing,
// and the centring of the receipt headings.
#include "table_apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "article_table_fixture.h"
#include "function_dispatcher.h"
#include "heading_centring.h"
#include "programming_file.h"
#include "register_image.h"

namespace ferli {
namespace {

using namespace table;

// What the register keeps on the PC's side of a save: both memories and the
// rental notes.
struct StoredData {
  std::array<uint8_t, mem::kDeviceMemorySize> device{};
  std::string notes;
  bool operator==(const StoredData&) const = default;
};

StoredData Stored() {
  StoredData stored{gImage.deviceMemory, {}};
  for (unsigned n = 0; n < kRentalNoteCount; ++n) stored.notes.append(reinterpret_cast<const char*>(RentalNote(n)), 28);
  return stored;
}

// The first byte where two memories differ, for a readable failure.
std::string FirstDifference(const StoredData& a, const StoredData& b) {
  for (std::size_t at = 0; at < a.device.size(); ++at) {
    if (a.device[at] != b.device[at]) {
      return "DeviceMemory " + std::to_string(at) + ": " + std::to_string(a.device[at]) + " / " +
             std::to_string(b.device[at]);
    }
  }
  return a.notes == b.notes ? "none" : "rental notes";
}

class TableApplyTest : public ::testing::Test {
 protected:
  // Applies the grid as the window would; the messages are kept.
  int Apply(const TableGrid& grid) {
    messages_.clear();
    return ApplyTableTexts(fixture_.session, grid, [&](const TableMessage& m) { messages_.push_back(m); });
  }
  int ApplyData(ArticleTableData& data) {
    messages_.clear();
    return ApplyTableData(fixture_.session, data, [&](const TableMessage& m) { messages_.push_back(m); });
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TableMessage& m : messages_) texts.push_back(m.text);
    return texts;
  }

  test::ArticleTableFixture fixture_;
  std::vector<TableMessage> messages_;
};

TEST_F(TableApplyTest, AnUnchangedTableChangesNothing) {
  // A cleared register, and a programmed one once its operators have moved
  // up to close the gaps of the free slots.
  for (const bool programmed : {false, true}) {
    if (programmed) {
      fixture_.ProgramEverySheet();
      ASSERT_EQ(Apply(fixture_.FilledGrid()), kApplied);
    }
    // The start leaves "data present" in the working set only; the apply
    // stores it, so the comparison starts from the stored working set.
    SaveArea(Area::ProgrammingData);
    const StoredData before = Stored();
    SetDataModified(false);
    EXPECT_EQ(Apply(fixture_.FilledGrid()), kApplied) << programmed;
    EXPECT_EQ(Messages(), (std::vector<std::string>{kAppliedText}));
    EXPECT_TRUE(DataModified());
    const StoredData after = Stored();
    EXPECT_TRUE(after == before) << "programmed " << programmed << ", first difference "
                                 << FirstDifference(after, before);
  }
}

TEST_F(TableApplyTest, TheTableLandsInTheRegister) {
  fixture_.ProgramEverySheet();
  TableGrid grid = fixture_.FilledGrid();
  grid.At(1, 1) = "DEL";                   // BIER leaves key 0
  grid.At(3, 1) = "Gl\xFChwein, hei\xDF";  // a new article on key 2
  grid.At(3, 2) = "3,5";
  grid.At(3, 3) = "";
  grid.At(3, 4) = "4";
  grid.At(3, 6) = "2";
  grid.At(3, 7) = "12";
  grid.At(3, 8) = "Pfand";
  grid.At(3, 9) = "2,00";
  grid.At(3, 10) = "1";
  grid.At(2, 3) = "2,60";  // K\xC4SE gets a price 2 of its own
  grid.At(15, 4) = "";     // SCHNITZEL loses its price 3
  grid.At(43, 1) = "";     // ANNA removed: her record has a key
  grid.At(44, 3) = "1";
  grid.At(33, 1) = "del";
  grid.At(36, 1) = "   ";
  grid.At(60, 1) = "";
  grid.At(40, 4) = "1";
  grid.At(56, 1) = "7,5";
  grid.At(63, 2) = "chf";
  grid.At(63, 3) = "1,05";
  grid.At(66, 1) = "Gute Fahrt";
  grid.At(70, 1) = "0171/123";
  ASSERT_EQ(Apply(grid), kApplied) << (messages_.empty() ? "" : messages_.front().text);

  EXPECT_EQ(ArticleOnKey(0), prog::kNoArticle);
  const unsigned a = ArticleOnKey(2);
  ASSERT_LT(a, 30u);
  EXPECT_NE(a, 1u);
  const uint8_t* article = ArticleBytes(a);
  EXPECT_STREQ(reinterpret_cast<const char*>(article), "GL\xF5HWEIN. HEI\xE2");
  EXPECT_EQ(article[art::kActive], 1);
  EXPECT_EQ(article[art::kValidPrices], 0x05);
  EXPECT_EQ(LoadU16(PriceBytes(a, 0)), 350);
  EXPECT_EQ(LoadU16(PriceBytes(a, 1) + 4), 350);  // no price 2 of its own: price 1, all copies
  EXPECT_EQ(LoadU16(PriceBytes(a, 2)), 400);
  EXPECT_EQ(article[art::kCounter], 11);
  EXPECT_EQ(article[art::kFlags] & 0x18, art::kFlagCollective);
  EXPECT_EQ(article[art::kHasCombination], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(article + art::kCombinationName), "PFAND");
  EXPECT_EQ(LoadU16(CombinationPriceBytes(a) + 2), 200);
  EXPECT_EQ(article[art::kCombinationFlags] & art::kFlagNoVoucher, 0);
  EXPECT_EQ(ArticleBytes(1)[art::kValidPrices], 0x07);
  EXPECT_EQ(LoadU16(PriceBytes(1, 1)), 260);
  EXPECT_EQ(ArticleBytes(2)[art::kValidPrices], 0x03);
  EXPECT_EQ(LoadU16(PriceBytes(2, 2)), 1250);

  // BERT, CAROLA: operators 0 and 1 in table order, the rest without key.
  const std::vector<std::pair<std::string, int>> operators{{"BERT M\xF5LLER", 31}, {"CAROLA", 7}};
  for (unsigned o = 0; o < 12; ++o) {
    const uint8_t* record = gImage.deviceMemory.data() + mem::kOperatorRecords + 24 * o;
    const std::string name = o < operators.size() ? operators[o].first : "";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record)), name) << o;
    EXPECT_EQ(record[op::kKeyNumber], o < operators.size() ? operators[o].second : 255) << o;
  }
  EXPECT_EQ(gImage.deviceMemory[mem::kOperatorRecords + op::kDefaultPriceLevel], 0);
  EXPECT_EQ(gImage.deviceMemory[mem::kOperatorRecords + op::kOperatingMode], 2);

  EXPECT_EQ(HeadingLine(0)[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(TaxNumberText(), TaxNumberText() + 28), std::vector<uint8_t>(28, 0));
  EXPECT_STREQ(reinterpret_cast<const char*>(PriceLevelText(2)), "PREISSTUFE 3");
  EXPECT_STREQ(reinterpret_cast<const char*>(CurrencyName(1)), "CHF");
  EXPECT_STREQ(reinterpret_cast<const char*>(LandlordText(1)), "GUTE FAHRT");
  EXPECT_STREQ(reinterpret_cast<const char*>(RentalNote(1)), "0171/123");
  EXPECT_EQ(gImage.deviceMemory[prog::kTurboMode], 1);
  EXPECT_EQ(LoadU16(gImage.deviceMemory.data() + mem::kCommission + 4), 750);
  EXPECT_EQ(LoadU32(gImage.deviceMemory.data() + mem::kExchangeRate), 10500u);
  // The key labels show the new data.
  EXPECT_EQ(fixture_.panel.articleLabels[1], "");
  EXPECT_EQ(fixture_.panel.articleLabels[3], "GL\xDCHWEIN. HEI\xDF");
}

TEST_F(TableApplyTest, AFreeSlotGivenAKeyIsNamedAfterIt) {
  // Row 1 free, row 2 key 5 without a name, operator 0 of the register
  // without a key: operator 0 becomes "BED. 5".
  TableGrid grid = fixture_.FilledGrid();
  grid.At(44, 2) = "5";
  ASSERT_EQ(Apply(grid), kApplied);
  const uint8_t* record = gImage.deviceMemory.data() + mem::kOperatorRecords;
  EXPECT_STREQ(reinterpret_cast<const char*>(record), "BED. 5");
  EXPECT_EQ(record[op::kKeyNumber], 5);
}

TEST_F(TableApplyTest, CorrectingPriceLevelFourEndsTheCorrectionNotice) {
  fixture_.ProgramEverySheet();
  uint8_t* record = OperatorRecordOf(0);
  record[op::kDefaultPriceLevel] = 3;
  SaveArea(Area::OperatorRecord, 0);
  fixture_.session.ReportLoadCorrections();
  ASSERT_EQ(fixture_.session.CorrectionFlags(), kLoadPriceLevel4);
  TableGrid grid = fixture_.FilledGrid();
  EXPECT_EQ(grid.At(43, 3), "4");
  EXPECT_EQ(Apply(grid), kCellsRefused);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Preisstufe nur von 1 bis 3 m\xF6glich!"}));
  grid.At(43, 3) = "2";
  ASSERT_EQ(Apply(grid), kApplied);
  EXPECT_EQ(fixture_.session.CorrectionFlags(), 0u);
}

TEST_F(TableApplyTest, ARefusedTableLeavesTheRegisterAsItWas) {
  fixture_.ProgramEverySheet();
  struct Case {
    std::vector<std::pair<std::pair<int, int>, std::string>> cells;
    int result;
    TableMessage message;
  };
  const Case cases[] = {
      {{{{3, 1}, "Bier 0.5l"}, {{3, 2}, "1"}}, kArticlesRefused, {"Artikel 3 doppelt vorhanden", 3, 1}},
      {{{{1, 1}, "Curry"}, {{16, 1}, "CURRY"}}, kArticlesRefused, {"Artikel 1 doppelt vorhanden", 1, 1}},
      {{{{3, 1}, "Wein"}, {{3, 2}, "1"}, {{3, 8}, "pfand"}, {{3, 9}, "2,50"}},
       kArticlesRefused,
       {"Artikel 3 bestehende Kombination mit abweichenden Daten", 3, 8}},
      {{{{3, 1}, "Wein"}, {{3, 2}, "1"}, {{3, 8}, "PFAND"}, {{3, 10}, "0"}},
       kArticlesRefused,
       {"Artikel 1 bestehende Kombination mit abweichenden Daten", 1, 8}},
      {{{{45, 1}, "DORA"}, {{45, 2}, "31"}},
       kOperatorKeyTwice,
       {"Schl\xFC"
        "ssel mit der Nummer 31 ist doppelt vergeben",
        45, 2}},
  };
  for (const Case& c : cases) {
    TableGrid grid = fixture_.FilledGrid();
    for (const auto& [cell, text] : c.cells) grid.At(cell.first, cell.second) = text;
    const StoredData before = Stored();
    EXPECT_EQ(Apply(grid), c.result);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, c.message.text);
    EXPECT_EQ(messages_[0].row, c.message.row);
    EXPECT_EQ(messages_[0].column, c.message.column);
    const StoredData after = Stored();
    EXPECT_TRUE(after == before) << c.message.text << ": " << FirstDifference(after, before);
    EXPECT_TRUE(DataModified());
  }
  // A named row without price 1 gets past no grid; in a table copy made
  // otherwise it is refused before anything is written.
  ArticleTableData data = fixture_.Filled();
  data.SetU16(PriceField(29, 0), kNoPrice);
  const StoredData before = Stored();
  EXPECT_EQ(ApplyData(data), kArticlesRefused);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Artikel 30 Preis ung\xFCltig"}));
  EXPECT_TRUE(Stored() == before);
}

TEST_F(TableApplyTest, HeadingsAreCentredUpToALineThatBeginsWithABlank) {
  struct Case {
    std::array<std::string, 3> lines;
    std::array<std::string, 3> centred;
  };
  const std::string full(27, 'X');
  const Case cases[] = {
      {{full, "", "ABC"}, {full, "", std::string(12, ' ') + "ABC"}},
      {{"FEST", " SCHON", "ABC"}, {std::string(11, ' ') + "FEST", " SCHON", "ABC"}},
      {{" FEST", "A", "B"}, {" FEST", "A", "B"}},
      {{std::string(26, 'Y'), std::string(25, 'Z'), "DATUM"},
       {std::string(26, 'Y'), " " + std::string(25, 'Z'), std::string(11, ' ') + "DATUM"}},
  };
  for (const Case& c : cases) {
    for (unsigned k = 0; k < 3; ++k) SetDeviceText(HeadingLine(k), 28, c.lines[k].c_str());
    CentreHeadings(ProgrammingBytes(prog::kHeadingLines));
    for (unsigned k = 0; k < 3; ++k) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(HeadingLine(k))), c.centred[k]) << c.lines[k];
      EXPECT_EQ(HeadingLine(k)[27], 0);
    }
  }
  // With ZENTRIEREN the apply centres what it wrote.
  fixture_.session.Settings().centreHeadings = true;
  TableGrid grid = fixture_.FilledGrid();
  grid.At(33, 1) = "Sommerfest";
  ASSERT_EQ(Apply(grid), kApplied);
  EXPECT_STREQ(reinterpret_cast<const char*>(gImage.deviceMemory.data() + prog::kHeadingLines), "        SOMMERFEST");
}

}  // namespace
}  // namespace ferli
