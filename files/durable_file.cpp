// SPDX-License-Identifier: GPL-3.0-or-later
#include "durable_file.h"
#include "program_texts.h"
#include "windows1252.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace ferli {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A scratch name is the file's name, ".tmp" and 16 hex digits.
constexpr std::string_view kScratchMark = ".tmp";
constexpr std::size_t kScratchDigits = 16;
constexpr std::size_t kScratchSuffixLength = kScratchMark.size() + kScratchDigits;
constexpr std::size_t kScratchNameRoom = NAME_MAX - kScratchSuffixLength;

std::size_t NameStart(std::string_view path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The file's name and a random suffix, in the file's folder. A name so long
// that the suffix would not fit into one name of the file system gives up
// its end instead.
std::string TemporaryNameBeside(const std::string& path) {
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tmp%016llx", static_cast<unsigned long long>(random()));
  const std::size_t nameStart = NameStart(path);
  return path.substr(0, nameStart + std::min(path.size() - nameStart, kScratchNameRoom)) + suffix;
}

// Removes the scratch files of earlier replacements of path that were
// killed midway. A replacement holds a lock on its scratch file until it has
// renamed it, so a running one keeps its file; links, folders, pipes and
// files of other users stay.
void RemoveLeftoverScratchFiles(const std::string& path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  const std::string_view fileName = std::string_view(path).substr(NameStart(path));
  std::vector<std::string> leftovers;
  if (DIR* entries = ::fdopendir(::dup(folder))) {
    while (const dirent* entry = ::readdir(entries)) {
      if (IsScratchNameOf(entry->d_name, fileName)) leftovers.emplace_back(entry->d_name);
    }
    ::closedir(entries);
  }
  for (const std::string& name : leftovers) {
    struct stat named {};
    // Only a regular file is opened at all: a device is never touched.
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    const bool leftover = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
                          ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                          ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                          named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    if (leftover) ::unlinkat(folder, name.c_str(), 0);
    ::close(fd);
  }
  ::close(folder);
}

// Runs a clean-up step without losing the reason of the failure before it.
template <typename Step>
void KeepingErrno(Step step) {
  const int reason = errno;
  step();
  errno = reason;
}

// The file a replacement stands in for: the path itself, or the file a
// symbolic link points to, so that saving through a link keeps the link.
std::string ReplacementTarget(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

void ReleaseLock(int& lockFd) {
  if (lockFd >= 0) ::close(lockFd);
  lockFd = -1;
}

// Writes a new temporary file beside path, with the permission bits of the
// file it replaces when there is one; returns its name, or empty.
std::string WriteTemporary(const std::string& path, std::string_view bytes, bool sync, const mode_t* keptPermissions,
                           int& lockFd) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temporary = TemporaryNameBeside(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    // The lock tells a clean-up that this file is still being written; it
    // lasts until the file has its final name (lockFd).
    lockFd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd >= 0) ::flock(lockFd, LOCK_EX | LOCK_NB);
    bool ok = keptPermissions == nullptr || ::fchmod(fd, *keptPermissions) == 0;
    ok = ok && WriteAll(fd, bytes);
    if (ok && sync) ok = ::fsync(fd) == 0;
    if (ok) {
      ok = ::close(fd) == 0;
    } else {
      KeepingErrno([&] { ::close(fd); });
    }
    if (ok && sync && !FileHolds(temporary, bytes)) {
      ok = false;
      errno = EIO;  // the file does not read back as written
    }
    if (ok) return temporary;
    KeepingErrno([&] {
      ::unlink(temporary.c_str());
      ReleaseLock(lockFd);
    });
    return {};
  }
  return {};
}

// An existing file is replaced only when this user may write it, as writing
// it in place would need; the new file keeps the old one's permission bits.
// Readouts (durable) stay in their folder: a link there is replaced itself.
bool Replace(const std::string& path, std::string_view bytes, bool durable) {
  const std::string target = durable ? path : ReplacementTarget(path);
  mode_t permissions = 0;
  const mode_t* kept = nullptr;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    // A folder, a device or a pipe is never replaced by a file.
    if (!S_ISREG(old.st_mode)) {
      errno = S_ISDIR(old.st_mode) ? EISDIR : EPERM;
      return false;
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;  // errno says why
    permissions = old.st_mode & static_cast<mode_t>(0777);
    kept = &permissions;
  }
  RemoveLeftoverScratchFiles(target);
  int lockFd = -1;
  const std::string temporary = WriteTemporary(target, bytes, durable, kept, lockFd);
  if (temporary.empty()) return false;
  const bool renamed = ::rename(temporary.c_str(), target.c_str()) == 0;
  KeepingErrno([&] {
    if (!renamed) ::unlink(temporary.c_str());
    ReleaseLock(lockFd);
  });
  return renamed && (!durable || SyncFolder(target));
}

}  // namespace

bool SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::size_t maxBytes) {
  bytes.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t buffer[8192];
  while (bytes.size() < maxBytes) {
    const std::size_t wanted = std::min(sizeof buffer, maxBytes - bytes.size());
    const std::size_t got = std::fread(buffer, 1, wanted, file);
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (got < wanted) break;
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  return !readError;
}

bool IsScratchNameOf(std::string_view name, std::string_view fileName) {
  const std::string_view kept = fileName.substr(0, std::min(fileName.size(), kScratchNameRoom));
  if (kept.empty() || name.size() != kept.size() + kScratchSuffixLength || !name.starts_with(kept)) return false;
  const std::string_view suffix = name.substr(kept.size());
  if (!suffix.starts_with(kScratchMark)) return false;
  return std::all_of(suffix.begin() + static_cast<std::ptrdiff_t>(kScratchMark.size()), suffix.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int OpenRegularFile(const std::string& path, FileReading& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    problem = FileReading::kCannotOpen;
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    problem = FileReading::kNotRegular;
    return -1;
  }
  problem = FileReading::kRead;
  return fd;
}

namespace {

// Reads until the end of the file or until limit bytes are in bytes; more
// tells whether another byte would have followed (only asked for when
// askMore).
FileReading ReadUpTo(int fd, std::size_t limit, std::vector<uint8_t>& bytes, bool askMore, bool& more) {
  bytes.clear();
  more = false;
  uint8_t buffer[8192];
  for (;;) {
    const std::size_t room = limit - bytes.size();
    const std::size_t wanted = room == 0 ? (askMore ? 1 : 0) : std::min(sizeof buffer, room);
    if (wanted == 0) return FileReading::kRead;
    const ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FileReading::kReadError;
    if (got == 0) return FileReading::kRead;
    if (room == 0) {
      more = true;
      return FileReading::kRead;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

}  // namespace

FileReading ReadRegularFile(const std::string& path, std::vector<uint8_t>& bytes, std::size_t maxBytes) {
  bytes.clear();
  FileReading problem = FileReading::kRead;
  const int fd = OpenRegularFile(path, problem);
  if (fd < 0) return problem;
  bool more = false;
  const FileReading read = ReadUpTo(fd, maxBytes, bytes, false, more);
  KeepingErrno([&] { ::close(fd); });
  return read;
}

bool FileHolds(const std::string& path, std::string_view bytes) {
  std::vector<uint8_t> held;
  if (ReadRegularFile(path, held, bytes.size() + 1) != FileReading::kRead) return false;
  return held.size() == bytes.size() &&
         std::equal(held.begin(), held.end(), reinterpret_cast<const uint8_t*>(bytes.data()));
}

FileReading ReadStream(int fd, std::size_t limit, std::vector<uint8_t>& bytes) {
  bool more = false;
  const FileReading read = ReadUpTo(fd, limit, bytes, true, more);
  if (read == FileReading::kRead && more) return FileReading::kTooLong;
  return read;
}

bool IsNoRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::string ReadingProblemText(FileReading problem, int error) {
  switch (problem) {
    case FileReading::kRead: return {};
    case FileReading::kNotRegular: return std::string(texts::Pc<texts::file_problems::kNotRegular>);
    case FileReading::kTooLong: return std::string(texts::Pc<texts::file_problems::kTooLong>);
    case FileReading::kCannotOpen:
    case FileReading::kReadError: break;
  }
  return std::strerror(error);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) { return Replace(path, bytes, false); }
bool ReplaceFileDurably(const std::string& path, std::string_view bytes) { return Replace(path, bytes, true); }

bool MoveWithoutReplacing(const std::string& source, const std::string& target) {
#if defined(__linux__) && defined(SYS_renameat2)
  if (::syscall(SYS_renameat2, AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), 1u /* RENAME_NOREPLACE */) == 0) {
    return SyncFolder(target);
  }
  if (errno == EEXIST) return false;
#elif defined(_WIN32)
  // MoveFileEx without REPLACE_EXISTING refuses an existing name; FAT and
  // exFAT sticks have no hard links for the fallback below.
  return ferli_move_without_replacing(source.c_str(), target.c_str());
#endif
  // Without an atomic no-replace rename: a hard link fails on an existing
  // name, then the old name goes.
  if (::link(source.c_str(), target.c_str()) != 0) return false;
  if (::unlink(source.c_str()) != 0) return false;
  return SyncFolder(target);
}

bool MarkReadOnly(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  return ::chmod(path.c_str(), status.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string WithExtension(const std::string& path, std::string_view extension) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A point that starts the name (".profil") is part of the name.
  const std::size_t point = path.find_last_of('.');
  const bool hasExtension = point != std::string::npos && point > nameStart;
  return (hasExtension ? path.substr(0, point) : path) + std::string(extension);
}

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
#ifdef _WIN32
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\"
#endif
  return path.substr(0, slash);
}

}  // namespace ferli
