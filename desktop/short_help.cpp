// SPDX-License-Identifier: GPL-3.0-or-later
// "Kurzanleitung": the short help's lines and their place in the message
// list.
#include "small_commands.h"

#include "access_codes.h"
#include "register_panel.h"
#include "register_session.h"
#include "text_format.h"

namespace ferli {

namespace {

// Where the manual is offered; line 3 of the short help shows it.
constexpr std::string_view kManualAddress = "README.md im Ordner des Programms";

}  // namespace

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

void ShowShortHelp(RegisterSession& session, RegisterPanel& panel) {
  for (const std::string& line : ShortHelpLines()) panel.AddMessage(line);
  session.ShowMessageList(true);
}

}  // namespace ferli
