// SPDX-License-Identifier: GPL-3.0-or-later
// The festival summary over readouts made here from stored-form journal
// records: the flat table, the totals and commission, the checks, and the
// CSV, XLSX and PDF as a user reads them back.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "festival_readouts.h"
#include "festival_summary.h"
#include "programming_file.h"
#include "readout_file.h"
#include "register_image.h"
#include "scratch_folder.h"
#include "shown_text.h"
#include "summary_formats.h"

namespace ferli::test {
namespace {

class FestivalReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    WriteSmallFestival(folder.Path("festival"));
    folder.Write("festival/notes.txt", "not a readout");
    // What an interrupted store left: not part of the festival.
    folder.Write("festival/ferli_tmp.GOBD", Readout(Crepes()));
  }

  report::Summary Summary() {
    std::string error;
    const auto files = report::FindReadouts({folder.Path("festival")}, error);
    EXPECT_EQ(error, "");
    return report::Summarize(files);
  }

  static std::string Csv(report::Summary& summary) {
    std::string csv = report::kCsvHeader;
    report::ListItems(summary, [&](const report::BookedItem& item) { report::AppendCsvItem(csv, item); });
    report::AppendCsvFindings(csv, summary);
    return csv;
  }

  ScratchFolder folder;
};

TEST_F(FestivalReportTest, FlatTableHasOneRowPerItemRecord) {
  report::Summary summary = Summary();
  EXPECT_EQ(Csv(summary),
            "device,tenant,date,time,receipt,operator,operator_name,article,kind,units,unit_price,amount,theke\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:00:00,1,0,ANNA,BIER,sale,2,3.50,7.00,1\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:00:00,1,0,ANNA,PFAND,deposit,1,2.00,2.00,1\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:30:00,2,1,BERND,BIER,sale,3,3.50,10.50,1\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,15:10:00,3,0,ANNA,WURST,sale,2,4.25,8.50,2\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,15:10:20,3,0,ANNA,WURST,cancellation,1,4.25,-4.25,2\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,15:15:00,4,13,GRATIS,BIER,free,1,0.00,0.00,1\r\n"
            "102,BIERSTAND M\xC3\x9CLLER,2024-03-03,16:00:00,1,12,LAUFKUNDE,BIER,sale,4,3.50,14.00,1\r\n"
            "201,CREPES,2024-03-03,15:00:00,1,0,ANNA,CR\xC3\x96PE,sale,2,4.50,9.00,3\r\n");
  EXPECT_TRUE(summary.findings.empty());
}

TEST_F(FestivalReportTest, TotalsAndCommissionByTenantRegisterAndOperator) {
  const report::Summary summary = Summary();
  struct Expected {
    const char* what;
    const report::Totals& totals;
    uint64_t units;
    int64_t goods, deposit, cancellations, commission;
    uint64_t freeUnits, receipts, cashIn;
  };
  const std::string stand = "BIERSTAND M\xC3\x9CLLER";
  const Expected cases[] = {
      {"festival", summary.festival, 14, 4475, 200, 425, 199, 1, 6, 5000},
      {"beer stand", summary.tenants.at(stand), 12, 3575, 200, 425, 109, 1, 5, 5000},
      {"crepes", summary.tenants.at("CREPES"), 2, 900, 0, 0, 90, 0, 1, 0},
      {"register 101", summary.registers.at({stand, 101}).totals, 8, 2175, 200, 425, 109, 1, 4, 5000},
      {"register 102", summary.registers.at({stand, 102}).totals, 4, 1400, 0, 0, 0, 0, 1, 0},
      // 11.25 at 5 % is 0.5625: 56 cents; 10.50 at 5 % is 0.525, rounded up.
      {"ANNA at 101", summary.operators.at({stand, 101, 0}).totals, 5, 1125, 200, 425, 56, 0, 2, 0},
      {"BERND at 101", summary.operators.at({stand, 101, 1}).totals, 3, 1050, 0, 0, 53, 0, 1, 0},
      {"free units", summary.operators.at({stand, 101, 13}).totals, 0, 0, 0, 0, 0, 1, 1, 0},
      {"without key", summary.operators.at({stand, 102, 12}).totals, 4, 1400, 0, 0, 0, 0, 1, 0},
      {"ANNA at 201", summary.operators.at({"CREPES", 201, 0}).totals, 2, 900, 0, 0, 90, 0, 1, 0},
      {"BIER", summary.articles.at("BIER"), 9, 3150, 0, 0, 0, 1, 4, 0},
      {"Theke 1", summary.theken.at(1), 10, 3150, 200, 0, 0, 1, 4, 0},
      {"Theke 2", summary.theken.at(2), 2, 425, 0, 425, 0, 0, 1, 0},
      {"hour 15", summary.hours.at(kAt14 + 3600), 4, 1325, 0, 425, 0, 1, 3, 0},
      {"day", summary.days.at(kAt14 - 14 * 3600), 14, 4475, 200, 425, 0, 1, 6, 5000},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.totals.units, c.units);
    EXPECT_EQ(c.totals.goods, c.goods);
    EXPECT_EQ(c.totals.deposit, c.deposit);
    EXPECT_EQ(c.totals.cancellations, c.cancellations);
    EXPECT_EQ(c.totals.commission, c.commission);
    EXPECT_EQ(c.totals.freeUnits, c.freeUnits);
    EXPECT_EQ(c.totals.receipts, c.receipts);
    EXPECT_EQ(c.totals.cashIn, c.cashIn);
  }
  EXPECT_EQ(summary.tenants.at(stand).Remainder(), 3575 - 109);
}

// Every way a journal can fail to account for its counters, and a second
// readout of one device over the same hours.
TEST_F(FestivalReportTest, RegistersWhoseJournalDoesNotAccountAreNamed) {
  Register missing = StandOne();
  missing.device = 301;
  missing.journal.resize(missing.journal.size() - 5);  // the last two receipts are gone
  folder.Write("festival/missing_301.GOBD", Readout(missing));
  Register counted = Crepes();
  counted.device = 302;
  counted.counters = {{0, 0, 1, 3}, {12, 0, 1, 3}};  // three crêpes counted at price level 2
  folder.Write("festival/counted_302.GOBD", Readout(counted));
  std::string damaged = Readout(Crepes());
  damaged[mem::kJournal + 7] = 9;  // the units of the item, and the check byte no longer fits
  folder.Write("festival/damaged_201.GOBD", damaged);

  report::Summary summary = Summary();
  std::vector<std::pair<uint16_t, report::FindingKind>> found;
  for (const report::Finding& f : summary.findings) found.emplace_back(f.device, f.kind);
  using K = report::FindingKind;
  // In the order of the files' names, the overlap last.
  EXPECT_EQ(found, (std::vector<std::pair<uint16_t, K>>{
                       {302, K::Journal}, {201, K::Damaged}, {201, K::Journal}, {301, K::Journal}, {201, K::Overlap}}));
  for (const report::Finding& f : summary.findings) {
    EXPECT_NE(f.text.find("device " + std::to_string(f.device)), std::string::npos) << f.text;
  }
  EXPECT_NE(summary.findings[3].text.find("journal"), std::string::npos);
  EXPECT_FALSE(summary.JournalComplete(301));
  EXPECT_FALSE(summary.JournalComplete(302));
  EXPECT_TRUE(summary.JournalComplete(101));
  const std::string stand = "BIERSTAND M\xC3\x9CLLER";
  EXPECT_FALSE(summary.registers.at({stand, 301}).journalComplete);
  EXPECT_NE(Csv(summary).find("\r\n301,,,,,,,\"device 301: the journal does not account for its counters: "),
            std::string::npos);
  EXPECT_NE(report::SummaryText(summary).find("JOURNAL UNVOLLST\xC3\x84NDIG"), std::string::npos);
}

// The calendar that works a day out once gives what the register's own
// conversion gives, in any order of times, at the edges of its clock.
TEST(FestivalReportCalendar, DatesTimesDaysAndHoursAsTheRegisterHasThem) {
  constexpr uint32_t kEarliest = sys::kEarliestClock;  // 29.11.2022 23:00:00
  const struct {
    uint32_t seconds;
    uint32_t day, hour;
  } cases[] = {
      {kAt14 + 65, kAt14 - 14 * 3600, kAt14},
      {kEarliest - 1, 0, 0},  // before the clock: 01.01.1970 00:00:00
      {kEarliest, kEarliest - 23 * 3600, kEarliest},
      {kEarliest + 3599, kEarliest - 23 * 3600, kEarliest},
      {kEarliest + 3600, kEarliest + 3600, kEarliest + 3600},
      {0, 0, 0},
      {kAt14 + 86399 - 14 * 3600, kAt14 - 14 * 3600, kAt14 + 9 * 3600},
  };
  report::RegisterCalendar calendar;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(calendar.Date(c.seconds), report::DateText(c.seconds));
    std::string time;
    calendar.AppendTime(time, c.seconds);
    EXPECT_EQ(time, report::TimeText(c.seconds));
    EXPECT_EQ(calendar.DayStart(c.seconds), c.day);
    EXPECT_EQ(calendar.HourStart(c.seconds), c.hour);
  }
}

// Counters cleared during the festival: the journal since the clearing is
// what the counters hold, and only a difference after it is named.
TEST(FestivalReportClearing, TheJournalSinceAClearingAccountsForTheCounters) {
  const std::vector<Record> journal = {
      Time(kAt14),       Full(0, 0, 2, 450), Time(kAt14 + 60),  Full(0, 1, 3, 450), Record{record::kOperatorCleared, 0},
      Time(kAt14 + 120), Full(0, 1, 1, 450), Time(kAt14 + 180), Full(0, 0, 5, 450), Record{record::kAllCountersCleared},
      Time(kAt14 + 240), Full(0, 0, 1, 450)};
  const struct {
    const char* what;
    std::vector<Counter> counters;
    bool named;
  } cases[] = {
      {"since the last clearing", {{0, 0, 0, 1}, {12, 0, 0, 1}}, false},
      {"counted before the clearing", {{0, 0, 0, 6}, {1, 0, 0, 4}, {12, 0, 0, 11}}, true},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    Register r = Crepes();
    r.journal = journal;
    r.counters = c.counters;
    folder.Write("r.GOBD", Readout(r));
    std::string error;
    const report::Summary summary = report::Summarize(report::FindReadouts({folder.Folder().string()}, error));
    EXPECT_EQ(!summary.findings.empty(), c.named) << c.what;
    // The settlement counts every sale of the journal all the same.
    EXPECT_EQ(summary.festival.units, 12u) << c.what;
  }
}

// A long readout overlaps both of two short ones within its hours, though
// they do not overlap each other.
TEST(FestivalReportOverlap, EveryReadoutWithinAnotherIsNamed) {
  ScratchFolder folder;
  const std::pair<const char*, std::vector<Record>> readouts[] = {
      {"a.GOBD", {Time(kAt14), Full(0, 12, 1, 450), Time(kAt14 + 7200), Full(0, 12, 1, 450)}},
      {"b.GOBD", {Time(kAt14 + 600), Full(0, 12, 1, 450), Time(kAt14 + 1200), Full(0, 12, 1, 450)}},
      {"c.GOBD", {Time(kAt14 + 3600), Full(0, 12, 1, 450), Time(kAt14 + 4200), Full(0, 12, 1, 450)}},
  };
  for (const auto& [name, journal] : readouts) {
    Register r = Crepes();
    r.device = 401;
    r.journal = journal;
    r.counters = {{12, 0, 0, 2}};
    folder.Write(name, Readout(r));
  }
  std::string error;
  const report::Summary summary = report::Summarize(report::FindReadouts({folder.Folder().string()}, error));
  std::vector<std::string> named;
  for (const report::Finding& f : summary.findings) {
    EXPECT_EQ(f.kind, report::FindingKind::Overlap) << f.text;
    named.push_back(f.path.substr(f.path.size() - 6));
  }
  EXPECT_EQ(named, (std::vector<std::string>{"b.GOBD", "c.GOBD"}));
}

// Runs a command line; its stdout, and its exit status in status.
std::string Shell(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  status = ::pclose(pipe);
  return out;
}

// The workbook and the PDF as the console tool writes them, read back with
// the tools a user or a script would use.
TEST_F(FestivalReportTest, WorkbookAndPdfReadBack) {
  Register missing = Crepes();
  missing.device = 301;
  missing.tenant = "SCHLECHTES JOURNAL";
  missing.journal.clear();
  folder.Write("festival/missing_301.GOBD", Readout(missing));
  const std::string ferli = FERLI_BINARY;
  const std::string xlsx = folder.Path("festival.xlsx");
  const std::string pdf = folder.Path("festival.pdf");
  int status = -1;
  Shell(ferli + " report --format xlsx -o " + xlsx + " " + folder.Path("festival") + " 2>" + folder.Path("err"),
        status);
  ASSERT_EQ(status, 0);
  std::ifstream errors(folder.Path("err"));
  const std::string stderrText((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  EXPECT_NE(stderrText.find("device 301: the journal does not account"), std::string::npos) << stderrText;

  const std::string script = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print("|".join(book.sheetnames))
rows = list(book["Buchungen"].iter_rows(min_row=2, values_only=True))
number = all(isinstance(r[c], (int, float)) for r in rows for c in (0, 4, 5, 9, 10, 11, 12))
print(len(rows), f"{sum(r[11] for r in rows):.2f}", number, type(rows[0][2]).__name__)
print(book["Buchungen"].freeze_panes, book["Buchungen"].auto_filter.ref)
for r in book["Mieter"].iter_rows(min_row=2, values_only=True):
    print(r[0], *(f"{v:.2f}" for v in (r[2], r[3], r[9], r[10])))
for r in book["Kassen"].iter_rows(min_row=2, values_only=True):
    print(r[0], r[3])
print(book["Mieter"]["C2"].number_format)
)";
  folder.Write("read.py", script);
  const std::string read = Shell("/usr/bin/python3 " + folder.Path("read.py") + " " + xlsx, status);
  ASSERT_EQ(status, 0) << read;
  EXPECT_EQ(read,
            "\xC3\x9C"
            "bersicht|Buchungen|Mieter|Kassen|Bediener|Artikel|Theken|Stunden\n"
            "8 46.75 True datetime\n"
            "A2 A1:M9\n"
            "BIERSTAND M\xC3\x9CLLER 35.75 2.00 1.09 34.66\n"
            "CREPES 9.00 0.00 0.90 8.10\n"
            "SCHLECHTES JOURNAL 0.00 0.00 0.00 0.00\n"
            "101 vollst\xC3\xA4ndig\n"
            "102 vollst\xC3\xA4ndig\n"
            "201 vollst\xC3\xA4ndig\n"
            "301 UNVOLLST\xC3\x84NDIG\n"
            "#,##0.00 \"\xE2\x82\xAC\";-#,##0.00 \"\xE2\x82\xAC\"\n");

  Shell(ferli + " report --format pdf -o " + pdf + " " + folder.Path("festival") + " 2>/dev/null", status);
  ASSERT_EQ(status, 0);
  const std::string text = Shell("pdftotext -layout " + pdf + " -", status);
  ASSERT_EQ(status, 0);
  for (const char* expected : {"Festivalbericht", "BIERSTAND M\xC3\x9CLLER", "35,75 \xE2\x82\xAC", "1,09 \xE2\x82\xAC",
                               "CREPES", "9,00 \xE2\x82\xAC", "SCHLECHTES JOURNAL", "Kasse 301", "das Journal",
                               "Umsatz je Stunde", "Umsatz je Theke", "Top-Artikel", "CR\xC3\x96PE"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  Shell("pdftoppm -r 50 -png " + pdf + " " + folder.Path("page"), status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(folder.Path("page-1.png")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("page-2.png")));
}

// A register programmed here, whose day is typed on its keys by `ferli keys
// --journal` and read out over a pseudo-terminal as a real one is.
struct KeyedRegister {
  uint16_t device;
  const char* tenant;
  uint16_t commission;
  bool operators;  // ANNA on key 1 (may give free receipts) and BERND on key 2
  std::vector<ArticleSetup> articles;
  std::string keys;
};

void WriteProgramming(const KeyedRegister& r, const std::string& path) {
  gImage = RegisterImage{};
  PowerUp();
  ClearAllData();
  if (r.operators) {
    ProgramOperator(0, {.keyNumber = 1, .name = "ANNA", .privilege = 1});
    ProgramOperator(1, {.keyNumber = 2, .name = "BERND"});
  }
  for (unsigned a = 0; a < r.articles.size(); ++a) ProgramArticle(a, r.articles[a]);
  for (unsigned a = 0; a < r.articles.size(); ++a) {
    if (std::string(r.articles[a].name) == "PFAND") ArticleBytes(a)[art::kFlags] |= art::kFlagDeposit;
  }
  SetDeviceText(HeadingLine(0), prog::kTextSize, r.tenant);
  *ProgrammingBytes(prog::kFreeReceipts) = 1;
  SetCommission(r.commission);
  FinishProgramming();
  WriteTripleU8(SystemBytes(sys::kOptions), 0x07);  // counters, the counter list on Info, its commission lines
  WriteTripleU16(SystemBytes(sys::kDeviceNumber), r.device);
  SaveArea(Area::SystemBlock);
  ASSERT_EQ(WriteProgrammingFile(path), 0);
}

// The festival typed on three registers at 03.03.2024 from 14:00 on, a
// minute between receipts. The operator report of a register is its test
// order's counter list ("Info"), which prints the commission on the goods.
TEST_F(FestivalReportTest, SmallFestivalTypedOnTheRegisters) {
  const ArticleSetup bier{.key = 0, .name = "BIER", .prices = {350, -1, -1}, .counter = 1};
  const ArticleSetup wurst{.key = 1, .name = "WURST", .prices = {425, -1, -1}, .counter = 2};
  const ArticleSetup pfand{.key = 2, .name = "PFAND", .prices = {200, -1, -1}, .counter = 1};
  const KeyedRegister registers[] = {
      // ANNA: 2 BIER and a deposit; BERND: 3 BIER; ANNA: 2 WURST, one taken
      // back with Storno; ANNA: a free BIER.
      {101,
       "BIERSTAND M\xF5LLER",
       500,
       true,
       {bier, wurst, pfand},
       "{T 60}{K 1}2ACe{T 60}{K 2}3Ae{T 60}{K 1}2BkBe{T 60}{K 1}Af"},
      {102, "BIERSTAND M\xF5LLER", 500, false, {bier}, "{T 300}4Ae"},
      {201,
       "CREPES",
       1000,
       true,
       {{.key = 0, .name = "CR\xEFPE", .prices = {450, -1, -1}, .counter = 3}},
       "{T 120}{K 2}2Ae"},
  };
  const std::string ferli = FERLI_BINARY;
  const std::string out = folder.Path("typed");
  std::filesystem::create_directories(out);
  int status = -1;
  for (const KeyedRegister& r : registers) {
    const std::string base = folder.Path("kasse_" + std::to_string(r.device));
    WriteProgramming(r, base + ".fer");
    Shell(ferli + " --clock 2024-03-03T14:00:00 keys --journal --load " + base + ".fer --save " + base + ".tag.fer '" +
              r.keys + "' >/dev/null && " + ferli + " --clock 2024-03-03T18:00:00 register --pty --journal --load " +
              base + ".tag.fer | { read -r device; " + ferli + " readout --device \"$device\" --folder " + out +
              " >/dev/null 2>&1; cat >/dev/null; }",
          status);
    ASSERT_EQ(status, 0) << r.device;
  }

  std::string error;
  report::Summary summary = report::Summarize(report::FindReadouts({out}, error));
  ASSERT_EQ(summary.readouts.size(), 3u);
  EXPECT_TRUE(summary.findings.empty()) << summary.findings[0].text;
  EXPECT_EQ(Csv(summary),
            "device,tenant,date,time,receipt,operator,operator_name,article,kind,units,unit_price,amount,theke\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:01:00,1,0,ANNA,BIER,sale,2,3.50,7.00,1\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:01:00,1,0,ANNA,PFAND,deposit,1,2.00,2.00,1\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:02:00,2,1,BERND,BIER,sale,3,3.50,10.50,1\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:03:00,3,0,ANNA,WURST,sale,1,4.25,4.25,2\r\n"
            "101,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:04:00,4,13,GRATIS,BIER,free,1,0.00,0.00,1\r\n"
            "102,BIERSTAND M\xC3\x9CLLER,2024-03-03,14:05:00,1,12,LAUFKUNDE,BIER,sale,4,3.50,14.00,1\r\n"
            "201,CREPES,2024-03-03,14:02:00,1,1,BERND,CR\xC3\x96PE,sale,2,4.50,9.00,3\r\n");
  const std::string stand = "BIERSTAND M\xC3\x9CLLER";
  // ANNA: 7.00 + 4.25 = 11.25 at 5 % is 0.5625, 0.56; BERND: 10.50 at 5 % is
  // 0.525, 0.53; BERND at the crêpes: 9.00 at 10 % is 0.90.
  const struct {
    std::tuple<std::string, uint16_t, unsigned> who;
    int64_t goods, commission;
    uint8_t key;
  } operators[] = {{{stand, 101, 0}, 1125, 56, 1}, {{stand, 101, 1}, 1050, 53, 2}, {{"CREPES", 201, 1}, 900, 90, 2}};
  for (const auto& o : operators) {
    const report::Totals& totals = summary.operators.at(o.who).totals;
    EXPECT_EQ(totals.goods, o.goods);
    EXPECT_EQ(totals.commission, o.commission);
    // What the register prints for the same sales.
    const std::string day = folder.Path("kasse_" + std::to_string(std::get<1>(o.who)) + ".tag.fer");
    const std::string printed = Shell(ferli + " --clock 2024-03-03T18:00:00 keys --journal --load " + day + " 'l{K " +
                                          std::to_string(o.key) + "}118ei'",
                                      status);
    const std::size_t line = printed.find("% PROVISION");
    ASSERT_NE(line, std::string::npos) << printed;
    const std::string amount = printed.substr(line + 11, printed.find('\n', line) - line - 11);
    EXPECT_EQ(amount.substr(amount.find_first_not_of(' ')), report::DecimalAmount(o.commission)) << printed;
  }
  EXPECT_EQ(summary.tenants.at(stand).goods, 1125 + 1050 + 1400);
  EXPECT_EQ(summary.tenants.at(stand).deposit, 200);
  EXPECT_EQ(summary.tenants.at(stand).commission, 56 + 53);
  EXPECT_EQ(summary.tenants.at(stand).freeUnits, 1u);
  EXPECT_EQ(summary.tenants.at(stand).receipts, 5u);
  EXPECT_EQ(summary.tenants.at("CREPES").Remainder(), 810);
}

// A readout copied under another name, as a copy folder inside the readout
// folder holds it, is counted once; a file that differs by a byte is not a
// copy.
TEST_F(FestivalReportTest, ACopyOfAReadoutIsCountedOnce) {
  report::Summary single = Summary();
  const std::string once = Csv(single);
  std::filesystem::create_directories(folder.Path("festival/GOBD_SICHERUNG/bar"));
  for (const char* name : {"stand_101.GOBD", "bar/stand_102.gobd", "crepes_201.GOBD"}) {
    folder.Write(std::string("festival/GOBD_SICHERUNG/") + name, folder.Read(std::string("festival/") + name));
  }
  report::Summary copied = Summary();
  EXPECT_EQ(copied.festival.goods, single.festival.goods);
  EXPECT_EQ(copied.festival.receipts, single.festival.receipts);
  EXPECT_EQ(copied.readouts.size(), 3u);
  EXPECT_EQ(copied.registers.at({"CREPES", 201}).readouts, 1u);
  ASSERT_EQ(copied.findings.size(), 3u);
  // Whichever of the two is read first is counted; the other is named.
  const std::string copy = folder.Path("festival/GOBD_SICHERUNG/crepes_201.GOBD");
  const std::string original = folder.Path("festival/crepes_201.GOBD");
  const bool copyFirst = copied.readouts[2].path == copy;
  const std::string later = copyFirst ? original : copy;
  const std::string earlier = copyFirst ? copy : original;
  for (const report::Finding& f : copied.findings) {
    EXPECT_EQ(f.kind, report::FindingKind::Duplicate) << f.text;
    EXPECT_NE(f.german.find(" ist derselbe Abzug wie "), std::string::npos) << f.german;
    EXPECT_TRUE(f.german.ends_with(": einmal gez\xC3\xA4hlt")) << f.german;
  }
  const std::string csv = Csv(copied);
  EXPECT_EQ(csv.substr(0, once.size()), once);  // the same items, the copies' findings after them
  EXPECT_NE(csv.find("\r\n201,,,,,,,device 201: " + later + " is the same readout as " + earlier +
                     ": counted once,duplicate,,,,\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(report::SummaryText(copied).find("ist derselbe Abzug wie"), std::string::npos);

  // One byte more, and it is a readout of its own whose times overlap.
  folder.Write("festival/GOBD_SICHERUNG/crepes_201.GOBD", folder.Read("festival/crepes_201.GOBD") + "x");
  const report::Summary longer = Summary();
  EXPECT_EQ(longer.festival.receipts, single.festival.receipts + 1);
  EXPECT_EQ(longer.findings.back().kind, report::FindingKind::Overlap);
}

TEST(FestivalReportShownText, BytesThatAreNoUtf8AndControlCharactersBecomeQuestionMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"kasse_101.GOBD", "kasse_101.GOBD"},
      {"M\xC3\x9CLLER \xE2\x82\xAC \xF0\x9F\x8D\xBA", "M\xC3\x9CLLER \xE2\x82\xAC \xF0\x9F\x8D\xBA"},
      {"M\xDCLLER", "M?LLER"},            // Windows-1252, as an old copy tool names a file
      {"ab\xC3", "ab?"},                  // a lead byte at the end
      {"\xE2\x82x", "??x"},               // a character cut short
      {"\xC0\xAF\xED\xA0\x80", "?????"},  // overlong, surrogate
      {"a\x01\tb\x7F", "a??b?"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(report::ShownText(text), shown) << text;
}

// Findings that name long paths of umlauts and a file whose name is no
// UTF-8: the printed report goes on after them, the workbook opens, the
// console gets UTF-8, and the print counts in the singular where it is one.
TEST_F(FestivalReportTest, FindingsWithLongAndForeignNamesLeaveTheReportWhole) {
  const std::string umlauts = [] {
    std::string u;
    for (int i = 0; i < 50; ++i) u += "\xC3\xBC";
    return u;
  }();
  Register changed = Crepes();
  changed.commission = 1100;  // other bytes, the same hours
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // below the festival folder
    std::string finding;                                     // in the console's messages
    std::string overview;                                    // in the workbook's Übersicht
  } cases[] = {
      {"overlap of long paths",
       {{umlauts + "/" + umlauts + "_a.GOBD", Readout(Crepes())},
        {umlauts + "/" + umlauts + "_b.GOBD", Readout(changed)}},
       "_b.GOBD overlap in time",
       "_b.GOBD \xC3\xBC"
       "berschneiden sich"},
      {"a name that is no UTF-8",
       {{"kasse_\xFC\x01.GOBD", ""}},
       "kasse_??.GOBD: not read: too short for a readout (0 bytes)",
       "kasse_??.GOBD: nicht gelesen: zu kurz f\xC3\xBCr einen Kassenabzug (0 Bytes)"},
  };
  folder.Write("read.py", R"(
import sys, openpyxl
open(sys.argv[2], "rb").read().decode("utf-8")  # the console's messages are UTF-8
book = openpyxl.load_workbook(sys.argv[1])
print("\n".join(str(c.value) for c in book["Übersicht"]["A"] if c.value))
)");
  const std::string ferli = FERLI_BINARY;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder festival;
    WriteSmallFestival(festival.Folder().string());
    for (const auto& [name, bytes] : c.files) {
      std::filesystem::create_directories(std::filesystem::path(festival.Path(name)).parent_path());
      festival.Write(name, bytes);
    }
    const std::string pdf = folder.Path("report.pdf");
    const std::string xlsx = folder.Path("report.xlsx");
    const std::string err = folder.Path("err");
    int status = -1;
    Shell(ferli + " report --format pdf -o " + pdf + " " + festival.Folder().string() + " 2>" + err, status);
    ASSERT_EQ(status, 0);
    const std::string messages = folder.Read("err");
    EXPECT_NE(messages.find(c.finding), std::string::npos) << messages;
    const std::string text = Shell("pdftotext -layout " + pdf + " -", status);
    ASSERT_EQ(status, 0);
    for (const char* expected : {"Pr\xC3\xBC"
                                 "fungen",
                                 "Abrechnung je Mieter", "BIERSTAND M\xC3\x9CLLER", "Gesamt", "Umsatz je Stunde",
                                 "Umsatz je Theke", "Top-Artikel", "CR\xC3\x96PE", "Seite 2 von 2"}) {
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    Shell(ferli + " report --format xlsx -o " + xlsx + " " + festival.Folder().string() + " 2>/dev/null", status);
    ASSERT_EQ(status, 0);
    const std::string overview = Shell("/usr/bin/python3 " + folder.Path("read.py") + " " + xlsx + " " + err, status);
    ASSERT_EQ(status, 0) << overview;
    EXPECT_NE(overview.find(c.overview), std::string::npos) << overview;
  }

  // One register, one readout, one receipt.
  ScratchFolder one;
  Register single = Crepes();
  one.Write("crepes_201.GOBD", Readout(single));
  int status = -1;
  Shell(ferli + " report --format pdf -o " + folder.Path("one.pdf") + " " + one.Folder().string(), status);
  ASSERT_EQ(status, 0);
  const std::string text = Shell("pdftotext " + folder.Path("one.pdf") + " -", status);
  EXPECT_NE(text.find("1 Kasse, 1 Kassenabzug, 1 Bon, Umsatz 9,00 \xE2\x82\xAC"), std::string::npos) << text;
  const std::string three = Shell("pdftotext " + folder.Path("report.pdf") + " -", status);
  EXPECT_NE(three.find("3 Kassen, 3 Kassenabz\xC3\xBCge, 6 Bons, Umsatz"), std::string::npos) << three;
}

TEST(FestivalReportCli, UsageAndFailures) {
  const std::string ferli = FERLI_BINARY;
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"report", 2},
      {"report --format doc /tmp", 2},
      {"report --format xlsx /tmp", 2},
      {"report /nonexistent/festival", 1},
      {"report " + std::string(FERLI_TEST_DATA), 1},  // a folder without readouts
  };
  for (const Case& c : cases) {
    int status = -1;
    Shell(ferli + " " + c.args + " 2>/dev/null", status);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
  }
}

}  // namespace
}  // namespace ferli::test
