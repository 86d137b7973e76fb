// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_start.h"

#include <vector>

#include "file_kind.h"
#include "settings_file.h"

namespace ferli {

int StartRegister(RegisterLink& link, RegisterPanel& panel, FileMenu& files, const std::string& settingsPath,
                  const std::string& filePath) {
  std::vector<std::string> notices;
  // Settings that are no regular file are never read: the defaults hold.
  if (KindOfPath(settingsPath) == PathKind::kOther) {
    notices.push_back(NotARegularFileText(settingsPath));
  } else {
    ReadSettings(settingsPath, link.Settings(), notices);
  }
  SwitchOnStartOptions(link.Settings());
  const int result = files.Start(filePath);
  for (const std::string& line : notices) panel.AddMessage(line);
  if (!notices.empty()) link.ShowMessageList(true);
  return result;
}

}  // namespace ferli
