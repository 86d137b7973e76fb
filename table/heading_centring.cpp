// SPDX-License-Identifier: GPL-3.0-or-later
#include "heading_centring.h"

#include <cstring>

#include "device_text.h"
#include "memory_areas.h"
#include "memory_layout.h"
#include "register_session.h"

namespace ferli {

namespace {

constexpr std::size_t kHeadingCharacters = prog::kTextSize - 1;

void CentreLine(uint8_t* line) {
  const std::size_t length = DeviceTextLength(line, kHeadingCharacters);
  const std::size_t indent = (kHeadingCharacters - length) / 2;
  if (indent == 0) return;
  std::memmove(line + indent, line, length);
  std::memset(line, ' ', indent);
  // Whatever stood after the text's end goes with the shift.
  std::memset(line + indent + length, 0, prog::kTextSize - indent - length);
}

}  // namespace

bool CentreHeadings(uint8_t* headingLines) {
  bool changed = false;
  for (std::size_t k = 0; k < 3; ++k) {
    uint8_t* line = headingLines + prog::kTextSize * k;
    if (line[0] == ' ') break;
    // An empty line ends the receipt head when it is printed; blanks in it
    // would print a line of their own.
    if (line[0] == 0) continue;
    changed = true;
    CentreLine(line);
  }
  return changed;
}

void CentreRegisterHeadings(RegisterSession& session) {
  if (CentreHeadings(ProgrammingBytes(prog::kHeadingLines))) session.ProgrammingDataChanged(DataChange::kEdited);
}

}  // namespace ferli
