// RegisterLink connects the simulated register with the window that shows it
// and, later, with a real register on the serial line. It holds the lock
// under which the register core runs, the key path and the file operations.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "desktop_settings.h"
#include "register_panel.h"

namespace ferli {

class RegisterLink {
 public:
  // Without settings the link keeps default settings of its own.
  explicit RegisterLink(RegisterPanel* panel, DesktopSettings* settings = nullptr);
  virtual ~RegisterLink();

  RegisterLink(const RegisterLink&) = delete;
  RegisterLink& operator=(const RegisterLink&) = delete;

  // Starts the register from a file; a path that cannot be read leaves it
  // cleared. Returns 2, 1 or 0 as the window title shows it.
  int LoadFile(const std::string& path);
  // Saves the programming data; 0 on success. Readout names and read-only
  // files are refused.
  int SaveFile(const std::string& path);
  // Plays a macro file on the register's keys.
  void PlayMacroFile(const std::string& path);
  // Shows the notices of the last load's corrections and recomputes them.
  void ReportLoadCorrections();
  uint32_t CorrectionFlags() const { return correctionFlags_; }

  // Reads the settings file as the program does at start: notices go to the
  // message list, the two start options are switched on. False when the
  // file cannot be read (the settings are then the defaults).
  bool ReadSettings(const std::string& path);
  // Writes the settings file and puts the landlord texts into the register.
  int WriteSettings(const std::string& path);
  DesktopSettings& Settings() { return *settings_; }

  // A front-panel click or a typed PC key (a PC key code, see MapPcKey).
  void FeedKey(int code);
  // A key code fed as the macro player and the console feed it.
  void FeedKeyCode(uint8_t code);
  void PresentOperatorKey(uint8_t keyNumber);
  // One register cycle under the link lock.
  void RunCycle();

  void RefreshPanel();
  void RefreshArticleLabels();
  void MarkRefreshPending() { refreshPending_ = true; }
  bool RefreshPending() const { return refreshPending_; }

  const std::string& PathBuffer() const { return pathBuffer_; }

 private:
  void PlayMacroKey(uint8_t code);
  void AddMessages(const std::array<std::string_view, 3>& lines);
  void WriteEvaluationBeside(const std::string& path);

  RegisterPanel* panel_;
  DesktopSettings ownSettings_;
  DesktopSettings* settings_;
  uint32_t correctionFlags_ = 0;
  std::mutex linkLock_;
  std::string pathBuffer_;
  bool refreshPending_ = true;
};

// The label number (1..30) of register key k on the front panel.
int LabelOfKey(unsigned k);

}  // namespace ferli
