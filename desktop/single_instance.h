// SPDX-License-Identifier: GPL-3.0-or-later
// One program per user: the first start holds a lock file and answers the
// requests of later starts on a local socket beside it. The kernel drops
// the lock when the holder ends in any way, so a program that was killed
// never blocks the next start.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferli {

struct InstancePaths {
  std::string lock;    // the file whose lock decides which start runs
  std::string server;  // the local socket of the running program
};

// In folder, named after the program, the user and the instance name (a
// name's characters other than letters, digits, "." and "-" become "_").
InstancePaths PathsOfInstance(const std::string& folder, const std::string& user, const std::string& instance);
// $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
std::string RuntimeFolder();

// The folder of the lock and the socket, which only this user may enter:
// $XDG_RUNTIME_DIR as it is, else "ferlidanti-<uid>" in $TMPDIR or /tmp,
// made with mode 0700 when missing. A folder that is not a directory of
// this user with mode 0700 (a link, another user's, open to others) is
// refused: nothing is empty and error says why.
struct InstanceFolder {
  std::string path;  // empty when refused
  std::string error;
};
InstanceFolder PrivateInstanceFolder();
// The check above for one folder, which must exist (or is made when make).
InstanceFolder CheckedInstanceFolder(const std::string& path, bool make);

// Whether the process at the other end of the connected local socket fd
// runs as this user (SO_PEERCRED); false with the reason otherwise.
bool PeerIsThisUser(int fd, std::string& error);
// The login name of the user the program runs as, else the user id.
std::string CurrentUserName();

class InstanceLock {
 public:
  enum class State {
    kHeld,         // this start is the one that runs
    kHeldByOther,  // another program of the user runs
    kUnavailable,  // no lock file can be made: every start runs on its own
  };

  explicit InstanceLock(const std::string& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State Taken() const { return state_; }
  int Error() const { return error_; }  // errno when unavailable

 private:
  int fd_ = -1;
  State state_ = State::kUnavailable;
  int error_ = 0;
};

// What a later start asks of the running program. Each request ends with a
// NUL byte, since a path may hold any other byte.
struct InstanceRequest {
  enum class Kind { kRaise, kOpen } kind = Kind::kRaise;
  std::string path;  // absolute, for kOpen
};

std::string EncodeRequest(const InstanceRequest& request);
inline constexpr std::string_view kRequestAnswer = "ok\n";

// Collects the bytes of one connection and hands out its requests. A
// connection that sends more than fits in a request, or a request of
// another kind, is bad: Bad() says so and nothing more is taken from it.
class RequestReader {
 public:
  std::vector<InstanceRequest> Take(std::string_view bytes);
  bool Bad() const { return bad_; }

  static constexpr std::size_t kLongestRequest = 64 * 1024;

 private:
  std::string pending_;
  bool bad_ = false;
};

// The running program's side of the local socket: listens at path (a
// socket left there by a program that ended is removed first; the caller
// holds the lock), non-blocking, only for this user. -1 with the reason in
// error when it cannot.
int ListenOnInstanceSocket(const std::string& path, std::string& error);

// One later start's connection on the running program's side; closes its
// descriptor when it goes.
class InstanceConnection {
 public:
  explicit InstanceConnection(int fd) : fd_(fd) {}
  ~InstanceConnection();
  InstanceConnection(const InstanceConnection&) = delete;
  InstanceConnection& operator=(const InstanceConnection&) = delete;

  int Fd() const { return fd_; }
  // Reads what waits and answers each whole request that came. A start that
  // gave up waiting has closed its end: what it sent is withdrawn, so its
  // file never opens after it said it was not handed over. Done() then, or
  // after bad bytes: the connection is to be closed.
  std::vector<InstanceRequest> Serve();
  bool Done() const { return done_; }

 private:
  int fd_;
  RequestReader reader_;
  bool done_ = false;
};

enum class HandOverResult {
  kTaken,        // the running program answered: it has the request
  kNoAnswer,     // no answer in time: the request is withdrawn, never taken later
  kNotThisUser,  // the socket belongs to a program of another user: nothing was sent
};
// A later start's side: sends the request to the program listening at
// paths.server and waits up to milliseconds for its answer, knocking again
// while nothing listens yet (the running program may still be starting).
// The reason in error unless taken.
HandOverResult HandOverRequest(const InstancePaths& paths, const InstanceRequest& request, int milliseconds,
                               std::string& error);

}  // namespace ferli
