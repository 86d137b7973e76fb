// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary macro bytes played on the register as the macro player plays
// them; then the programming macro of whatever the keys left behind, which
// must pass the macro check, is played on a cleared register in turn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "function_dispatcher.h"
#include "key_session.h"
#include "macro_file.h"
#include "register_image.h"

namespace {

// Each play starts from a register without any memory, as a new one. Any
// bytes are played: only the register's key codes count.
void Play(ferli::KeySession& session, const std::vector<uint8_t>& bytes) {
  ferli::gImage = ferli::RegisterImage{};
  session.Start("");
  ferli::SetDataModified(false);
  ferli::PlayMacroBytes(bytes, [&session](uint8_t k) {
    if (k < ferli::key::kFirstOperatorCode || k > ferli::key::kLastOperatorCode) ferli::gImage.run.macroHold = 1;
    session.Session().FeedKeyCode(k);
  });
  (void)session.TakePrinted();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static ferli::KeySession session(1797595200);
  Play(session, std::vector<uint8_t>(data, data + size));
  // Keys that reached no programming function leave a cleared register,
  // whose macro is always the same.
  if (ferli::DataModified()) {
    const std::string macro = ferli::BuildProgrammingMacro();
    const std::vector<uint8_t> bytes(macro.begin(), macro.end());
    // The programming macro is always one that the check lets through.
    if (ferli::CheckMacroBytes(bytes).problem != ferli::MacroFileProblem::kNone) std::abort();
    Play(session, bytes);
  }
  return 0;
}
