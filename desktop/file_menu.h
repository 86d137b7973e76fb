// SPDX-License-Identifier: GPL-3.0-or-later
// The "Datei" menu of the front panel without its window: the current path,
// the window title, whether "Speichern" is enabled, and the save question.
// The file dialogs come from a FileChooser, the questions from the panel.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "archive_verification.h"
#include "file_dialogs.h"
#include "program_texts.h"
#include "register_panel.h"
#include "register_session.h"
#include "windows1252.h"

namespace ferli {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen path, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const FileDialogFilter& filter, const std::string& folder) = 0;
  virtual std::optional<std::string> ChooseFileToSave(const FileDialogFilter& filter, const std::string& folder,
                                                      const std::string& fileName) = 0;
};

inline constexpr const char* kDefaultFilePath = "ferli_m.fer";
inline constexpr const char* kSaveQuestion = texts::Pc<texts::questions::kSaveData>.data();
inline constexpr const char* kLeaveUnsavedQuestion = texts::Pc<texts::questions::kLeaveUnsaved>.data();
inline constexpr const char* kPrintFileName = "A_DRUCK.txt";
// QuerySaveData's result when its question was closed without an answer.
inline constexpr int kSaveQuestionPutOff = -1;

// What the verification of the readout folder found, for its dialog.
struct ArchiveCheck {
  std::string folder;
  std::vector<ArchiveFinding> findings;
  std::size_t entries = 0;  // of its manifest
  std::string chain;        // the manifest's last chain value
  // "Alles in Ordnung: ..." or how many findings, in UTF-8.
  std::string Summary() const;
  // A finding as the list shows it: its file named within the folder that
  // the summary names, then what was found.
  std::string FindingLine(const ArchiveFinding& finding) const;
};

class FileMenu {
 public:
  // workingFolder: the current directory at program start, where every
  // file dialog opens and where the print file lies.
  FileMenu(RegisterSession& session, RegisterPanel& panel, FileChooser& chooser, std::string workingFolder);

  // The load at program start; the title and "Speichern" as after Open.
  int Start(const std::string& path);
  void Open();
  // Opens path as Open does after its dialog: the save question first.
  // False when nothing was opened (the question's save failed, or another
  // command of the menu is still asking).
  bool OpenPath(const std::string& path);
  void Save();
  void SaveAs();
  // Asks "Daten speichern?" when the data changed and saves on Yes. With
  // mustSave the save dialog comes again after Cancel or a failed save;
  // from the second Cancel on it first asks whether to go on unsaved.
  // Returns the save result (0 when nothing was saved), or
  // kSaveQuestionPutOff when a question was closed without an answer: then
  // the data stays as it is, changed, and the command must not go on.
  int QuerySaveData(bool mustSave);
  // Closing the panel: the save question, then the print file goes. False
  // when the question was put off and the panel stays open.
  bool Close();
  // "Archiv prüfen…": the verification of the settings' readout folder.
  ArchiveCheck VerifyArchive() const;

  const std::string& CurrentPath() const { return currentPath_; }
  const std::string& Title() const { return title_; }
  bool SaveEnabled() const { return saveEnabled_; }
  // A command of the menu waits for an answer (a question or a file
  // dialog); another command must not start inside it.
  bool Busy() const { return busy_; }
  const std::string& WorkingFolder() const { return workingFolder_; }

  // Called whenever the title or the enabled state may have changed.
  std::function<void()> changed;
  // Called with each path that was loaded or saved.
  std::function<void(const std::string&)> used;
  // Asks a question that closing its box puts off: nothing then, else
  // whether "Ja" was chosen. Unset: the panel's question, never put off.
  std::function<std::optional<bool>(const std::string&)> askOrNotNow;

 private:
  // Loads path and shows it; cleared starts the register cleared under
  // path's name instead.
  int LoadAndShow(const std::string& path, bool cleared = false);
  bool Refused(const std::string& path);
  int SaveCurrent();
  std::optional<bool> Ask(const std::string& question);
  void SetTitle(int result);

  RegisterSession& session_;
  RegisterPanel& panel_;
  FileChooser& chooser_;
  std::string workingFolder_;
  std::string currentPath_ = kDefaultFilePath;
  std::string title_;
  bool saveEnabled_ = false;
  bool busy_ = false;
};

}  // namespace ferli
