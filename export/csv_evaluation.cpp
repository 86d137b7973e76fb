// SPDX-License-Identifier: GPL-3.0-or-later
#include "csv_evaluation.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

#include "device_text.h"
#include "journal.h"
#include "journal_decoder.h"
#include "little_endian.h"
#include "memory_layout.h"
#include "register_time.h"
#include "text_format.h"

namespace ferli {

namespace {

// Lines can be longer than the register's 128-byte line formatter allows.
[[gnu::format(printf, 2, 3)]] void Append(std::string& out, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses args up, so the second pass needs its own copy, made before that
  // call.
  va_copy(again, args);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length > 0) {
    const std::size_t size = static_cast<std::size_t>(length);
    // The length leaves out the closing NUL: 255 characters still fit in line, 256 were cut off
    // and are formatted again straight into out.
    if (size < sizeof line) {
      out.append(line, size);
    } else {
      const std::size_t start = out.size();
      // One byte more than the text, because vsnprintf also writes a NUL; the last resize takes it
      // off again.
      out.resize(start + size + 1);
      std::vsnprintf(out.data() + start, size + 1, format, again);
      out.resize(start + size);
    }
  }
  va_end(again);
}

// A register text field of count characters in the PC character set.
std::string PcText(const uint8_t* field, std::size_t count) {
  // count may be at most prog::kTextSize, since the closing zero is stored at converted[count].
  // The copy ends at the first zero, so a shorter name brings no filling with it.
  uint8_t converted[prog::kTextSize + 1];
  ToPcText(converted, field, count, false);
  converted[count] = 0;
  std::string text;
  for (std::size_t i = 0; converted[i] != 0; ++i) text.push_back(static_cast<char>(converted[i]));
  return text;
}

// A register text field as the register spells it.
std::string DeviceText(const uint8_t* field, std::size_t count) {
  const std::size_t length = DeviceTextLength(field, count);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(field[i]));
  return text;
}

// Two pairs with the same arithmetic, because printf needs the argument type to match: the first
// for %u, the second for %lu. 1234 cents give 12 and 34.
unsigned Units(uint32_t cents) { return static_cast<unsigned>(cents / 100); }
unsigned Cents(uint32_t cents) { return static_cast<unsigned>(cents % 100); }
unsigned long LongUnits(uint32_t cents) { return cents / 100; }
unsigned long LongCents(uint32_t cents) { return cents % 100; }

// Appends value in decimal, padded on the left to width with fill.
void AppendNumber(std::string& out, uint32_t value, std::size_t width = 0, char fill = ' ') {
  // Digits are written from the end of the buffer forwards. A uint32_t has at most 10 digits, so
  // 16 bytes hold any value; padding stops at the start of the buffer, whatever the width.
  char text[16];
  std::size_t start = sizeof text;
  // A do loop, so that 0 still gives one digit: 0 with width 2 and fill '0' becomes "00".
  do {
    text[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (sizeof text - start < width && start > 0) text[--start] = fill;
  out.append(text + start, sizeof text - start);
}

// An amount in cents as "%lu,%02lu".
void AppendAmount(std::string& out, uint32_t cents) {
  // 1205 becomes "12,05" and 5 becomes "0,05"; without the width of 2 the latter would read "0,5".
  AppendNumber(out, cents / 100);
  out += ',';
  AppendNumber(out, cents % 100, 2, '0');
}

// A broken-down time as the rows show it: "DD.MM.YYYY ;HH:MM:SS ;".
void AppendRowTime(std::string& out, const uint8_t* date) {
  AppendNumber(out, date[kTimeDay], 2, '0');
  out += '.';
  AppendNumber(out, date[kTimeMonth], 2, '0');
  out += '.';
  // The year is stored as years since 1970: 54 stands for 2024.
  AppendNumber(out, date[kTimeYear] + 1970u);
  out += " ;";
  AppendNumber(out, date[kTimeHour], 2, '0');
  out += ':';
  AppendNumber(out, date[kTimeMinute], 2, '0');
  out += ':';
  AppendNumber(out, date[kTimeSecond], 2, '0');
  out += " ;";
}

// "%u%02u%02u_%02u%02u%02u": the time text that names a readout's files.
std::string RecordTimeText(const uint8_t* date) {
  // With the year stored as 54, month 3, day 5 and the time 14:07:09 this gives "20240305_140709".
  std::string text;
  AppendNumber(text, date[kTimeYear] + 1970u);
  AppendNumber(text, date[kTimeMonth], 2, '0');
  AppendNumber(text, date[kTimeDay], 2, '0');
  text += '_';
  AppendNumber(text, date[kTimeHour], 2, '0');
  AppendNumber(text, date[kTimeMinute], 2, '0');
  AppendNumber(text, date[kTimeSecond], 2, '0');
  return text;
}

// Each limit is one less than the size of its field, so the last byte of a field is never taken as
// text.
constexpr std::size_t kNameCharacters = prog::kTextSize - 1;
constexpr std::size_t kShortCharacters = op::kNameSize - 1;
constexpr std::size_t kCurrencyCharacters = prog::kCurrencyNameSize - 1;

constexpr char kSalesColumns[] =
    "BEDIENER ;LOESCHDATUM ;LOESCHZEIT ;UMSATZ ;DAVON PFAND ;DAVON WAREN ;DAVON PROVISION ;"
    "VERBLEIB ;MWST. ;STORNIERT ; \r\n";
// Thirteen cells, which the format in WriteArticleCounters must match: three that name the row,
// three for each of the three prices, and the cancelled count.
constexpr char kCounterColumns[] =
    "BEDIENER ;ARTIKEL ;THEKE ;STUECK/PREIS1 ;WAREN/PR.1 ;PFAND/PR.1 ;STUECK/PREIS2 ;WAREN/PR.2 ;"
    "PFAND/PR.2 ;STUECK/PREIS3 ;WAREN/PR.3 ;PFAND/PR.3 ;STORNIERT ;\r\n";
// Eleven cells. WriteRow supplies the first three (number, date, time) and Item the other eight,
// so a new column has to be added here and in one of those two.
constexpr char kRecordColumns[] =
    "LFD. NR. ;DATUM ;UHRZEIT ;KONTO ;ARTIKEL ;VORGANG ;ANZAHL ;EINZELPREIS ;GESAMTPREIS ;"
    "SUMME WAREN ;SUMME PFAND ;\r\n";

void WriteDeviceAndSettings(std::string& out, const RegisterMemory& m) {
  // A hex escape takes in every hex digit that follows it. T is none, so the escape ends after E1;
  // a letter from A to F there would have to go into a separate literal.
  Append(out, "BERICHT GER\xE1T ;%u ;\r\n", unsigned{m.DeviceNumber()});
  Append(out, "SOFTWARE ;%u ;\r\n\r\n", unsigned{m.SoftwareVersion()});
  for (unsigned k = 0; k < 3; ++k) {
    Append(out, "BONUEBERSCHRIFT %u ;%s ;\r\n", k + 1, PcText(m.HeadingLine(k), kNameCharacters).c_str());
  }
  out += "\r\n";

  const uint8_t* base = m.CurrencyName(0);
  const uint8_t* second = m.CurrencyName(1);
  // Equal names mean that there is no second currency to show, and the rate is left out together
  // with both names.
  if (std::memcmp(base, second, kCurrencyCharacters) != 0) {
    Append(out, "BASISWAEHRUNG ;%s ;\r\n", PcText(base, kCurrencyCharacters).c_str());
    Append(out, "ZWEITWAEHRUNG ;%s ;\r\n", PcText(second, kCurrencyCharacters).c_str());
    const uint32_t rate = m.ExchangeRate();
    // The rate is held in ten-thousandths: 19558 is written as "1,9558".
    Append(out, "KURS ;%u,%04u ;\r\n\r\n", static_cast<unsigned>(rate / 10000), static_cast<unsigned>(rate % 10000));
  }

  const uint16_t commission = m.Commission();
  // The commission is held in hundredths, so the helpers for cents split it as well: 750 gives "
  // 7,50", padded to two places before the comma.
  Append(out, "PROVISION ;%2u,%02u ;\r\n\r\n", Units(commission), Cents(commission));
  for (unsigned l = 0; l < 3; ++l) {
    Append(out, "NAME PREIS %u ;%s ;\r\n\r\n", l + 1, PcText(m.PriceLevelText(l), kShortCharacters).c_str());
  }
}

void WriteOperators(std::string& out, const RegisterMemory& m) {
  out += "BEDIENERNAME ;KONTO ;DEFAULTPREIS ;PREIS WAEHLBAR ;DRUCK ;\r\n";
  for (unsigned o = 0; o < op::kOperators; ++o) {
    const uint8_t* record = m.OperatorRecord(o);
    const unsigned key = record[op::kKeyNumber];
    // A record whose key lies outside 1..31 gets no row.
    if (key < 1 || key > 31) continue;
    const unsigned level = record[op::kDefaultPriceLevel];
    // Only levels 0 to 2 have a text. A larger stored value gets a notice in the cell instead of
    // being used as an index.
    const std::string levelText = level < 3 ? PcText(m.PriceLevelText(level), kShortCharacters) : "PRS. UNG\xDCLTIG";
    const bool single = record[op::kOperatingMode] == 1;
    const bool mayChoose = record[op::kPrivilege] != 0;
    // This one text fills two cells: the semicolon inside it separates PREIS WAEHLBAR from DRUCK.
    // That is why the format below has four fields under five headings.
    const char* choiceAndPrint =
        single ? (mayChoose ? "JA;EINZEL" : "NEIN;EINZEL") : (mayChoose ? "JA ;SAMMEL" : "NEIN;SAMMEL");
    Append(out, "%s ;%u ;%s ;%s ;\r\n", PcText(record + op::kName, kShortCharacters).c_str(), key, levelText.c_str(),
           choiceAndPrint);
  }
  out += "\r\n";
}

const char* PrintModeText(unsigned flags) {
  // The order decides when both flags are set: collective printing wins over no voucher.
  if ((flags & art::kFlagCollective) != 0) return "SAMMEL";
  if ((flags & art::kFlagNoVoucher) != 0) return "OHNE BON";
  return "EINZEL";
}

// The collective flag is not looked at here, so a combination that has only that one set shows as
// EINZEL.
const char* CombinationModeText(unsigned flags) { return (flags & art::kFlagNoVoucher) != 0 ? "OHNE_BON" : "EINZEL"; }

void WriteArticles(std::string& out, const RegisterMemory& m) {
  out += "ARTIKEL ;THEKE ;PREIS1 ;PREIS2 ;PREIS3 ;DRUCK ;KOMBI ;PREIS ;KOMBIDRUCK ;\r\n";
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    const uint8_t* article = m.ArticleRecord(a);
    // The row holds no article number, so a skipped article leaves no visible gap.
    if (article[art::kActive] == 0) continue;
    const uint32_t price1 = m.Price(a, 0);
    const uint32_t price2 = m.Price(a, 1);
    const uint32_t price3 = m.Price(a, 2);
    const bool hasCombination = article[art::kHasCombination] != 0;
    // Without a combination the last three cells become empty, "0,00" and empty. They are still
    // written, so each row keeps the same number of cells.
    const std::string combinationName = hasCombination ? PcText(article + art::kCombinationName, kNameCharacters) : "";
    const uint32_t combinationPrice = hasCombination ? m.CombinationPrice(a) : 0;
    const char* combinationMode = hasCombination ? CombinationModeText(article[art::kCombinationFlags]) : "";
    Append(out, "%s ;%u ;%u,%02u ;%u,%02u ;%u,%02u ;%s ;%s ;%u,%02u ;%s ;\r\n",
           PcText(article + art::kName, kNameCharacters).c_str(), article[art::kCounter] + 1u, Units(price1),
           Cents(price1), Units(price2), Cents(price2), Units(price3), Cents(price3),
           PrintModeText(article[art::kFlags]), combinationName.c_str(), Units(combinationPrice),
           Cents(combinationPrice), combinationMode);
  }
  out += "\r\n";
}

void WriteSalesOverview(std::string& out) {
  out += "UMSATZZAHLEN IM UEBERBLICK\r\n";
  out += kSalesColumns;
}

void WriteArticleCounters(std::string& out, const RegisterMemory& m) {
  out += "ARTIKELZ\xE1HLER NACH ARTIKELN UND BEDIENERN\r\n";
  out += kCounterColumns;
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    bool anyCounted = false;
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      // mem::kCounterColumns is the number of counts kept for each article, not the heading text
      // of the same name above.
      for (unsigned c = 0; c < mem::kCounterColumns; ++c) {
        if (m.Counter(o, a, c) != 0) anyCounted = true;
      }
    }
    // The whole table of the operator is looked through first, so one without any count adds no
    // rows and needs no name.
    if (!anyCounted) continue;
    const std::string operatorName = PcText(m.OperatorRecord(o) + op::kName, kShortCharacters);
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      // Columns 0 to 2 are the pieces sold at prices 1 to 3, column 3 the cancelled ones. An
      // article with nothing but cancellations still gets its row.
      if (m.Counter(o, a, 0) == 0 && m.Counter(o, a, 1) == 0 && m.Counter(o, a, 2) == 0 && m.Counter(o, a, 3) == 0)
        continue;
      const uint8_t* article = m.ArticleRecord(a);
      Append(out, "%s ;%s ;%u ;%u ;%u,%02u ;%u,%02u ;%u ;%u,%02u ;%u,%02u ;%u ;%u,%02u ;%u,%02u ;%u ;\r\n",
             operatorName.c_str(), PcText(article + art::kName, kNameCharacters).c_str(), article[art::kCounter] + 1u,
             m.Counter(o, a, 0), 0u, 0u, 0u, 0u, m.Counter(o, a, 1), 0u, 0u, 0u, 0u, m.Counter(o, a, 2), 0u, 0u, 0u, 0u,
             m.Counter(o, a, 3));
    }
  }
  out += "\r\n";
}

// Walks the journal of single records, keeping what a row depends on from
// the records before it.
class SingleRecords {
 public:
  // Only references are kept, so all three must outlive the object. One object serves one Write():
  // the running number, the sums and the decoder carry on from where they stand and are not reset.
  SingleRecords(std::string& out, EvaluationTimes& times, const RegisterMemory& memory)
      : out_(out), times_(times), memory_(memory) {}

  void Write() {
    Append(out_, "EINZELAUFZEICHNUNGEN DES GER\xE1TS %u \r\n", unsigned{memory_.DeviceNumber()});
    out_ += kRecordColumns;
    const unsigned count = JournalRecordsToRead(memory_.Bytes(), memory_.RestoresJournal());
    // A deposit item is one whose name (after the restoring marks) says so.
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      for (const bool combination : {false, true}) {
        const uint8_t* name = ArticleName(a, combination);
        // Two entries for each article, its own name and then its combination's: article 3 has
        // entries 6 and 7. Worked out once here, so that Item needs no text search for each
        // record.
        depositName_[a * 2 + (combination ? 1 : 0)] =
            ContainsText(name, "PFAND", prog::kTextSize) || ContainsText(name, "_FAND", prog::kTextSize);
      }
    }
    for (unsigned i = 0; i < count; ++i) {
      const uint8_t* record = JournalRecordAt(memory_.Bytes(), i);
      // The walk ends at the count, at the first missing record, or after the record that cleared
      // the data.
      if (record == nullptr || !Record(record)) break;
    }
    // Without a dated record both times stay as BuildEvaluation reset them.
    if (dated_) {
      times_.firstRecordTime = RecordTimeText(firstDate_);
      times_.lastRecordTime = RecordTimeText(lastDate_);
    }
  }

 private:
  // Returns false after the record that ends the journal.
  bool Record(const uint8_t* b) {
    std::string& row = row_;
    row.clear();
    bool last = false;
    // The decoder keeps state from one record to the next, so each record has to pass through it
    // once and in journal order.
    const JournalEntry entry = decoder_.Decode(b);
    switch (entry.kind) {
      case JournalKind::Time:
        DateOf(entry.time);
        // A time record writes no row of its own. It leaves its mark for the next row that is
        // written, whichever kind that is.
        xMark_ = true;
        NoteTime();
        break;
      case JournalKind::Demo:
      case JournalKind::CashIn:
      case JournalKind::CashOut:
      case JournalKind::DataCleared:
        DateOf(entry.time);
        NoteTime();
        if (entry.kind == JournalKind::Demo) {
          row = entry.value == 1 ? ";;DEMO EIN \r\n" : ";;DEMO AUS \r\n";
        } else if (entry.kind == JournalKind::DataCleared) {
          row = ";;DATEN GELOESCHT \r\n";
          // Ends the walk only after the switch, so the row about the clearing is still written.
          last = true;
        } else {
          Append(row,
                 entry.kind == JournalKind::CashIn ? ";;KASSE PLUS ;;;%lu,%02lu ; \r\n"
                                                   : ";;KASSE MINUS ;;;%lu,%02lu ; \r\n",
                 LongUnits(entry.value), LongCents(entry.value));
        }
        break;
      case JournalKind::ReportNumber:
        // This kind and the two clearing kinds below set no date; their rows show the date of the
        // last record that had one.
        Append(row, "; ;ERSTELLTE BERICHT NR. ;%lu \r\n", static_cast<unsigned long>(entry.value));
        break;
      case JournalKind::AllCountersCleared:
        row = " GESAMT ; ;LOESCHE UMSATZ \r\n";
        // The running sums start again from zero here only; clearing a single operator leaves them
        // as they are.
        goodsSum_ = 0;
        depositSum_ = 0;
        break;
      case JournalKind::OperatorCleared:
        Append(row, "%s ; ;LOESCHE UMSATZ; \r\n", OperatorName(entry.value).c_str());
        break;
      case JournalKind::Item: Item(entry, row); break;
    }
    // Counted before the row is written, so a first record that counts gets number 1. Records
    // without a row count too, which leaves gaps in the printed numbers. A record after which the
    // decoder expects the full form is not counted.
    if (!decoder_.FullFormExpected()) ++runningNumber_;
    if (!row.empty()) WriteRow(row);
    return !last;
  }

  void Item(const JournalEntry& entry, std::string& row) {
    const unsigned article = entry.article;
    const bool combination = entry.combination;
    const bool cancellation = entry.cancellation;
    const uint32_t units = entry.units;
    const uint32_t price = entry.unitPrice;
    // A further item of the same receipt keeps the operator, the date and the number of the item
    // before it. The step back here cancels the one Record makes afterwards: after row 12 the
    // number goes to 11 and then to 12 again.
    if (entry.operatorNumber == record::kSameReceipt) {
      --runningNumber_;
    } else {
      currentOperator_ = entry.operatorNumber;
      DateOf(entry.time);
      NoteTime();
    }

    row += currentOperator_ == op::kTotalsOperator ? std::string("LAUFKUNDE") : AccountName(currentOperator_);
    row += " ;";
    const uint8_t* name = ArticleName(article, combination);
    bool deposit = false;
    // An article number out of range has no name: its cell stays empty, its amount counts as
    // goods, and depositName_ is not read beyond its end.
    if (name != nullptr) {
      row.append(reinterpret_cast<const char*>(name), DeviceTextLength(name, kNameCharacters));
      deposit = depositName_[article * 2 + (combination ? 1 : 0)];
    }
    row += " ;";

    const uint32_t total = price * units;
    // Items of the free operator show their real number of units but no money, and neither sum
    // changes.
    if (currentOperator_ == op::kFreeOperator) {
      row += "GRATIS ;";
      AppendNumber(row, units);
      row += " ;0,00 ;0,00 ;";
    } else {
      // A reference to the sum this item belongs to, so that one line serves both. Three units at
      // 250 add 750, and their cancellation takes 750 off again.
      uint32_t& sum = deposit ? depositSum_ : goodsSum_;
      sum = cancellation ? sum - total : sum + total;
      row += cancellation ? "STORNO ;" : "UMSATZ ;";
      AppendNumber(row, units);
      row += " ;";
      AppendAmount(row, price);
      // The amounts are unsigned, so the minus sign of a cancellation is written as text before
      // the total; the unit price stays without one.
      row += cancellation ? " ;-" : " ;";
      AppendAmount(row, total);
      row += " ;";
    }
    // Both sums as they stand after this item, on free items as well.
    AppendAmount(row, goodsSum_);
    row += " ;";
    AppendAmount(row, depositSum_);
    row += " \r\n";
  }

  // Broken-down time of a record. The records of a day share its date, so
  // only the time of day is worked out anew while the day stays the same.
  void DateOf(uint32_t seconds) {
    // The test for seconds >= dayStart_ comes before the subtraction, which would wrap for a
    // record from an earlier day. Such a record, one from a later day, and any day that starts
    // before sys::kEarliestClock take the full conversion below.
    if (dateKnown_ && seconds >= dayStart_ && seconds - dayStart_ < 86400 && dayStart_ >= sys::kEarliestClock) {
      // 50829 seconds into the day give 14 hours, 7 minutes (847 % 60) and 9 seconds. Day, month
      // and year stay in date_ from the last full conversion.
      const uint32_t inDay = seconds - dayStart_;
      date_[kTimeHour] = static_cast<uint8_t>(inDay / 3600);
      date_[kTimeMinute] = static_cast<uint8_t>(inDay / 60 % 60);
      date_[kTimeSecond] = static_cast<uint8_t>(inDay % 60);
      return;
    }
    DateFromSeconds(seconds, date_);
    // Taking the time of day off gives the midnight that the test above compares with. It must
    // follow DateFromSeconds, which fills date_.
    dayStart_ = seconds - (date_[kTimeHour] * 3600u + date_[kTimeMinute] * 60u + date_[kTimeSecond]);
    dateKnown_ = true;
  }

  std::string OperatorName(unsigned operatorNumber) const {
    // Unlike AccountName this leaves an empty name empty; a number out of range gives an empty
    // text in both.
    if (operatorNumber >= mem::kOperatorNumbers) return "";
    return DeviceText(memory_.OperatorRecord(operatorNumber) + op::kName, kShortCharacters);
  }

  // The name an operator's rows show: an empty name as "_".
  std::string AccountName(unsigned operatorNumber) const {
    if (operatorNumber >= mem::kOperatorNumbers) return "";
    const uint8_t* name = memory_.OperatorRecord(operatorNumber) + op::kName;
    return name[0] == 0 ? std::string("_") : DeviceText(name, kShortCharacters);
  }

  const uint8_t* ArticleName(unsigned article, bool combination) const {
    // Callers have to expect null here: the number comes from a journal record and may lie outside
    // the table.
    if (article >= prog::kArticleCount) return nullptr;
    return memory_.ArticleRecord(article) + (combination ? art::kCombinationName : art::kName);
  }

  void NoteTime() {
    // The last date is replaced each time, the first is kept once set. Both follow the order of
    // the journal, so they are not the smallest and largest times if the clock was set back.
    std::copy(std::begin(date_), std::end(date_), std::begin(lastDate_));
    if (!dated_) std::copy(std::begin(date_), std::end(date_), std::begin(firstDate_));
    dated_ = true;
  }

  void WriteRow(const std::string& row) {
    // The mark comes before the number and is used up by one row: "X 0000012 ;".
    if (xMark_) out_ += "X ";
    xMark_ = false;
    AppendNumber(out_, runningNumber_, 7, '0');
    out_ += " ;";
    // date_ may come from an earlier record, as not every kind brings its own time. The row text
    // that follows holds its own line end.
    AppendRowTime(out_, date_);
    out_ += row;
  }

  std::string& out_;
  EvaluationTimes& times_;
  const RegisterMemory& memory_;
  JournalDecoder decoder_;
  bool xMark_ = false;
  // Wraps to 0 after 65535. The step back for a further item of a receipt wraps the same way, so
  // the pair still cancels out at 0.
  uint16_t runningNumber_ = 0;
  unsigned currentOperator_ = 0;
  uint8_t date_[kBrokenDownTimeSize] = {};
  uint32_t dayStart_ = 0;
  bool dateKnown_ = false;
  uint8_t firstDate_[kBrokenDownTimeSize] = {};
  uint8_t lastDate_[kBrokenDownTimeSize] = {};
  bool dated_ = false;
  std::string row_;
  std::array<bool, 2 * prog::kArticleCount> depositName_{};
  uint32_t goodsSum_ = 0;
  uint32_t depositSum_ = 0;
};

}  // namespace

std::string BuildEvaluation(const RegisterMemory& memory, EvaluationTimes& times) {
  // Cleared first, since the journal walk fills the times only when it finds a dated record;
  // otherwise those of an earlier evaluation would remain.
  times = EvaluationTimes{};
  std::string out;
  // Saves repeated growing while the rows are added; a longer text still grows as needed.
  out.reserve(64 * 1024);
  WriteDeviceAndSettings(out, memory);
  // Only the table of operators depends on this mode; the counters by operator are written in
  // either case.
  if (memory.OperatorMode()) WriteOperators(out, memory);
  WriteArticles(out, memory);
  WriteSalesOverview(out);
  WriteArticleCounters(out, memory);
  SingleRecords(out, times, memory).Write();
  return out;
}

std::string BuildEvaluation(std::span<const uint8_t> deviceMemory, bool restoreJournal, EvaluationTimes& times) {
  // first() needs at least that many bytes, so a shorter image gives an empty text and cleared
  // times. Bytes beyond the device memory are ignored.
  if (deviceMemory.size() < mem::kDeviceMemorySize) {
    times = EvaluationTimes{};
    return {};
  }
  return BuildEvaluation(RegisterMemory(deviceMemory.first<mem::kDeviceMemorySize>(), restoreJournal), times);
}

}  // namespace ferli
