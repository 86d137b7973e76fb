// SPDX-License-Identifier: GPL-3.0-or-later
// "Info über Ferlidanti": the about box's lines.
#include "small_commands.h"

namespace ferli {

std::array<std::string, 3> AboutLines() {
  return {"Ferlidanti Version " FERLI_VERSION, "Das Ferlidanti-Projekt", "Lizenz: GPL-3.0-or-later (siehe LICENSE)"};
}

}  // namespace ferli
