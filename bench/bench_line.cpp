// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of receiving a paced readout: `ferli register --pty --baud 9600`
// streams its memory to `ferli readout`, to the window (offscreen) and to a
// plain single-thread reader that wakes for every byte (VMIN 1), one after
// the other in the same run; each receiver's CPU time (process and threads)
// and context switches per received byte, and its wall time. With --program,
// the pace of `ferli program` against the same paced register instead.
//
//   bench_line [--seconds S | --full] [--rounds N] [--ferli PATH]
//              [--only reference,readout,window,window-idle]
//   bench_line --program [--rounds N] [--ferli PATH]...
//
// --seconds S (default 10) measures S seconds of the streaming readout after
// a 3 s start; --full measures whole readouts from start to exit, and the
// line's time from its opening until the register has its acknowledgement
// (as it says on its output; else until it ends). window-idle is
// the window ticking with a stalled readout (its cost without bytes).
// BENCH_LINE_PAINTS=1 makes the window list its widgets' paints at the end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_menu.h"
#include "front_panel.h"
#include "full_register.h"
#include "link_controller.h"
#include "programming_file.h"
#include "recording_panel.h"
#include "register_session.h"
#include "transfer_protocol.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kBytesPerSecond = 960.0;  // 9600 baud, 10 bits a byte

[[noreturn]] void Fail(const std::string& text) {
  std::fprintf(stderr, "bench_line: %s\n", text.c_str());
  std::exit(2);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A child process started with posix_spawn; stdout to a pipe when asked.
struct Child {
  pid_t pid = -1;
  int out = -1;
};

Child Spawn(const std::vector<std::string>& args, bool pipeOut, const std::vector<std::string>& extraEnv = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (pipeOut) {
    if (::pipe(fds) != 0) Fail("pipe");
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  for (const std::string& e : extraEnv) envText.push_back(e);
  std::vector<char*> envp;
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    Fail("cannot start " + args[0]);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeOut) {
    ::close(fds[1]);
    child.out = fds[0];
  }
  return child;
}

std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// CPU time (ns, from schedstat: user and system) and context switches of
// one thread.
struct ThreadUse {
  std::string name;
  double cpuNs = 0;
  double switches = 0;
};
using Use = std::map<int, ThreadUse>;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Use Sample(pid_t pid) {
  Use use;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
    const int tid = std::atoi(task.path().filename().c_str());
    ThreadUse t;
    std::string comm = ReadText(task.path() / "comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    t.name = comm;
    std::istringstream sched(ReadText(task.path() / "schedstat"));
    sched >> t.cpuNs;
    std::istringstream status(ReadText(task.path() / "status"));
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        t.switches += std::atof(line.substr(line.find(':') + 1).c_str());
      }
    }
    if (!t.name.empty()) use[tid] = t;
  }
  return use;
}

struct Figure {
  double cpuUsPerByte = 0;
  double switchesPerByte = 0;
  double wall = 0;
  double fromOpen = 0;  // wall time from the line's opening to the register's acknowledgement
  std::string threads;  // each thread's µs per byte
};

Figure Difference(const Use& before, const Use& after, double bytes) {
  Figure f;
  std::ostringstream threads;
  for (const auto& [tid, t] : after) {
    const auto b = before.find(tid);
    const double cpu = t.cpuNs - (b != before.end() ? b->second.cpuNs : 0);
    const double sw = t.switches - (b != before.end() ? b->second.switches : 0);
    f.cpuUsPerByte += cpu / 1000.0 / bytes;
    f.switchesPerByte += sw / bytes;
    if (cpu / 1000.0 / bytes >= 0.05) {
      char text[96];
      std::snprintf(text, sizeof text, " %s=%.2f", t.name.c_str(), cpu / 1000.0 / bytes);
      threads << text;
    }
  }
  f.threads = threads.str();
  return f;
}

struct Options {
  std::string ferli = FERLI_BINARY;
  std::string self;
  double seconds = 10;
  bool full = false;
  unsigned rounds = 1;
  std::vector<std::string> only = {"reference", "readout", "window"};
};

// One receiver against a fresh paced register.
Figure Measure(const Options& o, const std::string& kind, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder / "archiv");
  // window-idle: the window during a readout that stopped after 100 bytes,
  // in the 4 s before it gives up: its ticks and progress alone, per byte
  // the line could have carried meanwhile.
  const bool idle = kind == "window-idle";
  std::vector<std::string> registerArgs = {o.ferli, "register", "--pty", "--baud", "9600"};
  if (idle) registerArgs.insert(registerArgs.end(), {"--stop-after", "100"});
  Child reg = Spawn(registerArgs, true);
  const std::string device = ReadLine(reg.out);
  if (device.empty()) Fail("the register gave no device");
  // The register tells when it has its acknowledgement; it ends only once
  // the receiver hangs up (or a second later), which a window that keeps
  // its line open does in its own time.
  std::optional<Clock::time_point> acknowledgedLine;
  std::thread listener([&acknowledgedLine, out = reg.out] {
    std::string line;
    char c = 0;
    while (::read(out, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line == "readout acknowledged" && !acknowledgedLine) acknowledgedLine = Clock::now();
      line.clear();
    }
  });
  const Clock::time_point start = Clock::now();
  Child subject;
  if (kind == "reference") {
    subject = Spawn({o.self, "--reference", device}, false);
  } else if (kind == "readout") {
    std::ofstream(folder / "ferli.ini");
    subject = Spawn({o.ferli, "--settings", (folder / "ferli.ini").string(), "readout", "--device", device, "--folder",
                     (folder / "archiv").string()},
                    false);
  } else {
    subject = Spawn({o.self, "--window", device, folder.string()}, false, {"QT_QPA_PLATFORM=offscreen"});
  }
  Figure f;
  if (!o.full || idle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(idle ? 1200 : 3000));
    const Use before = Sample(subject.pid);
    const Clock::time_point from = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle ? 2.5 : o.seconds));
    const Use after = Sample(subject.pid);
    const double elapsed = Seconds(Clock::now() - from);
    f = Difference(before, after, elapsed * kBytesPerSecond);
    ::kill(subject.pid, SIGKILL);
    ::waitpid(subject.pid, nullptr, 0);
  } else {
    // The last sample before the exit gives the threads; wait4 the process.
    Use last;
    int status = 0;
    rusage usage{};
    // The monitor thread appears when the line is opened: the window's own
    // start is not the line's business.
    std::optional<Clock::time_point> opened;
    if (kind == "reference") opened = start;
    // The register's end, where it gives no acknowledgement line: the
    // line's end of the transfer, whatever the receiver does after it.
    std::optional<Clock::time_point> acknowledged;
    for (;;) {
      if (!acknowledged && ::waitpid(reg.pid, nullptr, WNOHANG) == reg.pid) {
        acknowledged = Clock::now();
        reg.pid = -1;
      }
      const pid_t done = ::wait4(subject.pid, &status, WNOHANG, &usage);
      if (done == subject.pid) break;
      Use now = Sample(subject.pid);
      // A monitor without its name carries the process's.
      const auto monitors = std::count_if(now.begin(), now.end(), [&](const auto& t) {
        return t.second.name == "serial monitor" ||
               (t.first != subject.pid && t.second.name == now.begin()->second.name);
      });
      if (!opened && monitors > 0) opened = Clock::now();
      if (!now.empty()) last = std::move(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Clock::time_point ended = Clock::now();
    const double bytes = static_cast<double>(ferli::kFullReadoutBytes);
    f = Difference({}, last, bytes);
    if (reg.pid > 0) {
      ::kill(reg.pid, SIGTERM);
      ::waitpid(reg.pid, nullptr, 0);
      reg.pid = -1;
    }
    listener.join();  // the register's output has ended with it
    if (acknowledgedLine) acknowledged = acknowledgedLine;
    f.fromOpen = opened ? Seconds(acknowledged.value_or(ended) - *opened) : 0;
    f.wall = Seconds(ended - start);
    const double cpuUs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    f.cpuUsPerByte = cpuUs / bytes;
    f.switchesPerByte = static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw) / bytes;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "%s exited with %d\n", kind.c_str(), status);
  }
  if (reg.pid > 0) {
    ::kill(reg.pid, SIGTERM);
    ::waitpid(reg.pid, nullptr, 0);
  }
  if (listener.joinable()) listener.join();
  ::close(reg.out);
  return f;
}

// The plain reader: handshake, "(", then one blocking read per wake-up
// until the stream is in; the check byte goes back as the acknowledgement.
int RunReference(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return 1;
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  ::cfsetspeed(&t, B9600);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &t);
  uint8_t byte = ferli::kHandshakeRequest;
  if (::write(fd, &byte, 1) != 1 || ::read(fd, &byte, 1) != 1) return 1;
  byte = ferli::kReadoutRequest;
  if (::write(fd, &byte, 1) != 1) return 1;
  std::vector<uint8_t> stream;
  std::size_t total = ferli::kFullReadoutBytes;
  uint8_t buffer[4096];
  while (stream.size() < total) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return 1;
    if (stream.empty()) total = ferli::ReadoutStreamBytes(buffer[0]);
    stream.insert(stream.end(), buffer, buffer + got);
  }
  byte = stream[total - 1];
  if (::write(fd, &byte, 1) != 1) return 1;
  ::tcdrain(fd);
  return 0;
}

// The window, started as ferlidanti starts it, reads out the register on
// device from its menu and ends once the transfer has ended.
int RunWindow(int argc, char** argv, const std::string& device, const std::string& folder) {
  QApplication app(argc, argv);
  std::ofstream(folder + "/ferlidanti.ini", std::ios::binary)
      << "GOBD_PFAD=" << folder << "/archiv\r\nCOM1=" << device << "\r\n";
  ferli::FrontPanel panel(ferli::FrontPanelSetup{folder, folder + "/ferlidanti.ini", nullptr, folder + "/panel.ini"});
  panel.Start(ferli::kDefaultFilePath);
  panel.show();
  // The commands come once the window is up and painted, as a user's would.
  QTimer::singleShot(300, &panel, [&panel] {
    panel.findChild<QAction*>("action40022")->trigger();
    panel.findChild<QAction*>("action40021")->trigger();
  });
  // BENCH_LINE_PAINTS=1: which widgets paint how often, on stderr at the end.
  struct PaintCounter : QObject {
    std::map<std::string, int> paints;
    bool eventFilter(QObject* object, QEvent* event) override {
      if (event->type() == QEvent::Paint) {
        const QObject* named = object;
        while (named != nullptr && named->objectName().isEmpty()) named = named->parent();
        ++paints[std::string(object->metaObject()->className()) + " in " +
                 (named != nullptr ? named->objectName().toStdString() : "?")];
      }
      return false;
    }
  } counter;
  if (std::getenv("BENCH_LINE_PAINTS") != nullptr) app.installEventFilter(&counter);
  bool started = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool running = panel.Link().TransferInProgress();
    started = started || running;
    if (started && !running) app.quit();
  });
  watch.start(100);
  app.exec();
  for (const auto& [what, count] : counter.paints) std::fprintf(stderr, "%6d %s\n", count, what.c_str());
  return panel.Link().ReadoutsStored() == 1 ? 0 : 1;
}

// A programming file of a fully programmed register.
void WriteFullProgramming(const std::string& path) {
  ferli::RecordingPanel panel;
  ferli::RegisterSession session(&panel);
  session.LoadFile("/nonexistent/ferli_m.fer");
  ferli::bench::ProgramFullRegister();
  if (ferli::WriteProgrammingFile(path) != 0) Fail("cannot write " + path);
}

void RunProgramming(const Options& o) {
  const fs::path folder = fs::temp_directory_path() / ("bench_line_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "kasse.fer").string();
  {
    Child writer = Spawn({o.self, "--write-programming", file}, false);
    int status = 0;
    ::waitpid(writer.pid, &status, 0);
  }
  for (unsigned round = 0; round < o.rounds; ++round) {
    Child reg = Spawn({o.ferli, "register", "--pty", "--baud", "9600"}, true);
    const std::string device = ReadLine(reg.out);
    std::ofstream(folder / "ferli.ini");
    const Clock::time_point start = Clock::now();
    Child program =
        Spawn({o.ferli, "--settings", (folder / "ferli.ini").string(), "program", "--device", device, file}, true);
    const std::string said = ReadLine(program.out);
    int status = 0;
    ::waitpid(program.pid, &status, 0);
    const double wall = Seconds(Clock::now() - start);
    ::kill(reg.pid, SIGTERM);
    ::waitpid(reg.pid, nullptr, 0);
    ::close(reg.out);
    ::close(program.out);
    // "...: N bytes typed, clock set": each byte goes out and is echoed.
    const std::size_t at = said.find(" bytes typed");
    const std::size_t from = said.rfind(' ', at - 1);
    const double typed = at == std::string::npos ? 0 : std::atof(said.substr(from + 1, at - from - 1).c_str());
    const double echoLimit = typed * 2 / kBytesPerSecond;
    std::printf("program round %u: %.0f bytes typed, wall %.3f s, echo limit %.3f s, %.3f x (exit %d)\n", round + 1,
                typed, wall, echoLimit, echoLimit > 0 ? wall / echoLimit : 0.0, WEXITSTATUS(status));
    std::fflush(stdout);
  }
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--reference") return RunReference(args[1]);
  if (args.size() == 3 && args[0] == "--window") return RunWindow(argc, argv, args[1], args[2]);
  if (args.size() == 2 && args[0] == "--write-programming") {
    WriteFullProgramming(args[1]);
    return 0;
  }
  Options o;
  o.self = fs::canonical("/proc/self/exe").string();
  bool program = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--full") {
      o.full = true;
    } else if (args[i] == "--program") {
      program = true;
    } else if (args[i] == "--seconds" && more) {
      o.seconds = std::atof(args[++i].c_str());
    } else if (args[i] == "--rounds" && more) {
      o.rounds = static_cast<unsigned>(std::atoi(args[++i].c_str()));
    } else if (args[i] == "--ferli" && more) {
      o.ferli = args[++i];
    } else if (args[i] == "--only" && more) {
      o.only.clear();
      std::istringstream list(args[++i]);
      for (std::string kind; std::getline(list, kind, ',');) o.only.push_back(kind);
    } else {
      Fail("usage: bench_line [--seconds S | --full] [--rounds N] [--ferli PATH] [--only KINDS] | --program");
    }
  }
  if (program) {
    RunProgramming(o);
    return 0;
  }
  const fs::path folder = fs::temp_directory_path() / ("bench_line_" + std::to_string(::getpid()));
  std::printf("%s, line limit of a full readout %.3f s\n",
              o.full ? "whole readouts" : ("streaming " + std::to_string(o.seconds) + " s").c_str(),
              static_cast<double>(ferli::kFullReadoutBytes) / kBytesPerSecond);
  for (unsigned round = 0; round < o.rounds; ++round) {
    for (const std::string& kind : o.only) {
      const Figure f = Measure(o, kind, folder);
      std::printf("round %u %-9s cpu %6.2f us/byte  switches %5.2f /byte", round + 1, kind.c_str(), f.cpuUsPerByte,
                  f.switchesPerByte);
      if (o.full) std::printf("  wall %.3f s (line opened to acknowledged %.3f s)", f.wall, f.fromOpen);
      std::printf("  threads:%s\n", f.threads.c_str());
      std::fflush(stdout);
    }
  }
  fs::remove_all(folder);
  return 0;
}
