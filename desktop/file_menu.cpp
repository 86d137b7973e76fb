// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_menu.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "file_kind.h"
#include "fill.h"
#include "function_dispatcher.h"
#include "manifest.h"

namespace ferli {

namespace {

// Marks a command as waiting for answers while it runs.
class BusyCommand {
 public:
  // entered_ is set from the old flag before the body raises it. A nested guard therefore reports
  // false, and its destructor leaves the flag to the outer one.
  explicit BusyCommand(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
  ~BusyCommand() {
    if (entered_) busy_ = false;
  }
  BusyCommand(const BusyCommand&) = delete;
  BusyCommand& operator=(const BusyCommand&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool& busy_;
  const bool entered_;
};

}  // namespace

FileMenu::FileMenu(RegisterSession& session, RegisterPanel& panel, FileChooser& chooser, std::string workingFolder)
    : session_(session), panel_(panel), chooser_(chooser), workingFolder_(std::move(workingFolder)) {}

// A start on something that is no regular file starts the register
// cleared under the default name, and says why in the message list.
int FileMenu::Start(const std::string& path) {
  if (KindOfPath(path) != PathKind::kOther) return LoadAndShow(path);
  const int result = LoadAndShow(kDefaultFilePath, true);
  panel_.AddMessage(NotARegularFileText(path));
  session_.ShowMessageList(true);
  return result;
}

// Open and every file from outside: what is no regular file is refused
// with a box, and the file that is open stays.
bool FileMenu::Refused(const std::string& path) {
  if (KindOfPath(path) != PathKind::kOther) return false;
  panel_.ShowMessageBox(NotARegularFileText(path));
  return true;
}

// Every load, at start or later, leaves the register as a start leaves it:
// one register cycle after the load makes it ready for its first key, so
// that key is a key of the sale and not the end of the cycle it missed.
int FileMenu::LoadAndShow(const std::string& path, bool cleared) {
  currentPath_ = path;
  // No path is readable by the empty name: the register starts cleared.
  const int result = session_.LoadFile(cleared ? std::string() : currentPath_);
  session_.RunCycle();
  session_.RefreshPanel();
  saveEnabled_ = SaveEnabledAfterLoad(result, saveEnabled_);
  SetTitle(result);
  if (used) used(currentPath_);
  return result;
}

void FileMenu::SetTitle(int result) {
  title_ = WindowTitle(result, currentPath_);
  if (changed) changed();
}

void FileMenu::Open() {
  const BusyCommand command(busy_);
  if (!command.Entered() || QuerySaveData(false) != 0) return;
  const auto chosen = chooser_.ChooseFileToOpen(OpenFilter(session_.Settings()), workingFolder_);
  if (!chosen || Refused(*chosen)) return;
  LoadAndShow(*chosen);
}

bool FileMenu::OpenPath(const std::string& path) {
  const BusyCommand command(busy_);
  if (!command.Entered() || Refused(path) || QuerySaveData(false) != 0) return false;
  LoadAndShow(path);
  return true;
}

int FileMenu::SaveCurrent() {
  const int result = session_.SaveFile(currentPath_);
  if (result == 0) {
    SetTitle(0);
    if (used) used(currentPath_);
  }
  return result;
}

void FileMenu::Save() {
  const BusyCommand command(busy_);
  if (command.Entered()) SaveCurrent();
}

void FileMenu::SaveAs() {
  const BusyCommand command(busy_);
  if (!command.Entered()) return;
  const auto chosen = chooser_.ChooseFileToSave(SaveAsFilter(session_.Settings()), workingFolder_, "");
  if (!chosen) return;
  currentPath_ = *chosen;
  if (SaveCurrent() == 0) {
    saveEnabled_ = true;
    if (changed) changed();
  }
}

std::optional<bool> FileMenu::Ask(const std::string& question) {
  if (askOrNotNow) return askOrNotNow(question);
  return panel_.AskYesNo(question);
}

// A question closed with its box's X or Escape means "not now": the
// command stops and the changed data stays, nothing is saved or dropped.
int FileMenu::QuerySaveData(bool mustSave) {
  int result = 0;
  const std::optional<bool> save = DataModified() ? Ask(kSaveQuestion) : false;
  if (!save) return kSaveQuestionPutOff;
  if (*save) {
    int cancels = 0;
    for (;;) {
      const auto chosen = chooser_.ChooseFileToSave(SaveQuestionFilter(), workingFolder_, currentPath_);
      if (chosen) {
        currentPath_ = *chosen;
        result = session_.SaveFile(currentPath_);
        if (result == 0 || !mustSave) break;
      } else {
        if (!mustSave) break;
        if (++cancels >= 2) {
          const std::optional<bool> leave = Ask(kLeaveUnsavedQuestion);
          if (!leave) return kSaveQuestionPutOff;
          if (*leave) {
            result = 0;
            break;
          }
        }
      }
    }
  }
  SetDataModified(false);
  return result;
}

bool FileMenu::Close() {
  const BusyCommand command(busy_);
  if (QuerySaveData(true) == kSaveQuestionPutOff) return false;
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(workingFolder_) / kPrintFileName, ignored);
  return true;
}

ArchiveCheck FileMenu::VerifyArchive() const {
  ArchiveCheck check;
  check.folder = ArchiveFolderPath(session_.Settings().readoutFolder);
  check.findings = VerifyArchiveFolder(check.folder);
  Manifest manifest;
  bool exists = false;
  if (ReadManifest(check.folder, manifest, exists)) {
    check.entries = manifest.entries.size();
    check.chain = manifest.lastChain;
  }
  return check;
}

std::string ArchiveCheck::Summary() const {
  if (!findings.empty()) {
    return texts::Fill(
        texts::archive_check::kFound,
        {{"count", std::to_string(findings.size())},
         {"findings", findings.size() == 1 ? texts::archive_check::kOneFinding : texts::archive_check::kManyFindings},
         {"folder", folder}});
  }
  return texts::Fill(texts::archive_check::kAllGood,
                     {{"count", std::to_string(entries)},
                      {"entries", entries == 1 ? texts::archive_check::kOneEntry : texts::archive_check::kManyEntries},
                      {"folder", folder},
                      {"chain", chain}});
}

std::string ArchiveCheck::FindingLine(const ArchiveFinding& finding) const {
  std::string_view file = finding.file;
  if (file.size() > folder.size() && file.starts_with(folder)) file.remove_prefix(folder.size());
  return std::string(file) + ": " + finding.text;
}

}  // namespace ferli
