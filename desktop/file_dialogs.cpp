// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_dialogs.h"

namespace ferli {

// Turns the two hide settings into the file kinds that the dialogs offer, and a load's result into
// the title and the state of "Speichern". hideProgrammingFiles is tested first, so with both
// settings on hideMacroFiles has no effect. Opening offers *.GOBD in every case, saving in none.
FileDialogFilter OpenFilter(const ProgramSettings& settings) {
  if (settings.hideProgrammingFiles) {
    return {"Ferlidanti Dateien *.GOBD; *.tst", {"*.GOBD", "*.tst"}, "tst"};
  }
  if (settings.hideMacroFiles) {
    return {"Ferlidanti Dateien *.fer; *.GOBD;", {"*.fer", "*.GOBD"}, "fer"};
  }
  return {"Ferlidanti Dateien *.fer; *.GOBD; *.tst", {"*.fer", "*.GOBD", "*.tst"}, "fer"};
}

FileDialogFilter SaveAsFilter(const ProgramSettings& settings) {
  if (settings.hideProgrammingFiles) return {"Ferlidanti Dateien *.tst", {"*.tst"}, "tst"};
  if (settings.hideMacroFiles) return {"Ferlidanti Dateien *.fer;", {"*.fer"}, "fer"};
  return SaveQuestionFilter();
}

FileDialogFilter SaveQuestionFilter() { return {"Ferlidanti Dateien *.fer; *.tst", {"*.fer", "*.tst"}, "fer"}; }

std::string WindowTitle(int result, const std::string& path) { return std::to_string(result) + " " + path + " "; }

// A load with result 0 after one with result 1 leaves the command gray.
bool SaveEnabledAfterLoad(int loadResult, bool enabledBefore) {
  if (loadResult == 2) return true;
  if (loadResult == 1) return false;
  return enabledBefore;
}

}  // namespace ferli
