// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes of a test: a ferli process with its stdout and stderr on
// pipes of their own, killed if it outlives the test (every wait is bounded,
// so no test can hang on it), and a forked copy of the test that runs a piece
// of it, as a user without root's powers where the test needs permissions to
// bite.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace ferli::test {

using Clock = std::chrono::steady_clock;
inline constexpr auto kPatience = std::chrono::seconds(10);

// A child process with its stdout and stderr on pipes; killed if it outlives
// the test.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args, std::chrono::seconds patience = kPatience)
      : patience_(patience) {
    int pipeEnds[2];
    int errorEnds[2];
    if (pipe(pipeEnds) != 0) return;
    if (pipe(errorEnds) != 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, errorEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errorEnds[0]);
    std::vector<std::string> all = {FERLI_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, FERLI_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    close(errorEnds[1]);
    out_ = pipeEnds[0];
    err_ = errorEnds[0];
    fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }

  // The next line of its output, or nothing when none comes in time.
  std::optional<std::string> ReadLine() {
    const Clock::time_point until = Clock::now() + patience_;
    for (;;) {
      if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      DrainErrors();
      if (!WaitReadable(out_, until)) return std::nullopt;
      char bytes[256];
      const ssize_t count = read(out_, bytes, sizeof bytes);
      if (count <= 0) return std::nullopt;
      buffered_.append(bytes, static_cast<std::size_t>(count));
    }
  }

  // Its stderr so far (all of it once Wait has returned).
  const std::string& Errors() {
    DrainErrors();
    return errors_;
  }

  // Its exit status, or nothing when it does not end in time.
  std::optional<int> Wait() {
    const Clock::time_point until = Clock::now() + patience_;
    while (Clock::now() < until) {
      DrainErrors();
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        DrainErrors();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  static bool WaitReadable(int fd, Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    return poll(&pfd, 1, static_cast<int>(left)) > 0;
  }

 private:
  // What stderr holds now; the pipe never fills up while the test waits.
  void DrainErrors() {
    char bytes[256];
    ssize_t count = 0;
    while (err_ >= 0 && (count = read(err_, bytes, sizeof bytes)) > 0)
      errors_.append(bytes, static_cast<std::size_t>(count));
  }

  std::chrono::seconds patience_;
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string buffered_;
  std::string errors_;
};

// The user and group "nobody", which a child running as root drops to.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;
// The exit code of a child that could not drop root.
inline constexpr int kCannotDropRoot = 200;

// Runs body in a forked child and returns its exit code (255 when it did not
// exit). With unprivileged, a child of root first becomes "nobody", without
// root's supplementary groups, so that permission checks bite even when the
// tests run as root; kCannotDropRoot means that could not be done.
inline int InChild(bool unprivileged, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(kCannotDropRoot);
    }
    ::_exit(body());
  }
  if (child < 0) return 255;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Whether InChild(true, ...) runs its body as a user without root's powers.
inline bool CanRunUnprivileged() {
  return InChild(true, [] { return 0; }) == 0;
}

// The text body gives in an unprivileged child (a short one: the pipe must
// hold it), or nothing when the child did not deliver it.
inline std::optional<std::string> TextFromUnprivilegedChild(const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return std::nullopt;
  const int code = InChild(true, [&] {
    const std::string text = body();
    return ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
  });
  ::close(ends[1]);
  std::string text;
  char bytes[256];
  for (ssize_t count; (count = ::read(ends[0], bytes, sizeof bytes)) > 0;)
    text.append(bytes, static_cast<std::size_t>(count));
  ::close(ends[0]);
  if (code != 0) return std::nullopt;
  return text;
}

// Gives path, and everything below it, to the user an unprivileged child
// runs as, so that the child owns its test files as a user owns his own;
// nothing to do when the tests do not run as root.
inline void GiveToUnprivilegedChild(const std::filesystem::path& path) {
  if (::geteuid() != 0) return;
  // A file that cannot be given away shows in the test that needs it.
  std::error_code ignored;
  [[maybe_unused]] int given = ::lchown(path.c_str(), kNobody, kNoGroup);
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    given = ::lchown(it->path().c_str(), kNobody, kNoGroup);
  }
}

}  // namespace ferli::test
