/*
 * Turns the text of the operator dialog into a key number, and builds the German texts of the
 * short help and the about box. The dialog path runs from PresentChosenOperator through
 * ReadOperatorKeyEntry, so the register sees a key only after its text has passed. The help path
 * runs from ShowShortHelp through ShortHelpLines into the panel's list. No state is kept here
 * between calls.
 */
#include "small_commands.h"

#include <cctype>

#include "access_codes.h"
#include "register_link.h"
#include "register_panel.h"
#include "text_format.h"

namespace ferli {

namespace {

constexpr std::string_view kNoWholeNumber = "Geben Sie bitte eine ganze Zahl ein.";

// Where the manual is offered; line 3 of the short help shows it.
constexpr std::string_view kManualAddress = "README.md im Ordner des Programms";

// The cast matters for umlauts: char may be signed, and std::isspace and std::isdigit are
// undefined for negative values other than EOF.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Scans once from left to right: blanks, an optional sign, digits, blanks, end of text. " +7 "
// gives 7, "12a" and a lone "+" get the whole-number message, "-5" and "32" the range message.
OperatorKeyEntry ReadOperatorKeyEntry(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t digits = at;
  long long value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // The cap holds value at 10000009 or less, so it can't overflow, while the loop still walks
    // over the remaining digits; an overlong number thus gets the range message.
    if (value <= 1000000) value = value * 10 + (text[at] - '0');  // beyond that it is out of range anyway
  }
  const bool hasDigits = at > digits;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (!hasDigits || at != text.size()) return {std::nullopt, std::string(kNoWholeNumber)};
  if (negative) value = -value;
  // Tested on the long long before narrowing, since 257 cast to uint8_t would turn into 1.
  if (value < kFirstOperatorKey || value > kLastOperatorKey) {
    return {std::nullopt,
            FormatText("Geben Sie bitte eine ganze Zahl zwischen %d und %d ein.", kFirstOperatorKey, kLastOperatorKey)};
  }
  return {static_cast<uint8_t>(value), {}};
}

bool PresentChosenOperator(RegisterLink& link, std::string_view text, OperatorKeyEntry* entry) {
  OperatorKeyEntry read = ReadOperatorKeyEntry(text);
  // Taken before read is moved into entry, because the return value needs it afterwards.
  const bool valid = read.keyNumber.has_value();
  if (valid) link.PresentOperatorKey(*read.keyNumber);
  if (entry != nullptr) *entry = std::move(read);
  return valid;
}

// Umlauts are Latin-1 bytes in octal; such an escape ends after three digits, so "\374ber" needs
// no split. The PIN is padded to five digits, 42 giving 00042.
std::vector<std::string> ShortHelpLines() {
  const unsigned pin = TypedCode(ConfiguredAccessCodes().defaultPin);
  return {
      "Die Bedienungsanleitung als pdf-Dokument finden sie auf",
      "",
      std::string(16, ' ') + std::string(kManualAddress),
      "",
      "Die Programmierung und Bedienung kann komplett \374ber die",
      "Tasten des Ger\344ts erfolgen. Zum Start einer Funktion",
      "dr\374cken Sie RESET, geben die Funktionsnummer ein und",
      FormatText("best\344tigen Sie mit ENTER. Die Geheimzahl lautet %05u.", pin),
      "",
      "Anstelle der Maus k\366nnen Sie auch Ihre Tastatur zur",
      "Eingabe verwenden.",
      "",
      "Funktionsnummern:",
      "",
      "100 Programmierung W\344hrungsdaten",
      "101 Programmierung Bon\374bersachrift",
      "102 Programmierung Artikeldaten",
      "103 Progammierung Mehrwertsteuer",
      "104 Progammierung Bedienerdaten",
      "105 Progammierung Bedienerprofision",
      "106 Geheimzahl \344ndern",
      "107 Progammierung Preisstufentexte",
      "108 Progammierung Einstellungen",
      "109 Druck der programierten Daten",
      "110 Druck des Tastenfelds",
      "111 Druck Gesamtumsatz",
      "112 Druck Umsatz einer Bedienung",
      "113 Langer Umsatzbericht",
      "115 L\366sche Gesamtumsatz",
      "116 L\366sche Umsatz einer Bedienung",
      "117 Tasten tauschen",
      "121 Bargeld zuf\374hren",
      "122 Bargeld entnehmen",
      "123 Programmierung der Steuernummer",
      "999 Alle Daten l\366schen",
      "",
      "Dr\374cken Sie eine beliebige Taste um dieses Fenster",
      "zu schlie\337en.",
  };
}

void ShowShortHelp(RegisterLink& link, RegisterPanel& panel) {
  for (const std::string& line : ShortHelpLines()) panel.AddMessage(line);
  link.ShowMessageList(true);
}

std::array<std::string, 3> AboutLines() {
  return {"Ferlidanti Version " FERLI_VERSION, "Das Ferlidanti-Projekt", "Lizenz: GPL-3.0-or-later (siehe LICENSE)"};
}

}  // namespace ferli
