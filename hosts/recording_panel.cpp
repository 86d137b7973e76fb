// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_panel.h"

namespace ferli {

// Stores labels under their own numbers, ignoring those outside 1..30, and records questions
// before giving the preset answer.
void RecordingPanel::SetArticleLabel(int n, const std::string& text) {
  if (n >= 1 && n <= 30) articleLabels[static_cast<std::size_t>(n)] = text;
}

bool RecordingPanel::AskYesNo(const std::string& text) {
  messageBoxes.push_back(text);
  return answerYes;
}

}  // namespace ferli
