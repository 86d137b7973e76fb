// SPDX-License-Identifier: GPL-3.0-or-later
// The digest functions as linked with libcrypto.
#include "sha256_evp.h"

namespace ferli {

const EvpFunctions& Evp() {
  static const EvpFunctions linked{&EVP_MD_CTX_new,    &EVP_MD_CTX_free,  &EVP_sha256,
                                   &EVP_DigestInit_ex, &EVP_DigestUpdate, &EVP_DigestFinal_ex};
  return linked;
}

}  // namespace ferli
