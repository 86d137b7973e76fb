// SPDX-License-Identifier: GPL-3.0-or-later
// "Info über Ferlidanti": the about box's lines.
#include "small_commands.h"

#include "program_texts.h"
#include "windows1252.h"

namespace ferli {

std::array<std::string, 3> AboutLines() {
  using texts::Pc;
  return {std::string(Pc<texts::about::kVersionLine>) + FERLI_VERSION, std::string(Pc<texts::about::kProjectLine>),
          std::string(Pc<texts::about::kLicenceLine>)};
}

}  // namespace ferli
