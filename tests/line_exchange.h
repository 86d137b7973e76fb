// SPDX-License-Identifier: GPL-3.0-or-later
// The line between the link and a register in a test: a byte from the link
// goes to the register, and the register's answers go back to the link one
// by one, with whatever each of them makes the link send, until both sides
// are quiet.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "link_controller.h"

namespace ferli::test {

// Register: anything with Answer(byte) returning the bytes it sends back.
template <class Register>
void Exchange(RegisterLink& link, Register& reg, std::optional<uint8_t> fromPc) {
  std::deque<uint8_t> toPc;
  while (fromPc || !toPc.empty()) {
    if (fromPc) {
      const auto answer = reg.Answer(*fromPc);
      toPc.insert(toPc.end(), answer.begin(), answer.end());
      fromPc.reset();
    } else {
      fromPc = link.ReceiveChar(toPc.front());
      toPc.pop_front();
    }
  }
}

}  // namespace ferli::test
