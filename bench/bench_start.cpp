// SPDX-License-Identifier: GPL-3.0-or-later
// The start of ferlidanti to its first painted window beside a minimal Qt
// window with a menu bar, alternating: median and worst wall time from the
// spawn to the child's line "first paint flushed", and its peak memory.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_start [ROUNDS [PROGRAM...]],
// or QT_QPA_PLATFORM=xcb xvfb-run -a build/bench/bench_start ...; PROGRAMs
// are builds of ferlidanti to measure in place of this one, each in every
// round, so that two builds compare in the same run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kPatienceMilliseconds = 10000;

struct Sample {
  double milliseconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

// Spawns the program in folder, waits for its line and its end.
Sample RunOnce(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
               const std::string& folder) {
  Sample sample;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return sample;
  std::vector<std::string> environment = extraEnvironment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  // The platform's notices would only interleave with the report.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto begin = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return sample;
  }
  std::string output;
  char buffer[256];
  for (;;) {
    // A program that never reports (one without the report) is ended.
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (poll(&ready, 1, kPatienceMilliseconds) <= 0) {
      kill(child, SIGKILL);
      break;
    }
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
    if (output.find("first paint flushed\n") != std::string::npos) break;
  }
  const auto painted = std::chrono::steady_clock::now();
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  sample.milliseconds = std::chrono::duration<double, std::milli>(painted - begin).count();
  sample.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  sample.ok =
      output.find("first paint flushed\n") != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return sample;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char* name, const std::vector<Sample>& samples) {
  std::vector<double> times;
  std::vector<double> peaks;
  for (const Sample& sample : samples) {
    times.push_back(sample.milliseconds);
    peaks.push_back(sample.peakMegabytes);
  }
  std::printf("%-22s first paint median %6.1f ms  worst %6.1f ms  peak RSS median %5.1f MB\n", name, Median(times),
              *std::max_element(times.begin(), times.end()), Median(peaks));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  // Absolute: the child changes to its own folder before it starts.
  std::vector<std::string> programs;
  for (int i = 2; i < argc; ++i) programs.push_back(std::filesystem::absolute(argv[i]).string());
  if (programs.empty()) programs.push_back(std::filesystem::absolute(FERLIDANTI_BINARY).string());
  if (rounds < 1) {
    std::fprintf(stderr, "usage: bench_start [ROUNDS [PROGRAM...]]\n");
    return 2;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::printf("platform %s, %d alternating rounds\n", platform != nullptr ? platform : "(default)", rounds);
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("bench_start." + std::to_string(getpid()));
  std::vector<std::vector<Sample>> panels(programs.size());
  std::vector<Sample> minimal;
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    // Every start finds a clean folder: no settings file, no preferences.
    const std::filesystem::path folder = base / std::to_string(round);
    std::filesystem::create_directories(folder / "config");
    const std::string config = "XDG_CONFIG_HOME=" + (folder / "config").string();
    // Each round begins with the next one of them, so no program always
    // follows the same other.
    std::vector<Sample> got(programs.size());
    Sample m;
    bool ok = true;
    const std::size_t starts = programs.size() + 1;
    for (std::size_t i = 0; i < starts; ++i) {
      const std::size_t n = (static_cast<std::size_t>(round) + i) % starts;
      if (n == programs.size()) {
        m = RunOnce({MINIMAL_WINDOW_BINARY}, {config}, folder.string());
        continue;
      }
      got[n] = RunOnce({programs[n], "--instance", "bench-" + std::to_string(round) + "-" + std::to_string(n),
                        "--settings", (folder / ("ferlidanti" + std::to_string(n) + ".ini")).string()},
                       {"FERLIDANTI_FIRST_PAINT_EXIT=1", config}, folder.string());
      ok = ok && got[n].ok;
    }
    if (!ok || !m.ok) {
      ++failures;
      continue;
    }
    for (std::size_t n = 0; n < programs.size(); ++n) panels[n].push_back(got[n]);
    minimal.push_back(m);
  }
  std::filesystem::remove_all(base);
  if (minimal.empty()) {
    std::fprintf(stderr, "bench_start: no start reported its first paint\n");
    return 1;
  }
  Report("minimal menu window", minimal);
  std::vector<double> minimalTimes, minimalPeaks;
  for (const Sample& s : minimal) minimalTimes.push_back(s.milliseconds), minimalPeaks.push_back(s.peakMegabytes);
  for (std::size_t n = 0; n < programs.size(); ++n) {
    std::printf("%s\n", programs[n].c_str());
    Report("ferlidanti", panels[n]);
    std::vector<double> panelTimes, panelPeaks;
    for (const Sample& s : panels[n]) panelTimes.push_back(s.milliseconds), panelPeaks.push_back(s.peakMegabytes);
    std::printf("ratio: start %.2f x, peak memory %.2f x\n", Median(panelTimes) / Median(minimalTimes),
                Median(panelPeaks) / Median(minimalPeaks));
  }
  std::printf("%d failed rounds\n", failures);
  return failures == 0 ? 0 : 1;
}
