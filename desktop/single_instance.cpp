// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ferli {

namespace {

constexpr std::string_view kRaise = "raise";
constexpr std::string_view kOpenPrefix = "open ";

std::string SafeName(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    safe += plain ? c : '_';
  }
  return safe;
}

std::optional<InstanceRequest> ParseRequest(std::string_view text) {
  if (text == kRaise) return InstanceRequest{InstanceRequest::Kind::kRaise, {}};
  if (text.substr(0, kOpenPrefix.size()) == kOpenPrefix && text.size() > kOpenPrefix.size()) {
    return InstanceRequest{InstanceRequest::Kind::kOpen, std::string(text.substr(kOpenPrefix.size()))};
  }
  return std::nullopt;
}

}  // namespace

InstancePaths PathsOfInstance(const std::string& folder, const std::string& user, const std::string& instance) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  base += "ferlidanti-" + SafeName(user);
  if (!instance.empty()) {
    base += '-';
    base += SafeName(instance);
  }
  return {base + ".lock", base + ".socket"};
}

std::string RuntimeFolder() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "/tmp";
}

InstanceFolder CheckedInstanceFolder(const std::string& path, bool make) {
  if (make && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return {{}, "cannot make " + path + ": " + std::strerror(errno)};
  }
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {{}, path + ": " + std::strerror(errno)};
  if (!S_ISDIR(status.st_mode)) return {{}, path + " is no folder"};
  if (status.st_uid != ::getuid()) return {{}, path + " belongs to another user"};
  if ((status.st_mode & 07777) != 0700) return {{}, path + " is open to other users (its mode is not 0700)"};
  return {path, {}};
}

InstanceFolder PrivateInstanceFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
    return CheckedInstanceFolder(runtime, false);
  }
  std::string folder = RuntimeFolder();
  if (folder.back() != '/') folder += '/';
  return CheckedInstanceFolder(folder + "ferlidanti-" + std::to_string(::getuid()), true);
}

bool PeerIsThisUser(int fd, std::string& error) {
#ifdef _WIN32
  // No Unix credentials on a named pipe: an unchecked peer is never trusted,
  // so the window there runs alone until it checks its peer its own way.
  (void)fd;
  error = "the other end of the socket cannot be checked on this system";
  return false;
#else
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    error = std::string("the other end of the socket is unknown: ") + std::strerror(errno);
    return false;
  }
  if (peer.uid != ::getuid()) {
    error = "the other end of the socket runs as user " + std::to_string(peer.uid);
    return false;
  }
  return true;
#endif
}

std::string CurrentUserName() {
  const uid_t uid = ::getuid();
  if (const passwd* entry = ::getpwuid(uid); entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != 0) {
    return entry->pw_name;
  }
  return std::to_string(uid);
}

InstanceLock::InstanceLock(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::kHeld;
  } else if (errno == EWOULDBLOCK) {
    state_ = State::kHeldByOther;
  } else {
    error_ = errno;
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string EncodeRequest(const InstanceRequest& request) {
  std::string text =
      request.kind == InstanceRequest::Kind::kRaise ? std::string(kRaise) : std::string(kOpenPrefix) + request.path;
  text += '\0';
  return text;
}

std::vector<InstanceRequest> RequestReader::Take(std::string_view bytes) {
  std::vector<InstanceRequest> requests;
  if (bad_) return requests;
  pending_.append(bytes);
  std::size_t end = 0;
  while ((end = pending_.find('\0')) != std::string::npos) {
    const std::optional<InstanceRequest> request = ParseRequest(std::string_view(pending_).substr(0, end));
    pending_.erase(0, end + 1);
    if (!request) {
      bad_ = true;
      return requests;
    }
    requests.push_back(*request);
  }
  if (pending_.size() > kLongestRequest) bad_ = true;
  return requests;
}

}  // namespace ferli
