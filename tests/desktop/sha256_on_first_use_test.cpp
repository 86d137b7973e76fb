// SPDX-License-Identifier: GPL-3.0-or-later
// The window's SHA-256, which loads libcrypto with its first digest: the
// same digests as the archive's, and no libcrypto in the process before.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "sha256.h"

namespace ferli {
namespace {

bool CryptoMapped() {
  std::ifstream maps("/proc/self/maps");
  const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  return text.find("libcrypto") != std::string::npos;
}

TEST(Sha256OnFirstUseTest, LoadsLibcryptoWithTheFirstDigestAndDigestsAsItShould) {
  EXPECT_FALSE(CryptoMapped());
  struct Case {
    std::string message;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.message), c.hex) << '"' << c.message << '"';
  EXPECT_TRUE(CryptoMapped());

  // In pieces, and anew after each digest.
  Sha256 digest;
  for (int round = 0; round < 2; ++round) {
    const std::string& message = cases[2].message;
    digest.Add(std::string_view(message).substr(0, 5));
    digest.Add(reinterpret_cast<const uint8_t*>(message.data()) + 5, message.size() - 5);
    EXPECT_EQ(digest.FinishHex(), cases[2].hex) << "round " << round;
  }
}

}  // namespace
}  // namespace ferli
