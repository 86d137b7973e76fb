// SPDX-License-Identifier: GPL-3.0-or-later
// The window's digest functions: libcrypto is loaded when the first digest
// is made, not at every start of the window. Linked into ferlidanti in
// place of the archive's linked ones (archive/sha256_evp_linked.cpp).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "sha256_evp.h"

namespace ferli {

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// Without the digest nothing of the archive can be proved; that is no state
// to go on in.
EvpFunctions LoadCrypto() {
  EvpFunctions crypto{};
  void* library = ::dlopen(FERLI_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr || !Find(library, "EVP_MD_CTX_new", crypto.contextNew) ||
      !Find(library, "EVP_MD_CTX_free", crypto.contextFree) || !Find(library, "EVP_sha256", crypto.sha256) ||
      !Find(library, "EVP_DigestInit_ex", crypto.init) || !Find(library, "EVP_DigestUpdate", crypto.update) ||
      !Find(library, "EVP_DigestFinal_ex", crypto.final)) {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "ferlidanti: %s cannot be used for SHA-256: %s\n", FERLI_LIBCRYPTO_SONAME,
                 reason != nullptr ? reason : "a function is missing");
    std::abort();
  }
  return crypto;
}

}  // namespace

const EvpFunctions& Evp() {
  static const EvpFunctions loaded = LoadCrypto();
  return loaded;
}

}  // namespace ferli
