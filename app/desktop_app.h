// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: reads the command line, hands over to the program
// that runs already or becomes the one that runs, sets up Qt and the dialog
// colours for the first dialog, creates the front panel, starts the register and runs until the
// panel closes.
#pragma once

class QTranslator;

namespace ferli {

class FrontPanel;
class InstanceServer;

class DesktopApp {
 public:
  // The process's exit status.
  int Run(int argc, char** argv);

  // A later start's request comes to the front panel: the window comes to
  // the front and a file is opened as Open does.
  static void ServeLaterStarts(InstanceServer& instance, FrontPanel& panel);

  // The dialog colours, for the whole application (else set before the
  // first dialog).
  static void SetDialogColours();

  // Qt's own German texts (its file dialogs and their questions) from Qt's
  // translations folder, whatever the system's language; false, leaving
  // them English, where that translation is not installed.
  static bool InstallQtGerman(QTranslator& translator);
};

}  // namespace ferli
