// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV evaluation of the register's memory, section by section, byte for
// byte as the file holds it.
#include "csv_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "register_fixture.h"
#include "register_image.h"

namespace ferli::test {
namespace {

using JournalRecord = std::array<uint8_t, 5>;

// Both are seconds since 1970 and print unshifted by a time zone: 1709474709 is 50709 seconds past
// midnight, 14:05:09 in the expected rows.
constexpr uint32_t kMarch3 = 1709474709;  // 03.03.2024 14:05:09
constexpr uint32_t kMarch4 = 1709514600;  // 04.03.2024 01:10:00

// A record is five bytes, the kind first; here StoreU32 fills the other four with the seconds.
// Rows that follow take their date and time from it.
JournalRecord TimeRecord(uint32_t seconds) {
  JournalRecord r{record::kTime};
  StoreU32(&r[1], seconds);
  return r;
}

JournalRecord ValueRecord(uint8_t kind, uint32_t value) {
  JournalRecord r{kind};
  StoreU32(&r[1], value);
  return r;
}

// Bytes not named in the braces become zero, so the record is fully defined even when the kind
// alone matters.
JournalRecord KindRecord(uint8_t kind, uint8_t byte1 = 0) { return {kind, byte1}; }

// An article's sale puts its table index in the kind byte. This layout keeps the price in 16 bits
// and has no room for a time offset, so its row shows the time of the time record before it.
JournalRecord FullItem(uint8_t kind, uint8_t operatorNumber, uint8_t units, uint16_t price) {
  JournalRecord r{kind, operatorNumber, units};
  StoreU16(&r[3], price);
  return r;
}

// Units and operator share byte 1, four bits each, and price and offset have twelve bits each,
// their high parts sharing byte 3. Units above 15, or a price or offset above 4095, do not fit.
// Operator 2, 2 units, price 150 and offset 261 give 0x22, 0x96, 0x10, 0x05.
JournalRecord CompactItem(uint8_t kind, uint8_t operatorNumber, uint8_t units, uint16_t price, uint16_t offset) {
  return {kind, static_cast<uint8_t>(units << 4 | operatorNumber), static_cast<uint8_t>(price),
          static_cast<uint8_t>((price >> 8 & 0x0F) | (offset >> 8) << 4), static_cast<uint8_t>(offset)};
}

// The count is passed apart from the records so that a test can make it disagree with what the
// journal holds. Nothing checks the number of records, which must stay within the journal's
// capacity; bytes behind the last one keep their old content.
void WriteJournal(const std::vector<JournalRecord>& records, uint16_t count) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::copy(records[i].begin(), records[i].end(), &gImage.deviceMemory[mem::kJournal + mem::kJournalRecordSize * i]);
  }
  // The count is set before SaveArea, which is called for just this area; the records above went
  // straight into device memory.
  WriteTripleU16(SystemBytes(sys::kJournalCount), count);
  SaveArea(Area::JournalCount);
}

// The address is the table's base plus one stride each for operator, article and entry. Entries 0
// to 2 show up as the units sold at prices 1 to 3, entry 3 as the cancelled units. No amounts are
// written, so the money columns stay at 0,00.
void WriteCounter(unsigned o, unsigned a, unsigned c, uint16_t units) {
  WriteTripleU16(&gImage.deviceMemory[mem::kCounterTable + mem::kCountersPerOperator * o +
                                      mem::kCountersPerArticle * a + mem::kCounterEntrySize * c],
                 units);
}

// The text between the line that starts with from and the line that starts
// with to (or the end), from included.
std::string Section(const std::string& file, const std::string& from, const std::string& to = "") {
  // Both marks are sought as plain substrings, so pass text whose first occurrence is the wanted
  // line.
  const std::size_t start = file.find(from);
  // A missing start yields a readable text instead of an empty one, so the failed comparison names
  // what was not found.
  if (start == std::string::npos) return "(no " + from + ")";
  // The search begins at the start mark, so an earlier occurrence of the end mark does no harm.
  const std::size_t end = to.empty() ? std::string::npos : file.find(to, start);
  return file.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A hex escape runs on through all hex digits that follow. Here it ends because H is none; a text
// with A to F or a digit behind the escape would need its literal split.
const std::string kCounterHeading =
    "ARTIKELZ\xE1HLER NACH ARTIKELN UND BEDIENERN\r\n"
    "BEDIENER ;ARTIKEL ;THEKE ;STUECK/PREIS1 ;WAREN/PR.1 ;PFAND/PR.1 ;STUECK/PREIS2 ;WAREN/PR.2 ;"
    "PFAND/PR.2 ;STUECK/PREIS3 ;WAREN/PR.3 ;PFAND/PR.3 ;STORNIERT ;\r\n";

const std::string kRecordColumns =
    "LFD. NR. ;DATUM ;UHRZEIT ;KONTO ;ARTIKEL ;VORGANG ;ANZAHL ;EINZELPREIS ;GESAMTPREIS ;"
    "SUMME WAREN ;SUMME PFAND ;\r\n";

// The rows of the single-record section.
std::string SingleRecordRows(const std::string& file) {
  // Single records are the last section, so everything behind the column line belongs to them. An
  // empty result means no rows, while a missing section gives its own text.
  const std::size_t start = file.find(kRecordColumns);
  return start == std::string::npos ? "(no single records)" : file.substr(start + kRecordColumns.size());
}

class CsvEvaluationTest : public ::testing::Test {
 protected:
  // The version is stored after the clearing, so the SOFTWARE line reads 470 whatever the clearing
  // leaves there.
  void SetUp() override {
    gImage = RegisterImage{};
    PowerUp();
    ClearAllData();
    StoreU16(SystemBytes(sys::kSoftwareVersion), 470);
  }

  // The register's evaluation as the program makes it of what it holds.
  std::string Evaluate(bool restoreJournal = false) {
    // Marking changes the names in the register itself, not just in the output. A test that wants
    // both evaluations must take the plain one first.
    if (restoreJournal) MarkEmptyNamesForRestoring();
    return BuildEvaluation(HeldDeviceMemory(), restoreJournal, times);
  }

  // Filled beforehand so that a test expecting empty times proves that BuildEvaluation overwrites
  // them.
  EvaluationTimes times{"stale", "stale"};
};

TEST_F(CsvEvaluationTest, ClearedRegisterGivesTheHeadingsOnly) {
  // The currency lines and the operator list are missing altogether, while the article, counter
  // and record headings stand even without rows.
  const std::string expected =
      "BERICHT GER\xE1T ;12345 ;\r\n"
      "SOFTWARE ;470 ;\r\n\r\n"
      "BONUEBERSCHRIFT 1 ; ;\r\n"
      "BONUEBERSCHRIFT 2 ; ;\r\n"
      "BONUEBERSCHRIFT 3 ; ;\r\n"
      "\r\n"
      "PROVISION ; 0,00 ;\r\n\r\n"
      "NAME PREIS 1 ;PREISSTUFE 1 ;\r\n\r\n"
      "NAME PREIS 2 ;PREISSTUFE 2 ;\r\n\r\n"
      "NAME PREIS 3 ;PREISSTUFE 3 ;\r\n\r\n"
      "ARTIKEL ;THEKE ;PREIS1 ;PREIS2 ;PREIS3 ;DRUCK ;KOMBI ;PREIS ;KOMBIDRUCK ;\r\n"
      "\r\n"
      "UMSATZZAHLEN IM UEBERBLICK\r\n"
      "BEDIENER ;LOESCHDATUM ;LOESCHZEIT ;UMSATZ ;DAVON PFAND ;DAVON WAREN ;DAVON PROVISION ;"
      "VERBLEIB ;MWST. ;STORNIERT ; \r\n" +
      kCounterHeading +
      "\r\n"
      "EINZELAUFZEICHNUNGEN DES GER\xE1TS 12345 \r\n" +
      kRecordColumns;
  EXPECT_EQ(Evaluate(), expected);
  EXPECT_EQ(times.firstRecordTime, "");
  EXPECT_EQ(times.lastRecordTime, "");
}

// Four operators, one for each line format, and three articles; operator 0
// has an invalid default price level.
class CsvProgrammedEvaluationTest : public CsvEvaluationTest {
 protected:
  void SetUp() override {
    CsvEvaluationTest::SetUp();
    SetDeviceText(HeadingLine(0), prog::kTextSize, "GASTST\xE1TTE ZUR POST");
    SetDeviceText(HeadingLine(2), prog::kTextSize, "100% FEST");
    SetDeviceText(PriceLevelText(1), op::kNameSize, "HAPPY HOUR");
    // Price levels count from 0, so 3 lies one past the last and prints as the invalid price text.
    ProgramOperator(0, {.keyNumber = 7, .name = "WIRT", .priceLevel = 3, .mode = 2, .privilege = 1});
    ProgramOperator(1, {.keyNumber = 1, .name = "ANNA", .priceLevel = 0, .mode = 1, .privilege = 0});
    ProgramOperator(2, {.keyNumber = 31, .name = "BERND", .priceLevel = 1, .mode = 1, .privilege = 1});
    ProgramOperator(3, {.keyNumber = 2, .name = "J\xF5RGEN", .priceLevel = 2, .mode = 2, .privilege = 0});
    // Key numbers 32 and 0 lie just outside the range that is listed: neither this operator nor
    // the next appears in the expected operator section, whereas key 31 does.
    ProgramOperator(4, {.keyNumber = 32, .name = "OHNE TASTE"});
    ProgramOperator(5, {.keyNumber = 0, .name = "NULL"});
    ProgramArticle(0, {.key = 0,
                       .name = "BIER",
                       .prices = {250, 300, 350},
                       .counter = 1,
                       .combination = "PFAND",
                       .combinationPrice = 100});
    ProgramArticle(
        1,
        {.key = 1, .name = "WURST", .prices = {400, kNoPrice, kNoPrice}, .counter = 2, .mode = PrintMode::Collective});
    // Written directly after ProgramArticle, so that the raw value 65535 is what is stored and
    // prints as 655,35. Article 2, left with kNoPrice, shows its first price 1,99 at all three
    // levels instead.
    WriteTripleU16(PriceBytes(1, 1), 65535);
    WriteTripleU16(PriceBytes(1, 2), 65535);
    // Key 5 differs from table index 2 on purpose of the lookup: counters and journal records
    // reach this article by 2.
    ProgramArticle(2, {.key = 5,
                       .name = "K\xE1SE",
                       .prices = {199, kNoPrice, kNoPrice},
                       .counter = 30,
                       .mode = PrintMode::NoVoucher,
                       .combination = "BROT",
                       .combinationPrice = 50,
                       .combinationVoucher = false});
    FinishProgramming();
  }
};

TEST_F(CsvProgrammedEvaluationTest, SettingsOperatorsAndArticles) {
  SetDeviceText(CurrencyName(1), prog::kCurrencyNameSize, "CHF");
  // The rate has four decimals, 10500 printing as 1,0500, and the commission two, 500 printing as
  // 5,00.
  SetExchangeRate(10500);
  SetCommission(500);
  // Spacing is part of the format: JA with SAMMEL has a blank before the semicolon, the other
  // three combinations have none. Likewise the article's own print mode reads OHNE BON, its
  // combination's OHNE_BON. The name byte 0xE1 becomes 0xC4 here.
  const std::string expected =
      "BERICHT GER\xE1T ;12345 ;\r\n"
      "SOFTWARE ;470 ;\r\n\r\n"
      "BONUEBERSCHRIFT 1 ;GASTST\xC4TTE ZUR POST ;\r\n"
      "BONUEBERSCHRIFT 2 ; ;\r\n"
      "BONUEBERSCHRIFT 3 ;100% FEST ;\r\n"
      "\r\n"
      "BASISWAEHRUNG ;EUR ;\r\n"
      "ZWEITWAEHRUNG ;CHF ;\r\n"
      "KURS ;1,0500 ;\r\n\r\n"
      "PROVISION ; 5,00 ;\r\n\r\n"
      "NAME PREIS 1 ;PREISSTUFE 1 ;\r\n\r\n"
      "NAME PREIS 2 ;HAPPY HOUR ;\r\n\r\n"
      "NAME PREIS 3 ;PREISSTUFE 3 ;\r\n\r\n"
      "BEDIENERNAME ;KONTO ;DEFAULTPREIS ;PREIS WAEHLBAR ;DRUCK ;\r\n"
      "WIRT ;7 ;PRS. UNG\xDCLTIG ;JA ;SAMMEL ;\r\n"
      "ANNA ;1 ;PREISSTUFE 1 ;NEIN;EINZEL ;\r\n"
      "BERND ;31 ;HAPPY HOUR ;JA;EINZEL ;\r\n"
      "J\xDCRGEN ;2 ;PREISSTUFE 3 ;NEIN;SAMMEL ;\r\n"
      "\r\n"
      "ARTIKEL ;THEKE ;PREIS1 ;PREIS2 ;PREIS3 ;DRUCK ;KOMBI ;PREIS ;KOMBIDRUCK ;\r\n"
      "BIER ;1 ;2,50 ;3,00 ;3,50 ;EINZEL ;PFAND ;1,00 ;EINZEL ;\r\n"
      "WURST ;2 ;4,00 ;655,35 ;655,35 ;SAMMEL ; ;0,00 ; ;\r\n"
      "K\xC4SE ;30 ;1,99 ;1,99 ;1,99 ;OHNE BON ;BROT ;0,50 ;OHNE_BON ;\r\n"
      "\r\n";
  EXPECT_EQ(Section(Evaluate(), "BERICHT", "UMSATZZAHLEN"), expected);
}

TEST_F(CsvProgrammedEvaluationTest, WithoutOperatorModeTheOperatorSectionIsMissing) {
  // All six slots filled by SetUp lose their key, including the two that were never listed;
  // DeriveConfiguration then has to run before operatorMode reflects it.
  for (unsigned o = 0; o < 6; ++o) ProgramOperator(o, {.keyNumber = op::kNoKey});
  DeriveConfiguration();
  ASSERT_FALSE(gImage.run.operatorMode);
  EXPECT_EQ(Section(Evaluate(), "NAME PREIS 3", "BIER"),
            "NAME PREIS 3 ;PREISSTUFE 3 ;\r\n\r\n"
            "ARTIKEL ;THEKE ;PREIS1 ;PREIS2 ;PREIS3 ;DRUCK ;KOMBI ;PREIS ;KOMBIDRUCK ;\r\n");
}

TEST_F(CsvProgrammedEvaluationTest, CountersOfOperatorsWithSalesOnly) {
  WriteCounter(1, 0, 0, 3);
  WriteCounter(1, 0, 2, 1);
  WriteCounter(1, 0, 3, 2);
  WriteCounter(1, 2, 1, 65535);
  // The totals are set to 5 although ANNA's count is 3, which shows that the GESAMTDATEN row
  // prints stored counters and does not add up the operators.
  WriteCounter(op::kTotalsOperator, 0, 0, 5);
  EXPECT_EQ(Section(Evaluate(), "ARTIKELZ", "EINZELAUFZEICHNUNGEN"),
            kCounterHeading +
                "ANNA ;BIER ;1 ;3 ;0,00 ;0,00 ;0 ;0,00 ;0,00 ;1 ;0,00 ;0,00 ;2 ;\r\n"
                "ANNA ;K\xC4SE ;30 ;0 ;0,00 ;0,00 ;65535 ;0,00 ;0,00 ;0 ;0,00 ;0,00 ;0 ;\r\n"
                "GESAMTDATEN ;BIER ;1 ;5 ;0,00 ;0,00 ;0 ;0,00 ;0,00 ;0 ;0,00 ;0,00 ;0 ;\r\n"
                "\r\n");
}

TEST_F(CsvProgrammedEvaluationTest, ReceiptRowsShareTheirNumberAndKeepRunningSums) {
  // The count of 4 includes the time record, though that gets no row of its own.
  WriteJournal({TimeRecord(kMarch3), FullItem(0, 2, 3, 250), CompactItem(1, record::kSameReceipt, 1, 100, 30),
                CompactItem(2 | record::kCancellation, 2, 2, 150, 261)},
               4);
  // The sum runs 7,50, then 8,50, then 5,50 after the cancelled 2 x 1,50. The second row takes
  // number, operator and time from the first, its offset of 30 unused; the third adds 261 seconds
  // to 14:05:09. Unlike the article list, these rows keep the name byte 0xE1.
  EXPECT_EQ(SingleRecordRows(Evaluate()),
            "X 0000001 ;03.03.2024 ;14:05:09 ;BERND ;BIER ;UMSATZ ;3 ;2,50 ;7,50 ;7,50 ;0,00 \r\n"
            "0000001 ;03.03.2024 ;14:05:09 ;BERND ;WURST ;UMSATZ ;1 ;1,00 ;1,00 ;8,50 ;0,00 \r\n"
            "0000002 ;03.03.2024 ;14:09:30 ;BERND ;K\xE1SE ;STORNO ;2 ;1,50 ;-3,00 ;5,50 ;0,00 \r\n");
  EXPECT_EQ(times.firstRecordTime, "20240303_140509");
  EXPECT_EQ(times.lastRecordTime, "20240303_140930");
}

TEST_F(CsvProgrammedEvaluationTest, EveryKindOfRecordUpToDataCleared) {
  // Offsets count from the time record, not from the previous sale: 60, 120, 180 and 300 give
  // 01:11 to 01:13 and 01:15. The time record at the end, a day later, shows that reading stops at
  // kDataCleared.
  WriteJournal({TimeRecord(kMarch4), KindRecord(record::kDemo, 1), ValueRecord(record::kCashIn, 1234),
                CompactItem(0 | record::kCombination | record::kDeposit, op::kTotalsOperator, 2, 50, 60),
                CompactItem(1, op::kFreeOperator, 1, 100, 120), CompactItem(2, 6, 1, 150, 180),
                ValueRecord(record::kReportNumber, 7), KindRecord(record::kOperatorCleared, 2),
                KindRecord(record::kAllCountersCleared), ValueRecord(record::kCashOut, 500),
                CompactItem(2 | record::kCancellation, 2, 1, 150, 300), KindRecord(record::kDataCleared),
                TimeRecord(kMarch4 + 86400)},
               13);
  // The deposit adds to SUMME PFAND alone, and the GRATIS row counts its price of 1,00 as nothing.
  // After the clearing rows both sums start from zero, so the cancelled 1,50 gives 2^32 - 150 =
  // 4294967146 cents, printed as 42949671,46.
  EXPECT_EQ(SingleRecordRows(Evaluate()),
            "X 0000001 ;04.03.2024 ;01:10:00 ;;;DEMO EIN \r\n"
            "0000002 ;04.03.2024 ;01:10:00 ;;;KASSE PLUS ;;;12,34 ; \r\n"
            "0000003 ;04.03.2024 ;01:11:00 ;LAUFKUNDE ;PFAND ;UMSATZ ;2 ;0,50 ;1,00 ;0,00 ;1,00 \r\n"
            "0000004 ;04.03.2024 ;01:12:00 ;GRATIS ;WURST ;GRATIS ;1 ;0,00 ;0,00 ;0,00 ;1,00 \r\n"
            "0000005 ;04.03.2024 ;01:13:00 ;_ ;K\xE1SE ;UMSATZ ;1 ;1,50 ;1,50 ;1,50 ;1,00 \r\n"
            "0000006 ;04.03.2024 ;01:13:00 ;; ;ERSTELLTE BERICHT NR. ;7 \r\n"
            "0000007 ;04.03.2024 ;01:13:00 ;BERND ; ;LOESCHE UMSATZ; \r\n"
            "0000008 ;04.03.2024 ;01:13:00 ; GESAMT ; ;LOESCHE UMSATZ \r\n"
            "0000009 ;04.03.2024 ;01:10:00 ;;;KASSE MINUS ;;;5,00 ; \r\n"
            "0000010 ;04.03.2024 ;01:15:00 ;BERND ;K\xE1SE ;STORNO ;1 ;1,50 ;-1,50 ;42949671,46 ;0,00 \r\n"
            "0000011 ;04.03.2024 ;01:10:00 ;;;DATEN GELOESCHT \r\n");
  EXPECT_EQ(times.firstRecordTime, "20240304_011000");
  // The last time is that of the final row, 01:10:00, and not the latest one printed, 01:15:00.
  EXPECT_EQ(times.lastRecordTime, "20240304_011000");
}

TEST_F(CsvProgrammedEvaluationTest, OperatorsAndArticlesOutsideTheTablesHaveEmptyNames) {
  // Operator 200 and article 30 have no table entry, so their names stay empty, yet the amounts
  // still count: 1,00, then 2,00.
  WriteJournal({TimeRecord(kMarch3), FullItem(30, 200, 1, 100), CompactItem(0x9F, record::kSameReceipt, 1, 100, 0),
                KindRecord(record::kOperatorCleared, 200)},
               4);
  EXPECT_EQ(SingleRecordRows(Evaluate()),
            "X 0000001 ;03.03.2024 ;14:05:09 ; ; ;UMSATZ ;1 ;1,00 ;1,00 ;1,00 ;0,00 \r\n"
            "0000001 ;03.03.2024 ;14:05:09 ; ; ;UMSATZ ;1 ;1,00 ;1,00 ;2,00 ;0,00 \r\n"
            "0000002 ;03.03.2024 ;14:05:09 ; ; ;LOESCHE UMSATZ; \r\n");
}

TEST_F(CsvProgrammedEvaluationTest, RestoringReadsPastTheCountAndMarksEmptyNames) {
  ProgramArticle(3, {.key = 3, .name = "", .prices = {100, kNoPrice, kNoPrice}, .counter = 4});
  FinishProgramming();
  // With a count of 0 the plain evaluation sees no records. Restoring ignores the count but still
  // ends at kDataCleared, so the demo record behind it must not appear.
  WriteJournal(
      {TimeRecord(kMarch3), FullItem(3, 6, 1, 100), KindRecord(record::kDataCleared), KindRecord(record::kDemo, 1)}, 0);

  // Taken before the restoring run, which would leave its marks in the names.
  const std::string plain = Evaluate(false);
  EXPECT_EQ(SingleRecordRows(plain), "");
  EXPECT_EQ(Section(plain, "BONUEBERSCHRIFT 2", "BONUEBERSCHRIFT 3"), "BONUEBERSCHRIFT 2 ; ;\r\n");

  const std::string restored = Evaluate(true);
  EXPECT_EQ(SingleRecordRows(restored),
            "X 0000001 ;03.03.2024 ;14:05:09 ;_ ;_ ;UMSATZ ;1 ;1,00 ;1,00 ;1,00 ;0,00 \r\n"
            "0000002 ;03.03.2024 ;14:05:09 ;;;DATEN GELOESCHT \r\n");
  EXPECT_EQ(Section(restored, "BONUEBERSCHRIFT 2", "BONUEBERSCHRIFT 3"), "BONUEBERSCHRIFT 2 ;_ ;\r\n");
  // The article is found by its counter number 4, since its name is just the mark.
  EXPECT_EQ(Section(restored, "_ ;4 ;", "\r\n"), "_ ;4 ;1,00 ;1,00 ;1,00 ;EINZEL ; ;0,00 ; ;");
  EXPECT_EQ(HeadingLine(1)[0], uint8_t{'_'});
}

TEST_F(CsvEvaluationTest, TheJournalEndsAtItsCapacity) {
  std::vector<JournalRecord> journal;
  // Each report number equals its position, so the last row shows which record was read last. No
  // kDataCleared is among them that could end a restoring run early.
  for (uint32_t i = 1; i <= mem::kJournalCapacity; ++i) {
    journal.push_back(ValueRecord(record::kReportNumber, i));
  }
  // Restoring with a count of 0, the largest count, and a count one above the capacity must all
  // stop at record 3464.
  const struct {
    uint16_t count;
    bool restore;
  } cases[] = {{0, true}, {65535, false}, {3465, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    WriteJournal(journal, c.count);
    const std::string rows = SingleRecordRows(Evaluate(c.restore));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3464);
    // Without a time record the date prints as 00.00.1970 and the first record time stays empty.
    const std::string last = "0003464 ;00.00.1970 ;00:00:00 ;; ;ERSTELLTE BERICHT NR. ;3464 \r\n";
    // The smaller of the two lengths keeps the start position from wrapping below zero when the
    // rows are shorter than expected.
    EXPECT_EQ(rows.substr(rows.size() - std::min(rows.size(), last.size())), last);
    EXPECT_EQ(times.firstRecordTime, "");
  }
}

}  // namespace
}  // namespace ferli::test
