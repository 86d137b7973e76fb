// SPDX-License-Identifier: GPL-3.0-or-later
#include "options_dialog.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "device_text.h"
#include "pc_text.h"
#include "register_session.h"

namespace ferli {

namespace {

// A landlord text as the register shows it: once a file has been loaded it
// holds register characters.
std::string ShownLandlordText(const std::array<char, kLandlordTextSize>& text) {
  // Collects the text up to the first zero, turning each register character into its PC character;
  // the whole is then converted to UTF-8 for the dialog.
  std::string pc;
  for (const char c : text) {
    if (c == 0) break;
    pc += static_cast<char>(DeviceToPcChar(static_cast<uint8_t>(c)));
  }
  return Windows1252ToUtf8(pc);
}

// The first limit characters of a UTF-8 text; with pcOnly only those that
// the PC character set has.
std::string CutText(std::string_view utf8, std::size_t limit, bool pcOnly) {
  std::string kept;
  std::size_t count = 0;
  for (std::size_t at = 0; at < utf8.size() && count < limit;) {
    const std::size_t start = at;
    const std::optional<char32_t> c = NextUtf8CodePoint(utf8, at);
    // A skipped character does not count towards the limit, so the characters after it can still
    // fill the text. The loop has no step of its own and relies on NextUtf8CodePoint to move at
    // forward.
    if (!c || (pcOnly && !Windows1252Of(*c))) continue;
    kept.append(utf8.substr(start, at - start));
    ++count;
  }
  return kept;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  // The call is made only to move at forward; its result is dropped, so a piece that does not
  // decode is counted too, unlike in CutText.
  for (std::size_t at = 0; at < utf8.size(); ++count) NextUtf8CodePoint(utf8, at);
  return count;
}

}  // namespace

// A stored folder longer than the table's limit raises the limit of its own edit, so setting the
// same text again does not cut it.
OptionsDialogModel::OptionsDialogModel(const ProgramSettings& settings)
    : folderLimit_(std::max(kOptionsEdits[kFolderEdit].limit, CharacterCount(settings.readoutFolder))),
      copyLimit_(std::max(kOptionsEdits[kCopyEdit].limit, CharacterCount(settings.copyFolder))) {
  for (std::size_t i = 0; i < kOptionsRadioPairs.size(); ++i) {
    radios_[i] = settings.*kOptionsRadioPairs[i].flag ? kRadioYes : kRadioNo;
  }
  for (std::size_t k = 0; k < 3; ++k) edits_[k] = ShownLandlordText(settings.landlordTexts[k]);
  edits_[kFolderEdit] = settings.readoutFolder;
  edits_[kCopyEdit] = settings.copyFolder;
}

// Only the two folder edits have limits of their own; for the others at() throws on an index
// outside the table.
std::size_t OptionsDialogModel::EditLimit(std::size_t edit) const {
  if (edit == kCopyEdit) return copyLimit_;
  return edit == kFolderEdit ? folderLimit_ : kOptionsEdits.at(edit).limit;
}

void OptionsDialogModel::SetEditText(std::size_t edit, std::string_view utf8) {
  // Folders may hold any character that decodes, while landlord texts keep only those that Accept
  // can store as PC characters.
  edits_.at(edit) = CutText(utf8, EditLimit(edit), edit != kFolderEdit && edit != kCopyEdit);
}

// Changes the session's settings first and writes the file last, so the new values hold in the
// running program even when the result reports a failed write.
int OptionsDialogModel::Accept(RegisterSession& session, const std::string& settingsPath) const {
  ProgramSettings& settings = session.Settings();
  for (std::size_t i = 0; i < kOptionsRadioPairs.size(); ++i) {
    settings.*kOptionsRadioPairs[i].flag = radios_[i] == kRadioYes;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string pc = Utf8ToWindows1252(edits_[k]);
    auto& text = settings.landlordTexts[k];
    // Clearing first removes the rest of a longer old text: "Ulm" over "Musterstadt" would
    // otherwise read "Ulmterstadt". Copying at most size - 1 bytes keeps the closing zero that
    // ShownLandlordText stops at.
    text.fill(0);
    std::memcpy(text.data(), pc.data(), std::min(pc.size(), text.size() - 1));
  }
  settings.readoutFolder = edits_[kFolderEdit];
  // Only the readout folder is completed, and only in the settings; the copy folder is stored as
  // typed.
  CompleteReadoutFolder(settings.readoutFolder);
  settings.copyFolder = edits_[kCopyEdit];
  return session.WriteSettings(settingsPath);
}

}  // namespace ferli
