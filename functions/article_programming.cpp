// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_programming.h"

#include <cstdio>
#include <cstring>

#include "device_text.h"
#include "display.h"
#include "entry_routines.h"
#include "function_protocol.h"
#include "key_input.h"
#include "memory_areas.h"
#include "power_up.h"
#include "printer.h"
#include "register_state.h"

namespace ferli {

namespace {

// Steps of the article dialogue. The key choice (5, 6) leads through the
// article's fields (7 to 15) and back to the key choice.
namespace step {
constexpr uint8_t kChooseKeyPrompt = 5;
constexpr uint8_t kKeyChoice = 6;
constexpr uint8_t kName = 7;
constexpr uint8_t kPrice1 = 8;
constexpr uint8_t kPrice3 = 10;
constexpr uint8_t kPrintMode = 11;
constexpr uint8_t kCounter = 12;
constexpr uint8_t kCombinationName = 13;
constexpr uint8_t kCombinationPrice = 14;
constexpr uint8_t kCombinationPrint = 15;
constexpr uint8_t kStay = 16;  // as the next step: the current step goes on
constexpr uint8_t kRest = 17;  // no dialogue in progress
}  // namespace step

constexpr unsigned kKeys = static_cast<unsigned>(prog::kKeyCount);
constexpr unsigned kArticles = static_cast<unsigned>(prog::kArticleCount);
static_assert(kKeys == kArticles, "a key without an article offers the article of its index");

constexpr uint8_t kNameLimit = 27;
constexpr uint8_t kPriceLimit = 6;
constexpr uint8_t kCounterLimit = 2;
constexpr uint8_t kPrintModeLimit = 1;
constexpr uint16_t kNoPrice = 65535;
constexpr uint8_t kCounters = 30;
constexpr char kNoText[] = "--------------------";

// The print mode as it is programmed: 0 no voucher, 1 one voucher per
// unit, 2 one collective voucher.
constexpr unsigned kPrintNone = 0;
constexpr unsigned kPrintCollective = 2;

// ---- the article being edited ------------------------------------------------

// The article on the chosen key; a key without an article offers the
// article of the same index for a new article. It is read from the key map
// each time, so that an article key pressed during a price entry cannot
// change the article being edited.
unsigned EditedArticle() {
  const unsigned position = Run().keyPosition % kKeys;
  const unsigned onKey = ProgrammingBytes(prog::kKeyMap)[position];
  return onKey < kArticles ? onKey : position;
}

uint8_t* Edited() { return ArticleBytes(EditedArticle()); }
bool EditedIsActive() { return Edited()[art::kActive] == 1; }
bool EditedHasCombination() { return Edited()[art::kHasCombination] == 1; }

bool HasCombination(const uint8_t* article) { return article[art::kHasCombination] == 1; }

// The text typed in the text line, NUL-terminated at the cursor.
const uint8_t* TypedText() { return Run().textLine.data() + Run().textStart; }
std::size_t TypedLength() { return static_cast<std::size_t>(Run().textCursor - Run().textStart); }

// A text field of 28 bytes := the typed text (at most 27 characters).
void StoreTypedText(uint8_t* field) {
  const std::size_t length = TypedLength() < prog::kTextSize - 1 ? TypedLength() : prog::kTextSize - 1;
  std::memset(field, 0, prog::kTextSize);
  std::memcpy(field, TypedText(), length);
}

void ShowTextInTextLine(const uint8_t* text) {
  RunState& run = Run();
  run.textLine.fill(0);
  std::memcpy(run.textLine.data(), text, DeviceTextLength(text, prog::kTextSize - 1));
}

void CopyToLine1(const uint8_t* text) {
  RunState& run = Run();
  run.line1.fill(0);
  std::memcpy(run.line1.data(), text, DeviceTextLength(text, 20));
}

uint16_t TotalsSoldAtLevel(unsigned article, unsigned level) {
  LoadArea(Area::CounterEntry, op::kTotalsOperator, article, level);
  return LoadU16(CounterEntryBytes(op::kTotalsOperator, article, level));
}

// ---- the key choice --------------------------------------------------------------

void ShowChooseKeyPrompt() {
  const RunState& run = Run();
  char text[24];
  std::snprintf(text, sizeof text, "W\xE1HLE TASTE (%c %c)", run.keyLetters[0], run.keyLetters[1]);
  SetLine1("ARTIKEL\xE1NDERUNG");
  SetLine2(text);
}

// Step 5.
void PromptForKey() {
  RunState& run = Run();
  run.textEntryOn = 0;
  run.nextArticleStep = step::kKeyChoice;
  run.articleOfKey = prog::kNoArticle;
  ShowChooseKeyPrompt();
}

// The prompt names the last chosen key of the first row ("A" to "N") and of
// the other keys; the umlaut keys are shown with their PC letters.
void RememberKeyLetter(uint8_t code) {
  auto& letters = Run().keyLetters;
  if (code >= 'A' && code <= 'N') {
    letters[0] = code;
  } else if (code == key::kShift) {
    letters[0] = '^';
  } else if (code == '[') {
    letters[1] = 0xC4;
  } else if (code == '\\') {
    letters[1] = 0xD6;
  } else if (code == ']') {
    letters[1] = 0xDC;
  } else if (code == key::kBar) {
    letters[1] = '_';
  } else {
    letters[1] = code;
  }
}

// Step 6: only an article key chooses; every other key waits.
void ChooseKey() {
  RunState& run = Run();
  const uint8_t code = run.key;
  run.key = 0;
  if (!IsArticleKey(code)) return;
  run.keyPosition = static_cast<uint8_t>(code - key::kFirstArticle);
  RememberKeyLetter(code);
  ClearEntry();
  DeriveConfiguration();
  run.nextArticleStep = step::kName;
}

// The article leaves its key; the dialogue returns to the key choice.
void TakeArticleOffKey() {
  Edited()[art::kActive] = 0;
  ProgrammingBytes(prog::kKeyMap)[Run().keyPosition % kKeys] = prog::kNoArticle;
  ShowChooseKeyPrompt();
  RefreshDisplay();
  Run().nextArticleStep = step::kChooseKeyPrompt;
}

// ---- step 7: the name ---------------------------------------------------------------

// The key (1 to 30) of another active article named like the typed text,
// or 0 when the name is free.
unsigned KeyOfNamesake() {
  const unsigned edited = EditedArticle();
  const uint8_t* keyMap = ProgrammingBytes(prog::kKeyMap);
  for (unsigned k = 0; k < kKeys; ++k) {
    const unsigned a = keyMap[k];
    if (a >= kArticles || a == edited) continue;
    const uint8_t* other = ArticleBytes(a);
    if (other[art::kActive] == 1 && !TextsDiffer(other + art::kName, TypedText(), prog::kTextSize)) return k + 1;
  }
  return 0;
}

void ShowNameInUse(unsigned keyNumber) {
  char text[24];
  std::snprintf(text, sizeof text, "AUF TASTE %u", keyNumber);
  SetLine1("ARTIKEL SCHON");
  SetLine2(text);
  ShowNow();
}

void TakeName() {
  RunState& run = Run();
  if (const unsigned keyNumber = KeyOfNamesake(); keyNumber != 0) {
    ShowNameInUse(keyNumber);
    run.nextArticleStep = step::kChooseKeyPrompt;
    return;
  }
  StoreTypedText(Edited() + art::kName);
  CopyToLine1(Edited() + art::kName);
  run.articleChanged = 1;
  run.nextArticleStep = step::kPrice1;
}

void EditName() {
  RunState& run = Run();
  if (run.nextArticleStep != step::kStay) {
    run.textStart = 0;
    ResetTextCursor();
  }
  run.entryLimit = kNameLimit;
  run.lettersAllowed = 1;
  TextEntry();
  switch (run.textStatus) {
    case TextStatus::EmptyText:
      SetLine1("GEBE ARTIKELNAME EIN");
      if (EditedIsActive()) {
        ShowTextInTextLine(Edited() + art::kName);
      } else {
        ShowTextInTextLine(reinterpret_cast<const uint8_t*>(kNoText));
      }
      break;
    case TextStatus::Text: TakeName(); break;
    case TextStatus::EnterEmpty:
      if (EditedIsActive()) {
        run.articleChanged = 1;
        run.nextArticleStep = step::kPrice1;
      } else {
        run.nextArticleStep = step::kChooseKeyPrompt;
      }
      break;
    case TextStatus::DeleteWord:
    case TextStatus::BlankText: TakeArticleOffKey(); break;
    case TextStatus::Back: run.nextArticleStep = step::kChooseKeyPrompt; break;
    default: break;
  }
}

// ---- combination items shared by name ------------------------------------------------

// Every other article that carries a combination of the remembered name
// takes this article's combination: one combination item, shared by name.
void ShareCombinationWithNamesakes() {
  const RunState& run = Run();
  // An empty name is no combination, so it has no namesakes.
  if (run.rememberedCombination[0] == 0) return;
  const unsigned edited = EditedArticle();
  const uint8_t* source = ArticleBytes(edited);
  const uint16_t price = LoadU16(CombinationPriceBytes(edited));
  for (unsigned a = 0; a < kArticles; ++a) {
    if (a == edited) continue;
    uint8_t* other = ArticleBytes(a);
    if (!HasCombination(other) ||
        TextsDiffer(other + art::kCombinationName, run.rememberedCombination.data(), prog::kTextSize)) {
      continue;
    }
    WriteTripleU16(CombinationPriceBytes(a), price);
    std::memcpy(other + art::kCombinationName, source + art::kCombinationName, prog::kTextSize);
    other[art::kCombinationFlags] = source[art::kCombinationFlags];
  }
}

// ---- steps 8 to 10 and 14: prices -------------------------------------------------

bool IsCombinationStep(uint8_t s) { return s == step::kCombinationPrice; }

// The price the step edits as line 2 shows it: "  ---.--" when it is not set.
void ShowCurrentPrice(uint8_t s) {
  const unsigned a = EditedArticle();
  char text[32];
  bool set;
  uint16_t price;
  if (IsCombinationStep(s)) {
    price = LoadU16(CombinationPriceBytes(a));
    set = price != kNoPrice;
    std::snprintf(text, sizeof text, "PREIS      ");
  } else {
    const unsigned level = static_cast<unsigned>(s - step::kPrice1);
    price = LoadU16(PriceBytes(a, level));
    set = EditedIsActive() && ((unsigned{Edited()[art::kValidPrices]} >> level) & 1u) != 0;
    std::snprintf(text, sizeof text, "PREIS %u    ", level + 1);
  }
  if (set) {
    FormatAmount(price);
    std::strncat(text, reinterpret_cast<const char*>(Run().amountText.data()), sizeof text - std::strlen(text) - 1);
  } else {
    std::strncat(text, "  ---.--", sizeof text - std::strlen(text) - 1);
  }
  SetLine2(text);
}

// Printed when a price that has already been sold starts to change: the
// sales figures of the level no longer show one price.
void PrintSoldArticleWarning() {
  PrintText("ACHTUNG");
  PrintText("DER ARTIKEL WURDE BEREITS");
  PrintText("VERKAUFT. WIRD SEIN PREIS");
  PrintText("GE\xE1NDERT IST DIE KORREKTE");
  PrintText("BERECHNUNG DES UMSATZES");
  PrintText("NICHT MEHR M\xEFGLICH.");
  PrintReceiptFoot();
}

void WarnWhenSold(unsigned level) {
  RunState& run = Run();
  if (run.articleChanged != 1 || TotalsSoldAtLevel(EditedArticle(), level) == 0) return;
  run.articleChanged = 0;
  PrintSoldArticleWarning();
}

// A new article's first price puts it on its key with that price at all
// three levels.
void PlaceNewArticle(uint16_t price) {
  const unsigned a = EditedArticle();
  uint8_t* article = ArticleBytes(a);
  *ProgrammingBytes(prog::kDataPresent) = 1;
  article[art::kActive] = 1;
  article[art::kCounter] = 0;
  ProgrammingBytes(prog::kKeyMap)[Run().keyPosition % kKeys] = static_cast<uint8_t>(a);
  for (unsigned level = 0; level < 3; ++level) WriteTripleU16(PriceBytes(a, level), price);
  DeriveConfiguration();
}

// Price l := price. A level that has sold notes the change in the warning
// byte and the article's flags. Levels 2 and 3 count as having a price of
// their own only when it differs from price 1.
void TakeLevelPrice(unsigned level, uint16_t price) {
  const unsigned a = EditedArticle();
  uint8_t* article = ArticleBytes(a);
  if (TotalsSoldAtLevel(a, level) != 0) {
    uint8_t& warning = *ProgrammingBytes(prog::kPriceChangeWarning);
    warning = static_cast<uint8_t>(warning | (1u << level));
    article[art::kFlags] = static_cast<uint8_t>(article[art::kFlags] | (1u << (5 + level)));
  }
  WriteTripleU16(PriceBytes(a, level), price);
  const unsigned bit = 1u << level;
  if (level != 0 && price == LoadU16(PriceBytes(a, 0))) {
    article[art::kValidPrices] = static_cast<uint8_t>(article[art::kValidPrices] & ~bit);
  } else {
    article[art::kValidPrices] = static_cast<uint8_t>(article[art::kValidPrices] | bit);
  }
  Run().configurationPending = 1;
}

void TakePrice(uint8_t s) {
  RunState& run = Run();
  run.articleChanged = 1;
  const uint32_t amount = EntryAmount();
  if (amount > kLargestPrice) {
    SetLine2("ZAHL ZU GROSS");
    ShowNow();
    // The refused price is gone; the next digit starts a new one.
    ClearEntry();
    return;
  }
  const auto price = static_cast<uint16_t>(amount);
  if (IsCombinationStep(s)) {
    WriteTripleU16(CombinationPriceBytes(EditedArticle()), price);
    ShareCombinationWithNamesakes();
    run.nextArticleStep = step::kCombinationPrint;
    return;
  }
  if (s == step::kPrice1 && !EditedIsActive()) PlaceNewArticle(price);
  TakeLevelPrice(static_cast<unsigned>(s - step::kPrice1), price);
  run.nextArticleStep = static_cast<uint8_t>(s + 1);
}

void EditPrice(uint8_t s) {
  RunState& run = Run();
  if (run.nextArticleStep != step::kStay) {
    ClearEntry();
    CopyToLine1(IsCombinationStep(s) ? Edited() + art::kCombinationName : Edited() + art::kName);
  }
  run.entryLimit = kPriceLimit;
  NumberEntry();
  switch (run.numberStatus) {
    case NumberStatus::Empty:
    case NumberStatus::Cleared: ShowCurrentPrice(s); break;
    case NumberStatus::Typing:
      if (!IsCombinationStep(s)) WarnWhenSold(static_cast<unsigned>(s - step::kPrice1));
      break;
    case NumberStatus::Cancelled: run.nextArticleStep = static_cast<uint8_t>(s - 1); break;
    case NumberStatus::Entered: TakePrice(s); break;
    case NumberStatus::EnterEmpty:
      if (IsCombinationStep(s)) {
        run.nextArticleStep = step::kCombinationPrint;
      } else if (!EditedIsActive()) {
        // A new article without a first price does not stay on the key.
        TakeArticleOffKey();
      } else {
        run.nextArticleStep = static_cast<uint8_t>(s + 1);
      }
      break;
  }
}

// ---- steps 11 and 15: voucher printing ---------------------------------------------

uint8_t& PrintFlagsOf(uint8_t s) { return Edited()[s == step::kPrintMode ? art::kFlags : art::kCombinationFlags]; }

unsigned ShownPrintMode(uint8_t flags) {
  if ((flags & art::kFlagNoVoucher) != 0) return kPrintNone;
  if ((flags & art::kFlagCollective) != 0) return kPrintCollective;
  return 1;
}

void ShowPrintModeQuestion(uint8_t s) {
  char text[32];
  const unsigned shown = ShownPrintMode(PrintFlagsOf(s));
  if (s == step::kPrintMode) {
    SetLine1("BONDRUCK 2(SAMMEL)");
    std::snprintf(text, sizeof text, "1(EINZEL) 0(KEINE) %u", shown);
  } else {
    SetLine1("KOMBIBONS DRUCKEN?");
    std::snprintf(text, sizeof text, "1(JA) ODER 0(NEIN) %u", shown);
  }
  SetLine2(text);
}

// 0 prints no voucher; 2 one collective voucher (not for a combination
// item); any other value one voucher per unit.
void TakePrintMode(uint8_t s, unsigned value) {
  uint8_t& flags = PrintFlagsOf(s);
  flags = static_cast<uint8_t>(flags & ~(art::kFlagNoVoucher | art::kFlagCollective));
  if (value == kPrintNone) {
    flags = static_cast<uint8_t>(flags | art::kFlagNoVoucher);
  } else if (value == kPrintCollective && s == step::kPrintMode) {
    flags = static_cast<uint8_t>(flags | art::kFlagCollective);
  }
}

void LeavePrintMode(uint8_t s) {
  if (s == step::kPrintMode) {
    Run().nextArticleStep = step::kCounter;
  } else {
    ShareCombinationWithNamesakes();
    Run().nextArticleStep = step::kChooseKeyPrompt;  // the article is complete
  }
}

void EditPrintMode(uint8_t s) {
  RunState& run = Run();
  if (run.nextArticleStep != step::kStay) {
    ClearEntry();
    CopyToLine1(Edited() + art::kName);
  }
  run.entryLimit = kPrintModeLimit;
  NumberEntry();
  switch (run.numberStatus) {
    case NumberStatus::Empty:
    case NumberStatus::Cleared: ShowPrintModeQuestion(s); break;
    case NumberStatus::Cancelled:
      run.nextArticleStep = s == step::kPrintMode ? step::kPrice3 : step::kCombinationPrice;
      break;
    case NumberStatus::Entered:
      TakePrintMode(s, run.enteredNumber);
      LeavePrintMode(s);
      break;
    case NumberStatus::EnterEmpty: LeavePrintMode(s); break;
    default: break;
  }
}

// ---- step 12: the counter ("Theke") ------------------------------------------------

void ShowCurrentCounter() {
  char text[32];
  std::snprintf(text, sizeof text, "AUSGABETHEKE     %2u", Edited()[art::kCounter] + 1u);
  SetLine2(text);
}

void EditCounter() {
  RunState& run = Run();
  if (run.nextArticleStep != step::kStay) {
    ClearEntry();
    CopyToLine1(Edited() + art::kName);
  }
  run.entryLimit = kCounterLimit;
  NumberEntry();
  switch (run.numberStatus) {
    case NumberStatus::Empty:
    case NumberStatus::Cleared: ShowCurrentCounter(); break;
    case NumberStatus::Cancelled: run.nextArticleStep = step::kPrintMode; break;
    case NumberStatus::Entered:
      if (run.enteredNumber >= 1 && run.enteredNumber <= kCounters) {
        Edited()[art::kCounter] = static_cast<uint8_t>(run.enteredNumber - 1);
        run.nextArticleStep = step::kCombinationName;
      } else {
        ClearEntry();
        ShowCurrentCounter();
      }
      break;
    case NumberStatus::EnterEmpty: run.nextArticleStep = step::kCombinationName; break;
    default: break;
  }
}

// ---- step 13: the combination item ---------------------------------------------------

// The first other article, in index order, whose combination name begins
// with the typed name; 30 when there is none.
unsigned CombinationBeginningWithTypedName() {
  const unsigned edited = EditedArticle();
  for (unsigned a = 0; a < kArticles; ++a) {
    const uint8_t* other = ArticleBytes(a);
    if (a != edited && HasCombination(other) &&
        std::memcmp(other + art::kCombinationName, TypedText(), TypedLength()) == 0) {
      return a;
    }
  }
  return prog::kNoArticle;
}

void RememberCombination(const uint8_t* name) {
  auto& remembered = Run().rememberedCombination;
  remembered.fill(0);
  std::memcpy(remembered.data(), name, DeviceTextLength(name, prog::kTextSize - 1));
}

// A combination named like one that other articles carry already takes its
// price: the item is the same, so its price is too.
void TakeCombinationName() {
  RunState& run = Run();
  uint8_t* article = Edited();
  StoreTypedText(article + art::kCombinationName);
  if (const unsigned donor = CombinationBeginningWithTypedName(); donor != prog::kNoArticle) {
    WriteTripleU16(CombinationPriceBytes(EditedArticle()), LoadU16(CombinationPriceBytes(donor)));
    if (run.rememberedCombination[0] == 0) RememberCombination(article + art::kCombinationName);
  }
  article[art::kHasCombination] = 1;
  run.nextArticleStep = step::kCombinationPrice;
  ShareCombinationWithNamesakes();
  RememberCombination(article + art::kCombinationName);
}

void EditCombinationName() {
  RunState& run = Run();
  if (run.nextArticleStep != step::kStay) {
    run.textStart = 0;
    ResetTextCursor();
  }
  run.entryLimit = kNameLimit;
  run.lettersAllowed = 1;
  TextEntry();
  switch (run.textStatus) {
    case TextStatus::EmptyText:
      SetLine1("GEBE KOMBINAME EIN");
      if (EditedHasCombination()) {
        ShowTextInTextLine(Edited() + art::kCombinationName);
        RememberCombination(Edited() + art::kCombinationName);
      } else {
        run.rememberedCombination.fill(0);
        ShowTextInTextLine(reinterpret_cast<const uint8_t*>(kNoText));
      }
      break;
    case TextStatus::Text: TakeCombinationName(); break;
    case TextStatus::EnterEmpty:
      run.nextArticleStep = EditedHasCombination() ? step::kCombinationPrice : step::kChooseKeyPrompt;
      break;
    case TextStatus::DeleteWord:
    case TextStatus::BlankText:
      Edited()[art::kHasCombination] = 0;
      run.nextArticleStep = step::kChooseKeyPrompt;
      break;
    case TextStatus::Back: run.nextArticleStep = step::kCounter; break;
    default: break;
  }
}

// ---- the dialogue ----------------------------------------------------------------------

void RunArticleStep(uint8_t s) {
  switch (s) {
    case step::kChooseKeyPrompt: PromptForKey(); break;
    case step::kKeyChoice: ChooseKey(); break;
    case step::kName: EditName(); break;
    case step::kPrice1:
    case step::kPrice1 + 1:
    case step::kPrice3:
    case step::kCombinationPrice: EditPrice(s); break;
    case step::kPrintMode:
    case step::kCombinationPrint: EditPrintMode(s); break;
    case step::kCounter: EditCounter(); break;
    case step::kCombinationName: EditCombinationName(); break;
    default: break;  // at rest
  }
}

}  // namespace

void ArticleKeySelection() {
  RunState& run = Run();
  if (run.key == key::kReset) {
    // "Reset" has already left the function; the next cycle returns to idle.
    run.key = 0;
    ResetArticleDialogue();
    return;
  }
  // Two passes: a step that moves on shows the next step's prompt at once.
  for (int pass = 0; pass < 2; ++pass) {
    RunArticleStep(run.articleStep);
    if (run.nextArticleStep != step::kStay) run.articleStep = run.nextArticleStep;
  }
  run.nextArticleStep = step::kStay;
}

void ArticleFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    ResetArticleDialogue();
    run.keyLetters = {'A', 'O'};
    AskForCode(PinCode());
    return;
  }
  run.pendingSave = 102;
  run.mode = kModeKeySelection;
  run.nextArticleStep = step::kChooseKeyPrompt;
  ArticleKeySelection();
}

void ResetArticleDialogue() {
  Run().articleStep = step::kRest;
  Run().nextArticleStep = step::kStay;
}

}  // namespace ferli
