// SPDX-License-Identifier: GPL-3.0-or-later
// The "D&atentransfer" menu of the front panel without its window: choosing
// the port, reading the register out, programming it, sending and playing
// macros, with the save question before each, and which items are enabled.
// The port is opened by the host (its received bytes need the host's
// thread); the file dialogs come from the FileChooser.
#pragma once

#include <functional>
#include <string>

#include "file_menu.h"
#include "link_controller.h"
#include "transfer_meter.h"

namespace ferli {

// The file dialog of "&Makro senden" and "Ma&kro lesen".
FileDialogFilter MacroFilter();

// The menu text of COMn (n = 1..4): its mnemonic text and, after a tab, the
// device it stands for.
std::string PortItemText(unsigned n, const std::string& device);

class TransferMenu {
 public:
  // link is made on session; openPort opens port n (1..4) for the link on
  // the host's thread.
  TransferMenu(RegisterSession& session, RegisterLink& link, RegisterPanel& panel, FileMenu& files,
               FileChooser& chooser, std::function<bool(unsigned)> openPort);

  // COM1..COM4. A device this user may not open gets the lines that name
  // its group and how to join it below the link's notice.
  bool ChoosePort(unsigned n);
  // "&Hole Kassendaten": the save question (it must save), then the readout.
  void ReadOut();
  // "&Programmiere Kasse": the save question (it must save), then the
  // programming macro of the current file goes to the register. With
  // verify ("P&rüfen") the register is read out afterwards and what it
  // holds otherwise shows in the message list.
  bool Program(bool verify = false);
  // "&Makro senden": a macro file from the dialog, sent as it is.
  bool SendMacro();
  // "Ma&kro lesen": the save question; when nothing failed, a macro file
  // from the dialog, played on the simulated register.
  bool PlayMacro();

  // "&Auswahl Schnittstelle" until a port is open; then the three transfers.
  bool PortMenuEnabled() const { return !link_.PortOpen(); }
  bool TransfersEnabled() const { return link_.PortOpen(); }
  bool Busy() const { return busy_; }

  // The transfer that a command started, counted by the host.
  TransferMeter& Meter() { return meter_; }

  // Called whenever the enabled items may have changed.
  std::function<void()> changed;

 private:
  bool RefusedNotRegular(const std::string& path);
  RegisterSession& session_;
  RegisterLink& link_;
  RegisterPanel& panel_;
  FileMenu& files_;
  FileChooser& chooser_;
  std::function<bool(unsigned)> openPort_;
  TransferMeter meter_;
  bool busy_ = false;
};

}  // namespace ferli
