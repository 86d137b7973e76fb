// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 digests of bytes and of files, as lower-case hex text, through
// OpenSSL's libcrypto.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ferli {

inline constexpr std::size_t kDigestHexSize = 64;

// A digest fed piece by piece.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::string_view bytes);
  void Add(const uint8_t* bytes, std::size_t size);
  // The digest of everything added; the object starts anew afterwards.
  std::string FinishHex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::string Sha256Hex(std::string_view bytes);

// Reads the regular file at path once (never through a final symbolic link,
// never blocking on a pipe): its digest and, when wanted, its bytes. False
// with errno set when it cannot be opened or read, or is no regular file.
bool Sha256OfFile(const std::string& path, std::string& hex, std::vector<uint8_t>* bytes = nullptr);

}  // namespace ferli
