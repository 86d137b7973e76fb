// SPDX-License-Identifier: GPL-3.0-or-later
#include "macro_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

#include "article_programming.h"
#include "durable_file.h"
#include "fill.h"
#include "program_texts.h"
#include "programming_file.h"
#include "register_image.h"
#include "text_format.h"
#include "windows1252.h"

namespace ferli {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kPriceLevelTextSize = 14;  // 13 characters + NUL
constexpr unsigned kCounters = 30;
constexpr unsigned kNoPrice = 65535;  // a price level or combination without a price

// The symbols of the shifted article keys "A" to "P", in key order.
constexpr std::string_view kShiftedSymbols = "?!:=<>()&%#+-*/@";

// The words that make the text entry delete instead of taking a text, as
// they are typed ("LÖSCHEN" with the Ö key).
constexpr std::string_view kDeleteWords[] = {"DEL", "L\\SCHEN", "DEL^ALL"};

// A register text field up to its NUL, or all of it when it has none.
std::string_view FieldText(const uint8_t* field, std::size_t size) {
  return {reinterpret_cast<const char*>(field), DeviceTextLength(field, size)};
}

// An access code as it is typed: five digits. A configured value above
// 99999 is typed as the five digits of the code it stands for.
std::string TypedDigits(uint32_t code) {
  const unsigned digits = code < 100000u ? static_cast<unsigned>(code) : unsigned{TypedCode(code)};
  return FormatText("%05u", digits);
}

std::string Amount(unsigned cents) { return FormatText("%u.%02u", cents / 100u, cents % 100u); }

std::string RateText(uint32_t rate) {
  return FormatText("%lu.%04lu", static_cast<unsigned long>(rate / 10000u), static_cast<unsigned long>(rate % 10000u));
}

unsigned PriceOf(unsigned article, unsigned level) { return LoadU16(PriceBytes(article, level)); }

unsigned PrintModeOf(uint8_t flags) {
  if ((flags & art::kFlagNoVoucher) != 0) return 0;
  if ((flags & art::kFlagCollective) != 0) return 2;
  return 1;
}

// A typed text that the text entry takes as a text: not empty, not only
// blanks, not one of the delete words.
bool TakenAsText(const std::string& keys) {
  if (keys.find_first_not_of(static_cast<char>(key::kBar)) == std::string::npos) return false;
  for (const std::string_view word : kDeleteWords) {
    if (keys == word) return false;
  }
  return true;
}

namespace fd = texts::fields;
namespace mn = texts::macro_notices;
using texts::Fill;
using texts::Pc;

std::string Number(unsigned n) { return std::to_string(n); }

// A character that was left out, as the notice shows it.
std::string ShownChar(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return FormatText("\"%c\"", static_cast<char>(c));
  return FormatText("0x%02X", unsigned{c});
}

// The lines of the macro, and the notices of what it leaves out.
class MacroWriter {
 public:
  explicit MacroWriter(std::vector<std::string>* notices) : notices_(notices) {}

  void Line(const std::string& content) {
    text_ += content;
    text_ += kLineEnd;
  }
  void Notice(const std::string& field, const std::string& what) {
    if (notices_ != nullptr) notices_->push_back(field + ": " + what);
  }

  // The keys of a text field; each character the register cannot type is
  // named in a notice, once.
  std::string Typed(std::string_view text, const std::string& field) {
    std::string leftOut;
    std::string keys = EncodeMacroText(text, &leftOut);
    for (std::size_t i = 0; i < leftOut.size(); ++i) {
      const char c = leftOut[i];
      if (leftOut.find(c) < i) continue;  // each character once a field
      Notice(field, Fill(Pc<mn::kCharacterLeftOut>, {{"character", ShownChar(static_cast<uint8_t>(c))}}));
    }
    return keys;
  }

  // A heading or landlord line; an empty one is typed as "DEL", which
  // empties the line on the register.
  std::string LineOrDelete(const uint8_t* field, const std::string& name) {
    const std::string keys = Typed(FieldText(field, prog::kTextSize), name);
    return keys.empty() ? std::string("DEL") : keys;
  }

  void ArticleLine(unsigned k, unsigned a);
  void OperatorLines();
  void CurrencyLine(const std::string& pin);
  std::string Pin();

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::string>* notices_;
};

// The answers of the article dialogue for the article a on key k: the key,
// the name, the three prices ("e" alone keeps a level at price 1), the print
// mode, the counter and the combination item. The article dialogue takes a
// new article only with a name and a price 1; without them the article is
// left out, since the rest of its answers would reach the key choice.
void MacroWriter::ArticleLine(unsigned k, unsigned a) {
  const uint8_t* article = ArticleBytes(a);
  const std::string field = Fill(Pc<fd::kArticleOnKey>, {{"key", Number(k + 1)}});
  const std::string name = Typed(FieldText(article + art::kName, prog::kTextSize), field);
  const unsigned first = PriceOf(a, 0);
  if (!TakenAsText(name)) {
    Notice(field, std::string(Pc<mn::kArticleWithoutName>));
    return;
  }
  if (first > kLargestPrice) {
    Notice(field, Fill(Pc<mn::kFirstPrice>, {{"price", Amount(first)}}));
    return;
  }
  std::string line;
  line += static_cast<char>(key::kFirstArticle + k);
  line += ' ';
  line += name + "e";
  line += Amount(first) + "e";
  for (unsigned level = 1; level < 3; ++level) {
    // Enter alone leaves the level without a price of its own: so it is
    // for a level at price 1 and for one that has no price (65535). A
    // price the dialogue refuses would make the next answers slide.
    const unsigned price = PriceOf(a, level);
    if (price != first && price > kLargestPrice && price != kNoPrice) {
      Notice(field, Fill(Pc<mn::kLevelPrice>, {{"level", Number(level + 1)}, {"price", Amount(price)}}));
    }
    line += price == first || price > kLargestPrice ? std::string("e") : Amount(price) + "e";
  }
  line += FormatText("%ue", PrintModeOf(article[art::kFlags]));
  if (article[art::kCounter] < kCounters) {
    line += FormatText("%ue", article[art::kCounter] + 1u);
  } else {
    Notice(field, Fill(Pc<mn::kCounter>, {{"counter", Number(article[art::kCounter] + 1u)}}));
    line += 'e';
  }
  const std::string combinationField = Fill(Pc<fd::kCombinationOnKey>, {{"key", Number(k + 1)}});
  const std::string combination =
      article[art::kHasCombination] == 1
          ? Typed(FieldText(article + art::kCombinationName, prog::kTextSize), combinationField)
          : std::string();
  if (article[art::kHasCombination] == 1 && !TakenAsText(combination)) {
    Notice(combinationField, std::string(Pc<mn::kCombinationWithoutName>));
  }
  if (TakenAsText(combination)) {
    line += combination + "e";
    // Enter alone keeps the price the combination has: none on a cleared
    // register, or that of a namesake.
    const unsigned price = LoadU16(CombinationPriceBytes(a));
    if (price > kLargestPrice && price != kNoPrice) {
      Notice(combinationField, Fill(Pc<mn::kCombinationPrice>, {{"price", Amount(price)}}));
    }
    line += price > kLargestPrice ? std::string("e") : Amount(price) + "e";
    line += (article[art::kCombinationFlags] & art::kFlagNoVoucher) != 0 ? "0e" : "1e";
  } else {
    line += 'e';
  }
  Line(line);
}

// The answers of the operator dialogue for every operator that has a key.
// The dialogue stays on a field whose value it refuses, so an operator with
// such a value is left out. Reading the records passes them through the
// working slot 0, which gets its record back afterwards.
void MacroWriter::OperatorLines() {
  const auto kept = gImage.working.slots[0].record;
  for (unsigned o = 0; o < op::kOperators; ++o) {
    const uint8_t* record = OperatorRecordOf(o);
    const unsigned keyNumber = record[op::kKeyNumber];
    if (keyNumber < 1 || keyNumber > 31) continue;
    const std::string field = Fill(Pc<fd::kOperator>, {{"key", Number(keyNumber)}});
    const unsigned level = record[op::kDefaultPriceLevel];
    const unsigned mode = record[op::kOperatingMode];
    const unsigned privilege = record[op::kPrivilege];
    if (level > 2 || mode < 1 || mode > 2 || privilege > 1) {
      Notice(field, std::string(Pc<mn::kOperatorValues>));
      continue;
    }
    std::string name = Typed(FieldText(record + op::kName, op::kNameSize), field);
    if (!TakenAsText(name)) {
      // Enter alone keeps the name the register gives a new operator.
      Notice(field, Fill(Pc<mn::kOperatorWithoutName>, {{"key", Number(keyNumber)}}));
      name.clear();
    }
    Line(FormatText("%ue", keyNumber) + name + FormatText("e%ue%ue%ue", level + 1u, mode, privilege));
  }
  gImage.working.slots[0].record = kept;
}

// The answers of function 100: the two names, and the rate unless it is
// 1:1 (equal names end the function without it).
void MacroWriter::CurrencyLine(const std::string& pin) {
  const std::string base =
      Typed(FieldText(CurrencyName(0), prog::kCurrencyNameSize - 1), std::string(Pc<fd::kBaseCurrency>));
  const uint32_t rate = GetExchangeRate();
  std::string line = "l100e" + pin + "e" + base + "e";
  if (rate == 10000) {
    line += base + "e";
  } else {
    line += Typed(FieldText(CurrencyName(1), prog::kCurrencyNameSize - 1), std::string(Pc<fd::kSecondCurrency>)) + "e";
    line += RateText(rate) + "e";
  }
  Line(line);
}

// The register's PIN as it is typed: five digits, leading zeros included,
// since the PIN prompt takes exactly five. The prompt refuses 00000: the
// register then keeps its default PIN.
std::string MacroWriter::Pin() {
  const unsigned pin = GetPin();
  if (pin != 0) return FormatText("%05u", pin);
  const std::string kept = TypedDigits(ConfiguredAccessCodes().defaultPin);
  Notice(std::string(Pc<fd::kPin>), Fill(Pc<mn::kPin>, {{"pin", kept}}));
  return kept;
}

}  // namespace

uint8_t IsMacroChar(uint8_t c) {
  const bool counts = (c >= '.' && c <= '9') || (c >= 'A' && c <= '^') || (c >= 'a' && c <= 'x') || c == kMacroComment;
  return counts ? c : 0;
}

std::string EncodeMacroText(std::string_view text, std::string* leftOut) {
  std::string keys;
  keys.reserve(2 * text.size());
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == 0) break;
    if (c == ' ') {
      keys += static_cast<char>(key::kBar);
    } else if (c == kDeviceAUmlaut) {
      keys += '[';
    } else if (c == kDeviceOUmlaut) {
      keys += '\\';
    } else if (c == kDeviceUUmlaut) {
      keys += ']';
    } else if (c == kDeviceSharpS) {
      keys += "YS";
    } else if (c == 'Y') {
      keys += "YX";
    } else if (const std::size_t symbol = kShiftedSymbols.find(ch); symbol != std::string_view::npos) {
      keys += static_cast<char>(key::kShift);
      keys += static_cast<char>(key::kFirstArticle + symbol);
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') {
      keys += ch;
    } else if (leftOut != nullptr) {
      *leftOut += ch;
    }
  }
  return keys;
}

std::string MacroPathFor(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t point = path.find('.', nameStart);
  // A name without a point gets the extension added: the macro must never
  // be written over the programming-data file it was made from.
  if (point == std::string::npos) return path + ".tst";
  return path.substr(0, point) + ".tst";
}

std::string BuildProgrammingMacro(std::vector<std::string>* notices) {
  const AccessCodes& codes = ConfiguredAccessCodes();
  const std::string service = TypedDigits(codes.serviceCode);
  const std::string landlord = TypedDigits(codes.landlordCode);
  MacroWriter macro(notices);
  const std::string pin = macro.Pin();

  macro.Line("!\"l");
  macro.Line("lg145e" + service + "eeeee0.00ee0.00ee0.00el");
  macro.Line("l146e" + landlord + "e");
  macro.Line("lg145e" + service + "eeeee0.01ee0.01ee0.01el");
  macro.Line("l140e" + landlord + "e");
  for (unsigned k = 0; k < 3; ++k) {
    macro.Line(macro.LineOrDelete(LandlordText(k), Fill(Pc<fd::kLandlordText>, {{"n", Number(k + 1)}})) + "e");
  }
  // Clearing gave the register its default PIN; it becomes ours.
  macro.Line("l106e" + TypedDigits(codes.defaultPin) + "e" + pin + "e" + pin + "e");
  macro.CurrencyLine(pin);
  macro.Line("l101e" + pin + "e");
  for (unsigned k = 0; k < 3; ++k) {
    macro.Line(macro.LineOrDelete(HeadingLine(k), Fill(Pc<fd::kHeadingLine>, {{"n", Number(k + 1)}})) + "e");
  }
  macro.Line("l102e" + pin + "e");
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    const unsigned a = ArticleOnKey(k);
    if (a < prog::kArticleCount && ArticleBytes(a)[art::kActive] == 1) macro.ArticleLine(k, a);
  }
  macro.Line("l");
  // 103 is no function of this register; a register that has one takes
  // the VAT rate here.
  macro.Line("l103e" + pin + "e" + Amount(GetVatPercent()) + "e");
  macro.Line("l104e" + pin + "e");
  macro.OperatorLines();
  macro.Line("l");
  macro.Line("l105e" + pin + "e" + Amount(GetCommission()) + "e");
  macro.Line("l107e" + pin + "e");
  for (unsigned level = 0; level < 3; ++level) {
    // Blanks alone are no price-level text: the function would ask again.
    const std::string field = Fill(Pc<fd::kPriceLevelText>, {{"n", Number(level + 1)}});
    std::string keys = macro.Typed(FieldText(PriceLevelText(level), kPriceLevelTextSize), field);
    if (!keys.empty() && !TakenAsText(keys)) {
      macro.Notice(field, std::string(Pc<mn::kPriceLevelText>));
      keys.clear();
    }
    macro.Line(keys + "e");
  }
  macro.Line("h");
  macro.Line("l108e" + pin + "e");
  macro.Line(FormatText("%ue%ue%ue%uel", AutoPrintListSetting() ? 1u : 0u, FreeReceiptsSetting() ? 1u : 0u,
                        ShowSumSetting() ? 1u : 0u, TurboModeSetting() ? 1u : 0u));
  macro.Line("l124e");
  macro.Line("l");
  macro.Line("l126e" + pin + "e");
  macro.Line(macro.Typed(FieldText(TaxNumberText(), prog::kTextSize), std::string(Pc<fd::kTaxNumber>)) + "e");
  macro.Line("$");
  return macro.Text();
}

bool WriteProgrammingMacro(const std::string& path, std::vector<std::string>* notices) {
  return ReplaceFileAtomically(path, BuildProgrammingMacro(notices));
}

namespace {

// The extension of the file name, lower case; empty without one.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t point = path.find_last_of('.');
  if (point == std::string::npos || point < nameStart) return {};
  std::string extension = path.substr(point + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Tab, line feed and carriage return are the only control bytes of a text.
bool MacroHoldsByte(uint8_t c) { return c >= 0x20 ? c != 0x7F : (c == '\t' || c == '\n' || c == '\r'); }

}  // namespace

MacroFileCheck CheckMacroBytes(const std::vector<uint8_t>& bytes) {
  MacroFileCheck check;
  // A byte that no macro holds says more than the length: data are no text.
  if (const auto bad = std::find_if_not(bytes.begin(), bytes.end(), MacroHoldsByte); bad != bytes.end()) {
    check.problem = MacroFileProblem::kNotKeys;
    check.offset = static_cast<uint64_t>(bad - bytes.begin());
    check.byte = *bad;
  } else if (bytes.size() > kMacroFileLimit) {
    check.problem = MacroFileProblem::kTooLong;
  }
  return check;
}

MacroFileCheck ReadMacroFile(const std::string& path, std::vector<uint8_t>& bytes) {
  MacroFileCheck check;
  bytes.clear();
  if (ClassifyFile(path) == kFileReadout) {
    check.problem = MacroFileProblem::kReadout;
    return check;
  }
  if (ExtensionOf(path) == "fer") {
    check.problem = MacroFileProblem::kProgrammingData;
    return check;
  }
  // One byte more than a macro may hold tells a longer file.
  switch (ReadRegularFile(path, bytes, kMacroFileLimit + 1)) {
    case FileReading::kRead: break;
    case FileReading::kNotRegular: check.problem = MacroFileProblem::kNotRegular; return check;
    case FileReading::kCannotOpen:
    case FileReading::kTooLong:
    case FileReading::kReadError: check.problem = MacroFileProblem::kUnreadable; return check;
  }
  return CheckMacroBytes(bytes);
}

MacroFileCheck CheckMacroFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  return ReadMacroFile(path, bytes);
}

void PlayMacroBytes(const std::vector<uint8_t>& bytes, const std::function<void(uint8_t)>& playKey) {
  bool comment = false;
  for (const uint8_t byte : bytes) {
    const uint8_t k = IsMacroChar(byte);
    if (k == kMacroComment) {
      comment = !comment;
    } else if (!comment && k != 0) {
      playKey(k);
    }
  }
}

bool PlayMacroFile(const std::string& path, const std::function<void(uint8_t)>& playKey) {
  std::vector<uint8_t> bytes;
  if (ReadMacroFile(path, bytes).problem != MacroFileProblem::kNone) return false;
  PlayMacroBytes(bytes, playKey);
  return true;
}

}  // namespace ferli
