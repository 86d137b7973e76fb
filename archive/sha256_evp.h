// SPDX-License-Identifier: GPL-3.0-or-later
// The libcrypto functions Sha256 digests with (sha256_libcrypto.cpp). The
// program gives them once: linked (sha256_evp_linked.cpp), or, in the
// window, loaded with the first digest so that its start loads no libcrypto.
#pragma once

#include <openssl/evp.h>

namespace ferli {

struct EvpFunctions {
  decltype(&EVP_MD_CTX_new) contextNew;
  decltype(&EVP_MD_CTX_free) contextFree;
  decltype(&EVP_sha256) sha256;
  decltype(&EVP_DigestInit_ex) init;
  decltype(&EVP_DigestUpdate) update;
  decltype(&EVP_DigestFinal_ex) final;
};

const EvpFunctions& Evp();

}  // namespace ferli
