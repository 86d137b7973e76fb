// SPDX-License-Identifier: GPL-3.0-or-later
// The file calls the libraries use, for the Windows build: every source gets
// this header first (-include), so the code written for POSIX runs on Win32.
// Paths are UTF-8 and go through the wide-character APIs; every file is
// opened in binary mode; rename replaces; st_dev/st_ino are the volume serial
// number and the NTFS file index; flock is a lock per folder or file.
#pragma once

#ifndef _WIN32
#error "posix_on_win32.h belongs to the Windows build only"
#endif

// The system and library headers come first, before the names below are
// redirected, so that their own declarations stay as they are.
#include <direct.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#ifdef __cplusplus
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#endif

// Open flags POSIX has and the Windows runtime has not; ferli_open knows them.
#define O_NONBLOCK 0x100000
#define O_CLOEXEC 0x200000
#define O_NOFOLLOW 0x400000
#define O_DIRECTORY 0x800000
#define O_NOCTTY 0x1000000

#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif
#ifndef S_IRWXU
#define S_IRWXU 0700
#endif
#ifndef S_IWGRP
#define S_IWGRP 0020
#define S_IWOTH 0002
#define S_IRGRP 0040
#define S_IROTH 0004
#endif

#define AT_FDCWD (-100)
#define AT_EACCESS 0x200
#define AT_SYMLINK_NOFOLLOW 0x100

#ifndef EWOULDBLOCK
#define EWOULDBLOCK 140
#endif

#ifndef NAME_MAX
#define NAME_MAX 255
#endif

typedef unsigned int uid_t_ferli;
typedef unsigned int mode_t_ferli;

#ifdef __cplusplus
extern "C++" {

// struct stat and stat() share their name, as POSIX has them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"

// What stat reports: the fields the libraries read, identity included.
struct ferli_stat {
  uint64_t st_dev = 0;  // the volume's serial number
  uint64_t st_ino = 0;  // the NTFS file index
  unsigned st_mode = 0;
  uint64_t st_nlink = 0;
  unsigned st_uid = 0;
  unsigned st_gid = 0;
  int64_t st_size = 0;
  int64_t st_mtime = 0;
};

struct ferli_dirent {
  char d_name[1024];
};
struct ferli_DIR;

int ferli_open(const char* path, int flags, ...);
int ferli_openat(int dirfd, const char* path, int flags, ...);
int ferli_close(int fd);
int ferli_dup(int fd);
int ferli_fsync(int fd);
int ferli_stat(const char* path, struct ferli_stat* status);
int ferli_lstat(const char* path, struct ferli_stat* status);
int ferli_fstat(int fd, struct ferli_stat* status);
int ferli_fstatat(int dirfd, const char* path, struct ferli_stat* status, int flags);
// read and write with the sizes of POSIX.
inline ssize_t ferli_read(int fd, void* buffer, size_t count) {
  return _read(fd, buffer, static_cast<unsigned>(count > 0x40000000u ? 0x40000000u : count));
}
inline ssize_t ferli_write(int fd, const void* buffer, size_t count) {
  return _write(fd, buffer, static_cast<unsigned>(count > 0x40000000u ? 0x40000000u : count));
}
int ferli_access(const char* path, int mode);
int ferli_faccessat(int dirfd, const char* path, int mode, int flags);
int ferli_rename(const char* from, const char* to);
int ferli_unlink(const char* path);
int ferli_unlinkat(int dirfd, const char* path, int flags);
int ferli_link(const char* from, const char* to);
int ferli_mkdir(const char* path, unsigned mode);
char* ferli_mkdtemp(char* pattern);
int ferli_chmod(const char* path, unsigned mode);
int ferli_fchmod(int fd, unsigned mode);
char* ferli_realpath(const char* path, char* resolved);
ssize_t ferli_readlink(const char* path, char* buffer, size_t size);
FILE* ferli_fopen(const char* path, const char* mode);
FILE* ferli_fdopen(int fd, const char* mode);
int ferli_flock(int fd, int operation);
ferli_DIR* ferli_opendir(const char* path);
ferli_DIR* ferli_fdopendir(int fd);
ferli_dirent* ferli_readdir(ferli_DIR* dir);
void ferli_rewinddir(ferli_DIR* dir);
int ferli_closedir(ferli_DIR* dir);
inline unsigned ferli_geteuid() { return 0; }

// Moves a file to a name that must not exist yet, in one step.
bool ferli_move_without_replacing(const char* from, const char* to);
// The local time's offset from UTC at the given moment, in seconds.
long ferli_local_offset(time_t moment);
// The command line's arguments as UTF-8; argv is pointed at them.
void ferli_utf8_arguments(int& argc, char**& argv);

namespace std {
using ::ferli_fdopen;
using ::ferli_fopen;
using ::ferli_rename;
}  // namespace std

#pragma GCC diagnostic pop
}  // extern "C++"

#undef stat
#undef fstat
#undef lstat
#undef mkdir
#undef open
#undef fopen
#undef dirent
#undef DIR
#define stat ferli_stat
#define fstat ferli_fstat
#define lstat ferli_lstat
#define fstatat ferli_fstatat
#define read(...) ferli_read(__VA_ARGS__)
#define write(...) ferli_write(__VA_ARGS__)
#define open ferli_open
#define openat ferli_openat
#define close ferli_close
#define dup ferli_dup
#define fsync ferli_fsync
#define access ferli_access
#define faccessat ferli_faccessat
#define rename ferli_rename
#define unlink ferli_unlink
#define unlinkat ferli_unlinkat
#define link ferli_link
#define mkdir ferli_mkdir
#define mkdtemp ferli_mkdtemp
#define chmod ferli_chmod
#define fchmod ferli_fchmod
#define realpath ferli_realpath
#define readlink ferli_readlink
#define fopen ferli_fopen
#define fdopen ferli_fdopen
#define flock ferli_flock
#define dirent ferli_dirent
#define DIR ferli_DIR
#define opendir ferli_opendir
#define fdopendir ferli_fdopendir
#define readdir ferli_readdir
#define rewinddir ferli_rewinddir
#define closedir ferli_closedir
#define geteuid ferli_geteuid
#define getuid ferli_geteuid
#define uid_t uid_t_ferli
#define mode_t mode_t_ferli

#endif  // __cplusplus
