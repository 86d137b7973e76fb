// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Sha256: libcrypto's EVP digest as the archive's own
// (archive/sha256_libcrypto.cpp), but with libcrypto loaded when the first
// digest is made, not at every start of the window. Linked into ferlidanti
// in place of the archive's.
#include <dlfcn.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "sha256.h"

namespace ferli {

namespace {

struct Crypto {
  decltype(&EVP_MD_CTX_new) contextNew = nullptr;
  decltype(&EVP_MD_CTX_free) contextFree = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// Without the digest nothing of the archive can be proved; that is no state
// to go on in.
Crypto LoadCrypto() {
  Crypto crypto;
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

const Crypto& Loaded() {
  static const Crypto crypto = LoadCrypto();
  return crypto;
}

}  // namespace

struct Sha256::Context {
  EVP_MD_CTX* md = Loaded().contextNew();
  ~Context() { Loaded().contextFree(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  if (context_->md == nullptr || Loaded().init(context_->md, Loaded().sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) { Loaded().update(context_->md, bytes.data(), bytes.size()); }

void Sha256::Add(const uint8_t* bytes, std::size_t size) { Loaded().update(context_->md, bytes, size); }

std::string Sha256::FinishHex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  if (Loaded().final(context_->md, digest.data(), &size) != 1 ||
      Loaded().init(context_->md, Loaded().sha256(), nullptr) != 1) {
    std::abort();
  }
  return DigestHex(digest.data(), size);
}

}  // namespace ferli
