#include "csv_evaluation.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "register_image.h"
#include "text_format.h"

namespace ferli {

namespace {

// Lines can be longer than the register's 128-byte line formatter allows.
[[gnu::format(printf, 2, 3)]] void Append(std::string& out, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length > 0) {
    const std::size_t size = static_cast<std::size_t>(length);
    if (size < sizeof line) {
      out.append(line, size);
    } else {
      const std::size_t start = out.size();
      out.resize(start + size + 1);
      std::vsnprintf(out.data() + start, size + 1, format, again);
      out.resize(start + size);
    }
  }
  va_end(again);
}

// A register text field of count characters in the PC character set.
std::string PcText(const uint8_t* field, std::size_t count) {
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

void MarkEmpty(uint8_t* field) {
  if (field[0] != 0) return;
  field[0] = '_';
  field[1] = 0;
}

unsigned Units(uint32_t cents) { return static_cast<unsigned>(cents / 100); }
unsigned Cents(uint32_t cents) { return static_cast<unsigned>(cents % 100); }
unsigned long LongUnits(uint32_t cents) { return cents / 100; }
unsigned long LongCents(uint32_t cents) { return cents % 100; }

constexpr std::size_t kNameCharacters = prog::kTextSize - 1;
constexpr std::size_t kShortCharacters = op::kNameSize - 1;
constexpr std::size_t kCurrencyCharacters = prog::kCurrencyNameSize - 1;

constexpr char kSalesColumns[] =
    "BEDIENER ;LOESCHDATUM ;LOESCHZEIT ;UMSATZ ;DAVON PFAND ;DAVON WAREN ;DAVON PROVISION ;"
    "VERBLEIB ;MWST. ;STORNIERT ; \r\n";
constexpr char kCounterColumns[] =
    "BEDIENER ;ARTIKEL ;THEKE ;STUECK/PREIS1 ;WAREN/PR.1 ;PFAND/PR.1 ;STUECK/PREIS2 ;WAREN/PR.2 ;"
    "PFAND/PR.2 ;STUECK/PREIS3 ;WAREN/PR.3 ;PFAND/PR.3 ;STORNIERT ;\r\n";
constexpr char kRecordColumns[] =
    "LFD. NR. ;DATUM ;UHRZEIT ;KONTO ;ARTIKEL ;VORGANG ;ANZAHL ;EINZELPREIS ;GESAMTPREIS ;"
    "SUMME WAREN ;SUMME PFAND ;\r\n";

void MarkEmptyNames() {
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    MarkEmpty(ArticleBytes(a) + art::kName);
    MarkEmpty(ArticleBytes(a) + art::kCombinationName);
  }
  for (unsigned k = 0; k < 3; ++k) MarkEmpty(HeadingLine(k));
}

void WriteDeviceAndSettings(std::string& out, bool restoreJournal) {
  Append(out, "BERICHT GER\xE1T ;%u ;\r\n", unsigned{DeviceNumber()});
  Append(out, "SOFTWARE ;%u ;\r\n\r\n", unsigned{LoadU16(SystemBytes(sys::kSoftwareVersion))});
  if (restoreJournal) MarkEmptyNames();
  for (unsigned k = 0; k < 3; ++k) {
    Append(out, "BONUEBERSCHRIFT %u ;%s ;\r\n", k + 1, PcText(HeadingLine(k), kNameCharacters).c_str());
  }
  out += "\r\n";

  const uint8_t* base = CurrencyName(0);
  const uint8_t* second = CurrencyName(1);
  if (std::memcmp(base, second, kCurrencyCharacters) != 0) {
    Append(out, "BASISWAEHRUNG ;%s ;\r\n", PcText(base, kCurrencyCharacters).c_str());
    Append(out, "ZWEITWAEHRUNG ;%s ;\r\n", PcText(second, kCurrencyCharacters).c_str());
    const uint32_t rate = GetExchangeRate();
    Append(out, "KURS ;%u,%04u ;\r\n\r\n", static_cast<unsigned>(rate / 10000),
           static_cast<unsigned>(rate % 10000));
  }

  const uint16_t commission = GetCommission();
  Append(out, "PROVISION ;%2u,%02u ;\r\n\r\n", Units(commission), Cents(commission));
  for (unsigned l = 0; l < 3; ++l) {
    Append(out, "NAME PREIS %u ;%s ;\r\n\r\n", l + 1, PcText(PriceLevelText(l), kShortCharacters).c_str());
  }
}

void WriteOperators(std::string& out) {
  out += "BEDIENERNAME ;KONTO ;DEFAULTPREIS ;PREIS WAEHLBAR ;DRUCK ;\r\n";
  for (unsigned o = 0; o < op::kOperators; ++o) {
    LoadArea(Area::OperatorRecord, o);
    const uint8_t* record = OperatorBytes(o);
    const unsigned key = record[op::kKeyNumber];
    if (key < 1 || key > 31) continue;
    const unsigned level = record[op::kDefaultPriceLevel];
    const std::string levelText =
        level < 3 ? PcText(PriceLevelText(level), kShortCharacters) : "PRS. UNG\xDCLTIG";
    const bool single = record[op::kOperatingMode] == 1;
    const bool mayChoose = record[op::kPrivilege] != 0;
    const char* choiceAndPrint =
        single ? (mayChoose ? "JA;EINZEL" : "NEIN;EINZEL") : (mayChoose ? "JA ;SAMMEL" : "NEIN;SAMMEL");
    Append(out, "%s ;%u ;%s ;%s ;\r\n", PcText(record + op::kName, kShortCharacters).c_str(), key,
           levelText.c_str(), choiceAndPrint);
  }
  out += "\r\n";
}

const char* PrintModeText(unsigned flags) {
  if ((flags & art::kFlagCollective) != 0) return "SAMMEL";
  if ((flags & art::kFlagNoVoucher) != 0) return "OHNE BON";
  return "EINZEL";
}

const char* CombinationModeText(unsigned flags) {
  return (flags & art::kFlagNoVoucher) != 0 ? "OHNE_BON" : "EINZEL";
}

void WriteArticles(std::string& out) {
  out += "ARTIKEL ;THEKE ;PREIS1 ;PREIS2 ;PREIS3 ;DRUCK ;KOMBI ;PREIS ;KOMBIDRUCK ;\r\n";
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    const uint8_t* article = ArticleBytes(a);
    if (article[art::kActive] == 0) continue;
    const uint32_t price1 = LoadU16(PriceBytes(a, 0));
    const uint32_t price2 = LoadU16(PriceBytes(a, 1));
    const uint32_t price3 = LoadU16(PriceBytes(a, 2));
    const bool hasCombination = article[art::kHasCombination] != 0;
    const std::string combinationName =
        hasCombination ? PcText(article + art::kCombinationName, kNameCharacters) : "";
    const uint32_t combinationPrice = hasCombination ? LoadU16(CombinationPriceBytes(a)) : 0;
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

unsigned Counter(unsigned o, unsigned a, unsigned c) { return LoadU16(CounterEntryBytes(o, a, c)); }

void WriteArticleCounters(std::string& out) {
  out += "ARTIKELZ\xE1HLER NACH ARTIKELN UND BEDIENERN\r\n";
  out += kCounterColumns;
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    LoadArea(Area::OperatorRecord, o);
    bool anyCounted = false;
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      for (unsigned c = 0; c < mem::kCounterColumns; ++c) {
        LoadArea(Area::CounterEntry, o, a, c);
        if (Counter(o, a, c) != 0) anyCounted = true;
      }
    }
    if (!anyCounted) continue;
    const std::string operatorName = PcText(OperatorBytes(o) + op::kName, kShortCharacters);
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      if (Counter(o, a, 0) == 0 && Counter(o, a, 1) == 0 && Counter(o, a, 2) == 0 && Counter(o, a, 3) == 0)
        continue;
      const uint8_t* article = ArticleBytes(a);
      Append(out, "%s ;%s ;%u ;%u ;%u,%02u ;%u,%02u ;%u ;%u,%02u ;%u,%02u ;%u ;%u,%02u ;%u,%02u ;%u ;\r\n",
             operatorName.c_str(), PcText(article + art::kName, kNameCharacters).c_str(),
             article[art::kCounter] + 1u, Counter(o, a, 0), 0u, 0u, 0u, 0u, Counter(o, a, 1), 0u, 0u, 0u, 0u,
             Counter(o, a, 2), 0u, 0u, 0u, 0u, Counter(o, a, 3));
    }
  }
  out += "\r\n";
}

// Walks the journal of single records, keeping what a row depends on from
// the records before it.
class SingleRecords {
 public:
  SingleRecords(std::string& out, EvaluationTimes& times) : out_(out), times_(times) {}

  void Write(bool restoreJournal) {
    Append(out_, "EINZELAUFZEICHNUNGEN DES GER\xE1TS %u \r\n", unsigned{DeviceNumber()});
    out_ += kRecordColumns;
    unsigned count = restoreJournal ? unsigned{mem::kJournalCapacity} : unsigned{JournalCount()};
    if (count > mem::kJournalCapacity) count = mem::kJournalCapacity;
    for (unsigned i = 0; i < count; ++i) {
      if (!ReadJournalRecord(i)) break;
      if (!Record(gImage.run.recordBuffer.data())) break;
    }
  }

 private:
  // Returns false after the record that ends the journal.
  bool Record(const uint8_t* b) {
    std::string row;
    bool last = false;
    switch (b[0]) {
      case record::kTime:
        baseTime_ = LoadU32(b + 1);
        DateFromSeconds(baseTime_, date_);
        fullFormExpected_ = true;
        xMark_ = true;
        NoteTime();
        break;
      case record::kDemo:
      case record::kCashIn:
      case record::kCashOut:
      case record::kDataCleared:
        DateFromSeconds(baseTime_, date_);
        NoteTime();
        if (b[0] == record::kDemo) {
          row = b[1] == 1 ? ";;DEMO EIN \r\n" : ";;DEMO AUS \r\n";
        } else if (b[0] == record::kDataCleared) {
          row = ";;DATEN GELOESCHT \r\n";
          last = true;
        } else {
          const uint32_t amount = LoadU32(b + 1);
          Append(row,
                 b[0] == record::kCashIn ? ";;KASSE PLUS ;;;%lu,%02lu ; \r\n"
                                         : ";;KASSE MINUS ;;;%lu,%02lu ; \r\n",
                 LongUnits(amount), LongCents(amount));
        }
        fullFormExpected_ = false;
        break;
      case record::kReportNumber:
        Append(row, "; ;ERSTELLTE BERICHT NR. ;%lu \r\n", static_cast<unsigned long>(LoadU32(b + 1)));
        fullFormExpected_ = false;
        break;
      case record::kAllCountersCleared:
        row = " GESAMT ; ;LOESCHE UMSATZ \r\n";
        fullFormExpected_ = false;
        goodsSum_ = 0;
        depositSum_ = 0;
        break;
      case record::kOperatorCleared:
        Append(row, "%s ; ;LOESCHE UMSATZ; \r\n", OperatorName(b[1]).c_str());
        fullFormExpected_ = false;
        break;
      default: row = Item(b); break;
    }
    if (!fullFormExpected_) ++runningNumber_;
    if (!row.empty()) WriteRow(row);
    return !last;
  }

  std::string Item(const uint8_t* b) {
    const unsigned article = b[0] & 0x1Fu;
    const bool combination = (b[0] & record::kCombination) != 0;
    const bool cancellation = (b[0] & record::kCancellation) != 0;
    unsigned operatorNumber = 0;
    uint32_t units = 0;
    uint32_t price = 0;
    uint32_t time = baseTime_;
    if (fullFormExpected_) {
      operatorNumber = b[1];
      units = b[2];
      price = LoadU16(b + 3);
      fullFormExpected_ = false;
    } else {
      operatorNumber = b[1] & 0x0Fu;
      units = b[1] >> 4;
      price = 256u * (b[3] & 0x0Fu) + b[2];
      time = baseTime_ + 256u * (b[3] >> 4) + b[4];
    }
    if (operatorNumber == record::kSameReceipt) {
      --runningNumber_;
    } else {
      currentOperator_ = operatorNumber;
      DateFromSeconds(time, date_);
      NoteTime();
    }

    std::string row = currentOperator_ == op::kTotalsOperator ? "LAUFKUNDE" : AccountName(currentOperator_);
    row += " ;";
    const uint8_t* name = ArticleName(article, combination);
    bool deposit = false;
    if (name != nullptr) {
      row += DeviceText(name, kNameCharacters);
      deposit = ContainsText(name, "PFAND", prog::kTextSize) || ContainsText(name, "_FAND", prog::kTextSize);
    }
    row += " ;";

    const uint32_t total = price * units;
    std::string line;
    if (currentOperator_ == op::kFreeOperator) {
      Append(line, "%sGRATIS ;%u ;%lu,%02lu ;%lu,%02lu ;%lu,%02lu ;%lu,%02lu \r\n", row.c_str(),
             static_cast<unsigned>(units), 0ul, 0ul, 0ul, 0ul, LongUnits(goodsSum_), LongCents(goodsSum_),
             LongUnits(depositSum_), LongCents(depositSum_));
    } else if (cancellation) {
      (deposit ? depositSum_ : goodsSum_) -= total;
      Append(line, "%sSTORNO ;%u ;%lu,%02lu ;-%lu,%02lu ;%lu,%02lu ;%lu,%02lu \r\n", row.c_str(),
             static_cast<unsigned>(units), LongUnits(price), LongCents(price), LongUnits(total),
             LongCents(total), LongUnits(goodsSum_), LongCents(goodsSum_), LongUnits(depositSum_),
             LongCents(depositSum_));
    } else {
      (deposit ? depositSum_ : goodsSum_) += total;
      Append(line, "%sUMSATZ ;%u ;%lu,%02lu ;%lu,%02lu ;%lu,%02lu ;%lu,%02lu \r\n", row.c_str(),
             static_cast<unsigned>(units), LongUnits(price), LongCents(price), LongUnits(total),
             LongCents(total), LongUnits(goodsSum_), LongCents(goodsSum_), LongUnits(depositSum_),
             LongCents(depositSum_));
    }
    return line;
  }

  static std::string OperatorName(unsigned operatorNumber) {
    if (operatorNumber >= mem::kOperatorNumbers) return "";
    LoadArea(Area::OperatorRecord, operatorNumber);
    return DeviceText(OperatorBytes(operatorNumber) + op::kName, kShortCharacters);
  }

  static std::string AccountName(unsigned operatorNumber) {
    if (operatorNumber >= mem::kOperatorNumbers) return "";
    LoadArea(Area::OperatorRecord, operatorNumber);
    MarkEmpty(OperatorBytes(operatorNumber) + op::kName);
    return DeviceText(OperatorBytes(operatorNumber) + op::kName, kShortCharacters);
  }

  static const uint8_t* ArticleName(unsigned article, bool combination) {
    if (article >= prog::kArticleCount) return nullptr;
    return ArticleBytes(article) + (combination ? art::kCombinationName : art::kName);
  }

  void NoteTime() {
    times_.lastRecordTime =
        FormatText("%u%02u%02u_%02u%02u%02u", date_[kTimeYear] + 1970u, unsigned{date_[kTimeMonth]},
                   unsigned{date_[kTimeDay]}, unsigned{date_[kTimeHour]}, unsigned{date_[kTimeMinute]},
                   unsigned{date_[kTimeSecond]});
    if (times_.firstRecordTime.empty()) times_.firstRecordTime = times_.lastRecordTime;
  }

  void WriteRow(const std::string& row) {
    Append(out_, xMark_ ? "X %07u ;" : "%07u ;", unsigned{runningNumber_});
    xMark_ = false;
    Append(out_, "%02u.%02u.%u ;%02u:%02u:%02u ;%s", unsigned{date_[kTimeDay]}, unsigned{date_[kTimeMonth]},
           date_[kTimeYear] + 1970u, unsigned{date_[kTimeHour]}, unsigned{date_[kTimeMinute]},
           unsigned{date_[kTimeSecond]}, row.c_str());
  }

  std::string& out_;
  EvaluationTimes& times_;
  uint32_t baseTime_ = 0;
  bool fullFormExpected_ = false;
  bool xMark_ = false;
  uint16_t runningNumber_ = 0;
  unsigned currentOperator_ = 0;
  uint8_t date_[kBrokenDownTimeSize] = {};
  uint32_t goodsSum_ = 0;
  uint32_t depositSum_ = 0;
};

}  // namespace

std::string BuildEvaluation(bool restoreJournal, EvaluationTimes& times) {
  times = EvaluationTimes{};
  std::string out;
  WriteDeviceAndSettings(out, restoreJournal);
  if (gImage.run.operatorMode) WriteOperators(out);
  WriteArticles(out);
  WriteSalesOverview(out);
  WriteArticleCounters(out);
  SingleRecords(out, times).Write(restoreJournal);
  return out;
}

}  // namespace ferli
