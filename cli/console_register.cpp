// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_register.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "durable_file.h"
#include "pc_text.h"
#include "piped_input.h"
#include "programming_file.h"

namespace ferli::cli {

// Moves a console command's files in and out of the register: settings and a file, or a copy of
// piped input, go into the session, and programming data or other text is written back out.
// Settings, load and save each pass the panel's collected texts to stderr, converted from
// Windows-1252, and both lists are emptied so that no text is shown twice. These steps also report
// their own failures; WriteOutput leaves the message to its caller.
void PrintPanelMessages(RecordingPanel& panel) {
  for (const std::string& line : panel.messages) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(line).c_str());
  for (const std::string& text : panel.messageBoxes) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(text).c_str());
  panel.messages.clear();
  panel.messageBoxes.clear();
}

// Finds the reason by opening the file. A folder opens for reading without an error, so the fstat
// is needed to tell it from a readable file.
std::string WhyUnreadable(const std::string& path) {
  // Non-blocking, so that a pipe or a device cannot stall the question.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat status {};
  const bool isFolder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(fd);
  return isFolder ? std::strerror(EISDIR) : "";
}

bool ApplySettings(KeySession& session, const CommonOptions& options) {
  if (!options.settingsFile) return true;
  // Asked before the read but used only when that fails. It is empty when the file can be opened
  // and ReadSettings still fails; the message then ends at the name.
  const std::string reason = WhyUnreadable(*options.settingsFile);
  const bool read = session.Session().ReadSettings(*options.settingsFile);
  PrintPanelMessages(session.Panel());
  if (!read) Failure("cannot read the settings file " + *options.settingsFile + (reason.empty() ? "" : ": " + reason));
  return read;
}

int StartFromFile(KeySession& session, const std::string& path) {
  // Standard input and pipes are read once, into a copy the register loads;
  // the load has read it all when it returns.
  PipeCopy copy;
  // loaded is what the register opens; path stays as the user typed it, so that messages name the
  // pipe and not its copy.
  std::string loaded = path;
  if (path == "-" || IsPipeOrDevice(path)) {
    std::string message;
    if (!copy.Make(path, message)) return Failure(message);
    loaded = copy.Path();
  } else if (!path.empty()) {
    if (const std::string reason = WhyUnreadable(path); !reason.empty())
      return Failure("cannot read " + path + ": " + reason);
  }
  const int result = session.Start(loaded);
  // Start returns 0 for a failed load. With an empty path there was nothing to load, so its result
  // does not count.
  const bool faulty = !path.empty() && result == 0;
  PrintPanelMessages(session.Panel());
  if (faulty) return Failure((path == "-" ? std::string("standard input") : path) + " could not be loaded");
  return kExitSuccess;
}

namespace {

// Why RegisterSession::SaveFile refused a file or could not write it.
std::string WhyNotSaved(const std::string& path, const RegisterSession::SaveOutcome& save) {
  if (save.refused) {
    if (ClassifyFile(path) == kFileReadout) {
      return "a name containing \".GOBD\" is kept for readouts, which are never saved over";
    }
    return "the file is read-only";
  }
  if (!save.dataWritten) {
    const std::size_t slash = path.find_last_of('/');
    // The slash stays on the folder, so "/x.fer" gives "/" and not an empty name, and "a/x.fer"
    // gives "a/".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder + ": " + std::strerror(errno);
    return save.dataError != 0 ? std::strerror(save.dataError) : "the file could not be written completely";
  }
  return {};
}

}  // namespace

bool SaveProgrammingData(KeySession& session, const std::string& path) {
  const int saved = session.Session().SaveFile(path);
  PrintPanelMessages(session.Panel());
  if (saved == 0) return true;
  const RegisterSession::SaveOutcome& save = session.Session().LastSave();
  // This case must come first: the ones after it may begin with "saved" because the data itself is
  // known to be written.
  if (save.refused || !save.dataWritten) {
    Failure("cannot save " + path + ": " + WhyNotSaved(path, save));
  } else if (save.evaluationKept) {
    Failure("saved " + path + ", but not its evaluation: " + save.evaluationPath +
            " is kept as it is (read-only, or stored with its readout); choose another name");
  } else if (save.evaluationError == 0) {
    Failure("saved " + path + ", but its evaluation would replace it; choose a name that does not end in .csv");
  } else {
    Failure("saved " + path + ", but cannot write its evaluation " + save.evaluationPath + ": " +
            std::strerror(save.evaluationError));
  }
  return false;
}

bool WriteOutput(const std::string& path, const std::string& text) {
  if (path == "-") {
    // The flush runs even after a short write. Its result counts too, as fwrite may only have
    // buffered the text and a full disk then shows here.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written;
  }
  return ReplaceFileAtomically(path, text);
}

}  // namespace ferli::cli
