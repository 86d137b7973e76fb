// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#ifndef _WIN32
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ferli {

namespace {

// Lets a later start of the program pass its request to the one already running. InstanceLock
// settles which start holds the lock file; ListenOnInstanceSocket opens the socket beside it, and
// InstanceConnection reads and answers what arrives there. The other side is HandOverRequest,
// which connects, checks the peer's user, sends one request and waits for the answer. A request
// travels as text ended by a zero byte, written by EncodeRequest and taken apart by RequestReader.
constexpr std::string_view kRaise = "raise";
constexpr std::string_view kOpenPrefix = "open ";

// Works byte by byte, so a character of two UTF-8 bytes becomes two underscores. A '/' is replaced
// too, which keeps the name from reaching into another folder.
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
  // "open " without a path is refused. Only the prefix is cut off, so spaces within the path
  // survive.
  if (text.substr(0, kOpenPrefix.size()) == kOpenPrefix && text.size() > kOpenPrefix.size()) {
    return InstanceRequest{InstanceRequest::Kind::kOpen, std::string(text.substr(kOpenPrefix.size()))};
  }
  return std::nullopt;
}

#ifndef _WIN32
// The socket's address; false when the path is too long for one.
bool AddressOf(const std::string& path, sockaddr_un& address, std::string& error) {
  address = {};
  address.sun_family = AF_UNIX;
  // The >= leaves room for the ending zero, which the cleared address already supplies.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    error = path + ": the path is too long for a local socket";
    return false;
  }
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return true;
}

// Call it before close or anything else that may change errno.
std::string Reason() { return std::strerror(errno); }
#endif

}  // namespace

// Folder "/run/user/1000", user "u1" and instance "test" give "/run/user/1000/ferlidanti-u1-test"
// with ".lock" and ".socket". Without an instance the last part and its dash are left out.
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
  // A folder that already exists is no failure; it has to pass the same checks below as a new one.
  if (make && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return {{}, "cannot make " + path + ": " + std::strerror(errno)};
  }
  struct stat status {};
  // lstat does not follow a link, so a link to a folder is refused as no folder.
  if (::lstat(path.c_str(), &status) != 0) return {{}, path + ": " + std::strerror(errno)};
  if (!S_ISDIR(status.st_mode)) return {{}, path + " is no folder"};
  if (status.st_uid != ::getuid()) return {{}, path + " belongs to another user"};
  // The mask also covers the setuid, setgid and sticky bits, so a mode such as 02700 is refused as
  // well.
  if ((status.st_mode & 07777) != 0700) return {{}, path + " is open to other users (its mode is not 0700)"};
  return {path, {}};
}

InstanceFolder PrivateInstanceFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
    // A runtime folder that is set but fails the checks ends the matter; there is no second try
    // under /tmp.
    return CheckedInstanceFolder(runtime, false);
  }
  std::string folder = RuntimeFolder();
  if (folder.back() != '/') folder += '/';
  // Only TMPDIR or /tmp can be the base here. As others may share it, a subfolder named by the
  // user id is made, such as /tmp/ferlidanti-1000.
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
  // The kernel supplies these credentials; they are not something the peer writes into the stream.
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
  // O_CLOEXEC matters for the lock: a program started from this one would otherwise inherit the
  // descriptor and could keep the lock after this one ends.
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
  // Closing gives up the lock, and so does the end of the process, so a leftover file blocks
  // nobody. The file is not deleted: another start could then lock a new file of the same name
  // while the old one is still held.
  if (fd_ >= 0) ::close(fd_);
}

std::string EncodeRequest(const InstanceRequest& request) {
  std::string text =
      request.kind == InstanceRequest::Kind::kRaise ? std::string(kRaise) : std::string(kOpenPrefix) + request.path;
  text += '\0';
  return text;
}

// Bytes may arrive in pieces: "rai" gives nothing and stays pending, and "se" with its zero byte
// then completes the request. After a malformed request the reader stays bad and takes nothing
// more, but the requests before it are still returned.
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
  // Only the unfinished rest is measured here, which stops a sender that never ends its request
  // from filling memory.
  if (pending_.size() > kLongestRequest) bad_ = true;
  return requests;
}

#ifdef _WIN32
// No local sockets of this kind there: every start runs on its own.
int ListenOnInstanceSocket(const std::string& path, std::string& error) {
  error = path + ": no local sockets on this system";
  return -1;
}

InstanceConnection::~InstanceConnection() = default;

std::vector<InstanceRequest> InstanceConnection::Serve() {
  done_ = true;
  return {};
}

HandOverResult HandOverRequest(const InstancePaths& paths, const InstanceRequest&, int, std::string& error) {
  error = paths.server + ": no local sockets on this system";
  return HandOverResult::kNoAnswer;
}
#else
// Returns a non-blocking descriptor that the caller must close, or -1 with the reason in error.
// Whatever stands at path is removed first, because bind fails on a leftover socket file; so hold
// the instance's lock before calling, or a running program loses its socket name.
int ListenOnInstanceSocket(const std::string& path, std::string& error) {
  sockaddr_un address;
  if (!AddressOf(path, address, error)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = Reason();
    return -1;
  }
  ::unlink(path.c_str());
  // The folder lets only this user in; the socket itself too.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
    error = Reason();
    ::close(fd);
    return -1;
  }
  return fd;
}

InstanceConnection::~InstanceConnection() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<InstanceRequest> InstanceConnection::Serve() {
  std::vector<InstanceRequest> requests;
  if (done_) return requests;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // An end of the stream, or an error: the start is gone.
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) done_ = true;
    break;
  }
  // The stream is drained before anything is parsed, so an end seen in this call discards the
  // bytes read with it. That is how a start that gave up withdraws its request.
  if (done_) return requests;
  requests = reader_.Take(bytes);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // A start that left meanwhile gets no answer; it never blocks this one.
    if (::send(fd_, kRequestAnswer.data(), kRequestAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) break;
  }
  // Good requests ahead of a malformed one have been answered and are still returned.
  if (reader_.Bad()) done_ = true;
  return requests;
}

HandOverResult HandOverRequest(const InstancePaths& paths, const InstanceRequest& request, int milliseconds,
                               std::string& error) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers both connecting and waiting for the answer.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  const auto left = [deadline] {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never below 0, because poll takes a negative time as waiting without end.
    return static_cast<int>(std::max<decltype(rest)>(0, rest));
  };
  sockaddr_un address;
  if (!AddressOf(paths.server, address, error)) return HandOverResult::kNoAnswer;
  int fd = -1;
  for (;;) {
    // Each attempt takes a new socket, since the state of one whose connect failed is not
    // specified.
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = "the running program does not answer on " + paths.server + ": " + Reason();
      return HandOverResult::kNoAnswer;
    }
    // Not yet there, not yet listening, or its queue full: knock again.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    const std::string reason = Reason();
    ::close(fd);
    if (left() == 0) {
      error = "the running program does not answer on " + paths.server + ": " + reason;
      return HandOverResult::kNoAnswer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, left())));
  }
  // Only a program of this user gets the request.
  std::string stranger;
  if (!PeerIsThisUser(fd, stranger)) {
    ::close(fd);
    error = paths.server + " is not this user's: " + stranger;
    return HandOverResult::kNotThisUser;
  }
  const std::string bytes = EncodeRequest(request);
  std::size_t sent = 0;
  std::string answer;
  while (answer.find(kRequestAnswer) == std::string::npos) {
    // POLLOUT is asked for only while bytes remain to be sent. An idle socket is nearly always
    // writable, so asking longer would make poll return at once and the loop spin until the
    // deadline.
    pollfd look{fd, static_cast<short>(sent < bytes.size() ? POLLIN | POLLOUT : POLLIN), 0};
    const int ready = ::poll(&look, 1, left());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if ((look.revents & POLLOUT) != 0) {
      const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (put < 0 && errno != EAGAIN && errno != EINTR) break;
      // A send may take only part of the bytes; the next round goes on from sent.
      if (put > 0) sent += static_cast<std::size_t>(put);
    }
    if ((look.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[64];
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        answer.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        break;  // the running program closed the connection
      }
    }
  }
  // Closing withdraws the request: the running program drops what it reads
  // from a start that left.
  ::close(fd);
  if (answer.find(kRequestAnswer) == std::string::npos) {
    char seconds[32];
    // %g drops needless zeros: 1500 becomes "1.5" and 2000 becomes "2".
    std::snprintf(seconds, sizeof seconds, "%g", milliseconds / 1000.0);
    error = std::string("the running program did not answer within ") + seconds +
            " s (busy or hanging); the request is withdrawn and it will not open anything for this start";
    return HandOverResult::kNoAnswer;
  }
  return HandOverResult::kTaken;
}
#endif

}  // namespace ferli
