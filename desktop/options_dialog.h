// SPDX-License-Identifier: GPL-3.0-or-later
// "Kategorie_FER", the options dialog, without its window: five pairs of
// radio buttons "JA" / "NEIN" and four edits with their length limits. The
// window shows what the model holds and hands back what the user chose;
// "OK" writes the settings file, "Abbrechen" leaves settings and file as
// they are (the model is a copy until then).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "program_texts.h"
#include "settings_file.h"
#include "windows1252.h"

namespace ferli {

class RegisterSession;

struct OptionsRadioPair {
  std::string_view label;
  int yesId;  // "JA", the first of its group: value 0
  int noId;   // "NEIN": value 1
  bool ProgramSettings::*flag;
};
inline constexpr std::array<OptionsRadioPair, 5> kOptionsRadioPairs = {{
    {texts::Pc<texts::options::kCentreHeadings>, 1119, 1125, &ProgramSettings::centreHeadings},
    {texts::Pc<texts::options::kHideProgrammingFiles>, 1120, 1121, &ProgramSettings::hideProgrammingFiles},
    {texts::Pc<texts::options::kNoCsvBesideSaved>, 1122, 1127, &ProgramSettings::noCsvBesideSaved},
    {texts::Pc<texts::options::kHideMacroFiles>, 1124, 1123, &ProgramSettings::hideMacroFiles},
    {texts::Pc<texts::options::kPrintToFile>, 1126, 1128, &ProgramSettings::printToFile},
}};

struct OptionsEdit {
  std::string_view label;
  int id;
  std::size_t limit;  // characters
};
inline constexpr std::array<OptionsEdit, 5> kOptionsEdits = {{
    {texts::Pc<texts::options::kLandlordText1>, 1113, 27},
    {texts::Pc<texts::options::kLandlordText2>, 1114, 27},
    {texts::Pc<texts::options::kLandlordText3>, 1115, 27},
    {texts::Pc<texts::options::kReadoutFolder>, 1116, 255},
    {texts::Pc<texts::options::kCopyFolder>, 1117, 255},
}};
inline constexpr std::size_t kFolderEdit = 3;
// GOBD_SICHERUNG: the second copy's folder; empty keeps none.
inline constexpr std::size_t kCopyEdit = 4;

inline constexpr int kRadioYes = 0;
inline constexpr int kRadioNo = 1;

class OptionsDialogModel {
 public:
  explicit OptionsDialogModel(const ProgramSettings& settings);

  int Radio(std::size_t pair) const { return radios_.at(pair); }
  void SetRadio(std::size_t pair, int value) { radios_.at(pair) = value == kRadioYes ? kRadioYes : kRadioNo; }

  // The edits' texts in UTF-8, as the window shows them; a landlord text as
  // the register would show it.
  const std::string& EditText(std::size_t edit) const { return edits_.at(edit); }
  // The most characters the edit takes; a readout folder longer than its
  // limit, from the settings file, is shown and kept whole.
  std::size_t EditLimit(std::size_t edit) const;
  // Takes a typed text, cut at the limit. A landlord text keeps only the
  // characters the PC character set has.
  void SetEditText(std::size_t edit, std::string_view utf8);

  // "OK": the flags, the texts and the completed readout folder into the
  // session's settings, then the settings file is written (and the landlord
  // texts go into the register). The result of the write: 0 written. The
  // restore option, which has no control, stays as it is.
  int Accept(RegisterSession& session, const std::string& settingsPath) const;

 private:
  std::array<int, kOptionsRadioPairs.size()> radios_{};
  std::array<std::string, kOptionsEdits.size()> edits_;
  std::size_t folderLimit_;
  std::size_t copyLimit_;
};

}  // namespace ferli
