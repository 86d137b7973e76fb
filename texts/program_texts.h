// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own texts, in UTF-8, grouped by where they are shown: the
// window's menus and dialogs, the message list, the boxes of the link, the
// checks of the article table and of the archive. The register's display
// and printed texts are not here; they are the register's, in its own
// character set. Where a text goes to the message list, the panel or a box
// of the link, which speak Windows-1252, it is converted while compiling
// (Pc<...> of windows1252.h). "%1", "%2" are the places of QString::arg in
// the window's texts; "{name}" those of Fill (fill.h) elsewhere.
#pragma once

#include <array>
#include <string_view>

namespace ferli::texts {

using Text = std::string_view;

// The front panel's window: its title, lists and labels.
namespace panel {
inline constexpr Text kTitle = "Ferlidanti";
inline constexpr Text kArticleLabel = "Artikel %1";
inline constexpr Text kDisplayLine = "Display Zeile %1";
inline constexpr Text kStripList = "Druckerstreifen";
inline constexpr Text kTransferList = "Übertragung";
inline constexpr Text kMessageList = "Meldungen";
inline constexpr Text kLogo = "Ferlidanti";
inline constexpr Text kPaperSlot = "Papierschacht";
inline constexpr Text kFileGone = "Die Datei %1 gibt es nicht mehr.";
// The tooltip of a key ends in the PC key that presses it.
inline constexpr Text kKeyTip = " (PC-Taste: {key})";
inline constexpr Text kRecentFileTip = "%1\nDoppelklick öffnet den Ordner";
inline constexpr Text kSettingsNotWritten = "Die Einstellungen konnten nicht in %1 geschrieben werden.";
// The progress of a transfer below the lists.
inline constexpr Text kProgress = "Fortschritt der Übertragung";
inline constexpr Text kProgressBar = "Übertragene Bytes";
inline constexpr Text kOpenFolder = "&Ordner öffnen";
inline constexpr Text kStoredHeading = "Gespeichert:\n";
}  // namespace panel

// The front panel's menus, with their "&" mnemonics.
namespace menu {
inline constexpr Text kFile = "Datei";
inline constexpr Text kOpen = "&Öffnen...\tCtrl+O";
inline constexpr Text kSave = "&Speichern... \tCtrl+S";
inline constexpr Text kSaveAs = "Speichern &unter...";
inline constexpr Text kFestival = "Festival auswerten…";
inline constexpr Text kArchiveCheck = "&Archiv prüfen…";
inline constexpr Text kRecent = "Zuletzt geöffnet";
inline constexpr Text kFunctions = "&Funktionen";
inline constexpr Text kProgramming = "&Programmieren";
inline constexpr Text kArticleTable = "&Artikeltabelle";
inline constexpr Text kSort = "&Sortieren";
inline constexpr Text kCentreHeadings = "&Zentrieren Überschrift";
inline constexpr Text kChooseOperator = "&Bediener anwählen";
inline constexpr Text kOptions = "Optionen";
inline constexpr Text kTransfer = "D&atentransfer";
inline constexpr Text kPorts = "&Auswahl Schnittstelle";
inline constexpr Text kChoosePort = "Schnittstelle wählen...";
inline constexpr Text kProgramRegister = "&Programmiere Kasse";
inline constexpr Text kVerify = "P&rüfen";
inline constexpr Text kVerifyTip =
    "Programmiert die Kasse und vergleicht danach ihre Programmierdaten mit den gesendeten";
inline constexpr Text kReadout = "&Hole Kassendaten";
inline constexpr Text kSendMacro = "&Makro senden";
inline constexpr Text kPlayMacro = "Ma&kro lesen";
inline constexpr Text kInfo = "&Info...";
inline constexpr Text kShortHelp = "Kurzanleitung";
inline constexpr Text kSize = "&Größe";
inline constexpr Text kLarger = "Größer";
inline constexpr Text kSmaller = "Kleiner";
}  // namespace menu

// The buttons of the window's message boxes and dialogs.
namespace buttons {
inline constexpr Text kOk = "OK";
inline constexpr Text kYes = "Ja";
inline constexpr Text kNo = "Nein";
inline constexpr Text kCancel = "Abbrechen";
inline constexpr Text kSearchAgain = "&Neu suchen";
}  // namespace buttons

// The caption of the box that shows an error of the serial port.
inline constexpr Text kPortErrorCaption = "Application Error";

// "Info über Ferlidanti".
namespace about {
inline constexpr Text kCaption = "Info über Ferlidanti";
inline constexpr Text kVersionLine = "Ferlidanti Version ";
inline constexpr Text kProjectLine = "Das Ferlidanti-Projekt";
inline constexpr Text kLicenceLine = "Lizenz: GPL-3.0-or-later (siehe LICENSE)";
inline constexpr Text kSettingsHeading = "Einstellungen:";
inline constexpr Text kSettingsFile = "Einstellungsdatei";
}  // namespace about

// "Archiv prüfen": the verification of the readout folder, as the window
// shows it.
namespace archive_check {
inline constexpr Text kCaption = "Archiv prüfen";
inline constexpr Text kFindings = "Befunde";
inline constexpr Text kFound = "{count} {findings} in {folder}";
inline constexpr Text kOneFinding = "Befund";
inline constexpr Text kManyFindings = "Befunde";
inline constexpr Text kAllGood = "Alles in Ordnung: {count} {entries} in {folder}, Kette {chain}";
inline constexpr Text kOneEntry = "Eintrag";
inline constexpr Text kManyEntries = "Einträge";
}  // namespace archive_check

// "Artikel programmieren": the article table's window.
namespace table_window {
inline constexpr Text kCaption = "Artikel programmieren";
inline constexpr Text kApply = "&Daten übernehmen";
inline constexpr Text kLeave = "&Verlassen";
inline constexpr Text kDiscardChanges = "Änderungen verwerfen?";
inline constexpr Text kGrid = "Artikeltabelle";
}  // namespace table_window

// "Festival auswerten": the festival summary's window.
namespace festival_window {
inline constexpr Text kCaption = "Festival auswerten";
inline constexpr Text kProgress = "Fortschritt";
inline constexpr Text kSaveXlsx = "Als XLSX speichern…";
inline constexpr Text kSavePdf = "Als PDF speichern…";
inline constexpr Text kSaveXlsxCaption = "Als XLSX speichern";
inline constexpr Text kSavePdfCaption = "Als PDF speichern";
inline constexpr Text kXlsxFilter = "Arbeitsmappe (*.xlsx)";
inline constexpr Text kPdfFilter = "PDF-Dokument (*.pdf)";
// The saves' name, beside the folder read: its name, or "festival" for "/".
inline constexpr Text kSaveName = "%1-auswertung";
inline constexpr Text kSaveNameOfRoot = "festival";
inline constexpr Text kChooseFolder = "Ordner der Kassenabzüge wählen";
inline constexpr Text kReading = "Lese %1 …";
inline constexpr Text kNoReadouts = "Der Ordner enthält keine Kassenabzüge (.GOBD).";
inline constexpr Text kOverview = "Übersicht";
inline constexpr Text kPagesMissing = "Die Seiten des Berichts fehlen: %1";
inline constexpr Text kWriting = "Schreibe %1 …";
inline constexpr Text kSaved = "Gespeichert: %1";
inline constexpr Text kNotWritten = "%1 wurde nicht geschrieben: %2";
}  // namespace festival_window

// "Schnittstelle wählen": the serial devices of this computer.
namespace serial_dialog {
inline constexpr Text kCaption = "Schnittstelle wählen";
inline constexpr Text kHeading = "Serielle Geräte an diesem Computer:";
inline constexpr Text kList = "Serielle Geräte";
inline constexpr Text kDeviceColumn = "Gerät";
inline constexpr Text kNameColumn = "Name";
inline constexpr Text kAccessColumn = "Zugriff";
inline constexpr Text kPort = "Zuordnen zu";
inline constexpr Text kPortField = "&Zuordnen zu:";
inline constexpr Text kPortItem = "COM%1 (bisher %2)";
inline constexpr Text kAccessible = "ja";
inline constexpr Text kNotAccessible = "nein";
inline constexpr Text kNotAccessibleGroup = "nein (Gruppe %1)";
inline constexpr Text kNoDevice = "Kein serielles Gerät gefunden. Ist der Adapter eingesteckt?";
inline constexpr Text kEntered = "Eingetragen wird: %1";
}  // namespace serial_dialog

// "Kategorie_FER": the options dialog.
namespace options {
inline constexpr Text kCaption = "Kategorie_FER";
inline constexpr Text kYes = "JA";
inline constexpr Text kNo = "NEIN";
inline constexpr Text kAccessibleYes = " JA";
inline constexpr Text kAccessibleNo = " NEIN";
inline constexpr Text kCentreHeadings = "Zentriere Mietertext";
inline constexpr Text kHideProgrammingFiles = "Lösche FER-Dateien";
inline constexpr Text kNoCsvBesideSaved = "Lösche CSV-Dateien";
inline constexpr Text kHideMacroFiles = "Lösche TST-Dateien";
inline constexpr Text kPrintToFile = "Drucken in Datei";
inline constexpr Text kLandlordText1 = "Vermietertext 1";
inline constexpr Text kLandlordText2 = "Vermietertext 2";
inline constexpr Text kLandlordText3 = "Vermietertext 3";
inline constexpr Text kReadoutFolder = "Ablage GOBD";
inline constexpr Text kCopyFolder = "Sicherung GOBD";
inline constexpr Text kChooseFolder = "Ordner wählen";
inline constexpr Text kChooseFolderTip = "Ordner für die Kassendaten wählen";
inline constexpr Text kChooseCopyFolder = "Ordner für die Sicherung wählen";
inline constexpr Text kChooseCopyFolderTip =
    "Ordner für die zweite Kopie jedes Datenabzugs wählen, z. B. auf einem USB-Stick";
}  // namespace options

// "Eingabe Bedienernummer": the operator key typed in a dialog.
namespace operator_dialog {
inline constexpr Text kCaption = "Eingabe Bedienernummer";
inline constexpr Text kKeyLabel = "Bedienerschlüssel";
inline constexpr Text kNoWholeNumber = "Geben Sie bitte eine ganze Zahl ein.";
inline constexpr Text kOutOfRange = "Geben Sie bitte eine ganze Zahl zwischen {first} und {last} ein.";
}  // namespace operator_dialog

// The window's questions before data is given up.
namespace questions {
inline constexpr Text kSaveData = "Daten speichern?";
// Asked when the save dialog of a save that must happen is cancelled again.
inline constexpr Text kLeaveUnsaved = "Ohne Speichern fortfahren?";
}  // namespace questions

// Notices of the message list about files the window opens.
namespace file_notices {
inline constexpr Text kNotARegularFile =
    "{path} ist keine gewöhnliche Datei (sondern ein Ordner, eine Pipe oder ein Gerät) und wird nicht gelesen.";
}  // namespace file_notices

// The hint under a serial device that this user may not open.
namespace port_access {
inline constexpr auto kJoinGroup = std::to_array<Text>({
    "Kein Zugriff auf {device}: das Gerät gehört der Gruppe \"{group}\".",
    "Aufnehmen in die Gruppe mit: sudo usermod -aG {group} $USER",
    "und danach ab- und wieder anmelden.",
});
}  // namespace port_access

// "Kurzanleitung": the short help in the message list.
namespace short_help {
inline constexpr auto kLines = std::to_array<Text>({
    "Die Bedienungsanleitung als pdf-Dokument finden sie auf",
    "",
    "                README.md im Ordner des Programms",
    "",
    "Die Programmierung und Bedienung kann komplett über die",
    "Tasten des Geräts erfolgen. Zum Start einer Funktion",
    "drücken Sie RESET, geben die Funktionsnummer ein und",
    "bestätigen Sie mit ENTER. Die Geheimzahl lautet {pin}.",
    "",
    "Anstelle der Maus können Sie auch Ihre Tastatur zur",
    "Eingabe verwenden.",
    "",
    "Funktionsnummern:",
    "",
    "100 Programmierung Währungsdaten",
    "101 Programmierung Bonübersachrift",
    "102 Programmierung Artikeldaten",
    "103 Progammierung Mehrwertsteuer",
    "104 Progammierung Bedienerdaten",
    "105 Progammierung Bedienerprofision",
    "106 Geheimzahl ändern",
    "107 Progammierung Preisstufentexte",
    "108 Progammierung Einstellungen",
    "109 Druck der programierten Daten",
    "110 Druck des Tastenfelds",
    "111 Druck Gesamtumsatz",
    "112 Druck Umsatz einer Bedienung",
    "113 Langer Umsatzbericht",
    "115 Lösche Gesamtumsatz",
    "116 Lösche Umsatz einer Bedienung",
    "117 Tasten tauschen",
    "121 Bargeld zuführen",
    "122 Bargeld entnehmen",
    "123 Programmierung der Steuernummer",
    "999 Alle Daten löschen",
    "",
    "Drücken Sie eine beliebige Taste um dieses Fenster",
    "zu schließen.",
});
}  // namespace short_help

// The checks of the article table's cells before its data is taken over;
// {item} names the cell ("Artikel 3 Preis 2").
namespace table_checks {
inline constexpr Text kTooLong = "{item} zu lang!";
inline constexpr Text kBadCharacter = "{item} enthält unzulässiges Zeichen!";
inline constexpr Text kTooManyCommas = "{item} zu viele Kommas{ending}";
inline constexpr Text kBadCharacters = "{item} ungültige Zeichen{ending}";
inline constexpr Text kTooLarge = "{item} zu groß";
inline constexpr Text kOverHundredPercent = "{item} nicht größer als 100 Prozent";
inline constexpr Text kZeroOrOne = "{item} nur 0 oder 1!";
inline constexpr Text kArticle = "Artikel {n}";
inline constexpr Text kArticleName = "{article} Name";
inline constexpr Text kPrice = "{article} Preis {n}";
inline constexpr Text kCombinationPrice = "{article} Kombipreis";
inline constexpr Text kFirstPriceInvalid = "{article} Preis 1 ungültig";
inline constexpr Text kPrintModeDigits = "{article} für Bondruck nur Zifferneingabe zulässig!";
inline constexpr Text kPrintModeRange = "{article} Bondruck nur Werte 0, 1 oder 2 möglich!";
inline constexpr Text kCounterDigits = "{article} für Theke nur Zifferneingabe zulässig!";
inline constexpr Text kCounterRange = "{article} Theke nur Werte von 1 bis 30 möglich!";
inline constexpr Text kCombinationName = "Kombination {n} Name";
inline constexpr Text kCombinationPrintDigits = "{article} für Kombibondruck nur Ziffereingabe zulässig!";
inline constexpr Text kCombinationPrintRange = "{article} Kombidruck nur Wert 0 oder 1 möglich!";
inline constexpr Text kOperatorName = "Bedienername {n} Name";
inline constexpr Text kKeyNumber = "Schlüsselnummer";
inline constexpr Text kKeyNumberRange = "Schlüsselnummer nur von 1 bis 31 möglich!";
inline constexpr Text kPriceLevel = "Preisstufe";
inline constexpr Text kPriceLevelRange = "Preisstufe nur von 1 bis 3 möglich!";
inline constexpr Text kPrintKind = "Druckart";
inline constexpr Text kPrintKindRange = "Druckart nur 0, 1 und 2 möglich!";
inline constexpr Text kPrivilege = "Privileg";
inline constexpr Text kPrivilegeRange = "Privileg nur 0 oder 1 möglich!";
inline constexpr Text kHeading = "Bonüberschrift";
inline constexpr Text kTaxNumber = "Steuernummer";
inline constexpr Text kVat = "Mehrwertsteuer";
inline constexpr auto kSettings = std::to_array<Text>({"Autoquittung", "Gratisbons", "Summenanzeige", "Turbobetrieb"});
inline constexpr Text kCommission = "Provision";
inline constexpr Text kPriceLevelText = "Preisstufentext";
inline constexpr Text kBaseCurrency = "Währung 1";
inline constexpr Text kSecondCurrency = "Währung 2";
inline constexpr Text kRate = "Kurs";
inline constexpr Text kRateZero = "Kurs 0 nicht zulässig";
inline constexpr Text kLandlordText = "Vermietertext";
inline constexpr Text kRow = "Zeile {row}";
inline constexpr Text kNotInCharacterSet =
    "{place}, Spalte {column}: Zeichen {character} nicht im Zeichensatz der Tabelle (Windows-1252)";
}  // namespace table_checks

// Taking the article table's data over into the register.
namespace table_apply {
inline constexpr Text kApplied = "Daten wurden übernommen!";
inline constexpr Text kKeyTwice = "Schlüssel mit der Nummer {key} ist doppelt vergeben";
inline constexpr Text kCombinationDiffers = "Artikel {row} bestehende Kombination mit abweichenden Daten";
inline constexpr Text kPriceInvalid = "Artikel {row} Preis ungültig";
inline constexpr Text kArticleTwice = "Artikel {row} doppelt vorhanden";
}  // namespace table_apply

// The article table's headings and row titles, as the editor shows them
// and a table export holds them; {n} is a number two characters wide.
namespace table_sheets {
inline constexpr auto kArticleHeader =
    std::to_array<Text>({" ", "Artikelname max. 27 Zeichen", "Preis1", "Preis2", "Preis3", "ohne Funktion",
                         "Druck\n(0,1,2)", "Theke", "Kombiname max. 27 Zeichen  ", "Preis", "Druck\n(0,1)"});
inline constexpr Text kArticleRow = "Artikel {n}";
inline constexpr Text kHeadingRow = "Bonüberschrift {n}  (Fkt. 101)";
inline constexpr Text kTaxNumberRow = "Steuernummer (Fkt. 101)";
inline constexpr Text kPriceLevelRow = "Name Preisstufe {n}  (Fkt. 107)";
inline constexpr Text kLandlordRow = "Vermietertext {n}  (Fkt. 140)";
inline constexpr auto kNoteTitles =
    std::to_array<Text>({"Ansprechpartner", "Telefon", "mobil", "e-mail", "Bonrollenverbrauch", "Bezahlung", "Wichtig",
                         "Notizen 1", "Notizen 2", "Notizen 3"});
inline constexpr Text kVatRow = "Mehrwertsteuer [%]  (Fkt. 103)";
inline constexpr Text kSettingsRow = "Einstellungen  (Fkt. 108)";
inline constexpr auto kSettingNames =
    std::to_array<Text>({"Autoquittung", "Gratisbon", "Summenanzeige", "Turbobetrieb"});
inline constexpr Text kCommissionRow = "Provision [%]  (Fkt. 105)";
inline constexpr auto kCurrencyHeader = std::to_array<Text>({"Währung 1", "Währ. 2", "W1 / W2"});
inline constexpr Text kCurrencyRow = "Währung  (Fkt. 100)";
inline constexpr auto kOperatorHeader =
    std::to_array<Text>({"Bedienerdaten  (Fkt. 104)", "Bedienername", "Schlüssel", "Preisst.", "Druckart", "Privileg"});
inline constexpr Text kOperatorRow = "Bedienerkonto {n}";
}  // namespace table_sheets

// Why a readout's manifest or its copy into the copy folder failed, for
// the message list.
namespace archive_copy {
inline constexpr Text kUnreadable = "{file} kann nicht gelesen werden: {reason}";
inline constexpr Text kChangedSinceSaved = "{file} hat sich seit dem Speichern geändert";
inline constexpr Text kOtherFileThere = "dort liegt schon eine andere Datei {file}";
inline constexpr Text kCannotCreate = "{file} kann nicht angelegt werden: {reason}";
inline constexpr Text kCannotWrite = "{file} kann nicht geschrieben werden: {reason}";
inline constexpr Text kReadBackDiffers = "{file}: die Kopie stimmt beim Nachlesen nicht mit dem Original überein";
inline constexpr Text kCannotRename = "{file} kann nicht benannt werden: {reason}";
inline constexpr Text kManifestDiffers = "die Kopie weicht vom Original ab";
}  // namespace archive_copy

// What the verification of an archive folder and of its copy finds about a
// file; the file itself stands in front of the text.
namespace archive_findings {
inline constexpr Text kUnreadable = "kann nicht gelesen werden: {reason}";
inline constexpr Text kManifestMissing = "fehlt: kein Eintrag beweist eine Datei dieses Ordners";
inline constexpr Text kNoManifestLine = "Zeile {line} ist weder Eintrag noch Kettenglied";
inline constexpr Text kListedTwice = "steht zweimal in {manifest} (Zeile {first} und {line})";
inline constexpr Text kMissing = "fehlt (Eintrag in Zeile {line})";
inline constexpr Text kChanged = "wurde verändert: SHA-256 stimmt nicht mit Zeile {line} überein";
inline constexpr Text kNotListed = "hat keinen Eintrag in {manifest}";
inline constexpr Text kChainLinkMissing = "Zeile {line}: das Kettenglied danach fehlt";
inline constexpr Text kChainBroken =
    "Zeile {line}: die Kette bricht (diese Zeile oder eine davor wurde geändert, entfernt oder umgestellt)";
inline constexpr Text kNoReadout = "ist kein Datenabzug: {size} statt {readoutSize} Bytes";
inline constexpr Text kCheckByteWrong = "Prüfbyte falsch: der Datenabzug ist beschädigt";
inline constexpr Text kOverlaps =
    "überschneidet sich mit {other} (Gerät {device}: beginnt {first}, jener endet {otherLast})";
inline constexpr Text kReportNumberJumps = "Berichtsnummer springt von {from} ({other}) auf {to} (Gerät {device})";
// The copy held against the original.
inline constexpr Text kManifestAbsent = "fehlt";
inline constexpr Text kAbsentInCopy = "fehlt in der Kopie";
inline constexpr Text kOnlyInCopy = "liegt nur in der Kopie, das Original führt sie nicht";
inline constexpr Text kDiffersFromOriginal = "weicht vom Original ab";
inline constexpr Text kCopyManifestLacks = "führt {file} nicht";
inline constexpr Text kCopyManifestOtherDigest = "führt {file} mit anderem SHA-256";
inline constexpr Text kCopyManifestExtra = "führt {file}, das Original nicht";
}  // namespace archive_findings

// The message list's notices about files the program reads and writes.
namespace file_problems {
inline constexpr Text kNotRegular = "Sie ist keine gewöhnliche Datei, sondern ein Ordner, ein Gerät oder eine Pipe.";
inline constexpr Text kTooLong = "Sie ist länger, als eine Datei dieser Art sein kann.";
inline constexpr Text kWriteFailed = "Schreiben nicht erfolgreich";
inline constexpr Text kCannotOpen = "Die Datei {path} kann nicht geöffnet werden.";
inline constexpr Text kSettingsUnreadable = "Die Einstellungsdatei {path} kann nicht gelesen werden.";
inline constexpr auto kLandlordCharactersLeftOut = std::to_array<Text>({
    "In {key} wurden Zeichen weggelassen, die die Kasse",
    "nicht darstellen kann: {characters}",
});
// An evaluation that opening a readout or saving beside it leaves as it is.
inline constexpr Text kEvaluationKept = "Die Auswertung {path} wird nicht ersetzt.";
inline constexpr Text kEvaluationOfStoredReadout = "Sie gehört zu einem gespeicherten Datenabzug.";
inline constexpr Text kEvaluationReadOnly = "Sie ist schreibgeschützt.";
}  // namespace file_problems

// The notices of a programming-data file that had to be corrected on load.
namespace load_corrections {
inline constexpr auto kNotEvaluated = std::to_array<Text>({
    "Die Datei konnte nicht ausgewertet werden. Bitte über-",
    "prüfen Sie diese Daten.",
});
inline constexpr auto kPriceLevel4 = std::to_array<Text>({
    "Hinweis zur Korrektur:",
    "Bei mindestens einer Bedienung ist als Preisstufe die",
    "Preisstufe 4 programmiert. Diese Preisstufe gibt es",
    "nicht mehr. Korrigieren Sie diesen Wert bitte in der",
    "Artikeltabelle. Zum Öffnen der Artikeltabelle klicken",
    "Sie im Menü",
    "",
    "\"Funktionen\" - \"Programmieren\" - \"Artikeltabelle\"",
    "",
});
inline constexpr auto kFourthPrice = std::to_array<Text>({
    "Hinweis zur Beachtung:",
    "Mindestens ein Artikel hat einen 4. Artikelpreis. Es",
    "gibt nur noch 3 unterschiedliche Artikelpreise. Der 4.",
    "programmierte Preis wird ignoriert.",
    "",
});
}  // namespace load_corrections

// The notices of an opened readout file that fails its tests, and why a
// received readout was not stored.
namespace readout_notices {
inline constexpr auto kChecksum = std::to_array<Text>({
    "Die Prüfsumme ist fehlerhaft. Bitte betätigen Sie am",
    "Bondrucker und am Computer-Programm die RESET-Taste",
    "und starten Sie den Vorgang erneut.",
});
inline constexpr auto kIdentifier = std::to_array<Text>({
    "Die interne Kennung der Datei ist fehlerhaft.",
    "Diese Datei entstand nicht im Verlauf eines",
    "Abzugs der Daten von einem Bondrucker.",
});
inline constexpr Text kFolderBusy = "ein anderer Datenabzug wird gerade dort gespeichert";
inline constexpr Text kReplacedWhileStoring = "die Datei wurde während des Speicherns ersetzt";
}  // namespace readout_notices

// The values a readout holds three times, as the notice of copies that
// disagree names them.
namespace voted_values {
inline constexpr Text kDemoMode = "Demomodus";
inline constexpr Text kPriceLevel = "Preisstufe";
inline constexpr Text kOperator = "Bediener";
inline constexpr Text kSystemValue = "Systemwert {offset}";
inline constexpr Text kCommission = "Provision";
inline constexpr Text kPin = "PIN";
inline constexpr Text kVoucherCounter = "Bonzähler";
inline constexpr Text kCounter = "Zähler Bediener {operator} Artikel {article} Spalte {column}";
inline constexpr Text kPrice = "Preis Artikel {article} Stufe {level}";
inline constexpr Text kCombinationPrice = "Verbundpreis Artikel {article}";
}  // namespace voted_values

// The fields of the programming data as the macro's notices and the
// verification of the programming name them.
namespace fields {
inline constexpr Text kArticleOnKey = "Artikel auf Taste {key}";
inline constexpr Text kCombinationOnKey = "Kombiartikel auf Taste {key}";
inline constexpr Text kOperator = "Bediener {key}";
inline constexpr Text kLandlordText = "Vermietertext {n}";
inline constexpr Text kHeadingLine = "Bonkopf Zeile {n}";
inline constexpr Text kPriceLevelText = "Preisstufentext {n}";
inline constexpr Text kBaseCurrency = "Währung 1";
inline constexpr Text kSecondCurrency = "Währung 2";
inline constexpr Text kRate = "Kurs";
inline constexpr Text kPin = "Geheimzahl";
inline constexpr Text kCommission = "Provision";
inline constexpr Text kTaxNumber = "Steuernummer";
}  // namespace fields

// What a keyboard macro made of programming data cannot type, each after
// its field.
namespace macro_notices {
inline constexpr Text kCharacterLeftOut = "Zeichen {character} ausgelassen, die Kasse kann es nicht eingeben";
inline constexpr Text kArticleWithoutName = "kein eingebbarer Name, Artikel ausgelassen";
inline constexpr Text kFirstPrice = "Preis 1 {price} nicht eingebbar, Artikel ausgelassen";
inline constexpr Text kLevelPrice = "Preis {level} {price} nicht eingebbar, bleibt ohne Preis";
inline constexpr Text kCounter = "Theke {counter} nicht eingebbar, bleibt Theke 1";
inline constexpr Text kCombinationWithoutName = "kein eingebbarer Name, Kombiartikel ausgelassen";
inline constexpr Text kCombinationPrice = "Preis {price} nicht eingebbar, bleibt ohne Preis";
inline constexpr Text kOperatorValues = "Preisstufe, Betriebsmodus oder Recht nicht eingebbar, Bediener ausgelassen";
inline constexpr Text kOperatorWithoutName = "kein eingebbarer Name, er heißt BED {key}";
inline constexpr Text kPin = "00000 nicht eingebbar, die Kasse behält {pin}";
inline constexpr Text kPriceLevelText = "nicht eingebbar, bleibt wie er ist";
}  // namespace macro_notices

// A difference between the programming data sent and what the register
// holds, as the verification of the programming reports it.
namespace verification_fields {
inline constexpr Text kDifference = "{field}: gesendet {sent}, Kasse {held}";
inline constexpr Text kName = "{field} Name";
inline constexpr Text kLevelPrice = "{field} Preis {level}";
inline constexpr Text kPrice = "{field} Preis";
inline constexpr Text kPrintMode = "{field} Bonart";
inline constexpr Text kCounter = "{field} Theke";
inline constexpr Text kCombination = "{field} Kombiartikel";
inline constexpr Text kPriceLevel = "{field} Preisstufe";
inline constexpr Text kOperatingMode = "{field} Betriebsmodus";
inline constexpr Text kPrivilege = "{field} Recht";
inline constexpr Text kNoPrice = "kein Preis";
inline constexpr Text kNoArticle = "kein Artikel";
inline constexpr Text kNoCombination = "keiner";
inline constexpr Text kNoOperator = "kein Bediener";
inline constexpr Text kOn = "JA";
inline constexpr Text kOff = "NEIN";
inline constexpr Text kNoVoucher = "OHNE BON";
inline constexpr Text kCollective = "SAMMEL";
inline constexpr Text kSingle = "EINZEL";
inline constexpr Text kAutoPrintList = "AUTO DRUCKLISTE";
inline constexpr Text kFreeReceipts = "GRATISBONS";
inline constexpr Text kShowSum = "SUMMENANZEIGE";
inline constexpr Text kTurboMode = "TURBOBETRIEB";
}  // namespace verification_fields

// Why a file that was to be played as a keyboard macro is none.
namespace macro_problems {
inline constexpr Text kNoMacro = "Die Datei {path} ist kein Tastaturmakro.";
inline constexpr Text kTooLong = "Sie ist länger als {limit} Bytes; so lang ist kein Tastaturmakro.";
inline constexpr Text kProgrammingData = "Sie enthält Programmierdaten (.fer).";
inline constexpr Text kReadout = "Sie ist ein Datenabzug (.GOBD).";
inline constexpr Text kNotKeys = "Das Byte {byte} an Stelle {offset} ist keine Taste.";
inline constexpr Text kUnreadable = "Sie kann nicht gelesen werden.";
}  // namespace macro_problems

// The link's messages in the message list, while a transfer runs and when
// it fails. The sample line of the version notices has 15 blanks before and
// 18 after its text.
namespace link_messages {
inline constexpr Text kVersionSample = "               GERÄT abcde fgh Vijk                  ";
inline constexpr auto kNoData = std::to_array<Text>({
    "Es findet kein Datenaustausch statt. Bitte überprüfen",
    "Sie die Verbindung zwischen Computer und Bondrucker.",
    "Betätigen Sie anschließend am Bondrucker und am Compu-",
    "terprogramm die Taste RESET und wiederholen Sie den",
    "Vorgang.",
});
inline constexpr auto kNoAnswer = std::to_array<Text>({
    "Bitte überprüfen Sie die Verbindung zwischen Computer",
    "und Bondrucker. Bei fehlerfreier Verbindung überprüfen",
    "bitte die Software-Verson des Bondruckers. Hierzu",
    "schalten Sie das Gerät aus und wieder ein. Die letzte",
    "Zeile des dabei erstellten Ausdrucks enthält folgendes:",
    "",
    kVersionSample,
    "",
    "Anstelle der kleinen Buchstaben stehen Ziffern. Dabei",
    "steht ijk für die Softwareversion. Diese muss zwischen",
    "252 und 299 oder 352 und 399 (je einschließlich) lie-",
    "gen. Ist dies nicht der Fall, darf der Bondrucker ab",
    "1.1.2023 nicht mehr eingesetzt werden. Bitte setzen",
    "Sie sich wegen eines Updates der Software mit der",
    "Brantel GmbH in Verbindung.",
});
inline constexpr auto kWrongAnswer = std::to_array<Text>({
    "Bitte überprüfen Softwareversion des Druckers. Hierzu",
    "schalten Sie das Gerät aus und wieder ein. Die letzte",
    "Zeile des dabei erstellten Ausdrucks enthält folgendes:",
    "",
    kVersionSample,
    "",
    "Anstelle der kleinen Buchstaben stehen Ziffern. Dabei",
    "steht ijk für die Softwareversion. Diese muss zwischen",
    "255 und 299 oder 355 und 399 (je einschließlich) lie-",
    "gen. Ist dies nicht der Fall, darf der Bondrucker ab",
    "1.1.2023 nicht mehr eingesetzt werden. Bitte setzen",
    "Sie sich wegen eines Updates der Software mit der",
    "Brantel GmbH in Verbindung.",
});
inline constexpr auto kFileNotOpened = std::to_array<Text>({
    "Die Datei ferli_tmp.GOBD kann nicht geöffnet werden.",
    "Prüfen Sie bitte, ob diese Datei mit Schreibschutz be-",
    "reits existiert. Falls ja, benennen Sie diese Datei um,",
    "drücken Sie am Bondrucker und am Computerprogtamm die",
    "Taste RESET und wiederholen Sie den Vorgang.",
});
inline constexpr auto kReadoutStarted = std::to_array<Text>({
    "Datenabzug ist gestartet.",
    "Dauer ungefähr 60 Sekunden.",
    "Meldung wird gelöscht, wenn",
    "Vorgang beendet ist.",
});
inline constexpr auto kReadoutFaulty = std::to_array<Text>({
    "Der Datenabzug war fehlerhaft. Drücken Sie am Bon-",
    "drucker und am Computerprogramm die Taste RESET und",
    "wiederholen Sie den Vorgang. Die Daten auf dem Bon-",
    "drucker werden erst nach erfolgreichem Datenabzug ge-",
    "löscht.",
});
// The readout was not stored: these lines, the path line, then kNotStoredAfter.
inline constexpr auto kNotStoredBefore = std::to_array<Text>({
    "Die Datei wurde nicht gespeichert! Überprüfen Sie",
    "folgenden Pfad:",
    "",
});
inline constexpr Text kPathLine = "Pfad: {path}";
inline constexpr auto kNotStoredAfter = std::to_array<Text>({
    "",
    "Falls erforderlich, korrigienen Sie den Pfad, drücken",
    "am Bondrucker und am Computer-Programm die Taste RESET",
    "und wiederholen Sie den Vorgang.",
});
inline constexpr auto kProgrammingStarted = std::to_array<Text>({
    "Programmierung gestartet.",
    "Dauer ungefähr 20 Sekunden.",
    "Meldung wird gelöscht, wenn",
    "Vorgang beendet ist.",
});
// The lines added to the messages of a failed readout: where to look and why.
inline constexpr Text kFolderLine = "Ordner: ";
inline constexpr Text kReasonLine = "Grund: ";
inline constexpr Text kTakenLine = "Diesen Datenabzug enthält bereits: ";
inline constexpr Text kLeftBehindLine = "Die empfangenen Daten liegen in: ";
inline constexpr Text kDisagreementLine = "Mehrfach gespeicherte Werte stimmen nicht überein:";
inline constexpr Text kMoreDisagreements = "und {count} weitere";
// A readout whose triple-stored values disagreed came the same way twice.
inline constexpr auto kStoredDespiteDisagreement = std::to_array<Text>({
    "Der Datenabzug kam zweimal gleich und wurde gespeichert.",
    "Der Bondrucker selbst hält Werte, deren Kopien nicht",
    "übereinstimmen; bitte lassen Sie das Gerät prüfen.",
});
// The acknowledgement of a stored readout could not be written.
inline constexpr auto kAcknowledgementLost = std::to_array<Text>({
    "Der Datenabzug ist gespeichert, die Bestätigung hat den",
    "Bondrucker aber nicht erreicht. Die Daten auf dem Bon-",
    "drucker sind daher nicht gelöscht.",
});
inline constexpr Text kStoredLine = "Gespeichert: {path}";
// The readout is stored and acknowledged, its second copy is not.
inline constexpr auto kCopyFailed = std::to_array<Text>({
    "Die Sicherungskopie des Datenabzugs ist fehlgeschlagen.",
    "Der Datenabzug ist im Archivordner gespeichert, im",
    "Sicherungsordner fehlt er aber. Prüfen Sie den Siche-",
    "rungsordner und kopieren Sie die Dateien selbst dorthin.",
});
// "Makro senden" was given a file that is no keystroke macro.
inline constexpr auto kNoMacroAfter = std::to_array<Text>({
    "Nur Tastaturmakros (.tst) werden gesendet. Programmier-",
    "daten überträgt \"Programmiere Kasse\".",
});
inline constexpr Text kMacroNotWritten = "Das Makro {path} kann nicht geschrieben werden:";
inline constexpr Text kMacroLeavesOut = "Nicht alles kann an der Kasse eingegeben werden:";
}  // namespace link_messages

// The verification of the programming: a readout after the programming,
// compared with what was sent.
namespace verification_messages {
inline constexpr auto kStarted = std::to_array<Text>({
    "Prüfung der Programmierung:",
    "Datenabzug ist gestartet.",
    "Dauer ungefähr 60 Sekunden.",
});
inline constexpr auto kMatches = std::to_array<Text>({
    "Prüfung beendet: Die Kasse hält die",
    "gesendeten Programmierdaten.",
});
inline constexpr auto kFaulty = std::to_array<Text>({
    "Der Datenabzug zur Prüfung der Programmierung war",
    "fehlerhaft.",
});
inline constexpr Text kNotVerified = "Die Programmierung wurde nicht geprüft.";
inline constexpr Text kProgramAgain = "Bitte programmieren Sie die Kasse erneut.";
inline constexpr auto kSalesDataKept = std::to_array<Text>({
    "Die Kasse hält Umsatzdaten. Der Datenabzug zur Prüfung",
    "wurde nicht quittiert, die Daten bleiben auf der Kasse.",
    "\"Hole Kassendaten\" sichert sie.",
});
inline constexpr Text kOneDifference = "Die Prüfung der Programmierung ergab eine Abweichung:";
inline constexpr Text kDifferences = "Die Prüfung der Programmierung ergab {count} Abweichungen:";
}  // namespace verification_messages

// The serial port: it cannot be opened, or the line fails while in use.
namespace port_messages {
inline constexpr auto kNotOpened = std::to_array<Text>({
    "Die Initialisierung der Schnittstelle war nicht erfolg-",
    "reich. Prüfen Sie, ob der Adapter eingesteckt ist, und",
    "wählen Sie unter \"Auswahl Schnittstelle\" das Gerät, an",
    "dem der Bondrucker hängt. Ein USB-Adapter hat unter",
    "/dev/serial/by-id einen festen Namen. Ihr Benutzer muss",
    "zur Gruppe \"{group}\" gehören, der das Gerät gehört",
    "(danach neu anmelden), und kein anderes Programm darf",
    "die Schnittstelle benutzen. Weitere Infos hierzu finden",
    "Sie in unserer Bedienungsanleitung.",
});
inline constexpr Text kNotWatched = "{device}: die Schnittstelle kann nicht überwacht werden";
// The boxes of a failing line; the system's reason follows as the last line.
inline constexpr Text kLineInterrupted =
    "Die Verbindung zum Bondrucker ist unterbrochen: die Schnitt-\n"
    "stelle liefert keine Daten mehr. Der Vorgang wurde nicht\n"
    "abgeschlossen.\n"
    "Prüfen Sie, ob der Adapter eingesteckt ist und das Kabel\n"
    "fest sitzt. Beenden Sie dann das Programm und starten Sie\n"
    "es neu, drücken Sie am Bondrucker die Taste RESET und\n"
    "wiederholen Sie den Vorgang.\n";
inline constexpr Text kNotSent =
    "Ein Zeichen konnte nicht an den Bondrucker gesendet werden.\n"
    "Der Vorgang wurde nicht abgeschlossen.\n"
    "Prüfen Sie, ob der Adapter eingesteckt ist und das Kabel\n"
    "fest sitzt, drücken Sie am Bondrucker die Taste RESET und\n"
    "wiederholen Sie den Vorgang. Hilft das nicht, beenden Sie\n"
    "das Programm und starten Sie es neu.\n";
inline constexpr Text kSettingsRefused =
    "Die Schnittstelle nimmt die Einstellungen (9600 Baud, 8 Daten-\n"
    "bits, keine Parität, 1 Stoppbit) nicht an; sie ist wohl keine\n"
    "serielle Schnittstelle zum Bondrucker.\n"
    "Wählen Sie nach einem Neustart des Programms die Schnitt-\n"
    "stelle, an der der Bondrucker hängt (ein USB-Adapter hat\n"
    "unter /dev/serial/by-id einen festen Namen).\n";
inline constexpr Text kPortFault =
    "Die Schnittstelle meldet einen Fehler.\n"
    "Drücken Sie am Bondrucker die Taste RESET und wiederholen\n"
    "Sie den Vorgang.\n";
inline constexpr Text kReason = "Grund: ";
// Hints after the system's reason why a port did not open or a byte did not
// go out.
inline constexpr Text kJoinGroup = " (Ihr Benutzer muss zur Gruppe \"{group}\" gehören, der das Gerät gehört)";
inline constexpr Text kJoinUsualGroup =
    " (Ihr Benutzer muss zur Gruppe gehören, der das Gerät gehört, meist \"dialout\")";
inline constexpr Text kPortBusy = " (ein anderes Programm benutzt die Schnittstelle)";
inline constexpr Text kNoSerialPort = " (keine serielle Schnittstelle)";
inline constexpr Text kNoLineOpen = " (keine Leitung offen)";
inline constexpr Text kLineCut = "die Leitung wurde getrennt";
inline constexpr Text kLineStuck = "die Leitung hat eine Sekunde lang kein Byte angenommen";
inline constexpr Text kLineGone =
    "die Leitung wurde getrennt (das Gerät wurde entfernt oder seine Gegenstelle geschlossen)";
}  // namespace port_messages

// The festival summary's checks as the German views show them: the text
// summary, the workbook, the print and the window.
namespace festival_findings {
inline constexpr Text kDevice = "Kasse {device}";
inline constexpr Text kShorterThanReadout = "kürzer als ein Kassenabzug ({size} Bytes)";
inline constexpr Text kCheckByteWrong = "sein Prüfbyte ist falsch";
inline constexpr Text kNoIdentifier = "er trägt keine Kennung eines Kassenabzugs";
inline constexpr Text kNotRead = "{path}: nicht gelesen: {reason}";
inline constexpr Text kTooShort = "zu kurz für einen Kassenabzug ({size} Bytes)";
inline constexpr Text kNotReadAgain = "{path}: beim zweiten Lesen nicht gelesen: {reason}";
inline constexpr Text kDamaged = "{device}: {path}: {damage}; seinem Journal ist nicht zu trauen";
inline constexpr Text kJournalShort = "{device}: das Journal erklärt die Zähler nicht: {difference} ({path})";
inline constexpr Text kArticleDifference =
    "Artikel {article} ({name}), {operators}: Journal {journal} Stück, Zähler {counted}";
inline constexpr Text kAllOperators = "alle Bediener";
inline constexpr Text kOperator = "Bediener {operator}";
inline constexpr Text kMoreDifferences = " (und {count} weitere)";
inline constexpr Text kOverlap =
    "{device}: die Kassenabzüge {earlier} und {later} überschneiden sich ({from} bis {to})";
inline constexpr Text kDuplicate = "{device}: {later} ist derselbe Abzug wie {earlier}: einmal gezählt";
}  // namespace festival_findings

// The festival summary's own view: its headlines and the titles and
// headings of its tables, as the window and the text summary show them.
namespace festival_summary {
inline constexpr Text kTitle = "FESTIVALAUSWERTUNG";
inline constexpr Text kChecks = "PRÜFUNGEN";
inline constexpr Text kPeriod = "Zeitraum: {from} bis {to}";
inline constexpr Text kCounts = "Kassenabzüge: {readouts}, Kassen: {registers}, Bons: {receipts}";
inline constexpr Text kSales = "Umsatz: {sales} (Waren {goods}, Pfand {deposit}), Provision {commission}";
inline constexpr Text kNoTenantText = "(ohne Mietertext)";
inline constexpr Text kTotal = "GESAMT";
inline constexpr Text kJournalComplete = "ok";
inline constexpr Text kJournalIncomplete = "JOURNAL UNVOLLSTÄNDIG";
inline constexpr Text kHour = "{day} {hour} Uhr";
inline constexpr auto kFigures =
    std::to_array<Text>({"Stück", "Waren", "Pfand", "Storno", "Gratis", "Bons", "Einlage", "Entnahme"});
inline constexpr Text kTenants = "Mieter";
inline constexpr Text kTenant = "Mieter";
inline constexpr Text kCommission = "Provision";
inline constexpr Text kRemainder = "Verbleib";
inline constexpr Text kRegisters = "Kassen";
inline constexpr auto kRegisterColumns = std::to_array<Text>({"Kasse", "Mieter", "Abzüge", "Journal"});
inline constexpr Text kOperators = "Bediener";
inline constexpr auto kOperatorColumns =
    std::to_array<Text>({"Mieter", "Kasse", "Nr.", "Bediener", "Stück", "Gratis", "Waren", "Pfand", "Satz", "Provision",
                         "Verbleib", "Bons"});
inline constexpr Text kArticles = "Artikel";
inline constexpr Text kArticle = "Artikel";
inline constexpr Text kTheken = "Theken";
inline constexpr Text kTheke = "Theke";
inline constexpr Text kDays = "Tage";
inline constexpr Text kDay = "Tag";
inline constexpr Text kHours = "Stunden";
inline constexpr Text kHourColumn = "Stunde";
// The printed report.
inline constexpr Text kReportTitle = "Festivalbericht";
inline constexpr Text kPage = "Seite {page} von {pages}";
inline constexpr Text kPrintedPeriod = "Zeitraum: {from} bis {to}";
inline constexpr Text kPrintedCounts = "{registers}, {readouts}, {receipts}, Umsatz {sales}";
inline constexpr Text kPrintedRegister = "1 Kasse";
inline constexpr Text kPrintedRegisters = "{count} Kassen";
inline constexpr Text kPrintedReadout = "1 Kassenabzug";
inline constexpr Text kPrintedReadouts = "{count} Kassenabzüge";
inline constexpr Text kPrintedReceipt = "1 Bon";
inline constexpr Text kPrintedReceipts = "{count} Bons";
inline constexpr Text kPrintedChecks = "Prüfungen";
inline constexpr Text kMoreFindings = "… und {count} weitere";
inline constexpr Text kPerTenant = "Abrechnung je Mieter";
inline constexpr Text kPerTenantContinued = "Abrechnung je Mieter (Fortsetzung)";
inline constexpr auto kTenantColumns = std::to_array<Text>({"Waren", "Pfand", "Provision", "Verbleib"});
inline constexpr Text kPrintedJournalIncomplete = "Journal unvollständig";
inline constexpr Text kPrintedTotal = "Gesamt";
inline constexpr Text kPerHour = "Umsatz je Stunde";
inline constexpr Text kPerTheke = "Umsatz je Theke";
inline constexpr Text kThekeNumber = "Theke {theke}";
inline constexpr Text kTopArticles = "Top-Artikel";
inline constexpr Text kUnits = "Stück";
inline constexpr Text kGoods = "Waren";
}  // namespace festival_summary

}  // namespace ferli::texts
