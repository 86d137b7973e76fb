// SPDX-License-Identifier: GPL-3.0-or-later
// "Kurzanleitung": the short help's lines and their place in the message
// list.
#include "small_commands.h"

#include "access_codes.h"
#include "fill.h"
#include "program_texts.h"
#include "register_panel.h"
#include "register_session.h"
#include "text_format.h"
#include "windows1252.h"

namespace ferli {

std::vector<std::string> ShortHelpLines() {
  const std::string pin = FormatText("%05u", TypedCode(ConfiguredAccessCodes().defaultPin));
  std::vector<std::string> lines;
  for (const std::string_view line : texts::PcLines<texts::short_help::kLines>)
    lines.push_back(texts::Fill(line, {{"pin", pin}}));
  return lines;
}

void ShowShortHelp(RegisterSession& session, RegisterPanel& panel) {
  for (const std::string& line : ShortHelpLines()) panel.AddMessage(line);
  session.ShowMessageList(true);
}

}  // namespace ferli
