// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary settings files: the input is read as the desktop reads its
// settings file; the settings are then written and read back, which must
// give the same settings, every value whole (the landlord texts compared as
// the register holds them, and RESTAURIEREN, which is never written, aside).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programming_file.h"
#include "settings_file.h"

namespace {

std::string TemporaryPath(const char* kind) {
  return "/tmp/fuzz_settings." + std::to_string(::getpid()) + "." + kind + ".ini";
}

const std::string gInput = TemporaryPath("in");
const std::string gWritten = TemporaryPath("out");

void RemoveFiles() {
  std::remove(gInput.c_str());
  std::remove(gWritten.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool cleanup = std::atexit(RemoveFiles) == 0;
  (void)cleanup;
  std::FILE* file = std::fopen(gInput.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fclose(file) == 0;
  if (!written) return 0;

  ferli::ProgramSettings settings;
  std::vector<std::string> notices;
  if (!ferli::ReadSettings(gInput, settings, notices)) return 0;
  for (const auto& text : settings.landlordTexts) {
    if (text.back() != 0) std::abort();
  }

  ferli::ProgramSettings typed = settings;
  if (ferli::WriteSettings(gWritten, settings) != 0) return 0;
  ferli::ProgramSettings back;
  notices.clear();
  if (!ferli::ReadSettings(gWritten, back, notices)) std::abort();
  if (!notices.empty()) std::abort();  // what was read once is kept whole
  back.restoreJournal = typed.restoreJournal;
  // The landlord texts come back as the register holds them: a register
  // umlaut is written as its PC letter.
  for (std::size_t k = 0; k < back.landlordTexts.size(); ++k) {
    ferli::ToDeviceText(back.landlordTexts[k].data());
    ferli::ToDeviceText(typed.landlordTexts[k].data());
  }
  if (!(back == typed)) std::abort();
  return 0;
}
