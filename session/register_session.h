// SPDX-License-Identifier: GPL-3.0-or-later
// RegisterSession is the simulated register's front door: its files, its
// keys, the macros typed on them, changes of its programming data, the PC
// clock, and the rules of what the window that shows it shows.
//
// The register core is plain process-wide state, so the session and
// everything it drives belong to the thread that made the session; each
// entry point below checks that it is called there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "register_panel.h"
#include "settings_file.h"

namespace ferli {

struct MacroFileCheck;

// How the programming data came to change, which decides what the session
// still has to do about it.
enum class DataChange : uint8_t {
  kRegisterFunction,  // a function of the register: it derived and stored the data itself
  kMacroPlayed,       // a macro file was typed: the data is what the file holds
  kEdited,            // the table editor or a dialog changed the working set
};

class RegisterSession {
 public:
  // Without settings the session keeps default settings of its own.
  explicit RegisterSession(RegisterPanel* panel, ProgramSettings* settings = nullptr);
  ~RegisterSession();

  RegisterSession(const RegisterSession&) = delete;
  RegisterSession& operator=(const RegisterSession&) = delete;

  // Starts the register from a file; a path that cannot be read leaves it
  // cleared. Returns 2, 1 or 0 as the window title shows it. Only regular
  // files are read, never waited for: anything else (a pipe, a device, a
  // folder) and a ".tst" that is no keystroke macro (CheckMacroFile) leave
  // the register cleared, the message list says why, and the result is 0.
  int LoadFile(const std::string& path);
  // The same from the bytes of a file that came through a pipe (stdin,
  // "<(...)"), read with ReadStream up to StreamLimit(name): name tells the
  // kind as LoadFile's path does (".tst" a macro, ".GOBD" a readout, else
  // programming data) and is what the notices name. A readout gets no
  // evaluation beside it, and nothing read so is saved back (result 1 at
  // best).
  int LoadBytes(const std::string& name, const std::vector<uint8_t>& bytes);
  // The most a pipe may give for a file of the kind that name tells: the
  // largest such file, so that an endless source ends with an error.
  static std::size_t StreamLimit(const std::string& name);
  // Saves the programming data and, unless the settings say otherwise, its
  // CSV evaluation beside it; 0 when everything was written. Readout names
  // and read-only files are refused. An evaluation of that name that is
  // kept (EvaluationKeepingOf) is not replaced: the data is saved, the
  // message list says why the evaluation is not, and the save fails.
  int SaveFile(const std::string& path);
  // What the last SaveFile did, for a host that says more than the
  // message box "Schreiben nicht erfolgreich".
  struct SaveOutcome {
    bool refused = false;  // a readout name or a read-only file
    bool dataWritten = false;
    int dataError = 0;           // errno of the failed write
    std::string evaluationPath;  // empty when no evaluation was wanted
    bool evaluationWritten = false;
    int evaluationError = 0;      // errno of the failed write; 0: the name is the saved file's own
    bool evaluationKept = false;  // not written: the file of that name stays (EACCES)
  };
  const SaveOutcome& LastSave() const { return lastSave_; }
  // Plays a macro file on the register's keys. Only a file that passes
  // CheckMacroFile is played, as only such a file is sent; otherwise the
  // message list says why and the result is false.
  bool PlayMacroFile(const std::string& path);
  // Shows the notices of the last load's corrections and recomputes them.
  void ReportLoadCorrections();
  uint32_t CorrectionFlags() const { return correctionFlags_; }
  // Recomputes the correction flags from the operators in storage without
  // showing a notice, after the data was corrected on the PC.
  void UpdateCorrectionFlags();

  // Reads the settings file as the program does at start: notices go to the
  // message list, the two start options are switched on. False when the
  // file cannot be read (the settings are then the defaults).
  bool ReadSettings(const std::string& path);
  // Writes the settings file and puts the landlord texts into the register.
  int WriteSettings(const std::string& path);
  ProgramSettings& Settings() { return *settings_; }

  // A front-panel click or a typed PC key (a PC key code, see pc_keys.h).
  void FeedKey(int code);
  // A key the user presses: the notice lists go, as at every register key,
  // then FeedKey.
  void PressKey(int code);
  // A key code fed as the macro player and the console feed it.
  void FeedKeyCode(uint8_t code);
  void PresentOperatorKey(uint8_t keyNumber);
  // One register cycle.
  void RunCycle();

  // The one way for a change of the programming data to reach the rest of
  // the program: kMacroPlayed and kEdited derive the configuration, store
  // the programming areas and set the modified mark (cleared after a macro,
  // set after an edit); every change then shows the key labels anew.
  void ProgrammingDataChanged(DataChange change);
  // The one call for an edit of the whole programming data on the PC (the
  // table editor's apply, `ferli table apply`): edit writes the working set;
  // then the session recomputes the correction flags, marks the data present,
  // derives and stores it as kEdited and shows the panel anew.
  void EditProgramming(const std::function<void()>& edit);

  // Gives the PC clock to the register.
  void ClockFromPc();

  // What the panel shows. The session keeps the rules: ClearMessages empties
  // and hides both notice lists, and while the message list is shown the
  // key labels stay as they are.
  void ClearMessages();
  void ShowMessageList(bool on);
  bool MessageListShown() const { return messageListShown_; }
  void RefreshPanel();
  void RefreshArticleLabels();
  void MarkRefreshPending() { refreshPending_ = true; }
  bool RefreshPending() const { return refreshPending_; }
  // Whether a refresh was pending, which it no longer is: the caller runs
  // the cycle and refreshes the panel when it was.
  bool TakeRefreshPending() { return std::exchange(refreshPending_, false); }

  // What the link to a real register needs of the session: the panel its
  // notices go to, the thread its entry points are checked against, and the
  // session's own steps for the lists and the display.
  RegisterPanel& Panel() { return *panel_; }
  bool OnOwnThread() const { return std::this_thread::get_id() == sessionThread_; }
  // Lines for the message list or the transfer list, in order; neither list
  // is shown by this.
  void AddMessageLines(std::span<const std::string_view> lines);
  void AddTransferLines(std::span<const std::string_view> lines);
  // The two display lines alone, without the printer strip.
  void RefreshDisplayLines();
  // The two message lines of a file that is no keystroke macro.
  void ReportNoMacro(const std::string& path, const MacroFileCheck& check);

 private:
  // The register core and the panel belong to one thread; a call from
  // another would race with it, so it ends the program at once.
  void CheckThread(const char* entry) const;
  void SetArticleLabel(int n, const std::string& text);
  void PlayMacroKey(uint8_t code);
  void AddMessages(const std::array<std::string_view, 3>& lines);
  void WriteEvaluationBeside(const std::string& path);
  void ReportKeptEvaluation(const std::string& evaluationPath, const std::string& readoutPath);
  int Load(const std::string& path, const std::vector<uint8_t>* stream);
  bool ReadReadoutFile(const std::string& path, std::vector<uint8_t>& bytes, std::size_t& size);
  bool PlayMacro(const std::string& name, const std::vector<uint8_t>& bytes, const MacroFileCheck& check);

  RegisterPanel* panel_;
  ProgramSettings* settings_;
  // No lock guards the register core: it runs only on this thread, which
  // every entry point checks. A lock that only this thread takes would keep
  // no other thread out, and taken again inside itself it would hang, not
  // refuse.
  const std::thread::id sessionThread_ = std::this_thread::get_id();
  ProgramSettings ownSettings_;
  uint32_t correctionFlags_ = 0;
  SaveOutcome lastSave_;
  bool refreshPending_ = true;
  bool messageListShown_ = false;
  uint32_t previousClockTime_ = 0;
};

// The label number (1..30) of register key k on the front panel.
int LabelOfKey(unsigned k);

// A printer strip line (PC characters, "%" doubled) as the panel lists it:
// each doubled "%" shown once, and in the first 29 characters the quote
// mark, dollar sign, apostrophe and semicolon blank and the comma "=".
std::string StripLineForPanel(const uint8_t* line);

}  // namespace ferli
