// RegisterLink connects the simulated register with the window that shows it
// and, later, with a real register on the serial line. It holds the lock
// under which the register core runs, the key path and the file operations.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "register_panel.h"

namespace ferli {

class RegisterLink {
 public:
  explicit RegisterLink(RegisterPanel* panel);
  virtual ~RegisterLink();

  RegisterLink(const RegisterLink&) = delete;
  RegisterLink& operator=(const RegisterLink&) = delete;

  // Starts the register from a file; a path that cannot be read leaves it
  // cleared. Returns 2, 1 or 0 as the window title shows it.
  int LoadFile(const std::string& path);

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
  RegisterPanel* panel_;
  std::mutex linkLock_;
  std::string pathBuffer_;
  bool refreshPending_ = true;
};

// The label number (1..30) of register key k on the front panel.
int LabelOfKey(unsigned k);

}  // namespace ferli
