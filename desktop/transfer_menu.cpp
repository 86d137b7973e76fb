// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_menu.h"

#include <utility>

#include "file_kind.h"
#include "serial_devices.h"

namespace ferli {

namespace {

// A command waits for answers (a question, a dialog) while it runs; another
// must not start inside it.
class Waiting {
 public:
  // The members are set before the body runs, so entered_ holds the opposite of what busy_ was. A
  // guard made while another is alive finds true, and its Entered() is false.
  explicit Waiting(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
  ~Waiting() {
    // Only the guard that found the flag clear may clear it again. If a refused inner command did
    // so, a third could start while the first still waits for its answer.
    if (entered_) busy_ = false;
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool& busy_;
  const bool entered_;
};

}  // namespace

FileDialogFilter MacroFilter() { return {"Ferlidanti Dateien", {"*.tst"}, "tst"}; }

std::string PortItemText(unsigned n, const std::string& device) { return "COM&" + std::to_string(n) + "\t" + device; }

TransferMenu::TransferMenu(RegisterSession& session, RegisterLink& link, RegisterPanel& panel, FileMenu& files,
                           FileChooser& chooser, std::function<bool(unsigned)> openPort)
    : session_(session), link_(link), panel_(panel), files_(files), chooser_(chooser), openPort_(std::move(openPort)) {}

bool TransferMenu::ChoosePort(unsigned n) {
  // n counts from 1 while serialDevices counts from 0, so this check also keeps the n - 1 below
  // inside the list.
  if (n < 1 || n > kSerialPorts) return false;
  const bool opened = openPort_(n);
  if (!opened) {
    for (const std::string& line : PermissionHint(session_.Settings().serialDevices[n - 1])) panel_.AddMessage(line);
  }
  // Told after a failed opening too, not just when a port is open.
  if (changed) changed();
  return opened;
}

void TransferMenu::ReadOut() {
  const Waiting waiting(busy_);
  // Entered() is tested first, so a command refused as nested never puts the save question on top
  // of the waiting one.
  if (!waiting.Entered() || files_.QuerySaveData(true) == kSaveQuestionPutOff) return;
  meter_.Restart();
  link_.StartReadout();
}

bool TransferMenu::Program(bool verify) {
  const Waiting waiting(busy_);
  if (!waiting.Entered() || files_.QuerySaveData(true) == kSaveQuestionPutOff) return false;
  // The current path is asked for only once the save question has been answered.
  const bool started =
      verify ? link_.StartProgramAndVerify(files_.CurrentPath()) : link_.StartMacroSend(files_.CurrentPath(), 1);
  if (!started) return false;
  meter_.ExpectMacro(link_.MacroPath());
  return true;
}

// A macro that is no regular file (a pipe, a device) is never read.
bool TransferMenu::RefusedNotRegular(const std::string& path) {
  // Only kOther is stopped here; the other kinds of path go on to whoever opens the file.
  if (KindOfPath(path) != PathKind::kOther) return false;
  panel_.ShowMessageBox(NotARegularFileText(path));
  return true;
}

bool TransferMenu::SendMacro() {
  const Waiting waiting(busy_);
  if (!waiting.Entered()) return false;
  const auto chosen = chooser_.ChooseFileToOpen(MacroFilter(), files_.WorkingFolder());
  // The order matters: a cancelled dialog leaves chosen empty, and it may be read only after that
  // test. The link starts last, with a path that was not refused.
  if (!chosen || RefusedNotRegular(*chosen) || !link_.StartMacroSend(*chosen, 2)) return false;
  meter_.ExpectMacro(link_.MacroPath());
  return true;
}

bool TransferMenu::PlayMacro() {
  const Waiting waiting(busy_);
  // Any answer other than 0 ends the command here, while ReadOut and Program stop only at
  // kSaveQuestionPutOff.
  if (!waiting.Entered() || files_.QuerySaveData(false) != 0) return false;
  const auto chosen = chooser_.ChooseFileToOpen(MacroFilter(), files_.WorkingFolder());
  return chosen && !RefusedNotRegular(*chosen) && session_.PlayMacroFile(*chosen);
}

}  // namespace ferli
