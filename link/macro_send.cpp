// The start of a keystroke transfer. Kept apart from the link controller:
// the macro file header and the protocol header both name the end byte.
#include "macro_file.h"
#include "register_image.h"
#include "register_link.h"
#include "transfer_engine.h"

namespace ferli {

void RegisterLink::StartMacroSend(const std::string& path, int mode) {
  if (path.size() >= 256 || (mode != 1 && mode != 2)) return;
  macroPath_ = MacroPathFor(path);
  pendingDelete_.clear();
  if (mode == 1) {
    if (!WriteProgrammingMacro(macroPath_)) {
      // An older macro of the same name must not be typed in its place; with
      // no file to open the transfer ends after the handshake.
      macroPath_.clear();
    } else if (settings_->hideMacroFiles) {
      pendingDelete_ = macroPath_;
    }
  }
  gImage.run.linkJob = kJobKeystrokes;
  gImage.run.linkState = link_state::kStartRequested;
}

}  // namespace ferli
