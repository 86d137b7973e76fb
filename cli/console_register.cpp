#include "console_register.h"

#include <cstdio>

#include "durable_file.h"
#include "pc_text.h"
#include "programming_file.h"

namespace ferli::cli {

void PrintPanelMessages(RecordingPanel& panel) {
  for (const std::string& line : panel.messages) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(line).c_str());
  for (const std::string& text : panel.messageBoxes) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(text).c_str());
  panel.messages.clear();
  panel.messageBoxes.clear();
}

bool ApplySettings(KeySession& session, const CommonOptions& options) {
  if (!options.settingsFile) return true;
  const bool read = session.Link().ReadSettings(*options.settingsFile);
  PrintPanelMessages(session.Panel());
  if (!read) Failure("cannot read the settings file " + *options.settingsFile);
  return read;
}

int StartFromFile(KeySession& session, const std::string& path) {
  if (!path.empty() && ClassifyFile(path) == kFileUnreadable) return Failure("cannot read " + path);
  const int result = session.Start(path);
  const bool faulty = !path.empty() && result == 0;
  PrintPanelMessages(session.Panel());
  if (faulty) return Failure(path + " could not be loaded");
  return kExitSuccess;
}

bool WriteOutput(const std::string& path, const std::string& text) {
  if (path == "-") {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written;
  }
  return ReplaceFileAtomically(path, text);
}

}  // namespace ferli::cli
