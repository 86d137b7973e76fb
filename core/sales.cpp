// SPDX-License-Identifier: GPL-3.0-or-later
#include "sales.h"

#include "display.h"
#include "journal.h"
#include "memory_areas.h"

namespace ferli {

namespace {

// Books article units into the receipt being built, keeping its goods and deposit sums in step
// with the quantity held in each article's record. BookArticle turns a typed quantity or "Storno"
// into single-unit bookings, which go to the calculator's counts or to the receipt.
// ChangePriceLevel rebuilds both sums at the new level. StartNewReceipt clears the quantities but
// leaves the sums, which the next first booking resets.
bool IsDepositArticle(const uint8_t* article) { return (article[art::kFlags] & art::kFlagDeposit) != 0; }
bool IsDepositCombination(const uint8_t* article) { return (article[art::kCombinationFlags] & art::kFlagDeposit) != 0; }
bool HasCombination(const uint8_t* article) { return article[art::kHasCombination] == 1; }

// Adds (or, with remove, subtracts) one unit of article a at price level l
// to the goods or deposit sum, its combination item included.
void CountUnit(unsigned a, unsigned level, bool remove) {
  RunState& run = Run();
  const uint8_t* article = ArticleBytes(a);
  auto apply = [&](uint32_t& sum, uint32_t price) { sum = remove ? sum - price : sum + price; };
  apply(IsDepositArticle(article) ? run.depositSum : run.goodsSum, LoadU16(PriceBytes(a, level)));
  // The combination item has one price for all levels and its own deposit flag: goods at 250 with
  // a deposit item at 25 add 250 to goodsSum and 25 to depositSum.
  if (HasCombination(article)) {
    apply(IsDepositCombination(article) ? run.depositSum : run.goodsSum, LoadU16(CombinationPriceBytes(a)));
  }
}

// The calculator keeps counts only and leaves the receipt's sums alone. The first added unit moves
// its mode to 2.
void BookCalculatorUnit(uint8_t a, bool remove) {
  RunState& run = Run();
  uint16_t& quantity = run.calculatorQuantity[a];
  if (remove) {
    if (quantity > 0) --quantity;
  } else if (quantity < 65535) {
    ++quantity;
    run.calculatorMode = 2;
  }
  run.calculatorLastArticle = a;
}

void BookReceiptUnit(uint8_t a, bool remove) {
  RunState& run = Run();
  uint8_t* article = ArticleBytes(a);
  uint8_t& quantity = article[art::kQuantity];
  // Keeps the level within 0..2; kNoPriceLevel (3) is priced as level 0.
  const unsigned level = CurrentPriceLevel() % 3;
  if (remove) {
    // Without this return the unsigned sums and the quantity byte would wrap below zero.
    if (quantity == 0) return;
    CountUnit(a, level, true);
    --quantity;
    --run.itemCount;
  } else {
    // The quantity is one byte, so a 256th unit is dropped before any sum or count changes.
    if (quantity >= 255) return;
    CountUnit(a, level, false);
    ++run.itemCount;
    ++quantity;
    const uint8_t counter = article[art::kCounter];
    if (counter < run.counterUsed.size()) run.counterUsed[counter] = 1;
  }
}

// A typed quantity and "Storno" belong to the article key that follows
// them, also when that key books nothing: they must not reach the next one.
void ForgetQuantity() {
  RunState& run = Run();
  run.quantity = 1;
  run.cancelFlag = 0;
  run.quantityEntered = 0;
}

}  // namespace

void StartNewReceipt() {
  RunState& run = Run();
  run.counterUsed.fill(0);
  for (unsigned a = 0; a < prog::kArticleCount; ++a) ArticleBytes(a)[art::kQuantity] = 0;
  run.quantity = 1;
  run.cancelFlag = 0;
  run.textEntryOn = 0;
  run.printJob = 0;
  run.mode = kModeIdle;
  run.articleOfKey = prog::kNoArticle;
  run.displayPending = 1;
  run.itemCount = 0;
  run.testOrder = 0;
  // Must come before the current operator is read below, or the record and price level would be
  // those of slot 2.
  if (run.currentSlot == 2) {
    // After a free receipt the operator who made it becomes current again.
    SetCurrentOperatorNumber(*ProgrammingBytes(prog::kSavedFreeOperator));
  }
  const uint8_t current = CurrentOperatorNumber();
  LoadArea(Area::OperatorRecord, current);
  const uint8_t* record = OperatorBytes(current);
  SetCurrentPriceLevel(record[op::kKeyNumber] == op::kNoKey ? 0 : record[op::kDefaultPriceLevel]);
  UseBaseCurrency();
}

void BookArticle(uint8_t a) {
  RunState& run = Run();
  if (a >= prog::kArticleCount || *ProgrammingBytes(prog::kDataPresent) == 0 || run.testOrder != 0) return;
  // Calculator bookings pass both the printer lock and the full journal.
  const bool calculator = run.calculatorMode != 0;
  if (run.waitingForKey && !calculator) {
    SetLine1("DRUCKER GESPERRT");
    ShowNow();
    ForgetQuantity();
    return;
  }
  if (JournalRefusesSales() && !calculator) {
    SetLine1("JOURNAL VOLL");
    SetLine2("BITTE DATEN AUSLESEN");
    ShowNow();
    ForgetQuantity();
    return;
  }
  const uint8_t* article = ArticleBytes(a);
  if ((article[art::kFlags] & art::kFlagDrawer) != 0) {
    ForgetQuantity();
    return;
  }
  // The previous receipt's sums last until this first booking; the count is also 0 after every
  // unit was cancelled.
  if (run.itemCount == 0) {
    run.goodsSum = 0;
    run.depositSum = 0;
    run.changeAmount = 0;
    UseBaseCurrency();
  }
  if (run.quantityEntered && !run.cancelFlag) {
    // A typed number sets the article's quantity: book only the difference.
    const uint16_t inReceipt = calculator ? run.calculatorQuantity[a] : article[art::kQuantity];
    const uint16_t wanted = run.quantity;
    // With 3 units booked, typing 5 adds 2, typing 2 removes 1 and typing 3 books nothing. After
    // "Storno" this step is skipped, so the typed number is the count to remove.
    if (wanted >= inReceipt) {
      run.quantity = static_cast<uint16_t>(wanted - inReceipt);
    } else {
      run.quantity = static_cast<uint16_t>(inReceipt - wanted);
      run.cancelFlag = 1;
    }
  }
  const bool remove = run.cancelFlag != 0;
  for (uint16_t unit = 0; unit < run.quantity; ++unit) {
    if (calculator) {
      BookCalculatorUnit(a, remove);
    } else {
      BookReceiptUnit(a, remove);
    }
  }
  run.receiptTotal = run.goodsSum + run.depositSum;
  if (run.receiptTotal > 9999999) {
    run.receiptTotal = 0;
    run.changeAmount = 0;
    // Makes the next RegisterCycle call StartNewReceipt, which discards all booked quantities.
    run.receiptStarted = 0;
  }
  ForgetQuantity();
  run.lastArticle = a;
}

void ChangePriceLevel(uint8_t level) {
  RunState& run = Run();
  if (level >= 3) return;
  const uint8_t current = CurrentOperatorNumber();
  LoadArea(Area::OperatorRecord, current);
  const uint8_t* levelText = ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * level);
  // The byte after the level's 14 text characters must be 1 for the level to be selectable.
  if (levelText[14] != 1) return;
  if (OperatorBytes(current)[op::kPrivilege] != 1) return;
  if (level != CurrentPriceLevel()) {
    SetCurrentPriceLevel(level);
    // Recounting every unit keeps all of them at the current level, which BookReceiptUnit relies
    // on when it subtracts a price.
    run.goodsSum = 0;
    run.depositSum = 0;
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      const unsigned units = ArticleBytes(a)[art::kQuantity];
      for (unsigned unit = 0; unit < units; ++unit) CountUnit(a, level, false);
    }
  }
  run.receiptTotal = run.goodsSum + run.depositSum;
  ComposeStatusDisplay();
  CopyToLine2(levelText, 14);
}

}  // namespace ferli
