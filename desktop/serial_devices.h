// SPDX-License-Identifier: GPL-3.0-or-later
// The serial lines a register can hang on, as the system shows them: the
// stable names under /dev/serial/by-id (an adapter keeps its name whatever
// ttyUSB number it gets), the USB adapters ttyUSB* and ttyACM*, and the
// built-in ttyS* lines that have a UART behind them. For each, whether this
// user may open it and, when not, the group that may.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferli {

struct SerialDevice {
  std::string path;    // what COMn is set to: the by-id name where there is one
  std::string device;  // the tty it stands for, "/dev/ttyUSB0"
  std::string name;    // the by-id name without its folder; empty for others
  bool accessible = true;
  std::string group;  // the owning group when not accessible and the group may
};

// The devices under root ("/" on a running system; a folder with dev/ and
// sys/ in tests), by-id names first, then ttyACM*, ttyUSB*, ttyS* in their
// numbers' order; a tty that a by-id name stands for is listed once.
std::vector<SerialDevice> ListSerialDevices(const std::string& root = "/");

// When this user may not open the device for lack of permission: the lines
// that name its group and how to join it (PC characters). Empty otherwise.
std::vector<std::string> PermissionHint(const std::string& device);

// The lines that name the device's group (empty: "dialout", the usual
// one) and how to join it.
std::vector<std::string> JoinGroupHint(const std::string& device, const std::string& group);

}  // namespace ferli
