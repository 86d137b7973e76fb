// SPDX-License-Identifier: GPL-3.0-or-later
// `ferli register` in the Windows build: the register end of a line runs on
// Linux (a pseudo-terminal or a tty); here the command says so.
#include <cstdio>

#include "register_command.h"

namespace ferli::cli {

const char* const kRegisterHelp =
    "Usage: ferli register ...\n"
    "\n"
    "A register on a serial line, for trying the PC side of every transfer. It\n"
    "runs on Linux only; this program talks to it through a COM port.\n";

int RunRegisterCommand(const Arguments&, CommonOptions) {
  std::fprintf(stderr, "ferli register: runs on Linux only; connect to it through a COM port\n");
  return kExitFailure;
}

}  // namespace ferli::cli
