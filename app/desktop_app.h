// The desktop program: reads the command line, sets up Qt and the dialog
// colours, creates the front panel, starts the register and runs until the
// panel closes.
#pragma once

namespace ferli {

class DesktopApp {
 public:
  // The process's exit status.
  int Run(int argc, char** argv);

 private:
  static void SetDialogColours();
};

}  // namespace ferli
