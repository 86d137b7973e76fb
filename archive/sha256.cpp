// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 through libcrypto's EVP interface.
#include "sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace ferli {

namespace {

// The high half of a byte comes first: 0xA5 becomes "a5", the order sha256sum prints.
std::string HexOf(const unsigned char* digest, unsigned size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2u);
  for (unsigned i = 0; i < size; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace

// Defined here to keep the OpenSSL type out of the header.
struct Sha256::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  // Without a context or the algorithm nothing of the archive can be
  // proved; that is no state to go on in.
  if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) std::abort();
}

// Stands here because unique_ptr must see the complete Context to delete it.
Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) { EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()); }

void Sha256::Add(const uint8_t* bytes, std::size_t size) { EVP_DigestUpdate(context_->md, bytes, size); }

std::string Sha256::FinishHex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  // Finishing uses the context up, so it is set up again at once for the next digest.
  if (EVP_DigestFinal_ex(context_->md, digest.data(), &size) != 1 ||
      EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
    std::abort();
  }
  return HexOf(digest.data(), size);
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 sha;
  sha.Add(bytes);
  return sha.FinishHex();
}

bool Sha256OfFile(const std::string& path, std::string& hex, std::vector<uint8_t>* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  // Tests the opened descriptor, not the path, so the file judged is the one read. O_NONBLOCK
  // above lets the open return for a pipe without a writer, which is then refused here.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    // close may change errno, so the reason is kept and set afterwards.
    const int reason = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = reason;
    return false;
  }
  if (bytes != nullptr) bytes->clear();
  Sha256 sha;
  std::array<uint8_t, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int reason = errno;
      ::close(fd);
      errno = reason;
      return false;
    }
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    sha.Add(buffer.data(), got);
    // Filled from the same buffer as the digest, so both describe the same content. After a failed
    // read it may hold part of the file, while hex is untouched.
    if (bytes != nullptr) bytes->insert(bytes->end(), buffer.begin(), buffer.begin() + n);
  }
  ::close(fd);
  hex = sha.FinishHex();
  return true;
}

}  // namespace ferli
