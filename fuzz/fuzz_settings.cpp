// Arbitrary settings files: the input is read as the desktop reads its
// settings file; the settings are then written and read back, which must
// give the same settings (the texts as they were before the write converted
// them, and RESTAURIEREN, which is never written, aside).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_settings.h"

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

  ferli::DesktopSettings settings;
  std::vector<std::string> notices;
  if (!ferli::ReadSettings(gInput, settings, notices)) return 0;
  for (const auto& text : settings.landlordTexts) {
    if (text.back() != 0) std::abort();
  }
  if (settings.readoutFolder.size() > ferli::kReadoutFolderLimit) std::abort();

  ferli::DesktopSettings typed = settings;
  if (ferli::WriteSettings(gWritten, settings) != 0) return 0;
  ferli::DesktopSettings back;
  if (!ferli::ReadSettings(gWritten, back, notices)) std::abort();
  back.restoreJournal = typed.restoreJournal;
  // Lines are read in pieces of 255 characters, so a value longer than
  // what fits behind its key in one piece comes back cut there.
  auto allowCut = [](std::string& readBack, const std::string& written, std::size_t keyLength) {
    const std::size_t inOnePiece = 255 - keyLength;
    if (written.size() <= inOnePiece) return;
    if (readBack.compare(0, inOnePiece, written, 0, inOnePiece) != 0) std::abort();
    readBack = written;
  };
  allowCut(back.readoutFolder, typed.readoutFolder, 10);  // "GOBD_PFAD="
  for (std::size_t n = 0; n < back.serialDevices.size(); ++n) {
    allowCut(back.serialDevices[n], typed.serialDevices[n], 5);  // "COMn="
  }
  if (!(back == typed)) std::abort();
  return 0;
}
