// SPDX-License-Identifier: GPL-3.0-or-later
#include "access_codes.h"

namespace ferli {

AccessCodes& ConfiguredAccessCodes() {
  static AccessCodes codes;
  return codes;
}

}  // namespace ferli
