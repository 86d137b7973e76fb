// SPDX-License-Identifier: GPL-3.0-or-later
// What the serial port does alike on every system: the checks of an open,
// the port made and ended, and the text of a port error as its owner shows
// it. The line itself is serial_port.cpp's on POSIX and the platform's on
// Windows.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "serial_port.h"

namespace ferli {

namespace {

// The preconditions stay checked in every build: a wrong port number or a
// missing owner is a programming fault that would otherwise surface later,
// on the monitor thread, far from its cause. Two comparisons per open cost
// nothing. The abort texts read as earlier builds printed them.
void Require(bool condition, const char* text) {
  if (condition) return;
  std::fprintf(stderr, "serialport: assertion failed: %s\n", text);
  std::abort();
}

}  // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
  StopMonitor();
  CloseLine();
}

void SerialPort::BeginOpen(SerialPortOwner* owner, unsigned portNumber) {
  Require(portNumber > 0 && portNumber < 5, "portnr > 0 && portnr < 5");
  Require(owner != nullptr, "pPortOwner != NULL");

  StopMonitor();
  CloseLine();
  owner_ = owner;
  portNumber_ = portNumber;
  openError_.clear();
}

void SerialPort::ReportPortError(const char* operation, const std::string& reason) {
  if (owner_ == nullptr) return;
  owner_->ReportPortError("WARNING:  " + std::string(operation) + " Failed with the following error: \n" + reason +
                          "\nPort: " + std::to_string(portNumber_) + "\n");
}

}  // namespace ferli
