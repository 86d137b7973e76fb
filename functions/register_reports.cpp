// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_reports.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commission.h"
#include "device_text.h"
#include "display.h"
#include "entry_routines.h"
#include "function_protocol.h"
#include "memory_areas.h"
#include "printer.h"
#include "programming_accessors.h"
#include "receipt_jobs.h"
#include "register_time.h"
#include "text_format.h"

namespace ferli {

namespace {

// Value of run.lastReceiptLevel that marks a free receipt: the list then shows GRATIS and zero
// prices. Values 0 to 2 are the three price levels.
constexpr uint8_t kFreeReceiptLevel = 4;
// Written to run.lastReceiptLevel once the list of the last receipt has been dealt with.
constexpr uint8_t kNoListPending = 3;

// Copies a fixed-size text field up to the length DeviceTextLength finds. The bytes stay in the
// device's own character set, so the result suits the printer calls without conversion.
std::string TextOf(const uint8_t* field, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(field), DeviceTextLength(field, size));
}

// Prints a line of at most 27 characters; longer text is cut.
void PrintCut(const std::string& text) { PrintText(text.substr(0, 27).c_str()); }

// Cuts as well as fills: resize shortens longer text to the width, so whatever is appended starts
// in the same column. Width 21 plus a six-character price gives exactly the 27 characters PrintCut
// lets through.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string ArticleName(unsigned a) { return TextOf(ArticleBytes(a) + art::kName, prog::kTextSize); }
std::string CombinationName(unsigned a) { return TextOf(ArticleBytes(a) + art::kCombinationName, prog::kTextSize); }
bool HasCombination(unsigned a) { return ArticleBytes(a)[art::kHasCombination] == 1; }
bool IsDeposit(unsigned a) { return (ArticleBytes(a)[art::kFlags] & art::kFlagDeposit) != 0; }
bool IsCombinationDeposit(unsigned a) { return (ArticleBytes(a)[art::kCombinationFlags] & art::kFlagDeposit) != 0; }
uint16_t Price(unsigned a, unsigned level) { return LoadU16(PriceBytes(a, level)); }
uint16_t CombinationPrice(unsigned a) { return LoadU16(CombinationPriceBytes(a)); }

// One counter reading for operator o, article a and price column 0 to 2. The entry must be loaded
// with the same three indexes before its bytes are read. Besides real operators, o can be
// kTotalsOperator or kFreeOperator.
uint16_t Counter(unsigned o, unsigned a, unsigned column) {
  LoadArea(Area::CounterEntry, o, a, column);
  return LoadU16(CounterEntryBytes(o, a, column));
}

// The key number printed for an operator, which is stored in the record and is not the record
// index o. The record is loaded first, as in Counter.
uint8_t KeyNumberOf(unsigned o) {
  LoadArea(Area::OperatorRecord, o);
  return OperatorBytes(o)[op::kKeyNumber];
}

// Right-aligned amount of nine characters, 123456 becoming "  1234.56". With an 18-character label
// it fills the 27-character line, up to 999999.99.
std::string AmountText(uint32_t cents) {
  return FormatText("%6lu.%02lu", static_cast<unsigned long>(cents / 100), static_cast<unsigned long>(cents % 100));
}

// The date array runs from the smallest unit up: seconds, minutes, hours, day, month, then years
// counted from 1970. It is printed as day.month.year and time, 26 characters in all.
std::string DateTimeLine() {
  uint8_t date[6];
  DateFromSeconds(ClockSeconds(), date);
  return FormatText("%02u.%02u.%u        %02u:%02u:%02u", unsigned{date[3]}, unsigned{date[4]}, date[5] + 1970u,
                    unsigned{date[2]}, unsigned{date[1]}, unsigned{date[0]});
}

// The goods value lines that close the counter list and the calculator.
void PrintValueLines(uint32_t goods, uint32_t deposit) {
  if (goods != 0) {
    PrintCut("WARENWERT         " + AmountText(goods));
    // Commission is held in hundredths of a percent, so 1250 prints as 12.50%. It is taken from
    // the goods value alone; the deposit never enters it, and a rate of 0 drops both commission
    // lines.
    const uint16_t commission = GetCommission();
    if (commission != 0) {
      const uint32_t share = CommissionOf(goods, commission);
      PrintCut(FormatText("%2u.%02u%% PROVISION  ", commission / 100u, commission % 100u) + AmountText(share));
      PrintCut("WAREN - PROVISION " + AmountText(goods - share));
    }
  }
  if (deposit != 0) PrintCut("PFANDWERT         " + AmountText(deposit));
}

// "DRUCKLISTE": the units of the last completed receipt.
void PrintLastReceiptList() {
  RunState& run = Run();
  const bool infoOnly = (Options() & sys::kOptionListOnInfoOnly) != 0;
  // With the option set, the list is printed only if the info marker is set too. The level is
  // reset below in either case.
  if (!infoOnly || run.infoMarker != 0) {
    run.firstHead = 0;
    PrintReceiptHead();
    const uint8_t current = CurrentOperatorNumber();
    if (current < op::kOperators) PrintCut(FormatText("BEDIENUNG %u", unsigned{KeyNumberOf(current)}));
    const bool free = run.lastReceiptLevel == kFreeReceiptLevel;
    PrintCut(free ? std::string("GRATIS") : FormatText("PREIS %u", run.lastReceiptLevel + 1u));
    PrintText("DRUCKLISTE");
    PrintBlankLine();
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      const unsigned count = run.listCounts[a];
      if (count == 0) continue;
      // The remainder keeps the level within the three price columns. This is the price of one
      // unit and is not multiplied by the count. A 16-bit price ends at 655.35, so it always fits
      // the six-character column.
      const uint16_t price = free ? 0 : Price(a, run.lastReceiptLevel % 3);
      PrintCut(Padded(FormatText("%u ", count) + ArticleName(a), 21) +
               FormatText("%3u.%02u", price / 100u, price % 100u));
      // The second part of a combination gets a line of its own with the same count, since each
      // unit sold includes it, but with its single price that does not depend on the level.
      if (HasCombination(a)) {
        const uint16_t combinationPrice = free ? 0 : CombinationPrice(a);
        PrintCut(Padded(FormatText("%u ", count) + CombinationName(a), 21) +
                 FormatText("%3u.%02u", combinationPrice / 100u, combinationPrice % 100u));
      }
    }
    PrintReceiptFoot();
  }
  run.lastReceiptLevel = kNoListPending;
}

// "BESTELLUNG": the open receipt with what each article sold so far.
void PrintOpenReceiptList() {
  PrintText("BESTELLUNG");
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    const unsigned quantity = ArticleBytes(a)[art::kQuantity];
    if (quantity == 0) continue;
    // Four characters of quantity precede the name, so PrintCut leaves room for the first 23
    // characters of it.
    PrintCut(FormatText("%-3u ", quantity) + Padded(ArticleName(a), 27));
    // Adds the three price columns of both the totals and the free entries. Six 16-bit readings
    // can reach 393210, beyond the range of a single counter.
    unsigned long used = 0;
    for (unsigned column = 0; column < 3; ++column) {
      used += unsigned{Counter(op::kTotalsOperator, a, column)} + unsigned{Counter(op::kFreeOperator, a, column)};
    }
    PrintCut(FormatText("       VERBRAUCHT %-5lu", used));
  }
}

// "ARTIKELZÄHLER": the counter readings during a test order.
void PrintCounterReadings() {
  RunState& run = Run();
  if ((Options() & sys::kOptionInfoCounterList) == 0) return;
  PrintText("ARTIKELZ\xE1HLER");
  // Totals are reported when the register runs without operators or the test order has the value
  // 2; otherwise the current operator's own counters are.
  const bool totals = !run.operatorMode || run.testOrder == 2;
  const unsigned reported = totals ? op::kTotalsOperator : CurrentOperatorNumber();
  PrintCut(totals ? std::string("GESAMT") : FormatText("BEDIENUNG %u", unsigned{KeyNumberOf(reported)}));
  PrintText("PRS 1 PRS 2 PRS 3 GRATIS");
  PrintBlankLine();
  uint32_t goods = 0;
  uint32_t deposit = 0;
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    // In a test order the quantity only selects which articles are reported; the figures come from
    // the counters.
    if (ArticleBytes(a)[art::kQuantity] == 0) continue;
    // The readings are widened to 32 bits so that the products with the prices are computed
    // unsigned. For example, 10 units at 2.50 and 4 at 2.00 add 2500 + 800 = 3300 cents, shown as
    // 33.00.
    const uint32_t c1 = Counter(reported, a, 0);
    const uint32_t c2 = Counter(reported, a, 1);
    const uint32_t c3 = Counter(reported, a, 2);
    // Free units are read for the totals only; an operator's list shows 0 here.
    const unsigned free = reported == op::kTotalsOperator ? Counter(op::kFreeOperator, a, 0) : 0u;
    PrintBlankLine();
    PrintCut(Padded(ArticleName(a), 27));
    (IsDeposit(a) ? deposit : goods) += c1 * Price(a, 0) + c2 * Price(a, 1) + c3 * Price(a, 2);
    // The combination part has one price for all levels, so the three counts are summed first. Its
    // own deposit flag picks the sum it goes to, which may differ from the article's.
    if (HasCombination(a)) {
      PrintCut(Padded(CombinationName(a), 27));
      (IsCombinationDeposit(a) ? deposit : goods) += (c1 + c2 + c3) * CombinationPrice(a);
    }
    PrintCut(FormatText("%5u %5u %5u  %5u ", static_cast<unsigned>(c1), static_cast<unsigned>(c2),
                        static_cast<unsigned>(c3), free));
  }
  if ((Options() & sys::kOptionCalculator) != 0) PrintValueLines(goods, deposit);
}

void PrintOperatorEntries() {
  PrintBlankLine();
  PrintText("BEDIENER");
  for (unsigned o = 0; o < op::kOperators; ++o) {
    LoadArea(Area::OperatorRecord, o);
    const uint8_t* record = OperatorBytes(o);
    // Records without a key are skipped, so the heading can stand alone.
    if (record[op::kKeyNumber] == op::kNoKey) continue;
    PrintBlankLine();
    PrintCut(TextOf(record + op::kName, op::kNameSize));
    PrintText("NR. PREIS DRUCK PRIVILEG");
    PrintCut(FormatText("%2u    %u     %c       %c", unsigned{record[op::kKeyNumber]},
                        record[op::kDefaultPriceLevel] + 1u, record[op::kOperatingMode] == 2 ? 'S' : 'E',
                        record[op::kPrivilege] == 1 ? 'J' : 'N'));
  }
}

// The collective flag is tested first and wins: an article with both flags prints S.
char PrintLetter(const uint8_t* article) {
  if ((article[art::kFlags] & art::kFlagCollective) != 0) return 'S';
  if ((article[art::kFlags] & art::kFlagNoVoucher) != 0) return 'K';
  return 'E';
}

void PrintProgrammedArticle(unsigned a) {
  const uint8_t* article = ArticleBytes(a);
  PrintCut(ArticleName(a));
  PrintText(" PRS 1  PRS 2  PRS 3");
  std::string prices;
  for (unsigned level = 0; level < 3; ++level) {
    const uint16_t price = Price(a, level);
    // Bit n of the mask says whether price level n is valid. A mask of 5 prints prices 1 and 3;
    // seven blanks hold the place of price 2 so the columns stay under their headings.
    prices += ((unsigned{article[art::kValidPrices]} >> level) & 1u) != 0
                  ? FormatText("%3u.%02u ", price / 100u, price % 100u)
                  : std::string(7, ' ');
  }
  PrintCut(prices);
  const char letter = PrintLetter(article);
  char combinationLetter = 'K';
  if (HasCombination(a)) {
    PrintBlankLine();
    FormatPrice(CombinationPrice(a));
    // FormatPrice leaves its text in the shared run state, so it is copied right away, without its
    // first character.
    const std::string price(reinterpret_cast<const char*>(Run().amountText.data()) + 1);
    PrintCut(Padded(CombinationName(a), 20) + price);
    // The combination follows the article's letter unless its own no-voucher flag forces K.
    combinationLetter = (article[art::kCombinationFlags] & art::kFlagNoVoucher) != 0 ? 'K' : letter;
  }
  PrintText("ARTIKELDRUCK KOMBIDRUCK");
  PrintCut(FormatText("    %c           %c", letter, combinationLetter));
  PrintSeparator();
}

// The key at each position of the label strips, in panel order: A..N, the
// shift key Y, O..X, then Z, Ä, Ö, Ü and the bar.
unsigned KeyAtLabelPosition(unsigned position) {
  if (position < 14) return position;
  if (position == 14) return 24;
  // Key 24 was moved forward to position 14, so positions 15 to 24 hold keys 14 to 23. From 25 on,
  // position and key agree again.
  if (position < 25) return position - 1;
  return position;
}

void PrintKeyLabel(unsigned keyIndex) {
  const unsigned a = ArticleOnKey(keyIndex);
  std::string name;
  // The range test must come first, because it guards the access to the article's bytes. An active
  // article's name also takes precedence over ENTER on key 29.
  if (a < prog::kArticleCount && ArticleBytes(a)[art::kActive] == 1) {
    name = ArticleName(a);
  } else if (keyIndex == 29) {
    name = "    ENTER";
  } else {
    PrintBlankLine();
    return;
  }
  // Short names stand flush right in the key's first field, middle-sized
  // ones in its second; long ones fill the line from its start.
  std::size_t end = name.size();
  if (name.size() < 10) {
    end = 9;
  } else if (name.size() <= 18) {
    end = 18;
  }
  std::string line(27, ' ');
  // A 5-character name ends at column 9 and starts at 4, a 12-character name starts at 6, and a
  // 20-character name starts at 0.
  line.replace(end - name.size(), name.size(), name);
  line.resize(end + 1 <= 27 ? end + 1 : 27);
  PrintCut(line);
}

void PrintLabelStrip(unsigned strip) {
  RunState& run = Run();
  PrintTearLine();
  if (strip == 0) {
    run.cutPending = 1;
    run.cutDistance = 120;
    FeedToCut();
  }
  FeedSteps(130);
  for (unsigned i = 0; i < 15; ++i) {
    if (i > 0) {
      PrintBlankLine();
      PrintText("                    I");
      // The spacing is reduced by a fixed 60 steps; a setting below 60 gives a negative number,
      // which the signed cast preserves.
      FeedSteps(static_cast<int16_t>(*SystemBytes(sys::kKeySpacing) - 60));
    }
    // Each strip holds 15 of the 30 positions; strip 1 begins at position 15, which is key 14.
    PrintKeyLabel(KeyAtLabelPosition(strip * 15 + i));
  }
  run.cutPending = 1;
  run.cutDistance = 350;
  FeedSteps(115);
  PrintSeparator();
  // Strip 0 is fed to the cut at once. Strip 1 is only fed on and leaves its cut pending in the
  // run state.
  if (strip == 0) {
    FeedToCut();
  } else {
    FeedSteps(130);
  }
}

}  // namespace

void ReceiptList(bool asPrintJob) {
  RunState& run = Run();
  const bool duringTestOrder = run.testOrder != 0;
  // An empty receipt is tested first, so even a test order without items prints the list of the
  // last receipt.
  if (run.itemCount == 0) {
    PrintLastReceiptList();
  } else if (!duringTestOrder) {
    PrintOpenReceiptList();
  } else {
    PrintCounterReadings();
  }
  // Called outside a print job, the function leaves cutting and ending the receipt to its caller.
  if (!asPrintJob) return;
  run.cutPending = 1;
  run.cutDistance = 120;
  if (duringTestOrder) EndOfReceipt(job::kReceiptList, false);
}

void OperatorList() {
  PrintOperatorEntries();
  PrintReceiptFoot();
}

void PrintProgrammedData() {
  PrintReceiptHead();
  PrintCut(DateTimeLine());
  PrintCut(FormatText("DATEN GER\xE1T %5u", unsigned{DeviceNumber()}));
  // The rate is stored times 10000, so 15000 prints as 1.5000.
  const uint32_t rate = GetExchangeRate();
  PrintCut(TextOf(CurrencyName(0), prog::kCurrencyNameSize) + "   " + TextOf(CurrencyName(1), prog::kCurrencyNameSize) +
           "   " +
           FormatText("%lu.%04lu", static_cast<unsigned long>(rate / 10000), static_cast<unsigned long>(rate % 10000)));
  const uint16_t commission = GetCommission();
  PrintCut(FormatText("PROVISION %u.%02u %%", commission / 100u, commission % 100u));
  PrintText(" LISTE   GRATIS SUMME TURBO");
  PrintCut(FormatText("   %u        %u     %u     %u  ", unsigned{*ProgrammingBytes(prog::kAutoPrintList)},
                      unsigned{*ProgrammingBytes(prog::kFreeReceipts)}, unsigned{*ProgrammingBytes(prog::kShowSum)},
                      unsigned{*ProgrammingBytes(prog::kTurboMode)}));
  PrintBlankLine();
  for (unsigned level = 0; level < 3; ++level) {
    const uint8_t* text = PriceLevelText(level);
    // The byte after the 14 text characters marks the text as in use.
    if (text[14] == 1) PrintCut(FormatText("PREIS %u: ", level + 1) + TextOf(text, 14));
  }
  // Articles are grouped by counter, in index order within each. The heading waits for the first
  // active article, so counters without one leave no trace.
  for (unsigned counter = 0; counter < 30; ++counter) {
    bool first = true;
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      const uint8_t* article = ArticleBytes(a);
      if (article[art::kActive] != 1 || article[art::kCounter] != counter) continue;
      if (first) {
        PrintBlankLine();
        PrintCut(FormatText("THEKE %u", counter + 1));
        first = false;
      }
      PrintProgrammedArticle(a);
    }
  }
  PrintOperatorEntries();
  PrintReceiptFoot();
}

void PrintKeyLabels() {
  PrintLabelStrip(0);
  PrintLabelStrip(1);
}

// Sets the whole calculator state before the status display is composed from the run state, and
// ends the function last.
void CalculatorFunction() {
  RunState& run = Run();
  run.calculatorQuantity.fill(0);
  run.calculatorMode = 1;
  run.functionNumber = 0;
  ComposeStatusDisplay();
  RefreshDisplay();
  EndFunction();
}

// True means the number belongs to a report, not that paper was printed: job 38 can be held back
// by its options. False leaves the number to the caller.
bool RunReportJob(uint8_t jobNumber) {
  switch (jobNumber) {
    case 38: ReceiptList(true); return true;
    case 41: OperatorList(); return true;
    case 109: PrintProgrammedData(); return true;
    case 110: PrintKeyLabels(); return true;
    default: return false;
  }
}

}  // namespace ferli
