// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary programming-data files: the input is written to a file and
// loaded as the desktop loads a ".fer" file. An input shorter than the
// current layout is read as a legacy file; when its first byte is odd the
// legacy signature is put in front, so that the conversion runs. When its
// first byte is even with bit 1 set, the input is repeated to a whole file
// of the current layout, which short inputs would otherwise never reach.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "programming_file.h"
#include "register_image.h"

namespace {

const std::string gPath = "/tmp/fuzz_programming_file." + std::to_string(::getpid()) + ".fer";

void RemoveFile() { std::remove(gPath.c_str()); }

enum class Mode { AsGiven, Legacy, Current };

bool WriteInput(const uint8_t* data, std::size_t size, Mode mode) {
  std::FILE* file = std::fopen(gPath.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = true;
  if (mode == Mode::Legacy) {
    ok = std::fwrite(ferli::kLegacySignature.data(), 1, ferli::kLegacySignature.size(), file) ==
         ferli::kLegacySignature.size();
  }
  if (mode == Mode::Current) {
    for (std::size_t written = 0; ok && written < ferli::kProgrammingFileSize; written += size) {
      const std::size_t part = std::min(size, ferli::kProgrammingFileSize - written);
      ok = std::fwrite(data, 1, part, file) == part;
    }
  } else if (size > 0) {
    ok = ok && std::fwrite(data, 1, size, file) == size;
  }
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool cleanup = std::atexit(RemoveFile) == 0;
  (void)cleanup;
  const bool shortInput = size > 0 && size + ferli::kLegacySignature.size() < ferli::kCurrentLayoutMinimum;
  Mode mode = Mode::AsGiven;
  if (shortInput && (data[0] & 1) != 0) mode = Mode::Legacy;
  if (shortInput && (data[0] & 3) == 2) mode = Mode::Current;
  const bool legacy = mode == Mode::Legacy;
  if (!WriteInput(data, size, mode)) return 0;
  ferli::gImage = ferli::RegisterImage{};
  const uint32_t flags = ferli::ReadProgrammingFile(gPath);
  if (legacy && (flags & ferli::kLoadSignatureMask) != 0) std::abort();  // the signature was in front
  if (mode == Mode::Current) {
    if (flags != 0) std::abort();
    for (std::size_t i = 0; i < ferli::gImage.deviceMemory.size(); ++i) {
      if (ferli::gImage.deviceMemory[i] != data[i % size]) std::abort();  // the memory is the file
    }
  }
  (void)ferli::LoadCorrectionLines(flags);
  (void)ferli::RecomputeCorrectionFlags();
  for (unsigned k = 0; k < ferli::kRentalNoteCount; ++k) {
    if (ferli::RentalNote(k)[ferli::kRentalNoteSize - 1] != 0) std::abort();  // every note ends in its field
  }
  // What the desktop does next with loaded data.
  ferli::DeriveConfiguration();
  return 0;
}
