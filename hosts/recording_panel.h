// SPDX-License-Identifier: GPL-3.0-or-later
// A panel without a window: it keeps what the register link shows, as it is
// told, so that the console tool and the tests can read it back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "register_panel.h"

namespace ferli {

class RecordingPanel : public RegisterPanel {
 public:
  void ShowMessageList(bool on) override { messagesShown = on; }
  void AddMessage(const std::string& text) override { messages.push_back(text); }
  void ClearMessageList() override { messages.clear(); }
  void ShowTransferList(bool on) override { transferShown = on; }
  void AddTransferLine(const std::string& text) override { transferLines.push_back(text); }
  void ClearTransferList() override { transferLines.clear(); }
  void ShowStrip(bool on) override { stripShown = on; }
  void AddStripLine(const std::string& text) override { strip.push_back(text); }
  void ClearStripList() override { strip.clear(); }
  void SetDisplayLine1(const std::string& text) override { displayLine1 = text; }
  void SetDisplayLine2(const std::string& text) override { displayLine2 = text; }
  void SetArticleLabel(int n, const std::string& text) override;
  void ShowMessageBox(const std::string& text) override { messageBoxes.push_back(text); }
  bool AskYesNo(const std::string& text) override;

  std::vector<std::string> messages;
  std::vector<std::string> transferLines;
  std::vector<std::string> strip;
  std::vector<std::string> messageBoxes;
  std::array<std::string, 31> articleLabels;  // by label number 1..30
  std::string displayLine1;
  std::string displayLine2;
  bool messagesShown = false;
  bool transferShown = false;
  bool stripShown = false;
  bool answerYes = false;  // what AskYesNo answers
};

}  // namespace ferli
