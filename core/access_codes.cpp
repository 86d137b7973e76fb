/*
 * Holds the one set of access codes that all callers share.
 */
#include "access_codes.h"

namespace ferli {

AccessCodes& ConfiguredAccessCodes() {
  static AccessCodes codes;
  return codes;
}

}  // namespace ferli
