// SPDX-License-Identifier: GPL-3.0-or-later
// ferli festival as a user runs it: the same seed gives the same files, a
// register's day played again from its sources and read out over the line
// gives its archive file, and every archive's journal agrees with its
// counters.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "readout_file.h"
#include "register_image.h"
#include "scratch_folder.h"

namespace ferli::test {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kRegisters = 6;

// Every file below folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const ScratchFolder& scratch, const std::string& folder) {
  std::map<std::string, std::string> files;
  const fs::path root = scratch.Path(folder);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), root).string();
    files[relative] = scratch.Read(folder + "/" + relative);
  }
  return files;
}

void MakeFestival(const ScratchFolder& scratch, const std::string& folder, const std::string& seed) {
  Child festival({"festival", "--out", scratch.Path(folder), "--registers", std::to_string(kRegisters), "--seed", seed,
                  "--date", "2027-07-17"},
                 std::chrono::seconds(60));
  ASSERT_EQ(festival.Wait(), 0) << festival.Errors();
}

std::vector<std::string> Archives(const ScratchFolder& scratch, const std::string& folder) {
  std::vector<std::string> archives;
  for (const auto& entry : fs::directory_iterator(scratch.Path(folder))) {
    if (entry.path().extension() == ".GOBD") archives.push_back(entry.path().string());
  }
  return archives;
}

TEST(Festival, OneSeedGivesTheSameFiles) {
  ScratchFolder scratch;
  MakeFestival(scratch, "a", "42");
  MakeFestival(scratch, "b", "42");
  MakeFestival(scratch, "c", "43");
  const auto a = FilesBelow(scratch, "a");
  // an archive and its evaluation per register, its two sources, the
  // replay script and the folder's manifest
  EXPECT_EQ(a.size(), 4 * kRegisters + 2);
  EXPECT_EQ(a.count("SHA256SUMS"), 1u);
  EXPECT_EQ(Archives(scratch, "a").size(), kRegisters);
  EXPECT_EQ(a.count("quellen/kasse_001.fer"), 1u);
  EXPECT_EQ(a.count("quellen/kasse_001.keys"), 1u);
  EXPECT_EQ(a.count("quellen/wiederholen.sh"), 1u);
  EXPECT_TRUE(a == FilesBelow(scratch, "b"));
  EXPECT_FALSE(a == FilesBelow(scratch, "c"));
  // stored as every readout is: the folder proves complete
  Child verify({"verify", scratch.Path("a")});
  EXPECT_EQ(verify.Wait(), 0) << verify.Errors();

  // A second festival in the same folder would part the archives from
  // their sources: refused, nothing touched.
  Child again({"festival", "--out", scratch.Path("a"), "--seed", "43"});
  EXPECT_EQ(again.Wait(), 1);
  EXPECT_TRUE(a == FilesBelow(scratch, "a"));
}

TEST(Festival, ADayPlayedAgainOverTheLineGivesItsArchive) {
  ScratchFolder scratch;
  MakeFestival(scratch, "fest", "5");
  const std::string command = "FERLI=" + std::string(FERLI_BINARY) + " timeout 60 sh " +
                              scratch.Path("fest/quellen/wiederholen.sh") + " kasse_004 " + scratch.Path("again") +
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> replayed = Archives(scratch, "again");
  ASSERT_EQ(replayed.size(), 1u);
  const std::string name = fs::path(replayed[0]).filename().string();
  EXPECT_NE(name.find("_10004.GOBD"), std::string::npos) << name;
  EXPECT_EQ(scratch.Read("again/" + name), scratch.Read("fest/" + name));
  // Its evaluation lists the day's sales among the single records.
  const std::string csv = scratch.Read("again/" + name.substr(0, name.size() - 5) + ".csv");
  const std::size_t records = csv.find("EINZELAUFZEICHNUNGEN");
  ASSERT_NE(records, std::string::npos);
  EXPECT_NE(csv.find(";UMSATZ ;", records), std::string::npos);
}

// Units of the journal per operator number and article, counted since the
// operator's counters were last cleared, as the register's counters hold
// them (free units under operator 13, all sold units under operator 12).
using Units = std::map<std::pair<unsigned, unsigned>, unsigned>;

Units JournalUnits(unsigned& clearings) {
  Units units;
  bool fullForm = false;
  unsigned receiptOperator = 0;
  const unsigned count = LoadU16(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kJournalCount);
  for (unsigned i = 0; i < count; ++i) {
    ReadJournalRecord(i);
    const auto& b = gImage.run.recordBuffer;
    if (b[0] == record::kTime) {
      fullForm = true;
      continue;
    }
    if (!IsItemRecord(b[0])) {
      fullForm = false;
      if (b[0] == record::kOperatorCleared) ++clearings;
      if (b[0] == record::kOperatorCleared) std::erase_if(units, [&](const auto& u) { return u.first.first == b[1]; });
      if (b[0] == record::kAllCountersCleared) units.clear();
      continue;
    }
    const unsigned op = fullForm ? b[1] : b[1] & 0x0Fu;
    const unsigned sold = fullForm ? b[2] : b[1] >> 4;
    fullForm = false;
    if (op != record::kSameReceipt) receiptOperator = op;
    if ((b[0] & record::kCombination) != 0) continue;  // the article's own record counts its units
    units[{receiptOperator, b[0] & 0x1Fu}] += sold;
    if (receiptOperator != op::kFreeOperator) units[{op::kTotalsOperator, b[0] & 0x1Fu}] += sold;
  }
  std::erase_if(units, [](const auto& u) { return u.second == 0; });
  return units;
}

std::size_t CounterOffset(unsigned o, unsigned a, unsigned c) {
  return mem::kCounterTable + mem::kCountersPerOperator * o + mem::kCountersPerArticle * a + mem::kCounterEntrySize * c;
}

Units CounterUnits() {
  Units units;
  for (unsigned o = 0; o <= op::kFreeOperator; ++o) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      unsigned sum = 0;
      for (unsigned c = 0; c < 3; ++c) sum += LoadU16(gImage.deviceMemory.data() + CounterOffset(o, a, c));
      if (sum != 0) units[{o, a}] = sum;
    }
  }
  return units;
}

TEST(Festival, EveryJournalAgreesWithItsCounters) {
  ScratchFolder scratch;
  MakeFestival(scratch, "fest", "3");
  const std::vector<std::string> archives = Archives(scratch, "fest");
  ASSERT_EQ(archives.size(), kRegisters);
  unsigned clearings = 0;
  for (const std::string& archive : archives) {
    SCOPED_TRACE(archive);
    ASSERT_TRUE(LoadReadout(archive));
    const Units journal = JournalUnits(clearings);
    EXPECT_GT(journal.size(), 3u);
    EXPECT_EQ(journal, CounterUnits());
  }
  // this festival clears some operator's counters during the day
  EXPECT_GT(clearings, 0u);
}

}  // namespace
}  // namespace ferli::test
