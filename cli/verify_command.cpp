// SPDX-License-Identifier: GPL-3.0-or-later
// `ferli verify [--copy DIR] [FOLDER...]`: one line per finding on stdout,
// a progress bar on a terminal while a large folder is read.
#include "verify_command.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive_verification.h"
#include "manifest.h"
#include "settings_file.h"

namespace ferli::cli {

const char* const kVerifyHelp =
    "Usage: ferli [--settings FILE] verify [--copy DIR] [FOLDER...]\n"
    "\n"
    "Proves each readout folder complete and unaltered (default: the settings'\n"
    "readout folder, else the current directory): every file against its entry in\n"
    "SHA256SUMS, the chain of the entries, the check byte of every .GOBD, files\n"
    "without entry and entries without file, and for every device that its\n"
    "readouts follow each other in time without overlap and without a gap in the\n"
    "report numbers. Each finding is one line on stdout, naming its file; a\n"
    "summary per folder goes to stderr, and on a terminal a progress bar while a\n"
    "large folder is read. Exit 0 when everything holds, 1 otherwise.\n"
    "\n"
    "  --copy DIR  compare the second copy DIR with FOLDER instead: what DIR lacks\n"
    "              of FOLDER's entries, files that differ, and what DIR holds that\n"
    "              FOLDER does not.\n";

namespace {

// Folders smaller than this are read before a bar would be seen.
constexpr std::size_t kFilesForBar = 200;
constexpr int kBarWidth = 40;

class FolderProgress {
 public:
  FolderProgress() : draw_(::isatty(STDERR_FILENO) == 1) {}
  ~FolderProgress() { End(); }
  FolderProgress(const FolderProgress&) = delete;
  FolderProgress& operator=(const FolderProgress&) = delete;

  void Show(std::size_t done, std::size_t total) {
    if (!draw_ || total < kFilesForBar) return;
    const int percent = static_cast<int>(100 * done / total);
    if (percent == drawnPercent_ && done != total) return;
    drawnPercent_ = percent;
    const auto filled = static_cast<int>(static_cast<std::size_t>(kBarWidth) * done / total);
    std::fprintf(stderr, "\r[%-*.*s] %3d %% %zu / %zu files", kBarWidth, filled,
                 "========================================", percent, done, total);
    std::fflush(stderr);
    shown_ = true;
  }
  void End() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
    drawnPercent_ = -1;
  }

 private:
  bool draw_;
  bool shown_ = false;
  int drawnPercent_ = -1;
};

bool Print(const std::vector<ArchiveFinding>& findings) {
  for (const ArchiveFinding& finding : findings) std::printf("%s: %s\n", finding.file.c_str(), finding.text.c_str());
  return findings.empty();
}

}  // namespace

int RunVerifyCommand(const Arguments& args, CommonOptions options) {
  CommandLine line;
  line.command = "verify";
  line.valueOptions = {"--copy"};
  if (const int parsed = ParseCommandLine(args, kVerifyHelp, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  const std::string copy = line.Value("--copy");
  std::vector<std::string> folders(line.positional.begin(), line.positional.end());
  if (!copy.empty() && folders.size() > 1) return UsageError("--copy compares one FOLDER", "verify");
  if (folders.empty()) {
    ProgramSettings settings;
    std::vector<std::string> notices;
    if (options.settingsFile && !ReadSettings(*options.settingsFile, settings, notices)) {
      return Failure("cannot read the settings file " + *options.settingsFile);
    }
    CompleteReadoutFolder(settings.readoutFolder);
    folders.push_back(settings.readoutFolder);
  }
  bool holds = true;
  for (const std::string& folder : folders) {
    FolderProgress progress;
    const ArchiveProgress show = [&progress](std::size_t done, std::size_t total) { progress.Show(done, total); };
    const std::vector<ArchiveFinding> findings =
        copy.empty() ? VerifyArchiveFolder(folder, show) : CompareArchiveCopy(copy, folder, show);
    progress.End();
    holds = Print(findings) && holds;
    std::fflush(stdout);
    const std::string checked = copy.empty() ? folder : copy;
    if (!findings.empty()) {
      std::fprintf(stderr, "%s: %zu finding%s\n", checked.c_str(), findings.size(), findings.size() == 1 ? "" : "s");
      continue;
    }
    // The chain's last value names the whole archive: noted elsewhere, it
    // shows later whether entries were cut off its end.
    Manifest manifest;
    bool exists = false;
    ReadManifest(checked, manifest, exists);
    std::fprintf(stderr, "%s: all holds, %zu entries, chain %s\n", checked.c_str(), manifest.entries.size(),
                 manifest.lastChain.c_str());
  }
  return holds ? kExitSuccess : kExitFailure;
}

}  // namespace ferli::cli
