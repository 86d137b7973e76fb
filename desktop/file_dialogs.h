// SPDX-License-Identifier: GPL-3.0-or-later
// What the file dialogs of the "Datei" menu offer: a filter description as
// the register's users know it, the patterns it stands for and the
// extension a name without one gets. The settings decide which file kinds
// are offered.
#pragma once

#include <string>
#include <vector>

#include "settings_file.h"

namespace ferli {

struct FileDialogFilter {
  std::string description;            // shown as it is
  std::vector<std::string> patterns;  // "*.fer", ...
  std::string defaultSuffix;          // without the point: "fer"
};

FileDialogFilter OpenFilter(const ProgramSettings& settings);
FileDialogFilter SaveAsFilter(const ProgramSettings& settings);
// The save dialog of the save question, whatever the settings.
FileDialogFilter SaveQuestionFilter();

// The window title after a load or a save: the result, a blank, the path
// and a trailing blank.
std::string WindowTitle(int result, const std::string& path);

// Whether "Speichern" is enabled after a load with this result: 2 enables,
// 1 grays, 0 leaves it as it was.
bool SaveEnabledAfterLoad(int loadResult, bool enabledBefore);

}  // namespace ferli
