// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary manifests of an archive folder: whatever a hand or a tool left
// in SHA256SUMS is read without harm, and every entry read from it, written
// again with a fresh chain, reads back as the same entry with its chain
// whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "manifest.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz_manifest: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ferli::Manifest manifest = ferli::ParseManifest(text);

  std::string rewritten;
  std::string chain(ferli::kChainStart);
  for (const ferli::ManifestEntry& entry : manifest.entries) {
    Check(entry.digest.size() == 64 && !entry.name.empty(), "an entry without digest or name");
    const std::string line = ferli::EntryLine(entry.digest, entry.name);
    chain = ferli::NextChainValue(chain, line);
    rewritten += line + "\n" + std::string(ferli::kChainPrefix) + chain + "\n";
  }
  const ferli::Manifest again = ferli::ParseManifest(rewritten);
  Check(again.faults.empty(), "a rewritten manifest has lines of no form");
  Check(again.entries.size() == manifest.entries.size(), "a rewritten manifest lost or gained entries");
  for (std::size_t i = 0; i < again.entries.size(); ++i) {
    Check(again.entries[i].name == manifest.entries[i].name, "a name changed when written again");
    Check(again.entries[i].digest == manifest.entries[i].digest, "a digest changed when written again");
  }
  Check(again.lastChain == chain, "the chain of a rewritten manifest does not continue from its last line");
  return 0;
}
