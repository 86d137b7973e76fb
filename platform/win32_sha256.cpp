// SPDX-License-Identifier: GPL-3.0-or-later
// The digest of Sha256 through Windows' own cryptography (CNG, bcrypt.dll),
// which every Windows since Vista carries.
#include <windows.h>
// windows.h first: bcrypt.h uses its types.
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "sha256.h"

namespace ferli {

namespace {

constexpr ULONG kDigestSize = 32;

BCRYPT_ALG_HANDLE Algorithm() {
  static BCRYPT_ALG_HANDLE algorithm = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) std::abort();
    return opened;
  }();
  return algorithm;
}

BCRYPT_HASH_HANDLE NewHash() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Without the algorithm nothing of the archive can be proved; that is no
  // state to go on in.
  if (!BCRYPT_SUCCESS(BCryptCreateHash(Algorithm(), &hash, nullptr, 0, nullptr, 0, 0))) std::abort();
  return hash;
}

}  // namespace

struct Sha256::Context {
  BCRYPT_HASH_HANDLE hash = NewHash();
  ~Context() { BCryptDestroyHash(hash); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) { Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

void Sha256::Add(const uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t piece = std::min<std::size_t>(size, std::numeric_limits<ULONG>::max());
    // The bytes are only read; the interface merely lacks the const.
    if (!BCRYPT_SUCCESS(BCryptHashData(context_->hash, const_cast<PUCHAR>(bytes), static_cast<ULONG>(piece), 0))) {
      std::abort();
    }
    bytes += piece;
    size -= piece;
  }
}

std::string Sha256::FinishHex() {
  std::array<unsigned char, kDigestSize> digest{};
  if (!BCRYPT_SUCCESS(BCryptFinishHash(context_->hash, digest.data(), kDigestSize, 0))) std::abort();
  BCryptDestroyHash(context_->hash);
  context_->hash = NewHash();
  return DigestHex(digest.data(), kDigestSize);
}

}  // namespace ferli
