// SPDX-License-Identifier: GPL-3.0-or-later
// Input that is no regular file: standard input given as "-" and pipes such
// as "<(...)". It is read once, and never more than a file of its kind can
// hold, so that an endless source ends with an error.
#pragma once

#include <cstddef>
#include <string>

namespace ferli::cli {

// The longest key string or keystroke macro taken from a pipe. A macro that
// programs every article, operator and text of a register is a few
// kilobytes.
inline constexpr std::size_t kPipedKeysLimit = 1u << 20;

// Reads fd to its end into bytes, at most limit bytes. False with the
// reason (the system's, or "more than N bytes", which also sets *tooLong)
// when it cannot be read or holds more.
bool ReadAtMost(int fd, std::size_t limit, std::string& bytes, std::string& reason, bool* tooLong = nullptr);

// Reads path ("-": standard input) as ReadAtMost does.
bool ReadPathAtMost(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason,
                    bool* tooLong = nullptr);

// True when path names something that exists and is neither a regular file
// nor a folder: a pipe, a socket or a device.
bool IsPipeOrDevice(const std::string& path);

// A file given as "-" (standard input) or as a pipe: read once and copied
// into a folder of its own under a name that tells the register what it
// holds, which the size tells here: a readout (65536 bytes), programming
// data (the current or the legacy layout's size), else a keystroke macro
// (text of at most kPipedKeysLimit bytes). The folder goes with the object.
class PipeCopy {
 public:
  PipeCopy() = default;
  PipeCopy(const PipeCopy&) = delete;
  PipeCopy& operator=(const PipeCopy&) = delete;
  ~PipeCopy();

  // False with the message when source cannot be read, holds what no file
  // of these kinds holds, or cannot be copied.
  bool Make(const std::string& source, std::string& message);
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace ferli::cli
