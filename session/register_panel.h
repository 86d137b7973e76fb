// SPDX-License-Identifier: GPL-3.0-or-later
// What the register link needs of the window that shows the register: its
// notice lists, the printer strip, the display lines, the key labels and
// message boxes. The desktop, the console tool and the tests each fill it.
// Texts are in the PC character set (Windows-1252 bytes).
//
// A panel is a plain view: it shows what it is told, when it is told. Which
// lists a notice hides, when the key labels stay as they are, and what the
// strip lines and labels read are the link's rules, so no two panels can
// disagree about them.
#pragma once

#include <string>

namespace ferli {

class RegisterPanel {
 public:
  virtual ~RegisterPanel() = default;

  virtual void ShowMessageList(bool on) = 0;
  virtual void AddMessage(const std::string& text) = 0;
  virtual void ClearMessageList() = 0;
  virtual void ShowTransferList(bool on) = 0;
  virtual void AddTransferLine(const std::string& text) = 0;
  virtual void ClearTransferList() = 0;
  virtual void ShowStrip(bool on) = 0;
  virtual void AddStripLine(const std::string& text) = 0;
  virtual void ClearStripList() = 0;
  virtual void SetDisplayLine1(const std::string& text) = 0;
  virtual void SetDisplayLine2(const std::string& text) = 0;
  virtual void SetArticleLabel(int n, const std::string& text) = 0;
  virtual void ShowMessageBox(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
};

}  // namespace ferli
