// Arbitrary macro files played on the register as the macro player plays
// them; then the programming macro of whatever the keys left behind is
// written and played on a cleared register in turn.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "function_dispatcher.h"
#include "key_session.h"
#include "macro_file.h"
#include "register_image.h"

namespace {

bool WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Each play starts from a register without any memory, as a new one.
void Play(ferli::KeySession& session, const std::string& path) {
  ferli::gImage = ferli::RegisterImage{};
  session.Start("");
  ferli::SetDataModified(false);
  ferli::PlayMacroFile(path, [&session](uint8_t k) {
    if (k < ferli::key::kFirstOperatorCode || k > ferli::key::kLastOperatorCode) ferli::gImage.run.macroHold = 1;
    session.Link().FeedKeyCode(k);
  });
  (void)session.TakePrinted();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static ferli::KeySession session(1797595200);
  static const std::string path = "/tmp/fuzz_macro_" + std::to_string(::getpid()) + ".tst";
  if (WriteFile(path, data, size)) {
    Play(session, path);
    // Keys that reached no programming function leave a cleared register,
    // whose macro is always the same.
    if (ferli::DataModified()) {
      const std::string macro = ferli::BuildProgrammingMacro();
      if (WriteFile(path, reinterpret_cast<const uint8_t*>(macro.data()), macro.size())) Play(session, path);
    }
  }
  std::remove(path.c_str());
  return 0;
}
