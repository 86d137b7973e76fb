// SPDX-License-Identifier: GPL-3.0-or-later
#include "receipt_jobs.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "commission.h"
#include "display.h"
#include "journal.h"
#include "memory_areas.h"
#include "printer.h"
#include "register_reports.h"
#include "sales.h"

namespace ferli {

namespace {

constexpr uint8_t kNoTestOperator = 15;

bool IsDeposit(const uint8_t* article) { return (article[art::kFlags] & art::kFlagDeposit) != 0; }
bool IsCombinationDeposit(const uint8_t* article) { return (article[art::kCombinationFlags] & art::kFlagDeposit) != 0; }
bool HasCombination(const uint8_t* article) { return article[art::kHasCombination] == 1; }
bool WithoutVoucher(const uint8_t* article) { return (article[art::kFlags] & art::kFlagNoVoucher) != 0; }
bool CombinationWithoutVoucher(const uint8_t* article) {
  return (article[art::kCombinationFlags] & art::kFlagNoVoucher) != 0;
}

// What job 37 knows about the receipt it prints.
struct Receipt {
  uint8_t op = 0;  // current operator number
  uint8_t keyNumber = 0;
  uint8_t level = 0;  // current price level
  bool free = false;  // made with "Frei": booked to the free operator
  bool testOrder = false;
  bool bookCounters = false;
  bool voucherPrinted = false;
};

const char* CurrencyText() { return reinterpret_cast<const char*>(ProgrammingBytes(prog::kBaseCurrency)); }

void IncrementVoucherCounter() {
  // The counter is changed only in the working PIN area here; PrintReceipt saves that area once
  // after both passes. It wraps from 65535 to 0.
  uint8_t* counter = gImage.working.pinArea.data() + (mem::kVoucherCounter - mem::kPinArea);
  WriteTripleU16(counter, static_cast<uint16_t>(LoadU16(counter) + 1));
}

// Adds units to one counter entry and saves it at once; in demo mode only
// the first copy changes, so that the next power-up undoes the booking.
void AddToCounter(unsigned o, unsigned a, unsigned column, unsigned units) {
  LoadArea(Area::CounterEntry, o, a, column);
  uint8_t* entry = CounterEntryBytes(o, a, column);
  // The sum is cut to 16 bits, so the entry wraps after 65535.
  const auto value = static_cast<uint16_t>(LoadU16(entry) + units);
  if (DemoModeOn()) {
    StoreU16(entry, value);
  } else {
    WriteTripleU16(entry, value);
  }
  SaveArea(Area::CounterEntry, o, a, column);
}

void BookUnits(const Receipt& receipt, unsigned a, unsigned units) {
  // Free units go to column 0 of the free operator alone and do not enter the totals. Paid units
  // are booked to the operator and to the totals; if the current operator is the totals operator
  // itself, the first booking is left out so that nothing counts twice.
  if (receipt.free) {
    AddToCounter(op::kFreeOperator, a, 0, units);
    return;
  }
  if (receipt.op != op::kTotalsOperator) AddToCounter(receipt.op, a, receipt.level, units);
  AddToCounter(op::kTotalsOperator, a, receipt.level, units);
}

// The counter entry a voucher number comes from.
uint16_t VoucherCounter(const Receipt& receipt, unsigned a) {
  unsigned o = receipt.op;
  unsigned column = receipt.level;
  // Must pick the same entry as BookUnits, otherwise the printed number would not follow the
  // booking. The totals entry is used only when the totals operator is the current one.
  if (receipt.free) {
    o = op::kFreeOperator;
    column = 0;
  }
  LoadArea(Area::CounterEntry, o, a, column);
  return LoadU16(CounterEntryBytes(o, a, column));
}

void PrintNumberLine(const Receipt& receipt, uint16_t number, const char* priceText) {
  char text[48];
  if (receipt.free) {
    std::snprintf(text, sizeof text, "BON %05u            GRATIS", unsigned{number});
  } else if (receipt.op == op::kTotalsOperator) {
    std::snprintf(text, sizeof text, "BON %05u       %s %s", unsigned{number}, priceText + 1, CurrencyText());
  } else {
    std::snprintf(text, sizeof text, "BON %05u BED %02u%s %s", unsigned{number}, unsigned{receipt.keyNumber},
                  priceText + 1, CurrencyText());
  }
  PrintText(text);
}

void PrintVoucher(Receipt& receipt, const uint8_t* name, unsigned collectiveUnits, uint16_t number,
                  const char* priceText) {
  // Every voucher starts with its own head, which also requests the cut that separates it from the
  // paper before it.
  PrintReceiptHead();
  char text[32];
  if (collectiveUnits > 1) {
    std::snprintf(text, sizeof text, "%u X", collectiveUnits);
    PrintText(text);
  }
  std::memcpy(Run().printerLine.data(), name, prog::kTextSize);
  PrintLine();
  if (DemoModeOn()) PrintText("DEMO AKTIV");
  PrintNumberLine(receipt, number, priceText);
  if (*ProgrammingBytes(prog::kTurboMode) != 1) PrintBanner();
  // PrintReceipt and EndOfReceipt decide from this whether a foot is needed.
  receipt.voucherPrinted = true;
}

std::array<char, 12> PriceText(uint16_t price) {
  // FormatAmount leaves its result in the shared amountText, which the next call overwrites. The
  // copy lets PrintArticle hold two prices at once; the zero-filled array must stay at least as
  // large as amountText.
  FormatAmount(price);
  std::array<char, 12> text{};
  std::memcpy(text.data(), Run().amountText.data(), Run().amountText.size());
  return text;
}

void WriteItemRecord(uint8_t kind, unsigned units, uint16_t price) {
  SetItemRecord(kind, static_cast<uint8_t>(units), price);
  AppendJournalRecord();
  // PrintReceipt puts the operator number into this byte, so the first record of a receipt carries
  // the operator and the following ones the mark for the same receipt.
  Run().recordBuffer[1] = record::kSameReceipt;
}

// The vouchers and bookings of article a in one pass (pass 2 holds the
// deposit items, pass 1 all others).
void PrintArticle(Receipt& receipt, uint8_t a, bool depositPass) {
  RunState& run = Run();
  uint8_t* article = ArticleBytes(a);
  const unsigned quantity = article[art::kQuantity];
  article[art::kBooked] = 1;
  LoadArea(Area::OperatorRecord, receipt.op);
  // A collective voucher stands for the whole quantity. It needs operating mode 2, the article's
  // collective flag and more than one unit.
  const bool collective = OperatorBytes(receipt.op)[op::kOperatingMode] == 2 &&
                          (article[art::kFlags] & art::kFlagCollective) != 0 && quantity > 1;
  const uint16_t price = LoadU16(PriceBytes(a, receipt.level));
  const uint16_t combinationPrice = LoadU16(CombinationPriceBytes(a));
  const auto priceText = PriceText(price);
  const auto combinationText = PriceText(combinationPrice);

  const bool hasCombination = HasCombination(article);
  const bool articleInPass = IsDeposit(article) == depositPass;
  const bool combinationInPass = hasCombination && IsCombinationDeposit(article) == depositPass;
  // An article and its combination of the same kind are handled in the same pass and share one
  // booking and one number. If only one of them is a deposit, they are split over the two passes.
  const bool kindsDiffer = hasCombination && IsDeposit(article) != IsCombinationDeposit(article);
  // When the article and its combination fall into different passes, the
  // second pass repeats the voucher numbers of the first.
  unsigned offset = !collective && kindsDiffer && depositPass ? quantity - 1 : 0;

  // Quantity 4 gives one voucher of 4 units when collective, otherwise four vouchers of 1 unit;
  // the booked sum is 4 either way.
  const unsigned vouchers = collective ? 1 : quantity;
  const unsigned units = collective ? quantity : 1;
  unsigned articleUnits = 0;
  unsigned combinationUnits = 0;
  for (unsigned voucher = 0; voucher < vouchers; ++voucher) {
    if (articleInPass) {
      if (!WithoutVoucher(article)) IncrementVoucherCounter();
      if (!receipt.testOrder) {
        run.listCounts[a] = static_cast<uint8_t>(run.listCounts[a] + units);
        articleUnits += units;
        // A deposit article with an ordinary combination is not booked here, because its
        // combination already booked the units in the first pass.
        if (receipt.bookCounters && (!hasCombination || !kindsDiffer || !IsDeposit(article))) {
          BookUnits(receipt, a, units);
        }
      }
      // Test orders print even articles marked as without voucher, but book nothing and leave no
      // item record.
      if (!WithoutVoucher(article) || receipt.testOrder) {
        const auto number = static_cast<uint16_t>(VoucherCounter(receipt, a) - offset);
        if (offset > 0) --offset;
        PrintVoucher(receipt, article + art::kName, collective ? quantity : 1, number, priceText.data());
      }
    }
    if (combinationInPass) {
      if (!receipt.testOrder) {
        combinationUnits += units;
        // The counterpart of the condition above: here the combination comes first, so it books
        // the units for the article. In the other cases the article's own branch does it.
        if (kindsDiffer && IsDeposit(article) && receipt.bookCounters) BookUnits(receipt, a, units);
      }
      // A combination voucher is dropped if either the article or the combination is marked as
      // without voucher.
      if ((!WithoutVoucher(article) && !CombinationWithoutVoucher(article)) || receipt.testOrder) {
        const auto number = static_cast<uint16_t>(VoucherCounter(receipt, a) - offset);
        if (offset > 0) --offset;
        PrintVoucher(receipt, article + art::kCombinationName, collective ? quantity : 1, number,
                     combinationText.data());
      }
    }
  }
  // One record covers all units of the pass, written after the loop, and also for items that
  // printed no voucher.
  if (articleUnits > 0)
    WriteItemRecord(static_cast<uint8_t>(a | (IsDeposit(article) ? record::kDeposit : 0)), articleUnits, price);
  if (combinationUnits > 0) {
    const uint8_t kind =
        static_cast<uint8_t>(a | record::kCombination | (IsCombinationDeposit(article) ? record::kDeposit : 0));
    WriteItemRecord(kind, combinationUnits, combinationPrice);
  }
}

void PrintTestOrderHeading(const Receipt& receipt) {
  char text[32];
  if (Run().testOrder == 2 || !Run().operatorMode) {
    PrintText("GESAMTDATEN");
  } else {
    std::snprintf(text, sizeof text, "BEDIENER %d", int{receipt.keyNumber});
    PrintText(text);
  }
  if (receipt.free) {
    PrintText("TESTBESTELLUNG GRATIS");
  } else {
    std::snprintf(text, sizeof text, "TESTBESTELLUNG PREIS %u", receipt.level + 1u);
    PrintText(text);
  }
}

// "SUMME" and what brings the total up to the next multiple of 10.00.
void PrintSumLines() {
  const uint32_t total = Run().receiptTotal;
  char text[48];
  std::snprintf(text, sizeof text, "SUMME %lu.%02lu", static_cast<unsigned long>(total / 100),
                static_cast<unsigned long>(total % 100));
  PrintText(text);
  const uint32_t cents = total % 100;
  const uint32_t wholeRoundedUp = total / 100 + (cents != 0 ? 1 : 0);
  // For 17.30 the whole part rounds up to 18, 2 are missing and the cents add 0.70, so 2.70 is
  // printed. The outer remainder turns 10 into 0: a total of 20.00 prints 0.00, not 10.00.
  const uint32_t missingWhole = (10 - wholeRoundedUp % 10) % 10;
  std::snprintf(text, sizeof text, "%u.%02u", static_cast<unsigned>(missingWhole),
                static_cast<unsigned>(cents != 0 ? 100 - cents : 0));
  PrintText(text);
}

// The item records that job 37 will write for the open receipt.
std::vector<JournalItem> ReceiptItems(uint8_t level) {
  std::vector<JournalItem> items;
  for (uint8_t a = 0; a < prog::kArticleCount; ++a) {
    const uint8_t* article = ArticleBytes(a);
    const unsigned quantity = article[art::kQuantity];
    const unsigned counter = article[art::kCounter];
    if (quantity == 0 || counter >= Run().counterUsed.size() || Run().counterUsed[counter] == 0) continue;
    items.push_back({quantity, LoadU16(PriceBytes(a, level))});
    if (HasCombination(article)) items.push_back({quantity, LoadU16(CombinationPriceBytes(a))});
  }
  return items;
}

// A receipt whose records the journal cannot take is not printed and not
// booked; it stays open, and the display says why.
void RefuseReceipt() {
  SetLine1("JOURNAL VOLL");
  SetLine2("BITTE DATEN AUSLESEN");
  ShowNow();
  FinishPrintJob();
}

void PrintReceipt() {
  RunState& run = Run();
  if (run.testOrder == 0 && !JournalTakesReceipt(ReceiptItems(static_cast<uint8_t>(CurrentPriceLevel() % 3)))) {
    RefuseReceipt();
    return;
  }
  Receipt receipt;
  receipt.op = CurrentOperatorNumber();
  receipt.level = static_cast<uint8_t>(CurrentPriceLevel() % 3);
  receipt.free = run.currentSlot == 2;
  receipt.testOrder = run.testOrder != 0;
  receipt.bookCounters = (Options() & sys::kOptionBookCounters) != 0;
  LoadArea(Area::OperatorRecord, receipt.op);
  receipt.keyNumber = OperatorBytes(receipt.op)[op::kKeyNumber];
  const bool privileged = OperatorBytes(receipt.op)[op::kPrivilege] == 1;

  if (!receipt.testOrder) {
    run.testOperator = kNoTestOperator;
    run.testLevels = 0;
  }
  run.listCounts.fill(0);
  run.lastReceiptLevel = receipt.free ? 4 : receipt.level;

  if (receipt.testOrder) PrintTestOrderHeading(receipt);
  if ((!run.operatorMode || privileged) && !receipt.free && !receipt.testOrder &&
      *ProgrammingBytes(prog::kShowSum) == 1) {
    PrintSumLines();
  }
  run.recordBuffer[1] = receipt.op;

  for (const bool depositPass : {false, true}) {
    for (uint8_t t = 0; t < run.counterUsed.size(); ++t) {
      if (run.counterUsed[t] == 0) continue;
      for (uint8_t a = 0; a < prog::kArticleCount; ++a) {
        const uint8_t* article = ArticleBytes(a);
        if (article[art::kQuantity] == 0 || article[art::kCounter] != t) continue;
        PrintArticle(receipt, a, depositPass);
      }
    }
  }

  // The voucher counter lives in the PIN area; keep it with the bookings.
  SaveArea(Area::PinArea);
  run.itemCount = 0;
  if (receipt.testOrder) {
    run.testOperator = receipt.free ? op::kTotalsOperator : receipt.op;
    run.testLevels = static_cast<uint8_t>(run.testLevels | (receipt.free ? 0x08u : (1u << receipt.level)));
  }
  if (!receipt.testOrder && *ProgrammingBytes(prog::kAutoPrintList) == 1) {
    if (receipt.voucherPrinted) PrintReceiptFoot();
    ReceiptList(false);
  }
  EndOfReceipt(job::kReceipt, receipt.voucherPrinted);
}

void PrintAmountLine(const char* label, uint32_t amount) {
  char text[48];
  // The amount takes 9 characters, so a label of 18 fills the 27 of the line.
  std::snprintf(text, sizeof text, "%s%6lu.%02lu", label, static_cast<unsigned long>(amount / 100),
                static_cast<unsigned long>(amount % 100));
  PrintText(text);
}

void PrintCalculatorItem(const uint8_t* name, unsigned quantity, uint16_t price) {
  std::memcpy(Run().printerLine.data(), name, prog::kTextSize);
  PrintLine();
  // Computed in 32 bits, as quantity times price can exceed 16 bits. Quantity 3 at 250 prints
  // 7.50.
  const uint32_t value = quantity * uint32_t{price};
  char text[48];
  std::snprintf(text, sizeof text, "%5u %5lu.%02lu", quantity, static_cast<unsigned long>(value / 100),
                static_cast<unsigned long>(value % 100));
  PrintText(text);
}

void PrintCalculatorResult() {
  RunState& run = Run();
  const uint8_t level = static_cast<uint8_t>(CurrentPriceLevel() % 3);
  char text[32];
  PrintText("WARENWERTRECHNER");
  // Must be read before EndOfReceipt, which sets waitingForKey in operator mode.
  if (!run.operatorMode || run.waitingForKey) {
    PrintText("GESAMTDATEN");
  } else {
    const uint8_t current = CurrentOperatorNumber();
    LoadArea(Area::OperatorRecord, current);
    std::snprintf(text, sizeof text, "BEDIENER %u", unsigned{OperatorBytes(current)[op::kKeyNumber]});
    PrintText(text);
  }
  std::snprintf(text, sizeof text, "PREISSTUFE %u", level + 1u);
  PrintText(text);
  PrintBlankLine();
  uint32_t goods = 0;
  uint32_t deposit = 0;
  for (uint8_t a = 0; a < prog::kArticleCount; ++a) {
    const unsigned quantity = run.calculatorQuantity[a];
    if (quantity == 0) continue;
    const uint8_t* article = ArticleBytes(a);
    const uint16_t price = LoadU16(PriceBytes(a, level));
    PrintCalculatorItem(article + art::kName, quantity, price);
    (IsDeposit(article) ? deposit : goods) += quantity * uint32_t{price};
    if (HasCombination(article)) {
      const uint16_t combinationPrice = LoadU16(CombinationPriceBytes(a));
      PrintCalculatorItem(article + art::kCombinationName, quantity, combinationPrice);
      (IsCombinationDeposit(article) ? deposit : goods) += quantity * uint32_t{combinationPrice};
    }
  }
  PrintBlankLine();
  if (goods != 0) {
    PrintAmountLine("WARENWERT         ", goods);
    const uint16_t commission = LoadU16(gImage.working.pinArea.data() + (mem::kCommission - mem::kPinArea));
    // The rate is kept in hundredths of a percent: 1250 prints as 12.50%. It applies to the goods
    // only; the deposit is listed without any deduction.
    if (commission != 0) {
      const uint32_t share = CommissionOf(goods, commission);
      std::snprintf(text, sizeof text, "%2u.%02u%% PROVISION  ", commission / 100u, commission % 100u);
      PrintAmountLine(text, share);
      PrintAmountLine("WAREN - PROVISION ", goods - share);
    }
  }
  if (deposit != 0) PrintAmountLine("PFANDWERT         ", deposit);
}

}  // namespace

void EndOfReceipt(uint8_t jobNumber, bool voucherPrinted) {
  RunState& run = Run();
  if (run.calculatorMode != 0) {
    // The quantities are dropped, but the calculator stays on, back in mode 1.
    run.calculatorQuantity.fill(0);
    run.calculatorMode = 1;
  }
  if (run.testOrder != 0) {
    run.receiptTotal = 0;
    // The test order has to end before the foot is printed: while testOrder is set, PrintTearLine
    // prints nothing and PaperStep does not cut.
    run.testOrder = 0;
  }
  StartNewReceipt();
  run.displayPending = 1;
  run.keyGrace = 0;
  if (run.operatorMode) run.waitingForKey = 1;
  const bool withoutFoot = (jobNumber == job::kReceipt && !voucherPrinted) || jobNumber == job::kReceiptList ||
                           jobNumber == job::kCompleteWithoutPrint;
  if (!withoutFoot) PrintReceiptFoot();
  // Comes last, so that the after-job action already finds the new receipt started and the foot
  // printed.
  FinishPrintJob();
}

bool RunReceiptJob(uint8_t jobNumber) {
  switch (jobNumber) {
    case job::kReceipt: PrintReceipt(); return true;
    case job::kCompleteWithoutPrint: EndOfReceipt(jobNumber, false); return true;
    case job::kCalculatorResult:
      PrintCalculatorResult();
      EndOfReceipt(jobNumber, true);
      return true;
    // False hands the job back to RunPrintJob, which runs it as a function job. True means that
    // FinishPrintJob has already been called.
    default: return false;
  }
}

}  // namespace ferli
