// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary files received as a readout. The input, as it is, is the file
// the line left in the readout folder: it is tested and converted. Then the
// input repeated to a whole stream with a right check byte is stored as the
// link stores it (converted, loaded, evaluated, named, moved); that must
// succeed in an empty folder, the stored readout must pass both file tests
// and both stored files must lie in the readout folder under safe names.
// Byte 1 bit 0 turns on restoring the journal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "csv_evaluation.h"
#include "readout_file.h"
#include "register_image.h"

namespace {

namespace fs = std::filesystem;

// One readout folder per process, on a memory file system when there is one:
// storing syncs every file it writes.
const std::string& Folder() {
  static const std::string folder = [] {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    const fs::path path = base / ("ferli_fuzz_readout_" + std::to_string(::getpid()));
    fs::remove_all(path, error);
    fs::create_directories(path);
    return path.string() + "/";
  }();
  // Registered after the folder's name exists, so it runs before that is gone.
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ignored;
                                      fs::remove_all(Folder(), ignored);
                                    }) == 0;
  (void)removedAtExit;
  return folder;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_readout: %s\n", what);
  std::abort();
}

void WriteInput(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "cannot create the received file");
  Check(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write the received file");
  std::fclose(file);
}

std::vector<fs::path> FolderEntries() {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(Folder())) entries.push_back(entry.path());
  return entries;
}

bool SafeName(const std::string& name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    for (const char forbidden : std::string_view("/\\:*?\"<>|")) {
      if (c == forbidden) return false;
    }
  }
  return !name.empty();
}

// The stream a register sends, made of the input repeated, with its check
// byte: what the link hands on for storing once the checksum test passed.
std::vector<uint8_t> ReceivedStream(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> stream(ferli::kReadoutFileSize, 0);
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < stream.size(); ++i) {
    stream[i] = data[i % size];
    sum += stream[i];
  }
  stream.back() = static_cast<uint8_t>(sum);
  return stream;
}

void ClearFolder() {
  std::error_code ignored;
  for (const fs::path& entry : FolderEntries()) fs::remove_all(entry, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool restore = size > 1 && (data[1] & 1u) != 0;
  const std::string received = Folder() + std::string(ferli::kTemporaryReadoutName);

  // The file as it is: any size, any content.
  WriteInput(received, data, size);
  ferli::TestReadoutChecksum(received);
  ferli::TestReadoutIdentifier(received);
  const ferli::ConvertResult converted = ferli::ConvertReadout(received, Folder(), restore);
  Check(converted != ferli::ConvertResult::WriteFailed, "the converted readout could not be written");
  if (converted == ferli::ConvertResult::Converted) {
    Check(ferli::TestReadoutChecksum(received) == ferli::kChecksumRight, "converted readout fails its checksum");
    Check(ferli::TestReadoutIdentifier(received) == ferli::kIdentifierRight, "converted readout lacks the identifier");
  }
  ClearFolder();

  // A whole stream with a right check byte: storing it in an empty folder
  // succeeds, and leaves exactly its two files there.
  const std::vector<uint8_t> stream = ReceivedStream(data, size);
  WriteInput(received, stream.data(), stream.size());
  const int result = ferli::FinishReadout(std::string(ferli::kTemporaryReadoutName), Folder(), restore);
  Check(result == ferli::kReadoutStored, "a received readout was not stored");
  const std::vector<fs::path> entries = FolderEntries();
  Check(entries.size() == 2, "storing left other than the readout and its evaluation in the folder");
  for (const fs::path& entry : entries) {
    Check(!entry.filename().string().starts_with(ferli::kOwnNameStem), "a temporary file stayed after storing");
    Check(SafeName(entry.stem().string()), "a stored name that can change the path");
    if (entry.extension() == ".csv") continue;
    Check(ferli::TestReadoutChecksum(entry.string()) == ferli::kChecksumRight, "stored readout fails its checksum");
    Check(ferli::TestReadoutIdentifier(entry.string()) == ferli::kIdentifierRight,
          "stored readout fails its identifier test");
  }
  // The next readout's clean-up of leftovers keeps both stored files.
  ferli::RemoveLeftoverTemporaries(Folder());
  Check(FolderEntries().size() == 2, "the clean-up of leftovers removed a stored file");
  ClearFolder();
  return 0;
}
