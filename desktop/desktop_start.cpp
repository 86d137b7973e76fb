// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_start.h"

#include <vector>

#include "file_kind.h"
#include "settings_file.h"

namespace ferli {

int StartRegister(RegisterSession& session, RegisterPanel& panel, FileMenu& files, const std::string& settingsPath,
                  const std::string& filePath) {
  std::vector<std::string> notices;
  // Settings that are no regular file are never read: the defaults hold.
  if (KindOfPath(settingsPath) == PathKind::kOther) {
    notices.push_back(NotARegularFileText(settingsPath));
  } else {
    ReadSettings(settingsPath, session.Settings(), notices);
  }
  SwitchOnStartOptions(session.Settings());
  const int result = files.Start(filePath);
  for (const std::string& line : notices) panel.AddMessage(line);
  if (!notices.empty()) session.ShowMessageList(true);
  return result;
}

}  // namespace ferli
