// SPDX-License-Identifier: GPL-3.0-or-later
// The digest of Sha256 through libcrypto's EVP interface, with the functions
// the program gives (sha256_evp.h).
#include <array>
#include <cstdlib>

#include "sha256.h"
#include "sha256_evp.h"

namespace ferli {

struct Sha256::Context {
  EVP_MD_CTX* md = Evp().contextNew();
  ~Context() { Evp().contextFree(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  // Without a context or the algorithm nothing of the archive can be
  // proved; that is no state to go on in.
  if (context_->md == nullptr || Evp().init(context_->md, Evp().sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) { Evp().update(context_->md, bytes.data(), bytes.size()); }

void Sha256::Add(const uint8_t* bytes, std::size_t size) { Evp().update(context_->md, bytes, size); }

std::string Sha256::FinishHex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  if (Evp().final(context_->md, digest.data(), &size) != 1 || Evp().init(context_->md, Evp().sha256(), nullptr) != 1) {
    std::abort();
  }
  return DigestHex(digest.data(), size);
}

}  // namespace ferli
