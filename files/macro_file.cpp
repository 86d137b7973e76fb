#include "macro_file.h"

#include <array>
#include <cstdio>
#include <memory>

#include "durable_file.h"
#include "register_image.h"
#include "text_format.h"

namespace ferli {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kPriceLevelTextSize = 14;  // 13 characters + NUL

// The symbols of the shifted article keys "A" to "P", in key order.
constexpr std::string_view kShiftedSymbols = "?!:=<>()&%#+-*/@";

// A register text field up to its NUL, or all of it when it has none.
std::string_view FieldText(const uint8_t* field, std::size_t size) {
  return {reinterpret_cast<const char*>(field), DeviceTextLength(field, size)};
}

// A heading or landlord line; an empty one is typed as "DEL", which empties
// the line on the register.
std::string LineOrDelete(const uint8_t* field) {
  return field[0] == 0 ? std::string("DEL") : EncodeMacroText(FieldText(field, prog::kTextSize));
}

// An access code as it is typed: five digits. A configured value above
// 99999 is typed as the five digits of the code it stands for.
std::string TypedDigits(uint32_t code) {
  const unsigned digits = code < 100000u ? static_cast<unsigned>(code) : unsigned{TypedCode(code)};
  return FormatText("%05u", digits);
}

// The register's PIN is typed as five digits, leading zeros included: the
// PIN prompt takes exactly five.
std::string PinDigits() { return FormatText("%05u", unsigned{GetPin()}); }

std::string Amount(unsigned cents) { return FormatText("%u.%02u", cents / 100u, cents % 100u); }

std::string RateText(uint32_t rate) {
  return FormatText("%lu.%04lu", static_cast<unsigned long>(rate / 10000u),
                    static_cast<unsigned long>(rate % 10000u));
}

unsigned PriceOf(unsigned article, unsigned level) { return LoadU16(PriceBytes(article, level)); }

unsigned PrintModeOf(uint8_t flags) {
  if ((flags & art::kFlagNoVoucher) != 0) return 0;
  if ((flags & art::kFlagCollective) != 0) return 2;
  return 1;
}

// The answers of the article dialogue for the article a on key k: the key,
// the name, the three prices ("e" alone keeps a level at price 1), the print
// mode, the counter and the combination item.
std::string ArticleLine(unsigned k, unsigned a) {
  const uint8_t* article = ArticleBytes(a);
  std::string line;
  line += static_cast<char>(key::kFirstArticle + k);
  line += ' ';
  line += EncodeMacroText(FieldText(article + art::kName, prog::kTextSize));
  line += 'e';
  const unsigned first = PriceOf(a, 0);
  line += Amount(first) + "e";
  for (unsigned level = 1; level < 3; ++level) {
    const unsigned price = PriceOf(a, level);
    line += price == first ? std::string("e") : Amount(price) + "e";
  }
  line += FormatText("%ue", PrintModeOf(article[art::kFlags]));
  line += FormatText("%ue", article[art::kCounter] + 1u);
  if (article[art::kHasCombination] == 1) {
    line += EncodeMacroText(FieldText(article + art::kCombinationName, prog::kTextSize));
    line += 'e';
    line += Amount(LoadU16(CombinationPriceBytes(a))) + "e";
    line += (article[art::kCombinationFlags] & art::kFlagNoVoucher) != 0 ? "0e" : "1e";
  } else {
    line += 'e';
  }
  return line;
}

// The answers of the operator dialogue for every operator that has a key.
// Reading the records passes them through the working slot 0, which gets
// its record back afterwards.
void AppendOperatorLines(std::string& text) {
  const auto kept = gImage.working.slots[0].record;
  for (unsigned o = 0; o < op::kOperators; ++o) {
    const uint8_t* record = OperatorRecordOf(o);
    const unsigned keyNumber = record[op::kKeyNumber];
    if (keyNumber < 1 || keyNumber > 31) continue;
    text += FormatText("%ue", keyNumber);
    text += EncodeMacroText(FieldText(record + op::kName, op::kNameSize));
    text += 'e';
    text += FormatText("%ue%ue%ue", record[op::kDefaultPriceLevel] + 1u, unsigned{record[op::kOperatingMode]},
                       unsigned{record[op::kPrivilege]});
    text += kLineEnd;
  }
  gImage.working.slots[0].record = kept;
}

// The answers of function 100: the two names as they are stored, and the
// rate unless it is 1:1 (equal names end the function without it).
std::string CurrencyLine(const std::string& pin) {
  const std::string_view base = FieldText(CurrencyName(0), prog::kCurrencyNameSize - 1);
  const uint32_t rate = GetExchangeRate();
  std::string line = "l100e" + pin + "e";
  line += base;
  line += 'e';
  if (rate == 10000) {
    line += base;
    line += 'e';
  } else {
    line += FieldText(CurrencyName(1), prog::kCurrencyNameSize - 1);
    line += 'e';
    line += RateText(rate) + "e";
  }
  return line;
}

}  // namespace

uint8_t IsMacroChar(uint8_t c) {
  const bool counts =
      (c >= '.' && c <= '9') || (c >= 'A' && c <= '^') || (c >= 'a' && c <= 'x') || c == kMacroComment;
  return counts ? c : 0;
}

std::string EncodeMacroText(std::string_view text) {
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
    } else {
      keys += ch;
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

std::string BuildProgrammingMacro() {
  const AccessCodes& codes = ConfiguredAccessCodes();
  const std::string service = TypedDigits(codes.serviceCode);
  const std::string landlord = TypedDigits(codes.landlordCode);
  const std::string pin = PinDigits();
  std::string text;
  auto line = [&text](const std::string& content) {
    text += content;
    text += kLineEnd;
  };

  line("!\"l");
  line("lg145e" + service + "eeeee0.00ee0.00ee0.00el");
  line("l146e" + landlord + "e");
  line("lg145e" + service + "eeeee0.01ee0.01ee0.01el");
  line("l140e" + landlord + "e");
  for (unsigned k = 0; k < 3; ++k) line(LineOrDelete(LandlordText(k)) + "e");
  // Clearing gave the register its default PIN; it becomes ours.
  line("l106e" + TypedDigits(codes.defaultPin) + "e" + pin + "e" + pin + "e");
  line(CurrencyLine(pin));
  line("l101e" + pin + "e");
  for (unsigned k = 0; k < 3; ++k) line(LineOrDelete(HeadingLine(k)) + "e");
  line("l102e" + pin + "e");
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    const unsigned a = ArticleOnKey(k);
    if (a < prog::kArticleCount && ArticleBytes(a)[art::kActive] == 1) line(ArticleLine(k, a));
  }
  line("l");
  // 103 is no function of this register; a register that has one takes
  // the VAT rate here.
  line("l103e" + pin + "e" + Amount(GetVatPercent()) + "e");
  line("l104e" + pin + "e");
  AppendOperatorLines(text);
  line("l");
  line("l105e" + pin + "e" + Amount(GetCommission()) + "e");
  line("l107e" + pin + "e");
  for (unsigned level = 0; level < 3; ++level) {
    line(EncodeMacroText(FieldText(PriceLevelText(level), kPriceLevelTextSize)) + "e");
  }
  line("h");
  line("l108e" + pin + "e");
  line(FormatText("%ue%ue%ue%uel", AutoPrintListSetting() ? 1u : 0u, FreeReceiptsSetting() ? 1u : 0u,
                  ShowSumSetting() ? 1u : 0u, TurboModeSetting() ? 1u : 0u));
  line("l124e");
  line("l");
  line("l126e" + pin + "e");
  line(EncodeMacroText(FieldText(TaxNumberText(), prog::kTextSize)) + "e");
  line("$");
  return text;
}

bool WriteProgrammingMacro(const std::string& path) {
  return ReplaceFileAtomically(path, BuildProgrammingMacro());
}

bool PlayMacroFile(const std::string& path, const std::function<void(uint8_t)>& playKey) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  std::array<uint8_t, 4096> chunk{};
  bool comment = false;
  for (;;) {
    const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get());
    for (std::size_t i = 0; i < count; ++i) {
      const uint8_t k = IsMacroChar(chunk[i]);
      if (k == kMacroComment) {
        comment = !comment;
      } else if (!comment && k != 0) {
        playKey(k);
      }
    }
    if (count < chunk.size()) break;
  }
  return true;
}

}  // namespace ferli
