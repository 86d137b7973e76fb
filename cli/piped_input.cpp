// SPDX-License-Identifier: GPL-3.0-or-later
// Reading standard input and pipes with a bound, and the copy of standard
// input that the register loads as a file.
#include "piped_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "durable_file.h"
#include "macro_file.h"
#include "programming_file.h"
#include "readout_file.h"

namespace ferli::cli {

// Reads a descriptor to its end within a byte limit, and builds on that to give piped data a file
// name the register can load. ReadPathAtMost opens a path, or takes standard input for "-", and
// leaves the reading to ReadAtMost. PipeCopy::Make reads its source that way, chooses a file name
// by size and writes the bytes into a fresh temporary folder, which the destructor removes. After
// a failed read, bytes may hold a part of the input and must not be used.
bool ReadAtMost(int fd, std::size_t limit, std::string& bytes, std::string& reason, bool* tooLong) {
  bytes.clear();
  if (tooLong != nullptr) *tooLong = false;
  std::vector<char> block(65536);
  for (;;) {
    const ssize_t count = ::read(fd, block.data(), block.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      // A descriptor in non-blocking mode reports that nothing is there yet. Waiting in poll
      // without a timeout avoids a busy loop; if poll itself fails, its errno becomes the reason.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      reason = std::strerror(errno);
      return false;
    }
    if (count == 0) return true;
    // Input of exactly limit bytes passes; with a limit of 100 the 101st byte fails. The test
    // precedes the append, so bytes never grows beyond the limit.
    if (bytes.size() + static_cast<std::size_t>(count) > limit) {
      reason = "more than " + std::to_string(limit) + " bytes";
      if (tooLong != nullptr) *tooLong = true;
      return false;
    }
    bytes.append(block.data(), static_cast<std::size_t>(count));
  }
}

bool ReadPathAtMost(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason,
                    bool* tooLong) {
  // Cleared here as well, because a failed open returns without reaching ReadAtMost.
  if (tooLong != nullptr) *tooLong = false;
  if (path == "-") return ReadAtMost(STDIN_FILENO, limit, bytes, reason, tooLong);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  const bool read = ReadAtMost(fd, limit, bytes, reason, tooLong);
  ::close(fd);
  return read;
}

bool IsPipeOrDevice(const std::string& path) {
  // stat follows symbolic links, so a link to a pipe counts as a pipe. A path that cannot be
  // examined gives false.
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

namespace {

// The folder for the copy: $TMPDIR, else /tmp; a folder whose path would
// make the register take the copy for a macro or a readout is passed over.
std::string TemporaryFolder() {
  const char* given = std::getenv("TMPDIR");
  const std::string folder = given != nullptr && given[0] == '/' ? given : "/tmp";
  for (const char* marker : {".tst", ".TST", ".GOBD", ".gobd"}) {
    if (folder.find(marker) != std::string::npos) return "/tmp";
  }
  return folder;
}

}  // namespace

PipeCopy::~PipeCopy() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool PipeCopy::Make(const std::string& source, std::string& message) {
  const std::string shown = source == "-" ? "standard input" : source;
  std::string bytes;
  std::string reason;
  const std::size_t limit = std::max(kPipedKeysLimit, kProgrammingFileSize);
  if (!ReadPathAtMost(source, limit, bytes, reason)) {
    message = "cannot read " + shown + ": " + reason;
    return false;
  }
  // The name carries the kind of data, and only an exact size selects .GOBD or .fer; all other
  // input is taken for keys.
  const char* name = "piped.tst";
  if (bytes.size() == kReadoutFileSize) name = "piped.GOBD";
  if (bytes.size() == kProgrammingFileSize || bytes.size() == kLegacyFileSize) name = "piped.fer";
  // mkdtemp overwrites the six X in place, so the string has to be writable and holds the real
  // folder name afterwards.
  std::string folder = TemporaryFolder() + "/ferli-piped.XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    message = "cannot make a folder for " + shown + " in " + TemporaryFolder() + ": " + std::strerror(errno);
    return false;
  }
  // Recorded before the copy is written, so that the destructor removes the folder even when a
  // later step fails.
  folder_ = folder;
  path_ = folder + "/" + name;
  if (!ReplaceFileAtomically(path_, bytes)) {
    message = "cannot copy " + shown + " to " + path_ + ": " + std::strerror(errno);
    return false;
  }
  if (std::string_view(name) == "piped.tst") {
    const MacroFileCheck check = CheckMacroFile(path_);
    if (check.problem == MacroFileProblem::kNotKeys) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", unsigned{check.byte});
      message = shown + " holds " + std::to_string(bytes.size()) + " bytes, with the byte " + byte + " at offset " +
                std::to_string(check.offset) + ": neither programming data (" + std::to_string(kProgrammingFileSize) +
                " or " + std::to_string(kLegacyFileSize) + " bytes), a readout (" + std::to_string(kReadoutFileSize) +
                " bytes) nor a keystroke macro (text)";
      return false;
    }
  }
  return true;
}

}  // namespace ferli::cli
