// SPDX-License-Identifier: GPL-3.0-or-later
// The file calls of posix_on_win32.h on top of the Win32 wide-character API:
// UTF-8 paths, binary descriptors, replacing renames, file identity from the
// file index, folder locks.
#include <windows.h>
// windows.h first: the others build on its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "win32/posix_on_win32.h"
#include "win32_text.h"

// The redirections of posix_on_win32.h are not wanted here: this file is
// where the calls are implemented.
#undef stat
#undef fstat
#undef open
#undef close
#undef dup
#undef access
#undef rename
#undef unlink
#undef link
#undef mkdir
#undef chmod
#undef fopen
#undef fdopen
#undef dirent
#undef DIR
#undef read
#undef write

using ferli::platform::Utf8FromWide;
using ferli::platform::WideFromUtf8;

namespace {

// Sets errno from a Win32 error and returns -1.
int Fail(DWORD error) {
  // Callers act on errno, so Win32 codes that mean the same to them share one value: a missing
  // file and a missing folder on the way to it both give ENOENT. A code that is not listed becomes
  // EIO. Pass GetLastError() in before another Win32 call can overwrite it.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: errno = ENOENT; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: errno = EACCES; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: errno = EBUSY; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_DIRECTORY: errno = ENOTDIR; break;
    case ERROR_DIR_NOT_EMPTY: errno = ENOTEMPTY; break;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      errno = ENOSYS;  // e.g. no hard links on FAT
      break;
    case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
    default: errno = EIO;
  }
  return -1;
}

// For failures decided by this code itself, where no Win32 error exists. The -1 lets an int
// function return the call directly; functions that return pointers call it for errno alone and
// then return nullptr.
int FailErrno(int code) {
  errno = code;
  return -1;
}

// Descriptors opened here know their path (fdopendir, fchmod, faccessat) and
// the folder lock they hold.
struct Descriptor {
  // Kept as it was given to ferli_open, neither made absolute nor changed by a later rename, so a
  // relative path still depends on the current directory when it is used.
  std::wstring path;
  bool folder = false;
  // Owned by this entry and set for folders alone; a file's lock lives in the system, on the
  // handle. LOCK_UN and ferli_close release it and close it.
  HANDLE lock = nullptr;  // the mutex that stands for a held flock
};

// Hold this for any use of Table(). It is not recursive, so a function that takes it must not be
// called while it is held: ferli_fdopendir, for example, leaves its locked block before it calls
// ferli_close.
std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}
// Keyed by descriptor. ferli_open and ferli_dup add entries, ferli_close and ferli_fdopen remove
// them. Descriptors made elsewhere, such as the standard streams, have no entry, so a lookup has
// to cope with finding none.
std::map<int, Descriptor>& Table() {
  static std::map<int, Descriptor> table;
  return table;
}

// The handle stays the descriptor's property and must not be closed by the caller. A bad
// descriptor gives INVALID_HANDLE_VALUE, not nullptr.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A handle for reading a file's attributes only; nullptr (errno set) when the
// path cannot be opened.
HANDLE OpenForInfo(const std::wstring& path, bool followLink) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. FILE_FLAG_OPEN_REPARSE_POINT
  // opens a link itself instead of its target, which is the difference between ferli_lstat and
  // ferli_stat.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail(GetLastError());
    return nullptr;
  }
  return handle;
}

int StatOfHandle(HANDLE handle, struct ferli_stat* status) {
  *status = {};
  // Consoles and pipes have no file information to ask for, so they are answered first, with an
  // identity and size of zero.
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    status->st_mode = (type == FILE_TYPE_CHAR ? _S_IFCHR : _S_IFIFO) | 0666;
    status->st_nlink = 1;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return Fail(GetLastError());
  status->st_dev = info.dwVolumeSerialNumber;
  // The index comes in two 32-bit halves: high 1 and low 2 make 4294967298. The cast must come
  // before the shift, as a 32-bit value cannot be shifted by 32. Two paths name the same file when
  // both st_dev and st_ino agree.
  status->st_ino = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status->st_nlink = info.nNumberOfLinks;
  status->st_size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  const uint64_t ticks =
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  // A FILETIME counts steps of 100 nanoseconds from 1601. Dividing by 10000000 gives seconds, and
  // 11644473600 is the number of seconds from 1601 to 1970, so 116444736000000000 ticks become 0,
  // the Unix epoch.
  status->st_mtime = static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  // Tested before the folder attribute because a link to a folder carries both. When the link was
  // followed, the handle is the target's and this branch is normally not taken.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    status->st_mode = S_IFLNK | 0777;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    status->st_mode = _S_IFDIR | 0755;
  } else {
    status->st_mode = _S_IFREG | (readOnly ? 0444u : 0644u);
  }
  return 0;
}

int StatOfPath(const char* path, struct ferli_stat* status, bool followLink) {
  HANDLE handle = OpenForInfo(WideFromUtf8(path), followLink);
  if (handle == nullptr) return -1;
  const int result = StatOfHandle(handle, status);
  CloseHandle(handle);
  return result;
}

// The path relative to a folder descriptor, or the path itself.
std::wstring PathAt(int dirfd, const char* path) {
  const std::wstring name = WideFromUtf8(path);
  // A name that starts with a slash or holds a colon, as in "C:\data", stands on its own and the
  // descriptor is ignored. Otherwise a descriptor opened on "C:\data" turns "a.txt" into
  // "C:\data\a.txt". A descriptor that is not in the table leaves the name as it is.
  if (dirfd == AT_FDCWD || (!name.empty() && (name[0] == L'\\' || name[0] == L'/' || name.find(L':') != name.npos)))
    return name;
  std::lock_guard<std::mutex> hold(TableMutex());
  const auto entry = Table().find(dirfd);
  if (entry == Table().end()) return name;
  if (name == L".") return entry->second.path;
  return entry->second.path + L"\\" + name;
}

// A name for the lock of one file or folder, the same in every program of
// this session: its volume and file index.
std::wstring LockName(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return {};
  wchar_t name[96];
  // The name takes 42 characters: 17 of prefix, 8 hex digits, a dash and 16 hex digits. Built from
  // the identity and not the path, it is the same whichever path led to the folder. An empty
  // result means the identity could not be read.
  swprintf(name, sizeof name / sizeof name[0], L"Local\\ferli-lock-%08lx-%08lx%08lx", info.dwVolumeSerialNumber,
           info.nFileIndexHigh, info.nFileIndexLow);
  return name;
}

}  // namespace

int ferli_open(const char* path, int flags, ...) {
  unsigned mode = 0644;
  // The mode is passed only along with O_CREAT; reading it without that flag would fetch an
  // argument that is not there.
  if (flags & O_CREAT) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, unsigned);
    va_end(arguments);
  }
  const std::wstring wide = WideFromUtf8(path);
  DWORD access = 0;
  switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY: access = GENERIC_WRITE; break;
    case O_RDWR: access = GENERIC_READ | GENERIC_WRITE; break;
    default: access = GENERIC_READ;
  }
  DWORD disposition = OPEN_EXISTING;
  // O_EXCL is tested first so that it wins over O_TRUNC: CREATE_NEW fails on an existing file,
  // where CREATE_ALWAYS would empty it. Plain O_CREAT keeps the contents, and O_TRUNC alone needs
  // the file to exist.
  if ((flags & O_CREAT) && (flags & O_EXCL)) {
    disposition = CREATE_NEW;
  } else if ((flags & O_CREAT) && (flags & O_TRUNC)) {
    disposition = CREATE_ALWAYS;
  } else if (flags & O_CREAT) {
    disposition = OPEN_ALWAYS;
  } else if (flags & O_TRUNC) {
    disposition = TRUNCATE_EXISTING;
  }
  DWORD attributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
  // Of the mode, the owner's write bit alone counts: 0444 creates a read-only file, 0644 and 0600
  // a writable one. The handle that creates the file can still write to it.
  if ((flags & O_CREAT) && (mode & 0200) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (flags & O_NOFOLLOW) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  // A folder opens for reading its attributes only.
  const DWORD existing = GetFileAttributesW(wide.c_str());
  const bool folder = existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && (flags & (O_WRONLY | O_RDWR))) return FailErrno(EISDIR);
  if (!folder && (flags & O_DIRECTORY)) return FailErrno(existing == INVALID_FILE_ATTRIBUTES ? ENOENT : ENOTDIR);
  if (folder) access = FILE_READ_ATTRIBUTES;
  // Sharing all three kinds of access lets others read, write, rename or delete the file while it
  // is open, as POSIX programs expect.
  HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail(GetLastError());
  // With O_NOFOLLOW the handle is the link's own, so its attributes tell whether the name was a
  // link. Asking the opened handle leaves no gap between the test and the opening.
  if ((flags & O_NOFOLLOW) && !folder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      CloseHandle(handle);
      return FailErrno(ELOOP);
    }
  }
  int crtFlags = _O_BINARY | (flags & O_APPEND ? _O_APPEND : 0);
  if ((flags & (O_WRONLY | O_RDWR)) == 0) crtFlags |= _O_RDONLY;
  // On success the descriptor owns the handle and _close ends both. On failure the handle is still
  // ours and has to be closed here.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crtFlags);
  if (fd < 0) {
    CloseHandle(handle);
    return FailErrno(EMFILE);
  }
  std::lock_guard<std::mutex> hold(TableMutex());
  Table()[fd] = Descriptor{wide, folder, nullptr};
  return fd;
}

int ferli_close(int fd) {
  {
    // The entry goes before _close: once the number is free, another thread's ferli_open may get
    // it, and erasing afterwards would remove that thread's new entry.
    std::lock_guard<std::mutex> hold(TableMutex());
    const auto entry = Table().find(fd);
    if (entry != Table().end()) {
      if (entry->second.lock != nullptr) {
        ReleaseMutex(entry->second.lock);
        CloseHandle(entry->second.lock);
      }
      Table().erase(entry);
    }
  }
  return _close(fd);
}

int ferli_dup(int fd) {
  const int copy = _dup(fd);
  if (copy < 0) return copy;
  std::lock_guard<std::mutex> hold(TableMutex());
  const auto entry = Table().find(fd);
  // The copy knows the path but not the lock. A folder lock stays with the descriptor that took
  // it, so closing the copy does not release it.
  if (entry != Table().end()) Table()[copy] = Descriptor{entry->second.path, entry->second.folder, nullptr};
  return copy;
}

int ferli_fsync(int fd) {
  {
    // A folder's names are written through by the moves themselves.
    std::lock_guard<std::mutex> hold(TableMutex());
    const auto entry = Table().find(fd);
    // FlushFileBuffers needs write access, and ferli_open opens folders for their attributes
    // alone, so a folder is reported as done without the call.
    if (entry != Table().end() && entry->second.folder) return 0;
  }
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FailErrno(EBADF);
  return FlushFileBuffers(handle) ? 0 : Fail(GetLastError());
}

int ferli_stat(const char* path, struct ferli_stat* status) { return StatOfPath(path, status, true); }
int ferli_lstat(const char* path, struct ferli_stat* status) { return StatOfPath(path, status, false); }

int ferli_fstat(int fd, struct ferli_stat* status) {
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FailErrno(EBADF);
  return StatOfHandle(handle, status);
}

int ferli_fstatat(int dirfd, const char* path, struct ferli_stat* status, int flags) {
  HANDLE handle = OpenForInfo(PathAt(dirfd, path), (flags & AT_SYMLINK_NOFOLLOW) == 0);
  if (handle == nullptr) return -1;
  const int result = StatOfHandle(handle, status);
  CloseHandle(handle);
  return result;
}

int ferli_faccessat(int dirfd, const char* path, int mode, int) {
  const std::wstring wide = PathAt(dirfd, path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(GetLastError());
  // Without W_OK, the path's existence is enough; read and execute permission are not looked at.
  if ((mode & W_OK) == 0) return 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return (attributes & FILE_ATTRIBUTE_READONLY) ? FailErrno(EACCES) : 0;
  // A folder's read-only attribute says nothing about its files, and its
  // permissions are the system's to judge: a file is created in it and goes
  // again when closed.
  wchar_t name[64];
  swprintf(name, sizeof name / sizeof name[0], L"\\.ferli-access-%lu-%lu", GetCurrentProcessId(), GetTickCount());
  // FILE_FLAG_DELETE_ON_CLOSE removes the probe as soon as its handle is closed. If creating it is
  // denied, Fail turns the error into EACCES.
  HANDLE probe = CreateFileW((wide + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return Fail(GetLastError());
  CloseHandle(probe);
  return 0;
}

int ferli_access(const char* path, int mode) { return ferli_faccessat(AT_FDCWD, path, mode, 0); }

int ferli_rename(const char* from, const char* to) {
  // Moving to another volume is not allowed here, as MOVEFILE_COPY_ALLOWED is missing: the call
  // fails with EXDEV, as POSIX rename does, instead of copying.
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return Fail(GetLastError());
}

bool ferli_move_without_replacing(const char* from, const char* to) {
  // Without MOVEFILE_REPLACE_EXISTING the system itself refuses a name that is taken, and errno
  // becomes EEXIST. A separate test beforehand would leave a moment for someone else to create the
  // target.
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  Fail(GetLastError());
  return false;
}

int ferli_unlink(const char* path) {
  const std::wstring wide = WideFromUtf8(path);
  if (DeleteFileW(wide.c_str())) return 0;
  // Saved now, because the attribute query below may overwrite the last error.
  DWORD error = GetLastError();
  // Removing a name needs no write permission of the file itself.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // DeleteFileW refuses read-only files, so the attribute is cleared for a second try and put
    // back if that fails too.
    SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (DeleteFileW(wide.c_str())) return 0;
    error = GetLastError();
    SetFileAttributesW(wide.c_str(), attributes);
  }
  // DeleteFileW reports a folder as access denied; EISDIR tells the caller the real reason.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FailErrno(EISDIR);
  return Fail(error);
}

int ferli_openat(int dirfd, const char* path, int flags, ...) {
  unsigned mode = 0644;
  if (flags & O_CREAT) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, unsigned);
    va_end(arguments);
  }
  return ferli_open(Utf8FromWide(PathAt(dirfd, path)).c_str(), flags, mode);
}

int ferli_unlinkat(int dirfd, const char* path, int) { return ferli_unlink(Utf8FromWide(PathAt(dirfd, path)).c_str()); }

int ferli_link(const char* from, const char* to) {
  // CreateHardLinkW takes the new name first and the existing file second, the reverse of link.
  if (CreateHardLinkW(WideFromUtf8(to).c_str(), WideFromUtf8(from).c_str(), nullptr)) return 0;
  return Fail(GetLastError());
}

int ferli_mkdir(const char* path, unsigned) {
  return CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr) ? 0 : Fail(GetLastError());
}

// The folder of a pattern ending in "XXXXXX", made anew with those six
// characters chosen at random; never one that is there already.
char* ferli_mkdtemp(char* pattern) {
  const std::size_t length = std::strlen(pattern);
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
    FailErrno(EINVAL);
    return nullptr;
  }
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
    // Creating the folder is also the test whether the name is free. Only a taken name leads to
    // another try, at most 100 in all; another error, such as a missing parent folder, ends the
    // search at once.
    if (CreateDirectoryW(WideFromUtf8(pattern).c_str(), nullptr)) return pattern;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      Fail(GetLastError());
      return nullptr;
    }
  }
  FailErrno(EEXIST);
  return nullptr;
}

int ferli_chmod(const char* path, unsigned mode) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(GetLastError());
  // Only the owner's write bit has an effect: 0444 sets the read-only attribute, 0600 clears it.
  // The other attributes are kept.
  const DWORD wanted =
      (mode & 0200) ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY) : attributes | FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesW(wide.c_str(), wanted) ? 0 : Fail(GetLastError());
}

int ferli_fchmod(int fd, unsigned mode) {
  std::wstring path;
  {
    std::lock_guard<std::mutex> hold(TableMutex());
    const auto entry = Table().find(fd);
    if (entry == Table().end()) return FailErrno(EBADF);
    // Copied so that the table is free again before the file system is called.
    path = entry->second.path;
  }
  return ferli_chmod(Utf8FromWide(path).c_str(), mode);
}

char* ferli_realpath(const char* path, char* resolved) {
  HANDLE handle = OpenForInfo(WideFromUtf8(path), true);
  if (handle == nullptr) return nullptr;
  std::vector<wchar_t> buffer(32768);
  const DWORD length =
      GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  if (length == 0 || length >= buffer.size()) {
    Fail(GetLastError());
    return nullptr;
  }
  std::wstring wide(buffer.data(), length);
  // The long-path prefix is taken off: "\\?\UNC\server\share" becomes "\\server\share" and
  // "\\?\C:\data" becomes "C:\data". The UNC form must be tested first, since it begins with the
  // shorter prefix as well.
  if (wide.starts_with(L"\\\\?\\UNC\\")) {
    wide = L"\\\\" + wide.substr(8);
  } else if (wide.starts_with(L"\\\\?\\")) {
    wide = wide.substr(4);
  }
  const std::string text = Utf8FromWide(wide);
  if (resolved != nullptr) {
    // The caller's buffer must have room for MAX_PATH bytes. With nullptr the result is allocated
    // instead, and the caller frees it.
    std::snprintf(resolved, MAX_PATH, "%s", text.c_str());
    return resolved;
  }
  return _strdup(text.c_str());
}

ssize_t ferli_readlink(const char* path, char* buffer, size_t size) {
  // The running program, as Linux names it.
  if (std::strcmp(path, "/proc/self/exe") != 0) return FailErrno(EINVAL);
  std::vector<wchar_t> name(32768);
  const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  if (length == 0 || length >= name.size()) return Fail(GetLastError());
  const std::string text = Utf8FromWide(std::wstring(name.data(), length));
  // As with POSIX readlink, the text is cut to the buffer and gets no terminating zero; the caller
  // has to use the returned count.
  const size_t count = std::min(size, text.size());
  std::memcpy(buffer, text.data(), count);
  return static_cast<ssize_t>(count);
}

FILE* ferli_fopen(const char* path, const char* mode) {
  // The standard input under its Linux name.
  if (std::strcmp(path, "/dev/stdin") == 0) return _fdopen(_dup(0), "rb");
  std::wstring wideMode = WideFromUtf8(mode);
  // In text mode the runtime would change line ends. "r" becomes "rb" and "r+" becomes "r+b".
  if (wideMode.find(L'b') == std::wstring::npos) wideMode += L'b';
  return _wfopen(WideFromUtf8(path).c_str(), wideMode.c_str());
}

FILE* ferli_fdopen(int fd, const char* mode) {
  std::string binaryMode = mode;
  if (binaryMode.find('b') == std::string::npos) binaryMode += 'b';
  FILE* file = _fdopen(fd, binaryMode.c_str());
  if (file != nullptr) {
    // fclose ends the descriptor without ferli_close: its entry goes now.
    std::lock_guard<std::mutex> hold(TableMutex());
    Table().erase(fd);
  }
  return file;
}

// A lock per file or folder that ends with its descriptor, like flock: a
// named mutex for folders (which take no byte-range locks), LockFileEx for
// files.
int ferli_flock(int fd, int operation) {
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FailErrno(EBADF);
  std::lock_guard<std::mutex> hold(TableMutex());
  auto entry = Table().find(fd);
  const bool folder = entry != Table().end() && entry->second.folder;
  if (!folder) {
    // All zero, so the range starts at offset 0. Locking and unlocking must name the same range,
    // here the largest possible one.
    OVERLAPPED whole{};
    if (operation & LOCK_UN) return UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole) ? 0 : Fail(GetLastError());
    DWORD flags = (operation & LOCK_EX) ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (operation & LOCK_NB) flags |= LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole)) return 0;
    const DWORD error = GetLastError();
    // A lock held by someone else has to read as EWOULDBLOCK, which flock callers test for; Fail
    // would make it EBUSY.
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? FailErrno(EWOULDBLOCK) : Fail(error);
  }
  if (operation & LOCK_UN) {
    if (entry->second.lock != nullptr) {
      ReleaseMutex(entry->second.lock);
      CloseHandle(entry->second.lock);
      entry->second.lock = nullptr;
    }
    return 0;
  }
  // This descriptor holds the lock already. A mutex has one holder, so LOCK_SH and LOCK_EX mean
  // the same for a folder.
  if (entry->second.lock != nullptr) return 0;
  const std::wstring name = LockName(handle);
  if (name.empty()) return Fail(GetLastError());
  // A second descriptor of this program for the same folder is refused as
  // another program's would be (a mutex would let its owner in again).
  for (const auto& [otherFd, other] : Table()) {
    // Refused at once, even without LOCK_NB.
    if (other.lock != nullptr && otherFd != fd && LockName(HandleOf(otherFd)) == name) return FailErrno(EWOULDBLOCK);
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return Fail(GetLastError());
  const DWORD waited = WaitForSingleObject(mutex, (operation & LOCK_NB) ? 0 : INFINITE);
  // WAIT_ABANDONED means that the last owner ended without releasing the mutex; the wait has still
  // made this thread the owner, so it counts as success.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return FailErrno(EWOULDBLOCK);
  }
  // A Win32 mutex belongs to the thread that acquired it, so the same thread has to unlock or
  // close the descriptor.
  entry->second.lock = mutex;
  return 0;
}

struct ferli_DIR {
  std::wstring folder;
  // The whole listing, read in one go by ferli_rewinddir; later changes in the folder show up
  // after another rewind.
  std::vector<std::string> names;
  std::size_t next = 0;
  ferli_dirent entry{};
};

ferli_DIR* ferli_opendir(const char* path) {
  auto* dir = new ferli_DIR;
  dir->folder = WideFromUtf8(path);
  // Does the reading for the first time too. It returns nothing, so an empty list is the sign of
  // failure, with the reason in errno, which is saved below before delete can change it.
  ferli_rewinddir(dir);
  if (dir->names.empty()) {
    // "." and ".." are in every folder that can be listed.
    const int reason = errno;
    delete dir;
    errno = reason;
    return nullptr;
  }
  return dir;
}

ferli_DIR* ferli_fdopendir(int fd) {
  std::wstring path;
  {
    std::lock_guard<std::mutex> hold(TableMutex());
    const auto entry = Table().find(fd);
    if (entry == Table().end() || !entry->second.folder) {
      errno = ENOTDIR;
      return nullptr;
    }
    path = entry->second.path;
  }
  ferli_DIR* dir = ferli_opendir(Utf8FromWide(path).c_str());
  // The descriptor belongs to the listing now, as fdopendir's does.
  if (dir != nullptr) ferli_close(fd);
  return dir;
}

ferli_dirent* ferli_readdir(ferli_DIR* dir) {
  if (dir->next >= dir->names.size()) return nullptr;
  // The result points into the listing and is overwritten by the next call. A name of up to 259
  // UTF-16 units takes at most 777 bytes in UTF-8, so it fits the 1024.
  std::snprintf(dir->entry.d_name, sizeof dir->entry.d_name, "%s", dir->names[dir->next++].c_str());
  return &dir->entry;
}

void ferli_rewinddir(ferli_DIR* dir) {
  dir->names.clear();
  dir->next = 0;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((dir->folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    Fail(GetLastError());
    return;
  }
  do {
    dir->names.push_back(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

int ferli_closedir(ferli_DIR* dir) {
  delete dir;
  return 0;
}

// The system's time zone with its daylight-saving rules, not the C
// runtime's: that one reads a TZ variable in its own format and takes any
// other text (a Unix "Europe/Berlin") for UTC.
long ferli_local_offset(time_t moment) {
  // The reverse of the conversion in StatOfHandle: moment 0 becomes 116444736000000000 ticks.
  const uint64_t ticks = (static_cast<uint64_t>(moment) + 11644473600ULL) * 10000000ULL;
  FILETIME utcFile{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FILETIME localFile{};
  if (!FileTimeToSystemTime(&utcFile, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&local, &localFile))
    return 0;
  const uint64_t localTicks = (static_cast<uint64_t>(localFile.dwHighDateTime) << 32) | localFile.dwLowDateTime;
  // The subtraction is signed, so zones west of UTC give negative values. Two hours ahead is a
  // difference of 72000000000 ticks, which gives 7200.
  return static_cast<long>((static_cast<int64_t>(localTicks) - static_cast<int64_t>(ticks)) / 10000000);
}

void ferli_utf8_arguments(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  // Kept for the program's lifetime, as the system's own argv is.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  texts.clear();
  // All texts are in place before a pointer is taken: a growing vector moves its strings, and
  // pointers to short ones would then dangle.
  for (int i = 0; i < count; ++i) texts.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  // argv[argc] must be a null pointer, as in standard C; it is not counted in argc.
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

namespace {

// The standard streams carry bytes, as on Linux (no CR before each LF), and
// the console shows UTF-8.
struct BinaryStandardStreams {
  // Runs through the global object below, during static initialisation, so the streams are set
  // before main begins.
  BinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
  }
} gBinaryStandardStreams;

}  // namespace
