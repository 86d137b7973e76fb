// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_input.h"

#include <cstring>

#include "article_programming.h"
#include "core_hooks.h"
#include "device_text.h"
#include "display.h"
#include "entry_routines.h"
#include "function_dispatcher.h"
#include "memory_areas.h"
#include "printer.h"
#include "sales.h"

namespace ferli {

namespace {

// TextCharTable: what each article key types in text entry, plain and after
// shift. The shift key ("Y") itself only arms the shift.
struct TextChars {
  uint8_t plain;
  // Equal to plain where shift changes nothing. X carries the Y, because the Y key itself is taken
  // as the shift.
  uint8_t shifted;
};
// clang-format off
constexpr TextChars kTextCharTable[30] = {
    {'A', '?'}, {'B', '!'}, {'C', ':'}, {'D', '='}, {'E', '<'}, {'F', '>'},
    {'G', '('}, {'H', ')'}, {'I', '&'}, {'J', '%'}, {'K', '#'}, {'L', '+'},
    {'M', '-'}, {'N', '*'}, {'O', '/'}, {'P', '@'}, {'Q', 'Q'}, {'R', 'R'},
    {'S', kDeviceSharpS}, {'T', 'T'}, {'U', 'U'}, {'V', 'V'}, {'W', 'W'},
    {'X', 'Y'}, {'Y', 'Y'}, {'Z', 'Z'}, {kDeviceAUmlaut, kDeviceAUmlaut},
    {kDeviceOUmlaut, kDeviceOUmlaut}, {kDeviceUUmlaut, kDeviceUUmlaut}, {' ', ' '},
};
// clang-format on

constexpr uint16_t Pair(char first, char second) {
  // The first character goes into the high byte, where a key's scan code would be: 'A' and 'e'
  // give 65 * 256 + 101 = 16741.
  return static_cast<uint16_t>(static_cast<uint8_t>(first) * 256 + static_cast<uint8_t>(second));
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c; }

// In text entry the symbols of the shifted article keys come straight from
// the PC keyboard: they select the key that carries them, with shift armed.
// The PC symbols are ASCII; the register's own ß byte is no PC symbol.
uint8_t ArticleKeyOfSymbol(uint8_t symbol) {
  if (symbol >= 0x80) return 0;
  for (uint8_t k = 0; k < 30; ++k) {
    if (k == key::kShift - key::kFirstArticle) continue;
    const TextChars& chars = kTextCharTable[k];
    // Keys whose two characters are equal are passed over, since they need no shift. '?' matches
    // the first entry and returns kFirstArticle; a result of 0 means that no key carries the
    // symbol.
    if (chars.shifted == symbol && chars.plain != symbol) return static_cast<uint8_t>(key::kFirstArticle + k);
  }
  return 0;
}

// Loads the operator's record before reading the flag, so the answer comes from that operator's
// data.
bool OperatorHasPrivilege(unsigned operatorNumber) {
  LoadArea(Area::OperatorRecord, operatorNumber);
  return OperatorBytes(operatorNumber)[op::kPrivilege] == 1;
}

// Makes operator o current with its slot and its default price level. The
// operator is loaded again: starting a new receipt loads the operator that
// was current before into the same slot.
void SelectOperator(uint8_t operatorNumber) {
  LoadArea(Area::OperatorRecord, operatorNumber);
  SetCurrentOperatorNumber(operatorNumber);
  SetCurrentPriceLevel(OperatorBytes(operatorNumber)[op::kDefaultPriceLevel]);
}

// ShowNow sets the message hold, so the refresh that closes a key's handling does not replace this
// text.
void ShowKeyNotRecognised() {
  SetLine1(
      "SCHL\xF5"
      "SSEL NICHT");
  SetLine2("ERKANNT");
  ShowNow();
}

void StartNumberEntry() {
  RunState& run = Run();
  run.mode = kModeNumberEntry;
  run.entryKind = 6;  // an amount
  run.entryLimit = 6;
  ClearEntry();
  SetLine2("EINGABE        ");
  // Called at once while run.key still holds the key that opened the entry, so that this key
  // counts as its first input. ClearEntry has to come before it.
  NumberEntry();
}

// The total as the status display's line 1 shows it, in the currency
// shown now. (Reading it back from line 1 itself would take a held message
// such as "SCHLÜSSEL NICHT" for a total of 0.)
uint32_t DisplayedTotal() {
  ConvertAmount(Run().receiptTotal, 10000);
  const uint32_t total = Run().conversionResult;
  // The same cap as in FormatAmount, so the tendered amount is compared with the figure the
  // customer sees.
  return total >= 9999999 ? 9999999 : total;
}

// With items on the receipt the list is printed, except in a test order that has neither the
// option set nor a completed receipt. Without items it takes a completed receipt; otherwise the
// function overview is printed.
void RequestInfoPrintout() {
  RunState& run = Run();
  const bool receiptCompleted = run.lastReceiptLevel != kNoPriceLevel;
  bool receiptList;
  if (run.itemCount != 0) {
    receiptList = run.testOrder == 0 || (Options() & sys::kOptionInfoCounterList) != 0 || receiptCompleted;
  } else {
    receiptList = receiptCompleted;
  }
  if (receiptList) {
    run.infoMarker = key::kInfo;
    RequestPrintJob(job::kReceiptList);
  } else {
    RequestPrintJob(job::kFunctionOverview);
  }
}

// Clears totals, change and the running function but not the mode. KeyHandler still passes the key
// on to the handler of the current mode afterwards.
void HandleReset() {
  RunState& run = Run();
  if (run.macroHold == 0) ResetLinkState();
  // Must be tested before functionNumber is cleared below.
  if (run.functionNumber != 0) run.configurationPending = 1;
  run.calculatorMode = 0;
  run.receiptTotal = 0;
  run.changeAmount = 0;
  run.receiptStarted = 0;
  run.lastReceiptLevel = kNoPriceLevel;
  run.functionNumber = 0;
  run.keyGrace = 0;
}

void HandleFreeReceipt() {
  RunState& run = Run();
  const uint8_t current = CurrentOperatorNumber();
  // The privilege is tested last, so the operator record is loaded only when there are items and
  // free receipts are enabled.
  if (run.itemCount == 0 || *ProgrammingBytes(prog::kFreeReceipts) != 1 || !OperatorHasPrivilege(current)) return;
  *ProgrammingBytes(prog::kSavedFreeOperator) = current;
  // The operator being replaced has been saved just before; after this call the current number no
  // longer tells who gave the receipt.
  SetCurrentOperatorNumber(op::kFreeOperator);
  SetCurrentPriceLevel(0);
  if (run.testOrder == 1 && run.operatorMode) {
    // A free test order of an operator is dropped instead of printed.
    StartNewReceipt();
    run.receiptTotal = 0;
    run.testOrder = 0;
    ComposeStatusDisplay();
    RefreshDisplay();
    run.mode = kModeIdle;
    return;
  }
  RequestPrintJob(job::kReceipt);
}

void HandleIdleKey() {
  RunState& run = Run();
  const uint8_t code = run.key;
  run.functionNumber = 0;
  run.secondExpectedPin = 0;
  // At a rate of 10000 both currencies have the same value, so there is nothing to switch and the
  // key goes on to the later tests.
  if (code == key::kSecondCurrency && ExchangeRate() != 10000) {
    ToggleDisplayCurrency();
  } else if (IsDigitKey(code) || code == key::kPoint) {
    StartNumberEntry();
  } else if (IsArticleKey(code)) {
    // A key without an article books nothing.
    if (run.articleOfKey < prog::kArticleCount) {
      BookArticle(run.articleOfKey);
      run.articleOfKey = prog::kNoArticle;
      run.displayPending = 1;
    }
  } else if (code == key::kEnter) {
    if (run.calculatorMode == 2) {
      RequestPrintJob(job::kCalculatorResult);
    } else if (run.itemCount != 0) {
      // A test order of kind 2 is printed under the totals operator, so the number has to change
      // before the job is requested.
      if (run.testOrder == 2) SetCurrentOperatorNumber(op::kTotalsOperator);
      RequestPrintJob(job::kReceipt);
    }
    run.changeAmount = 0;
    run.displayPending = 1;
  } else if (code == key::kFree) {
    HandleFreeReceipt();
  } else if (code == key::kServiceFlag) {
    run.serviceFlag = 1;
  } else if (code == key::kStorno) {
    if (run.calculatorMode != 0 || run.itemCount != 0) {
      run.cancelFlag = run.cancelFlag ? 0 : 1;
      SetLine2(run.cancelFlag ? "STORNO" : "");
    } else {
      run.key = key::kStornoNoReceipt;
      run.changeAmount = 0;
      run.displayPending = 1;
    }
  } else if (code == key::kPaperFeed) {
    FeedSteps(500);
  }
}

// A digit starts a fresh amount, while Storno or Enter gives up the payment and leaves the receipt
// as it is. Other keys do nothing here.
void HandleTooLittleKey() {
  RunState& run = Run();
  if (IsDigitKey(run.key)) {
    StartNumberEntry();
  } else if (run.key == key::kStorno || run.key == key::kEnter) {
    run.mode = kModeIdle;
    run.displayPending = 1;
  }
}

// Tendered amount and total are compared in the currency shown. An exact payment gives a change of
// 0 and still prints the receipt.
void HandleTenderedAmount() {
  RunState& run = Run();
  const uint32_t tendered = EntryAmount();
  const uint32_t total = DisplayedTotal();
  if (tendered < total) {
    run.mode = kModeTooLittle;
    SetLine2("ZU WENIG");
    return;
  }
  run.changeAmount = tendered - total;
  // The divisor is saved before UseBaseCurrency replaces it. At a rate of 20000, a change of 200
  // is later shown as 200 * 20000 / 10000 = 400 in the base currency.
  run.changeDivisor = run.displayDivisor;
  UseBaseCurrency();
  run.mode = kModeIdle;
  ComposeStatusDisplay();
  RefreshDisplay();
  if (run.itemCount != 0) RequestPrintJob(job::kReceipt);
}

void HandleNumberEntryKey() {
  RunState& run = Run();
  if (run.key == key::kSecondCurrency && ExchangeRate() != 10000) {
    run.changeAmount = EntryAmount();
    run.changeDivisor = run.displayDivisor;
    ToggleDisplayCurrency();
    return;
  }
  // Only the key now pressed counts: an article key pressed while "ZU WENIG"
  // was shown left its article behind, and the digits typed after it are an
  // amount again.
  if (!IsArticleKey(run.key) || run.articleOfKey >= prog::kArticleCount) {
    NumberEntry();
    if (run.numberStatus == NumberStatus::Cancelled) {
      run.mode = kModeIdle;
      run.displayPending = 1;
    } else if (run.numberStatus == NumberStatus::Entered) {
      // Without a receipt total the number selects a function; with one it is the amount the
      // customer pays.
      if (run.receiptTotal == 0) {
        // Copied before ClearEntry, as the entered number is its source. 131 is turned into
        // function 0.
        run.functionNumber = run.enteredNumber == 131 ? 0 : run.enteredNumber;
        run.firstCall = 1;
        ClearEntry();
        DispatchFunction();
      } else {
        HandleTenderedAmount();
      }
    }
    return;
  }
  // A number before an article key is the article's quantity in the receipt;
  // a number above 255 is ignored and the usual single unit is booked.
  if (run.calculatorMode != 0) {
    // The calculator takes its quantity from the whole part of the amount, so an amount of 1250
    // means 12 units. Above 65535 it is not taken, because it would not fit the 16-bit quantity.
    const uint32_t whole = EntryAmount() / 100;
    if (whole <= 65535) {
      run.quantity = static_cast<uint16_t>(whole);
      run.quantityEntered = 1;
    }
  } else if (run.enteredNumber < 256) {
    run.quantity = run.enteredNumber;
    run.quantityEntered = 1;
  }
  BookArticle(run.articleOfKey);
  ClearEntry();
  run.mode = kModeIdle;
  run.articleOfKey = prog::kNoArticle;
  run.displayPending = 1;
}

void HandlePinEntryKey() {
  RunState& run = Run();
  PinEntry();
  // Any status but 2 leaves the entry open for further keys.
  if (run.pinStatus != 2) return;
  const uint16_t code = run.enteredNumber;
  // A code of 0 is refused, so an unset expected PIN of 0 matches nothing. The second PIN counts
  // only when it is set, and function 171 accepts no code.
  const bool accepted = code != 0 && run.functionNumber != 171 &&
                        (code == run.expectedPin || (run.secondExpectedPin != 0 && code == run.secondExpectedPin));
  if (accepted) {
    run.enteredPin = code;
    // Number entry dispatches a function with firstCall set to 1; the 0 marks this run as the one
    // after the PIN.
    run.firstCall = 0;
    DispatchFunction();
  } else {
    SetLine1("PIN FALSCH");
    SetLine2("");
    ShowNow();
    run.receiptStarted = 0;
  }
}

}  // namespace

uint8_t TextCharOf(uint8_t articleKey, bool shifted) {
  // This test also keeps the table index below within its range.
  if (!IsArticleKey(articleKey)) return 0;
  const TextChars& chars = kTextCharTable[articleKey - key::kFirstArticle];
  return shifted ? chars.shifted : chars.plain;
}

// The low byte of code is the character and the high byte the scan code; a scan code of 0 stands
// for a character without a key position. The tests run from specific to general, and 0 means the
// key has no use here.
uint8_t PcKeyToKeyCode(uint16_t code, bool textEntry, bool& shift) {
  shift = false;
  if (code == 65535) return 0;
  const uint8_t character = static_cast<uint8_t>(code & 0xFF);
  const uint8_t scan = static_cast<uint8_t>(code >> 8);

  // Umlaut pairs of macro texts come first: their high byte is a letter,
  // which no scan code of a real keyboard is.
  if (code == Pair('A', 'e') || code == Pair('a', 'e')) return '[';
  if (code == Pair('O', 'e') || code == Pair('o', 'e')) return '\\';
  if (code == Pair('U', 'e') || code == Pair('u', 'e')) return ']';

  if (IsLetter(character) && Upper(character) != 'Y') return Upper(character);
  // In text entry the Y key is the shift, so a typed Y has to become a shifted X, which the
  // character table turns back into Y.
  if (Upper(character) == 'Y' && (scan == 0 || scan == 0x2C)) {
    if (textEntry) {
      shift = true;
      return 'X';
    }
    return 'Y';
  }
  // Scan codes 2 to 11 are the digit row and 0x47 to 0x52 the number pad. A digit with another
  // scan code is not taken.
  if (IsDigitKey(character) && (scan == 0 || (scan >= 2 && scan <= 11) || (scan >= 0x47 && scan <= 0x52))) {
    return character;
  }
  // Comma, point and the number pad's decimal key all become the one point key.
  if ((character == ',' || character == '.') && (scan == 0 || scan == 0x33 || scan == 0x34 || scan == 0x53)) {
    return '.';
  }
  // These three go by key position whatever the character, and give the same codes as the pairs
  // Ae, Oe and Ue above.
  if (scan == 0x28) return '[';
  if (scan == 0x27) return '\\';
  if (scan == 0x1A) return ']';
  if (character == ' ' && (scan == 0 || scan == 0x39)) return '^';
  if (character == 13 && (scan == 0 || scan == 0x1C)) return 'e';
  if (code == 27) return 'l';
  if (code == 8 || (scan == 0x0E && character == 8) || code == 0x5300) return 'k';
  // F1 to F7 send no character, and that condition keeps them apart from characters with the same
  // high byte. Code 0x3D00 has index 0x3D - 0x3B = 2 and gives 'f'.
  if (character == 0 && scan >= 0x3B && scan <= 0x41) {
    constexpr uint8_t kFunctionKeys[] = {'l', 'i', 'f', 'a', 'b', 'c', 'd'};
    return kFunctionKeys[scan - 0x3B];
  }
  if (textEntry) {
    // ß: the PC character, plain or with its key's scan code, or the scan
    // code alone as the front panel sends it.
    const bool sharpS = character == kPcSharpS || code == 0x0C00;
    const uint8_t articleKey = sharpS ? static_cast<uint8_t>('S') : ArticleKeyOfSymbol(character);
    // The key is returned with shift set, so TextCharOf later restores the symbol: '?' becomes the
    // first article key and then '?' again.
    if (articleKey != 0 && (sharpS || character != 0)) {
      shift = true;
      return articleKey;
    }
  }
  return 0;
}

void MapPcKey(uint16_t code) {
  RunState& run = Run();
  bool shift = false;
  run.key = PcKeyToKeyCode(code, run.textEntryOn != 0, shift);
  // Shift is only ever armed here. One armed earlier by the shift key stays until KeyHandler uses
  // it up.
  if (shift) run.shiftArmed = 1;
}

// Stores every code as the current key. In operator mode a code from the operator range also
// selects the first operator with that key number, without starting a new receipt; if none has it,
// the current operator stays.
void FeedKeyCode(uint8_t code) {
  RunState& run = Run();
  run.key = code;
  if (code < key::kFirstOperatorCode || code > key::kLastOperatorCode || !run.operatorMode) return;
  run.messageHold = 0;
  run.displayPending = 1;
  const uint8_t keyNumber = static_cast<uint8_t>(code - 108);
  for (uint8_t o = 0; o < op::kOperators; ++o) {
    LoadArea(Area::OperatorRecord, o);
    if (OperatorBytes(o)[op::kKeyNumber] == keyNumber) {
      SelectOperator(o);
      // CheckOperatorKey does not lock the register while this count is above 0.
      run.keyGrace = 5;
      run.waitingForKey = 0;
      return;
    }
  }
}

// Only notes the key; CheckOperatorKey looks it up later. The cycle is requested last, so that it
// finds the state complete.
void PresentOperatorKey(uint8_t keyNumber) {
  RunState& run = Run();
  run.presentedKey = keyNumber;
  run.mode = kModeIdle;
  run.messageHold = 0;
  run.displayPending = 1;
  Hooks().requestCycle();
}

void CheckOperatorKey() {
  RunState& run = Run();
  const uint8_t presented = run.presentedKey;
  if (presented == kNoOperatorKey) {
    if (!run.operatorMode) {
      run.waitingForKey = 0;
    } else if (run.keyGrace == 0 && run.itemCount == 0 && !run.waitingForKey) {
      run.waitingForKey = 1;
      run.displayPending = 1;
      ComposeStatusDisplay();
      RefreshDisplay();
    }
  } else if (presented == kUnreadableKey) {
    ShowKeyNotRecognised();
  } else {
    bool found = false;
    for (uint8_t o = 0; o < op::kOperators && !found; ++o) {
      LoadArea(Area::OperatorRecord, o);
      if (OperatorBytes(o)[op::kKeyNumber] != presented) continue;
      found = true;
      // The operator already at work can present the key again without losing the receipt. Another
      // operator, or a locked register, starts a new one. This comes before SelectOperator,
      // because StartNewReceipt loads the old operator again.
      if (o != CurrentOperatorNumber() || run.waitingForKey) {
        StartNewReceipt();
        run.receiptTotal = 0;
      }
      // Together with waitingForKey at 0 this makes ComposeContextLine show the operator's name.
      run.keyShown = 1;
      run.keyGrace = 5;
      SelectOperator(o);
      run.messageHold = 0;
      run.displayPending = 1;
      run.waitingForKey = 0;
    }
    if (!found) ShowKeyNotRecognised();
  }
  // Each presented key is handled once; the next check sees no key.
  run.presentedKey = kNoOperatorKey;
}

// A key passes through in a fixed order: the test-order filter, translation into an article or a
// character, the keys that work in every mode, and then the handler of the current mode.
void KeyHandler() {
  RunState& run = Run();
  ClearStrip();
  // Lifted before anything else, so that a message shown by a handler below can set the hold again
  // and survive the closing refresh.
  run.messageHold = 0;
  run.requestedPriceLevel = kNoPriceLevel;

  const uint8_t current = CurrentOperatorNumber();
  // The searches through the operators load other records, so the current one is loaded again
  // before its key number is read.
  LoadArea(Area::OperatorRecord, current);
  if (run.operatorMode && OperatorBytes(current)[op::kKeyNumber] == op::kNoKey) run.waitingForKey = 1;

  // A reference, so each replacement below also changes run.key, which the handlers read.
  uint8_t& code = run.key;
  if (run.testOrder != 0 && code != 0) {
    const bool infoAllowed = code == key::kInfo && (Options() & sys::kOptionInfoCounterList) != 0;
    const bool pinDigit = IsDigitKey(code) && run.mode == kModePinEntry;
    const bool kept = code == key::kEnter || code == key::kPrice1 || code == key::kPrice2 || code == key::kPrice3 ||
                      code == key::kFree || infoAllowed || pinDigit;
    // During a test order any key outside this list acts as Reset, which ends the running function
    // instead of booking something.
    if (!kept) code = key::kReset;
  }

  if (IsArticleKey(code)) {
    if (run.textEntryOn) {
      if (code == key::kShift) {
        run.shiftArmed = 1;
        // The shift key types nothing itself; it applies to the next article key and is then used
        // up.
        code = 0;
      } else {
        code = TextCharOf(code, run.shiftArmed != 0);
        run.shiftArmed = 0;
      }
    } else {
      const uint8_t article = ProgrammingBytes(prog::kKeyMap)[code - key::kFirstArticle];
      run.articleOfKey = article < prog::kArticleCount ? article : static_cast<uint8_t>(prog::kNoArticle);
      // A bar key without an article works as Enter. Key selection and function 117 are left out,
      // so there it stays an article key.
      if (code == key::kBar && run.articleOfKey == prog::kNoArticle && run.mode != kModeKeySelection &&
          run.functionNumber != 117) {
        code = key::kEnter;
      }
    }
  }

  if (code == key::kReset) HandleReset();
  if (code == key::kInfo) RequestInfoPrintout();
  if (code == key::kPrice1 || code == key::kPrice2 || code == key::kPrice3) {
    // The subtraction relies on the three price keys having consecutive codes; the first one gives
    // level 0.
    run.requestedPriceLevel = static_cast<uint8_t>(code - key::kPrice1);
    ChangePriceLevel(run.requestedPriceLevel);
  }

  switch (run.mode) {
    case kModeIdle: HandleIdleKey(); break;
    case kModeTooLittle: HandleTooLittleKey(); break;
    case kModeFunction: DispatchFunction(); break;
    case kModeNumberEntry: HandleNumberEntryKey(); break;
    case kModePinEntry: HandlePinEntryKey(); break;
    case kModeKeySelection: ArticleKeySelection(); break;
    // An unknown mode goes back to idle and this key has no further effect.
    default: run.mode = kModeIdle; break;
  }

  run.key = 0;
  // With displayPending set the lines are still to be composed, so the old ones are not copied to
  // the panel.
  if (!run.displayPending) RefreshDisplay();
}

}  // namespace ferli
