// SPDX-License-Identifier: GPL-3.0-or-later
// `ferli table` as a user runs it: the export is the editor's grid, an
// unchanged table changes nothing, edits land as the editor's apply puts
// them (the same run in this process, as the window runs it, gives the same
// bytes and messages), a table typed through the register's own functions
// gives the same data, and a bad table is refused with the place named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "article_table_sheets.h"
#include "child_process.h"
#include "key_session.h"
#include "pc_clock.h"
#include "pc_text.h"
#include "scratch_folder.h"
#include "table_apply.h"

namespace ferli::test {
namespace {

constexpr const char* kClock = "2026-12-18T12:00:00";
constexpr const char* kAppliedLine =
    "Daten wurden \xC3\xBC"
    "bernommen!";

struct Outcome {
  int code = -1;
  std::string out;
  std::vector<std::string> errorLines;
};

Outcome RunFerli(const std::vector<std::string>& args) {
  Child child(args);
  Outcome run;
  while (const std::optional<std::string> line = child.ReadLine()) run.out += *line + "\n";
  run.code = child.Wait().value_or(-1);
  std::istringstream errors(child.Errors());
  for (std::string line; std::getline(errors, line);) run.errorLines.push_back(line);
  return run;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The table text as lines of cells.
using Cells = std::vector<std::vector<std::string>>;

Cells Split(const std::string& text) {
  Cells cells;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string>& row = cells.emplace_back();
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      row.push_back(line.substr(start, tab - start));
    }
    row.push_back(line.substr(start));
  }
  return cells;
}

std::string Join(const Cells& cells) {
  std::string text;
  for (const std::vector<std::string>& row : cells) {
    for (std::size_t c = 0; c < row.size(); ++c) text += (c > 0 ? "\t" : "") + row[c];
    text += '\n';
  }
  return text;
}

// A cell typed into the table: row and column as the editor counts them
// (row 0 the headers), the text in UTF-8.
struct Edit {
  int row;
  int column;
  std::string text;
};

// Programmed through the register's own functions with the default PIN:
// beer on key A (2.50, 3.00, price 3 as price 1, deposit combination 1.00),
// wine on key B (4.00, price 3 3.50, collective vouchers, counter 12), the
// operators ANNA (key 1, price level 1, SAMMEL, privilege) and BERT (key 7,
// price level 3, EINZEL), the first receipt heading.
const std::vector<std::string> kProgrammingKeys = {
    "l102e58293e", "ABIERe", "2.50e", "3e",    "e",   "1e", "1e", "PFANDe",      "1e",          "1e",          "BWEINe",
    "4e",          "e",      "3.50e", "2e",    "12e", "e",  "l",  "l104e58293e", "1e",          "ANNAe",       "1e",
    "2e",          "1e",     "7e",    "BERTe", "3e",  "1e", "0e", "e",           "l101e58293e", "SOMMERFESTe", "l"};

// The same data as table cells, typed into the table of a cleared register.
const std::vector<Edit> kProgrammingCells = {
    {1, 1, "Bier"}, {1, 2, "2,50"}, {1, 3, "3,00"},       {1, 8, "Pfand"}, {1, 9, "1,00"},  {2, 1, "Wein"},
    {2, 2, "4"},    {2, 4, "3.5"},  {2, 6, "2"},          {2, 7, "12"},    {43, 1, "Anna"}, {43, 2, "1"},
    {43, 3, "1"},   {43, 4, "2"},   {43, 5, "1"},         {44, 1, "Bert"}, {44, 2, "7"},    {44, 3, "3"},
    {44, 4, "1"},   {44, 5, "0"},   {33, 1, "Sommerfest"}};

class TableCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    std::vector<std::string> args = {"--clock", kClock, "keys", "--save", Path("fest.fer")};
    args.insert(args.end(), kProgrammingKeys.begin(), kProgrammingKeys.end());
    ASSERT_EQ(RunFerli(args).code, 0);
    ASSERT_EQ(RunFerli({"--clock", kClock, "keys", "--save", Path("leer.fer")}).code, 0);
  }

  std::string Path(const std::string& name) const { return folder_.Path(name); }

  std::string Export(const std::string& file) {
    const Outcome run = RunFerli({"table", "export", Path(file)});
    EXPECT_EQ(run.code, 0) << Joined(run.errorLines);
    return run.out;
  }

  // The export of file with the edits typed in.
  std::string EditedExport(const std::string& file, const std::vector<Edit>& edits) {
    Cells cells = Split(Export(file));
    for (const Edit& edit : edits) {
      cells.at(static_cast<std::size_t>(edit.row)).at(static_cast<std::size_t>(edit.column)) = edit.text;
    }
    return Join(cells);
  }

  Outcome Apply(const std::string& table, const std::string& file, const std::string& out,
                const std::vector<std::string>& common = {}) {
    std::vector<std::string> args = common;
    for (const std::string& arg :
         {std::string("--clock"), std::string(kClock), std::string("table"), std::string("apply"),
          std::string("--save"), Path(out), folder_.Write("t.tsv", table), Path(file)}) {
      args.push_back(arg);
    }
    return RunFerli(args);
  }

  ScratchFolder folder_;
};

TEST_F(TableCommandTest, ExportIsTheGridTheEditorFillsFromTheFile) {
  const std::string text = Export("fest.fer");
  const Outcome toFile = RunFerli({"table", "export", "-o", Path("fest.tsv"), Path("fest.fer")});
  ASSERT_EQ(toFile.code, 0);
  EXPECT_EQ(folder_.Read("fest.tsv"), text);

  KeySession session(*ParseClock(kClock));
  session.Start(Path("fest.fer"));
  ArticleTableData data;
  FillTableData(data);
  const TableGrid grid = TableTexts(data);
  const Cells cells = Split(text);
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(kTableRows));
  for (int row = 0; row < kTableRows; ++row) {
    ASSERT_EQ(cells[static_cast<std::size_t>(row)].size(), static_cast<std::size_t>(kTableColumns)) << row;
    for (int column = 0; column < kTableColumns; ++column) {
      std::string shown = grid.At(row, column);
      for (char& c : shown) c = c == '\n' ? ' ' : c;
      EXPECT_EQ(cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], Windows1252ToUtf8(shown))
          << row << "/" << column;
    }
  }
  // A few cells as a user reads them in a spreadsheet.
  EXPECT_EQ(cells[0][6], "Druck (0,1,2)");
  EXPECT_EQ(Join({cells[1]}), "Artikel  1\tBIER\t2,50\t3,00\t\t\t1\t1\tPFAND\t1,00\t1\n");
  EXPECT_EQ(Join({cells[2]}), "Artikel  2\tWEIN\t4,00\t\t3,50\t\t2\t12\t\t0,00\t1\n");
  EXPECT_EQ(cells[33][0],
            "Bon\xC3\xBC"
            "berschrift 1  (Fkt. 101)");
  EXPECT_EQ(Join({cells[44]}), "Bedienerkonto 2\tBERT\t7\t3\t1\t0\t\t\t\t\t\n");
}

// Export, apply the table unchanged: the saved file is the loaded one byte
// for byte. A cleared register differs in the data-present byte alone,
// which every successful apply sets.
TEST_F(TableCommandTest, UnchangedTableLeavesTheFileAsItWas) {
  for (const std::string name : {"fest", "leer"}) {
    SCOPED_TRACE(name);
    const Outcome run = Apply(Export(name + ".fer"), name + ".fer", name + "-again.fer");
    ASSERT_EQ(run.code, 0) << Joined(run.errorLines);
    EXPECT_EQ(run.out, std::string(kAppliedLine) + "\n");
    EXPECT_TRUE(run.errorLines.empty()) << Joined(run.errorLines);
    std::string before = folder_.Read(name + ".fer");
    const std::string after = folder_.Read(name + "-again.fer");
    ASSERT_EQ(before.size(), after.size());
    if (name == "leer") {
      EXPECT_EQ(before[15], 0);
      before[15] = 1;
    }
    EXPECT_TRUE(before == after);
    EXPECT_FALSE(folder_.Read(name + "-again.csv").empty()) << "the evaluation beside the saved file";
  }
}

// A table saved by another program: a byte order mark, CR LF, lines cut
// short, empty lines and lines left out keep what the export shows; empty
// cells beyond the columns and empty lines beyond the table are no text.
TEST_F(TableCommandTest, ShortLinesAndMissingLinesKeepTheRegistersData) {
  const Cells cells = Split(Export("fest.fer"));
  std::string table = "\xEF\xBB\xBF";
  for (std::size_t row = 0; row < 50; ++row) {
    std::string line;
    // Row 1: the name and price 1 only; row 2 whole and then empty cells.
    const std::size_t kept = row == 1 ? 3 : row == 2 ? 11 : row % 11;
    for (std::size_t c = 0; c < kept; ++c) line += (c > 0 ? "\t" : "") + cells[row][c];
    table += line + (row == 2 ? "\t\t\t\t\t\t\t\t\t\t\t\t\t" : "") + "\r\n";
  }
  const std::string beyond = table + std::string(static_cast<std::size_t>(kTableRows) - 50, '\n') + "\r\n\t\t\n";
  for (const std::string& text : {table, beyond}) {
    const Outcome run = Apply(text, "fest.fer", "again.fer");
    ASSERT_EQ(run.code, 0) << Joined(run.errorLines);
    EXPECT_TRUE(folder_.Read("fest.fer") == folder_.Read("again.fer"));
  }
}

// One test drives both: the same cell edits typed into the editor's grid in
// this process (load, fill, check and apply, the cycle of the next tick,
// save, as the window does it) and applied by `ferli table apply`. Both give
// the expected messages, in order, and the same bytes; a refused table saves
// nothing.
struct EditCase {
  const char* name;
  std::vector<Edit> edits;
  std::vector<std::string> messages;  // UTF-8; empty: applied
  std::vector<Edit> exported;         // cells of the export of the saved file
  bool centre = false;                // the settings say ZENTRIEREN=JA
};

class TableEditTest : public TableCommandTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TableEditTest, FerliAppliesAsTheEditorApplies) {
  const EditCase& c = GetParam();
  std::vector<std::string> common;
  if (c.centre) common = {"--settings", folder_.Write("zentriert.ini", "ZENTRIEREN=JA\n")};
  const std::string before = folder_.Read("fest.fer");

  const Outcome run = Apply(EditedExport("fest.fer", c.edits), "fest.fer", "out.fer", common);
  EXPECT_EQ(run.errorLines, c.messages);
  EXPECT_EQ(run.code, c.messages.empty() ? 0 : 1);
  EXPECT_EQ(run.out, c.messages.empty() ? std::string(kAppliedLine) + "\n" : "");
  EXPECT_EQ(folder_.Read("fest.fer"), before);

  // The editor's road in this process.
  std::vector<std::string> editorMessages;
  {
    KeySession session(*ParseClock(kClock));
    if (c.centre) {
      ASSERT_TRUE(session.Session().ReadSettings(folder_.Path("zentriert.ini")));
    }
    session.Start(Path("fest.fer"));
    ArticleTableData data;
    FillTableData(data);
    TableGrid grid = TableTexts(data);
    for (const Edit& edit : c.edits) grid.At(edit.row, edit.column) = Utf8ToWindows1252(edit.text);
    const int result = ApplyTableTexts(
        session.Session(), grid, [&](const TableMessage& m) { editorMessages.push_back(Windows1252ToUtf8(m.text)); });
    if (result == kApplied) {
      session.Session().RunCycle();
      ASSERT_EQ(session.Session().SaveFile(Path("editor.fer")), 0);
    }
  }
  if (c.messages.empty()) {
    EXPECT_EQ(editorMessages, std::vector<std::string>{kAppliedLine});
    EXPECT_TRUE(folder_.Read("out.fer") == folder_.Read("editor.fer")) << "the two roads differ";
    const Cells shown = Split(Export("out.fer"));
    for (const Edit& cell : c.exported) {
      EXPECT_EQ(shown.at(static_cast<std::size_t>(cell.row)).at(static_cast<std::size_t>(cell.column)), cell.text)
          << cell.row << "/" << cell.column;
    }
    // The applied table, exported and applied again, changes nothing.
    const Outcome again = Apply(Join(shown), "out.fer", "again.fer", common);
    ASSERT_EQ(again.code, 0) << Joined(again.errorLines);
    EXPECT_TRUE(folder_.Read("again.fer") == folder_.Read("out.fer")) << "a second apply changed the data";
  } else {
    EXPECT_EQ(editorMessages, c.messages);
    EXPECT_FALSE(std::filesystem::exists(Path("out.fer")) || std::filesystem::exists(Path("out.csv")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableEditTest,
    ::testing::Values(
        EditCase{"prices_new_article_heading_operator",
                 {{1, 2, "2,8"},
                  {1, 4, "-"},
                  {3, 1,
                   "W\xC3\xBC"
                   "rstchen"},
                  {3, 2, "3.5"},
                  {33, 1, "Grillfest"},
                  {45, 1, ""},
                  {45, 2, "5"},
                  {63, 3, "1,05"}},
                 {},
                 {{1, 2, "2,80"},
                  {1, 3, "3,00"},
                  {3, 1, "W\xC3\x9CRSTCHEN"},
                  {3, 2, "3,50"},
                  {3, 3, ""},
                  {33, 1, "GRILLFEST"},
                  {45, 1, "BED. 5"},
                  {45, 2, "5"},
                  {63, 3, "1,0500"}}},
        EditCase{"removals",
                 {{1, 1, "DEL"}, {44, 1, ""}, {34, 1, "  "}},
                 {},
                 {{1, 1, ""}, {1, 2, ""}, {2, 1, "WEIN"}, {43, 1, "ANNA"}, {44, 1, ""}, {44, 2, "0"}}},
        EditCase{"centred_headings",
                 {{33, 1, "Grillfest"}, {34, 1, "bei Anna"}},
                 {},
                 {{33, 1, "         GRILLFEST"}, {34, 1, "         BEI ANNA"}, {35, 1, ""}},
                 true},
        EditCase{"name_twice", {{2, 1, "bier"}}, {"Artikel 2 doppelt vorhanden"}, {}},
        EditCase{"one_row_several_messages",
                 {{1, 2, "700"}, {1, 6, "5"}, {2, 2, "x"}},
                 {"Artikel 1 Preis 1 zu gro\xC3\x9F", "Artikel 1 Bondruck nur Werte 0, 1 oder 2 m\xC3\xB6glich!"},
                 {}},
        EditCase{"operator_key_twice", {{44, 2, "1"}}, {"Schl\xC3\xBCssel mit der Nummer 1 ist doppelt vergeben"}, {}},
        EditCase{"later_sheet",
                 {{36, 1, "12$34"}, {63, 3, "0"}},
                 {"Steuernummer enth\xC3\xA4lt unzul\xC3\xA4ssiges Zeichen!"},
                 {}},
        EditCase{"rate_zero", {{63, 3, "0"}}, {"Kurs 0 nicht zul\xC3\xA4ssig"}, {}},
        EditCase{"combination_differs",
                 {{2, 8, "pfand"}, {2, 9, "1,50"}},
                 {"Artikel 2 bestehende Kombination mit abweichenden Daten"},
                 {}}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

// The two roads: the data typed through the register's own functions with
// `ferli keys` and the same data typed as cells into the table of a cleared
// register give the same register memory, compared area by area.
//
// On top of the data of every test: coffee on key C (1.80, price 2 typed
// equal to price 1, no voucher, counter 30), two more heading lines, CLARA on
// key 31, commission 12.50 %, price-level texts 1 and 3, the four settings
// the PIN opens, the currencies DEM and CHF at 1.05, two landlord texts.
// The articles lie on the keys A, B and C of a cleared register, where the
// article dialogue takes the article with the key's own index and the table
// the first free article: the same slots. The tax number has no register
// function and the PIN no table cell; both stay as cleared on both roads.
const std::vector<std::string> kMoreProgrammingKeys = {"l102e58293e",
                                                       "CKAFFEEe",
                                                       "1.80e",
                                                       "1.80e",
                                                       "e",
                                                       "0e",
                                                       "30e",
                                                       "e",
                                                       "l",
                                                       "l101e58293e",
                                                       "e",
                                                       "BEI^ANNAe",
                                                       "M]NCHENe",  // the first line stays
                                                       "l104e58293e",
                                                       "31e",
                                                       "CLARAe",
                                                       "2e",
                                                       "2e",
                                                       "0e",
                                                       "e",
                                                       "l105e58293e",
                                                       "12.50e",
                                                       "l107e58293e",
                                                       "HAPPYXe",
                                                       "e",
                                                       "FESTe",  // Y arms the shift, X then types Y
                                                       "l108e58293e",
                                                       "1e",
                                                       "1e",
                                                       "0e",
                                                       "1e",
                                                       "l100e58293e",
                                                       "DEMe",
                                                       "CHFe",
                                                       "1.05e",
                                                       "l140e69305e",
                                                       "DANKE^F]R^IHREN^BESUCHe",
                                                       "e",
                                                       "TEL^0815e"};

const std::vector<Edit> kMoreProgrammingCells = {{3, 1, "Kaffee"},
                                                 {3, 2, "1,80"},
                                                 {3, 3, "1.8"},
                                                 {3, 6, "0"},
                                                 {3, 7, "30"},
                                                 {34, 1, "bei Anna"},
                                                 {35, 1,
                                                  "M\xC3\xBC"
                                                  "nchen"},
                                                 {45, 1, "Clara"},
                                                 {45, 2, "31"},
                                                 {45, 3, "2"},
                                                 {45, 4, "2"},
                                                 {45, 5, "0"},
                                                 {56, 1, "12,5"},
                                                 {58, 1, "Happy"},
                                                 {60, 1, "Fest"},
                                                 {40, 1, "1"},
                                                 {40, 2, "1"},
                                                 {40, 3, "0"},
                                                 {40, 4, "1"},
                                                 {63, 1, "DEM"},
                                                 {63, 2, "chf"},
                                                 {63, 3, "1,05"},
                                                 {65, 1,
                                                  "Danke f\xC3\xBC"
                                                  "r Ihren Besuch"},
                                                 {67, 1, "Tel 0815"}};

// The first byte in [from, from + size) at which the two memories differ,
// with both values; empty when they agree.
std::string FirstDifference(const std::string& typed, const std::string& applied, std::size_t from, std::size_t size) {
  for (std::size_t at = from; at < from + size; ++at) {
    if (typed[at] != applied[at]) {
      std::ostringstream text;
      text << "byte " << at << " (" << at - from << " into the area): typed " << std::hex
           << static_cast<int>(static_cast<uint8_t>(typed[at])) << ", applied "
           << static_cast<int>(static_cast<uint8_t>(applied[at]));
      return text.str();
    }
  }
  return "";
}

TEST_F(TableCommandTest, TableAndRegisterFunctionsGiveTheSameData) {
  std::vector<std::string> keys = {"--clock", kClock, "keys", "--save", Path("getippt.fer")};
  keys.insert(keys.end(), kProgrammingKeys.begin(), kProgrammingKeys.end());
  keys.insert(keys.end(), kMoreProgrammingKeys.begin(), kMoreProgrammingKeys.end());
  const Outcome typedRun = RunFerli(keys);
  ASSERT_EQ(typedRun.code, 0) << Joined(typedRun.errorLines);
  std::vector<Edit> cells = kProgrammingCells;
  cells.insert(cells.end(), kMoreProgrammingCells.begin(), kMoreProgrammingCells.end());
  const Outcome run = Apply(EditedExport("leer.fer", cells), "leer.fer", "table.fer");
  ASSERT_EQ(run.code, 0) << Joined(run.errorLines);

  const std::string typed = folder_.Read("getippt.fer");
  const std::string applied = folder_.Read("table.fer");
  ASSERT_EQ(typed.size(), applied.size());
  struct Area {
    const char* name;
    std::size_t from;
    std::size_t size;
  };
  const Area areas[] = {
      {"programming area", 0, 2257}, {"operators", 2257, 360},    {"PIN, voucher counter and commission", 2648, 18},
      {"price table", 13474, 720},   {"exchange rate", 14746, 4}, {"landlord texts", 14750 + 34, 84},
  };
  for (const Area& area : areas) {
    EXPECT_EQ(FirstDifference(typed, applied, area.from, area.size), "") << area.name;
  }
  // Everything else too, but for the cut count of the system block: the
  // operator function prints the operator list, and every cut counts.
  constexpr std::size_t kCutCount = 14750 + 458;
  std::string typedRest = typed;
  typedRest.replace(kCutCount, 4, applied, kCutCount, 4);
  EXPECT_EQ(FirstDifference(typedRest, applied, 0, typed.size()), "") << "the rest of the file";
  // The data did arrive: a few fields as both roads must have stored them.
  EXPECT_EQ(applied.substr(57 + 68 * 2, 7), std::string("KAFFEE\0", 7));
  EXPECT_EQ(applied.substr(2660, 2), std::string("\xE2\x04", 2));       // 1250
  EXPECT_EQ(applied.substr(14746, 4), std::string("\x04\x29\0\0", 4));  // 10500
  EXPECT_EQ(applied.substr(14784 + 28 * 2, 9), std::string("TEL 0815\0", 9));
}

// A table that is none: refused with the place, exit 1, nothing saved.
struct BadTable {
  const char* name;
  std::string bytes;  // "@fer": the programming-data file itself
  std::string error;
  void (*edit)(Cells&) = nullptr;  // set: the export of the file, edited so
};

class BadTableTest : public TableCommandTest, public ::testing::WithParamInterface<BadTable> {};

TEST_P(BadTableTest, IsRefusedWithThePlaceAndNothingIsSaved) {
  const BadTable& c = GetParam();
  const std::string before = folder_.Read("fest.fer");
  std::string table = c.bytes == "@fer" ? before : c.bytes;
  if (c.edit != nullptr) {
    Cells cells = Split(Export("fest.fer"));
    c.edit(cells);
    table = Join(cells);
  }
  const Outcome run = Apply(table, "fest.fer", "out.fer");
  EXPECT_EQ(run.code, 1);
  ASSERT_EQ(run.errorLines.size(), 1u) << Joined(run.errorLines);
  EXPECT_NE(run.errorLines[0].find(c.error), std::string::npos) << run.errorLines[0];
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(folder_.Read("fest.fer"), before);
  EXPECT_FALSE(std::filesystem::exists(Path("out.fer")) || std::filesystem::exists(Path("out.csv")));
}

std::string Lines(int count, const std::string& last) {
  std::string text;
  for (int i = 1; i < count; ++i) text += "\n";
  return text + last + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTableTest,
    ::testing::Values(
        BadTable{"programming_file", "@fer", "t.tsv: line "},
        BadTable{"latin1", Lines(2, "Artikel  1\tK\xE4se"),
                 "t.tsv: line 2, column 2 (Artikel  1): the byte 0xE4 is no UTF-8"},
        BadTable{"outside_windows_1252", Lines(44, "Bedienerkonto 1\t\xC5\x81ukasz"),
                 "line 44, column 2 (Bedienerkonto 1): the character \"\xC5\x81\" (U+0141) is not in Windows-1252"},
        BadTable{"nul_byte", Lines(70, std::string("Ansprechpartner\tab\0c", 20)),
                 "line 70, column 2 (Ansprechpartner): a NUL byte"},
        BadTable{"twelve_columns", Lines(3, "Artikel  2\t\t\t\t\t\t\t\t\t\t\tx"),
                 "line 3, column 12 (Artikel  2): the table has 11 columns, but this cell holds text"},
        BadTable{"line_84", Lines(84, "x"), "line 84: the table has 83 lines, but this one holds text"},
        BadTable{"seventeen_megabytes", std::string(17u << 20, 'x'), "is larger than 16 MiB"},
        BadTable{"megabytes_in_a_name", "\nArtikel  1\t" + std::string(3u << 20, 'A') + "\n",
                 "Artikel 1 Name zu lang!"},
        // Lines moved, left out, doubled or retitled in a spreadsheet would
        // put their cells into other rows; the first wrong title is named.
        BadTable{"empty", "", "t.tsv: the table is empty"},
        BadTable{"line_feeds_only", "\xEF\xBB\xBF\n\t\t\r\n", "t.tsv: the table is empty"},
        BadTable{"sorted_by_name", "", "line 2, column 1 (Artikel  1): the row title \"Artikel  2\" belongs to line 3",
                 [](Cells& cells) {
                   std::stable_sort(cells.begin() + 1, cells.begin() + 31,
                                    [](auto& a, auto& b) { return a[1] > b[1]; });
                 }},
        BadTable{"row_left_out", "", "line 3, column 1 (Artikel  2): the row title \"Artikel  3\" belongs to line 4",
                 [](Cells& cells) { cells.erase(cells.begin() + 2); }},
        BadTable{"row_doubled", "", "line 3, column 1 (Artikel  2): the row title \"Artikel  1\" belongs to line 2",
                 [](Cells& cells) { cells.insert(cells.begin() + 2, cells[1]); }},
        BadTable{"blank_line_put_in", "", "line 46, column 1 (Bedienerkonto 3): the row title is missing",
                 [](Cells& cells) { cells.insert(cells.begin() + 45, std::vector<std::string>(11)); }},
        BadTable{"title_changed", "", "line 44, column 1 (Bedienerkonto 1): the row title \"Bediener 1\" is not",
                 [](Cells& cells) { cells[43][0] = "Bediener 1"; }},
        BadTable{"title_emptied", "", "line 2, column 1 (Artikel  1): the row title is missing",
                 [](Cells& cells) { cells[1][0] = ""; }},
        BadTable{"row_emptied", "", "line 45, column 1 (Bedienerkonto 2): the row title is missing",
                 [](Cells& cells) { cells[44] = std::vector<std::string>(11); }},
        BadTable{"megabytes_in_a_price", "\nArtikel  1\t\t" + std::string(3u << 20, '9') + "\n",
                 "Artikel 1 Preis 1 zu gro\xC3\x9F"}),
    [](const ::testing::TestParamInfo<BadTable>& p) { return std::string(p.param.name); });

TEST_F(TableCommandTest, FilesThatCannotBeUsedAreNamed) {
  const std::string table = folder_.Write("t.tsv", Export("fest.fer"));
  struct Refusal {
    std::vector<std::string> args;
    int code;
    std::string error;
  };
  const std::vector<Refusal> refusals = {
      {{"table", "apply", Path("missing.tsv"), Path("fest.fer")}, 1, "missing.tsv: No such file or directory"},
      {{"table", "apply", folder_.Folder().string(), Path("fest.fer")}, 1, "Is a directory"},
      {{"table", "apply", table, Path("missing.fer")}, 1, "missing.fer: No such file or directory"},
      {{"table", "apply", table, Path("fest.tst")}, 2, "is a keystroke macro"},
      {{"table", "apply", "--save", table, table, Path("fest.fer")}, 2, "would replace the table"},
      {{"table", "apply", "--save", Path("x.GOBD.fer"), table, Path("fest.fer")}, 1, "\".GOBD\""},
      {{"table", "export", "-o", Path("fest.fer"), Path("fest.fer")}, 2, "would replace"},
      {{"table", "export", Path("missing.fer")}, 1, "missing.fer: No such file or directory"},
  };
  for (const Refusal& refusal : refusals) {
    const Outcome run = RunFerli(refusal.args);
    EXPECT_EQ(run.code, refusal.code) << refusal.args.back();
    EXPECT_NE(Joined(run.errorLines).find(refusal.error), std::string::npos) << Joined(run.errorLines);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x.GOBD.fer")) || std::filesystem::exists(Path("fest.tst")));
}

}  // namespace
}  // namespace ferli::test
