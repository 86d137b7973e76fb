// SPDX-License-Identifier: GPL-3.0-or-later
// The register's fixed access codes and its default PIN. They are settings
// of the register core; the defaults are the codes registers are built with.
// A code is typed as five digits and compared as its value modulo 65536.
#pragma once

#include <cstdint>

namespace ferli {

struct AccessCodes {
  uint32_t defaultPin = 58293;
  uint32_t masterPin = 27916;          // also opens "change PIN"
  uint32_t landlordCode = 69305;       // the landlord's functions
  uint32_t serviceCode = 80357;        // internal functions
  uint32_t secondServiceCode = 64087;  // internal function 169 with the service flag
};

AccessCodes& ConfiguredAccessCodes();

// The value an access code has on the register's keys.
inline uint16_t TypedCode(uint32_t code) { return static_cast<uint16_t>(code % 65536u); }

}  // namespace ferli
