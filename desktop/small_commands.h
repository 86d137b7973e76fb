// SPDX-License-Identifier: GPL-3.0-or-later
// The small commands of the front panel's menu that need no window of their
// own: the operator key dialog's rules, the short help and the about box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_texts.h"
#include "windows1252.h"

namespace ferli {

class RegisterSession;
class RegisterPanel;

// "Eingabe Bedienernummer": what the number edit holds when "OK" is chosen.
struct OperatorKeyEntry {
  std::optional<uint8_t> keyNumber;  // 1..31; none keeps the dialog open
  std::string message;               // the message box text when it stays open
};
inline constexpr int kFirstOperatorKey = 1;
inline constexpr int kLastOperatorKey = 31;
// A whole number: blanks around it and a sign allowed, nothing else.
OperatorKeyEntry ReadOperatorKeyEntry(std::string_view text);
// "OK": presents the operator key of a valid entry on the register (as the
// key would be presented) and returns true; false keeps the dialog open
// with entry.message.
bool PresentChosenOperator(RegisterSession& session, std::string_view text, OperatorKeyEntry* entry = nullptr);

// "Kurzanleitung": the 38 lines, line 8 with the configured default PIN.
std::vector<std::string> ShortHelpLines();
// Adds them to the panel's message list behind what it holds and shows it.
void ShowShortHelp(RegisterSession& session, RegisterPanel& panel);

// "Info über Ferlidanti": the version line (the project's version) and the
// two lines about the maker.
inline constexpr std::string_view kAboutCaption = texts::Pc<texts::about::kCaption>;
std::array<std::string, 3> AboutLines();

}  // namespace ferli
