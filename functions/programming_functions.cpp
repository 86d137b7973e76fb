// SPDX-License-Identifier: GPL-3.0-or-later
#include "programming_functions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "device_text.h"
#include "display.h"
#include "entry_routines.h"
#include "function_protocol.h"
#include "memory_areas.h"
#include "printer.h"
#include "programming_accessors.h"
#include "register_state.h"

namespace ferli {

namespace {

constexpr char kEmptyLine[] = "--------------------";
constexpr uint8_t kLettersAllowed = 1;
constexpr uint8_t kDigitsOnly = 2;
constexpr std::size_t kLineWidth = 20;

// ---- helpers -------------------------------------------------------------------------

// The text typed behind the text start, NUL-terminated at the cursor.
const uint8_t* TypedText() { return Run().textLine.data() + Run().textStart; }
std::size_t TypedLength() {
  const RunState& run = Run();
  return run.textCursor > run.textStart ? static_cast<std::size_t>(run.textCursor - run.textStart) : 0;
}

// A text field of size bytes := the typed text, NUL-filled behind it.
void StoreTypedText(uint8_t* field, std::size_t size) {
  std::memset(field, 0, size);
  std::memcpy(field, TypedText(), std::min(TypedLength(), size - 1));
}

// The text line := a register text field of size bytes.
void ShowInTextLine(const uint8_t* text, std::size_t size) {
  RunState& run = Run();
  run.textLine.fill(0);
  std::memcpy(run.textLine.data(), text, DeviceTextLength(text, std::min(size - 1, run.textLine.size() - 1)));
}

void CopyToLine1(const uint8_t* text, std::size_t size) {
  RunState& run = Run();
  run.line1.fill(0);
  std::memcpy(run.line1.data(), text, DeviceTextLength(text, std::min(size, kLineWidth)));
}

uint8_t* PinBytes() { return gImage.working.pinArea.data() + (mem::kPin - mem::kPinArea); }

// ---- 100 currencies and exchange rate -----------------------------------------------------

namespace currency {
constexpr uint8_t kBase = 0;
constexpr uint8_t kRate = 2;
constexpr uint8_t kDone = 3;
constexpr uint8_t kNameStart = 17;  // the name stands at 17..19 of "EINGABE:"
constexpr uint8_t kRateStart = 5;
constexpr uint8_t kNameLimit = 3;
constexpr uint8_t kRateLimit = 20;
constexpr uint32_t kOneToOne = 10000;
}  // namespace currency

// "EINGABE:" with the current name at its end; the typed name replaces it.
void ShowCurrencyNameStep(unsigned which) {
  RunState& run = Run();
  run.textStart = currency::kNameStart;
  SetLine1(which == currency::kBase ? "NEUE BASISW\xE1HRUNG?" : "NEUE ZWEITW\xE1HRUNG?");
  run.textLine.fill(0);
  std::memset(run.textLine.data(), ' ', kLineWidth);
  std::memcpy(run.textLine.data(), "EINGABE:", 8);
  const uint8_t* name = CurrencyName(which);
  std::memcpy(run.textLine.data() + currency::kNameStart, name, DeviceTextLength(name, currency::kNameLimit));
  ResetTextCursor();
}

// Two equal names mean there is no second currency: the rate is 1:1 and the
// function ends without asking for it.
void ShowRateStep() {
  RunState& run = Run();
  if (!TextsDiffer(CurrencyName(0), CurrencyName(1), prog::kCurrencyNameSize)) {
    SetExchangeRate(currency::kOneToOne);
    SaveArea(Area::ExchangeRate);
    EndFunction();
    return;
  }
  run.textStart = currency::kRateStart;
  SetLine1("KURS \xE1NDERN?");
  const uint32_t rate = GetExchangeRate();
  char text[32];
  std::snprintf(text, sizeof text, "KURS    %lu.%04lu", static_cast<unsigned long>(rate / 10000u),
                static_cast<unsigned long>(rate % 10000u));
  SetDeviceText(run.textLine.data(), run.textLine.size(), text);
  ResetTextCursor();
}

void ShowCurrencyStep() {
  const uint8_t step = Run().functionStep;
  if (step == currency::kRate) {
    ShowRateStep();
  } else {
    ShowCurrencyNameStep(step);
  }
}

// Takes the typed name or rate; false when the function has ended instead.
bool TakeCurrencyText() {
  const uint8_t step = Run().functionStep;
  if (step != currency::kRate) {
    StoreTypedText(CurrencyName(step), prog::kCurrencyNameSize);
    return true;
  }
  const uint32_t rate = ExchangeRateFromText(TypedText(), TypedLength());
  if (rate == 0) {
    ShowNotAllowed();
    EndFunction();
    return false;
  }
  SetExchangeRate(rate);
  SaveArea(Area::ExchangeRate);
  return true;
}

// ---- 101 receipt heading, 107 price-level texts, 140 landlord texts ------------------------

constexpr uint16_t kPriceLevelTextFunction = 107;
constexpr uint16_t kEndsAtOnceFunction = 126;
constexpr uint16_t kLandlordTextFunction = 140;
constexpr uint8_t kTextLines = 3;
constexpr uint8_t kLongTextLimit = 27;
constexpr uint8_t kPriceLevelTextLimit = 13;
constexpr std::size_t kPriceLevelTextField = 14;  // 13 characters + NUL; the level-used byte follows

struct TextField {
  uint8_t* bytes;
  std::size_t size;
};

TextField EditedTextLine() {
  const RunState& run = Run();
  const unsigned index = run.textIndex;
  switch (run.functionNumber) {
    case kPriceLevelTextFunction: return {PriceLevelText(index), kPriceLevelTextField};
    case kLandlordTextFunction: return {LandlordText(index), prog::kTextSize};
    default: return {HeadingLine(index), prog::kTextSize};
  }
}

// The current text of the line; the typed text replaces it.
void ShowTextLineStep() {
  RunState& run = Run();
  ResetTextCursor();
  const TextField line = EditedTextLine();
  if (line.bytes[0] == 0 && run.functionNumber != kPriceLevelTextFunction) {
    SetDeviceText(run.textLine.data(), run.textLine.size(), kEmptyLine);
  } else {
    ShowInTextLine(line.bytes, line.size);
  }
}

// ---- 104 operators ---------------------------------------------------------------------------

namespace opstep {
constexpr uint8_t kStart = 0;
constexpr uint8_t kKeyNumberPrompt = 1;
constexpr uint8_t kKeyNumber = 2;
constexpr uint8_t kChooseRecord = 3;
constexpr uint8_t kFields = 4;
}  // namespace opstep

namespace field {
constexpr uint8_t kName = 2;
constexpr uint8_t kPriceLevel = 3;
constexpr uint8_t kMode = 4;
constexpr uint8_t kPrivilege = 5;
}  // namespace field

constexpr uint8_t kOperatorListJob = 41;
constexpr uint8_t kNoOperator = 12;
constexpr uint8_t kHighestKeyNumber = 31;
constexpr uint8_t kKeyNumberLimit = 2;
constexpr uint8_t kOperatorNameLimit = 13;
constexpr uint8_t kOneDigit = 1;

uint8_t* EditedOperator() { return OperatorBytes(Run().operatorIndex); }
bool EditedHasKey() { return EditedOperator()[op::kKeyNumber] != op::kNoKey; }

// The first of the twelve operators whose key number is keyNumber, or 12.
uint8_t OperatorWithKey(uint8_t keyNumber) {
  for (uint8_t o = 0; o < op::kOperators; ++o) {
    LoadArea(Area::OperatorRecord, o);
    if (OperatorBytes(o)[op::kKeyNumber] == keyNumber) return o;
  }
  return kNoOperator;
}

// The loop of the function returns here after every operator.
void ShowKeyNumberStep() {
  RunState& run = Run();
  run.textEntryOn = 0;
  SetLine1("BEDIENERDATEN        104");
  SetLine2(
      "SCHL\xF5"
      "SSELNUMMER   --");
  ClearEntry();
  run.functionStep = opstep::kKeyNumber;
}

// Line 2 of a one-digit field: its prompt with the value, or "-" while the
// operator is being created and has no value yet.
void ShowFieldValue(const char* prompt, uint8_t value) {
  char text[32];
  if (EditedHasKey()) {
    std::snprintf(text, sizeof text, "%s%u", prompt, unsigned{value});
  } else {
    std::snprintf(text, sizeof text, "%s-", prompt);
  }
  SetLine2(text);
}

void ShowOperatorField() {
  RunState& run = Run();
  const uint8_t* record = EditedOperator();
  switch (run.operatorField) {
    case field::kName:
      SetLine1("NAMEN \xE1NDERN?");
      ResetTextCursor();
      ShowInTextLine(record + op::kName, op::kNameSize);
      run.textEntryOn = 1;
      RefreshDisplay();
      break;
    case field::kPriceLevel:
      run.textEntryOn = 0;
      ClearEntry();
      CopyToLine1(record + op::kName, op::kNameSize);
      ShowFieldValue("PREISSTUFE         ", static_cast<uint8_t>(record[op::kDefaultPriceLevel] + 1u));
      break;
    case field::kMode:
      run.textEntryOn = 0;
      ClearEntry();
      SetLine1("(1)EINZEL (2)SAMMEL");
      ShowFieldValue("BETRIEBSMODUS      ", record[op::kOperatingMode]);
      break;
    case field::kPrivilege:
      run.textEntryOn = 0;
      ClearEntry();
      SetLine1("PREISSTUFE W\xE1HLBAR?");
      ShowFieldValue("1(JA) ODER 0(NEIN):", record[op::kPrivilege]);
      break;
    default: break;
  }
}

void GoToField(uint8_t next) {
  Run().operatorField = next;
  ShowOperatorField();
}

// Step 2: the key number names the operator to program.
void TakeKeyNumber() {
  RunState& run = Run();
  run.entryLimit = kKeyNumberLimit;
  NumberEntry();
  switch (run.numberStatus) {
    case NumberStatus::Entered: {
      const uint16_t number = run.enteredNumber;
      if (number == 0 || number > kHighestKeyNumber) {
        SetLine1("ZAHL 1 bis 31");
        ShowNow();
        EndFunction();
        return;
      }
      run.keyNumber = static_cast<uint8_t>(number);
      run.operatorIndex = OperatorWithKey(run.keyNumber);
      run.functionStep = opstep::kChooseRecord;
      ClearEntry();
      break;
    }
    case NumberStatus::EnterEmpty:
    case NumberStatus::Cancelled: EndFunction(); break;
    case NumberStatus::Cleared:
      SetLine2(
          "SCHL\xF5"
          "SSELNUMMER   --");
      break;
    default: break;
  }
}

// Step 3: a key number no operator has takes the first free record, which
// is named after the key until another name is typed.
void ChooseOperatorRecord() {
  RunState& run = Run();
  if (run.operatorIndex >= kNoOperator) {
    run.operatorIndex = OperatorWithKey(op::kNoKey);
    if (run.operatorIndex >= kNoOperator) {
      SetLine1("KONTEN BELEGT");
      ShowNow();
      EndFunction();
      return;
    }
  }
  SetLine1("NAMEN \xE1NDERN?");
  LoadArea(Area::OperatorRecord, run.operatorIndex);
  uint8_t* record = EditedOperator();
  if (!EditedHasKey()) {
    char name[16];
    std::snprintf(name, sizeof name, "BED %u", unsigned{run.keyNumber});
    SetDeviceText(record + op::kName, op::kNameSize, name);
    SaveArea(Area::OperatorRecord, run.operatorIndex);
  }
  ShowInTextLine(record + op::kName, op::kNameSize);
  run.textStart = 0;
  ResetTextCursor();
  run.operatorField = field::kName;
  run.functionStep = opstep::kFields;
}

// Every operator loses its key; each record is saved as it changes.
void RemoveAllOperators() {
  for (uint8_t o = 0; o < op::kOperators; ++o) {
    LoadArea(Area::OperatorRecord, o);
    OperatorBytes(o)[op::kKeyNumber] = op::kNoKey;
    SaveArea(Area::OperatorRecord, o);
  }
}

// Field 2. Returns false when the function has ended.
bool TakeOperatorName() {
  RunState& run = Run();
  uint8_t* record = EditedOperator();
  run.entryLimit = kOperatorNameLimit;
  run.lettersAllowed = kLettersAllowed;
  TextEntry();
  switch (run.textStatus) {
    case TextStatus::Back: EndFunction(); return false;
    case TextStatus::EmptyText: ShowInTextLine(record + op::kName, op::kNameSize); break;
    case TextStatus::Text:
      run.pendingSave = 104;
      StoreTypedText(record + op::kName, op::kNameSize);
      GoToField(field::kPriceLevel);
      break;
    case TextStatus::EnterEmpty:
      run.pendingSave = 104;
      GoToField(field::kPriceLevel);
      break;
    case TextStatus::DeleteWord:
    case TextStatus::BlankText:
      record[op::kKeyNumber] = op::kNoKey;
      ShowKeyNumberStep();
      break;
    case TextStatus::DeleteAllWord:
      RemoveAllOperators();
      EndFunction();
      return false;
    case TextStatus::Typing: break;
  }
  return true;
}

// Confirming the privilege completes the operator: only now does a new
// operator get its key number and the register ask for operator keys.
void CompleteOperator(uint8_t privilege) {
  RunState& run = Run();
  uint8_t* record = EditedOperator();
  run.operatorMode = 1;
  run.waitingForKey = 1;
  record[op::kPrivilege] = privilege;
  record[op::kKeyNumber] = run.keyNumber;
  SaveArea(Area::OperatorRecord, run.operatorIndex);
  run.pendingSave = 0;
  ShowKeyNumberStep();
}

// Fields 3 to 5, one digit each. Storno goes back a field; "Enter" with
// nothing typed keeps the value of an existing operator.
void TakeOperatorValue() {
  RunState& run = Run();
  uint8_t* record = EditedOperator();
  const uint8_t current = run.operatorField;
  run.entryLimit = kOneDigit;
  NumberEntry();
  const uint16_t value = run.enteredNumber;
  switch (run.numberStatus) {
    case NumberStatus::Cancelled: GoToField(static_cast<uint8_t>(current - 1)); return;
    case NumberStatus::Cleared: ShowOperatorField(); return;
    case NumberStatus::EnterEmpty:
      if (!EditedHasKey()) return;
      if (current == field::kPrivilege) {
        run.pendingSave = 0;
        ShowKeyNumberStep();
      } else {
        GoToField(static_cast<uint8_t>(current + 1));
      }
      return;
    case NumberStatus::Entered: break;
    default: return;
  }
  if (current == field::kPriceLevel) {
    if (value >= 1 && value <= 3) {
      record[op::kDefaultPriceLevel] = static_cast<uint8_t>(value - 1);
      GoToField(field::kMode);
    } else {
      ShowOperatorField();
      SetLine1("WERT VON 1 BIS 3");
      ShowNow();
    }
  } else if (current == field::kMode) {
    if (value == 1 || value == 2) {
      record[op::kOperatingMode] = static_cast<uint8_t>(value);
      GoToField(field::kPrivilege);
    } else {
      ShowOperatorField();
    }
  } else if (value <= 1) {
    CompleteOperator(static_cast<uint8_t>(value));
  } else {
    ShowOperatorField();
  }
}

// Step 4: the operator is loaded before and saved after every key.
void TakeOperatorField() {
  RunState& run = Run();
  if (run.operatorIndex >= kNoOperator) {
    EndFunction();
    return;
  }
  const uint8_t o = run.operatorIndex;
  LoadArea(Area::OperatorRecord, o);
  if (run.operatorField == field::kName) {
    if (!TakeOperatorName()) return;
  } else if (run.operatorField >= field::kPriceLevel && run.operatorField <= field::kPrivilege) {
    TakeOperatorValue();
  } else {
    GoToField(field::kName);
  }
  SaveArea(Area::OperatorRecord, o);
}

// ---- 106 PIN ---------------------------------------------------------------------------------

namespace pinstep {
constexpr uint8_t kStart = 0;
constexpr uint8_t kNewPin = 1;
constexpr uint8_t kRepeat = 2;
}  // namespace pinstep

// Runs the PIN prompt with the current key. Returns true when five digits
// were completed; a prompt left early, and the code 00000, end the function.
bool PinCompleted() {
  RunState& run = Run();
  PinEntry();
  if (run.pinStatus == 2 && run.enteredNumber != 0) return true;
  if (run.pinStatus == 2 || run.receiptStarted == 0) EndFunction();
  return false;
}

// ---- 108 settings ----------------------------------------------------------------------------

struct Setting {
  const char* name;  // 15 characters
  bool yesNo;
  bool inSystemBlock;
  std::size_t offset;
  uint16_t lowest;
  uint16_t highest;
  bool triple;
};

constexpr std::array<Setting, 8> kSettings = {{
    {"AUTO DRUCKLISTE", true, false, prog::kAutoPrintList, 0, 1, false},
    {"GRATISBONS     ", true, false, prog::kFreeReceipts, 0, 1, false},
    {"SUMMENANZEIGE  ", true, false, prog::kShowSum, 0, 1, false},
    {"TURBOBETRIEB   ", true, false, prog::kTurboMode, 0, 1, false},
    {"DRUCKFARBE     ", false, true, sys::kPrintDarkness, 50, 100, false},
    {"SCHUBLADE      ", false, true, sys::kDrawer, 1, 1, false},
    {"TASTENABSTAND  ", false, true, sys::kKeySpacing, 72, 92, false},
    {"OPTIONEN       ", false, true, sys::kOptions, 0, 65535, true},
}};

constexpr uint8_t kUserSettings = 4;
constexpr uint8_t kLandlordSettings = 8;
constexpr uint8_t kServiceSettings = 7;
constexpr uint8_t kYesNoLimit = 1;
constexpr uint8_t kValueLimit = 3;

// The landlord's code opens all settings but "OPTIONEN" while the service
// flag is set; the PIN opens the four of the programming data.
uint8_t OfferedSettings() {
  const RunState& run = Run();
  if (run.enteredPin != LandlordCodeValue()) return kUserSettings;
  return run.serviceFlag != 0 ? kServiceSettings : kLandlordSettings;
}

uint8_t* SettingByte(const Setting& setting) {
  return setting.inSystemBlock ? SystemBytes(setting.offset) : ProgrammingBytes(setting.offset);
}

void StoreSetting(const Setting& setting, uint16_t value) {
  const auto byte = static_cast<uint8_t>(value & 0xFFu);
  if (setting.triple) {
    WriteTripleU8(SettingByte(setting), byte);
  } else {
    *SettingByte(setting) = byte;
  }
}

void ShowSetting(const Setting& setting) {
  char text[32];
  std::snprintf(text, sizeof text, setting.yesNo ? "1(JA) ODER 0(NEIN):%u" : "NEUER WERT:       %u",
                unsigned{*SettingByte(setting)});
  SetLine1(setting.name);
  SetLine2(text);
  Run().entryLimit = setting.yesNo ? kYesNoLimit : kValueLimit;
}

// One key of the settings dialogue. Returns true when the index or a value
// changed and the dialogue goes on, so the new state is shown at once.
bool TakeSettingKey() {
  RunState& run = Run();
  const uint8_t offered = OfferedSettings();
  if (run.settingIndex < 1 || run.settingIndex > offered) {
    EndFunction();
    return false;
  }
  const Setting& setting = kSettings[run.settingIndex - 1u];
  ShowSetting(setting);
  NumberEntry();
  switch (run.numberStatus) {
    case NumberStatus::Cancelled:
      if (run.settingIndex == 1) {
        EndFunction();
        return false;
      }
      --run.settingIndex;
      return true;
    case NumberStatus::Entered: {
      run.pendingSave = 108;
      const uint16_t value = run.enteredNumber;
      const bool accepted = value >= setting.lowest && value <= setting.highest;
      if (accepted) {
        StoreSetting(setting, value);
        if (setting.yesNo) ++run.settingIndex;
      }
      SaveArea(Area::SystemBlock);
      ClearEntry();
      if (run.settingIndex > offered) {
        EndFunction();
        return false;
      }
      return accepted;
    }
    case NumberStatus::EnterEmpty:
      ++run.settingIndex;
      if (run.settingIndex > offered) {
        EndFunction();
        return false;
      }
      return true;
    default: return false;
  }
}

}  // namespace

uint32_t ExchangeRateFromText(const uint8_t* text, std::size_t length) {
  // The first six characters (of at most seven typed) with a point behind a
  // short whole number and zeros up to six characters: "1.5" reads "1.5000".
  std::array<uint8_t, 8> chars{};
  std::size_t count = std::min<std::size_t>(length, 7);
  std::copy_n(text, count, chars.begin());
  const bool hasPoint = std::find(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(count), '.') !=
                        chars.begin() + static_cast<std::ptrdiff_t>(count);
  if (!hasPoint && count < 6) chars[count++] = '.';
  while (count < 6) chars[count++] = '0';
  const auto six = chars.begin() + 6;
  const auto point = std::find(chars.begin(), six, '.');

  // The digits without the point, read up to the first other character.
  uint64_t digits = 0;
  for (auto it = chars.begin(); it != six; ++it) {
    if (it == point) continue;
    if (*it < '0' || *it > '9') break;
    digits = digits * 10u + static_cast<uint64_t>(*it - '0');
  }
  // Five digits with the point at index p stand for units times 10^(p - 1);
  // six whole digits without a point stand for units.
  uint64_t rate = digits;
  if (point == six) {
    rate = digits * 10000u;
  } else if (point == chars.begin()) {
    rate = digits / 10u;
  } else {
    for (auto p = chars.begin() + 1; p != point; ++p) rate *= 10u;
  }
  return rate <= UINT32_MAX ? static_cast<uint32_t>(rate) : 0;
}

// 100: base currency, second currency, then the rate between them.
void CurrencyFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    run.functionStep = currency::kBase;
    AskForCode(PinCode());
    run.textStart = currency::kNameStart;
    ResetTextCursor();
    LoadArea(Area::ExchangeRate);
    return;
  }
  run.pendingSave = 100;
  uint8_t& step = run.functionStep;
  if (step >= currency::kDone) {
    EndFunction();
    return;
  }
  const bool rate = step == currency::kRate;
  run.entryLimit = rate ? currency::kRateLimit : currency::kNameLimit;
  run.lettersAllowed = rate ? kDigitsOnly : kLettersAllowed;
  TextEntry();
  switch (run.textStatus) {
    case TextStatus::Back:
      if (step == currency::kBase) {
        EndFunction();
        return;
      }
      --step;
      break;
    case TextStatus::EmptyText: break;
    case TextStatus::EnterEmpty: ++step; break;
    case TextStatus::Text:
      if (!TakeCurrencyText()) return;
      ++step;
      break;
    default: return;
  }
  if (step >= currency::kDone) {
    EndFunction();
    return;
  }
  ShowCurrencyStep();
}

// 101, 107, 140: three lines of text, one after the other. The price-level
// texts cannot be emptied: "LÖSCHEN" and blanks keep the text.
void TextLinesFunction() {
  RunState& run = Run();
  const uint16_t function = run.functionNumber;
  if (function == kEndsAtOnceFunction) {
    EndFunction();
    return;
  }
  const bool priceLevelTexts = function == kPriceLevelTextFunction;
  if (run.firstCall) {
    AskForCode(function == kLandlordTextFunction ? LandlordCodeValue() : PinCode());
    run.textLengthLimit = priceLevelTexts ? kPriceLevelTextLimit : kLongTextLimit;
    run.textIndex = 0;
    run.textStart = 0;
    ResetTextCursor();
    return;
  }
  run.pendingSave = function;
  if (run.textIndex >= kTextLines) {
    EndFunction();
    return;
  }
  SetLine1("NEUEN TEXT EINGEBEN?");
  run.entryLimit = run.textLengthLimit;
  run.lettersAllowed = kLettersAllowed;
  TextEntry();
  const TextField line = EditedTextLine();
  switch (run.textStatus) {
    case TextStatus::Back:
      if (run.textIndex == 0) {
        EndFunction();
        return;
      }
      --run.textIndex;
      break;
    case TextStatus::Text:
      StoreTypedText(line.bytes, line.size);
      ++run.textIndex;
      break;
    case TextStatus::BlankText:
      if (!priceLevelTexts) {
        StoreTypedText(line.bytes, line.size);
        ++run.textIndex;
      }
      break;
    case TextStatus::EnterEmpty: ++run.textIndex; break;
    case TextStatus::DeleteWord:
      if (!priceLevelTexts) std::memset(line.bytes, 0, line.size);
      ++run.textIndex;
      break;
    case TextStatus::EmptyText: break;
    case TextStatus::Typing:
    case TextStatus::DeleteAllWord: return;
  }
  if (run.textIndex >= kTextLines) {
    EndFunction();
    return;
  }
  ShowTextLineStep();
}

// 104: key number, then name, price level, operating mode and privilege of
// the operator with that key; then the next key number.
void OperatorFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    run.functionStep = opstep::kStart;
    AskForCode(PinCode());
    ClearEntry();
    return;
  }
  if (run.functionStep == opstep::kStart) {
    run.functionStep = opstep::kKeyNumberPrompt;
    if (IsDataPresent() && run.linkState == 0) RequestPrintJob(kOperatorListJob);
  }
  if (run.functionStep == opstep::kKeyNumberPrompt) ShowKeyNumberStep();
  if (run.functionStep == opstep::kKeyNumber) {
    TakeKeyNumber();
    if (run.mode == kModeIdle) return;
  }
  if (run.functionStep == opstep::kChooseRecord) {
    ChooseOperatorRecord();
    if (run.mode == kModeIdle) return;
  }
  if (run.functionStep == opstep::kFields) TakeOperatorField();
}

// 105: the commission in percent with two decimals, below 100 percent.
void CommissionFunction() {
  RunState& run = Run();
  SetLine1(FunctionTitle(105));
  if (run.firstCall) {
    run.functionStep = 0;
    AskForCode(PinCode());
    return;
  }
  const uint16_t commission = GetCommission();
  char text[32];
  std::snprintf(text, sizeof text, "PROZENT:      %2u.%02u", commission / 100u, commission % 100u);
  if (run.functionStep == 0) {
    run.pendingSave = 105;
    run.functionStep = 1;
    SetLine2(text);
    return;
  }
  run.entryLimit = 6;
  NumberEntry();
  switch (run.numberStatus) {
    case NumberStatus::Entered: {
      const uint32_t percent = EntryAmount();
      if (percent < 10000) SetCommission(static_cast<uint16_t>(percent));
      EndFunction();
      break;
    }
    case NumberStatus::EnterEmpty:
    case NumberStatus::Cancelled: EndFunction(); break;
    case NumberStatus::Cleared: SetLine2(text); break;
    default: break;
  }
}

// 106: the new PIN is typed twice. The master PIN opens it without the old
// PIN.
void ChangePinFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    run.functionStep = pinstep::kStart;
    ClearEntry();
    AskForCode(PinCode(), MasterPinCode());
    return;
  }
  run.pendingSave = 106;
  if (run.functionStep == pinstep::kStart) {
    run.functionStep = pinstep::kNewPin;
    SetLine1("NEUE GEHEIMZAHL?");
    ClearEntry();
    run.key = 0;
  }
  if (run.functionStep == pinstep::kNewPin) {
    if (!PinCompleted()) return;
    run.newPin = run.enteredNumber;
    run.functionStep = pinstep::kRepeat;
    SetLine1("BITTE WIEDERHOLEN");
    ClearEntry();
    run.key = 0;
  }
  if (run.functionStep != pinstep::kRepeat) {
    EndFunction();
    return;
  }
  if (!PinCompleted()) return;
  if (run.enteredNumber == run.newPin) {
    WriteTripleU16(PinBytes(), run.newPin);
  } else {
    SetLine1("EINGABE UNG\xF5LTIG");
    ShowNow();
  }
  EndFunction();
}

// 108: the settings one after the other; a yes/no answer moves on, a value
// setting stays until "Enter" with nothing typed.
void SettingsFunction() {
  RunState& run = Run();
  if (run.firstCall) {
    AskForCode(PinCode(), LandlordCodeValue());
    run.settingIndex = 1;
    return;
  }
  if (TakeSettingKey()) {
    run.key = 0;
    TakeSettingKey();
  }
}

}  // namespace ferli
