// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line to a real register: opens and configures one device, runs
// a monitor thread that hands every received byte, in order, to the port's
// owner, and writes single bytes. It knows nothing of the transfer protocol.
//
// One I/O mode: the line is opened non-blocking, the monitor thread waits in
// poll() on the line and on a wake-up descriptor, and writes happen in the
// caller's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "device_group.h"

namespace ferli {

// Receives what the port's monitor thread reads. SerialChars is called on
// the monitor thread with the bytes of each read, in order; it may queue them
// for the owner's thread and return (ReceivedBytes does), or wait while the
// owner has no room for them.
//
// ReportPortError is called on the thread that met the error: the caller of
// OpenPort or WriteByte, or the monitor thread. An owner should queue the
// text for its own thread rather than wait there.
//
// GatherTime, asked on the monitor thread after each read, is how long the
// monitor waits before it reads again, so that bytes that come meanwhile
// arrive as one read: while no byte needs a quick answer, a read every few
// milliseconds costs far less than a wake-up for every byte.
//
// The port's destructor waits for the monitor thread. An owner that destroys
// the port on a thread SerialChars may wait for must first make a pending
// SerialChars return (stop waiting, drop the bytes), or the two threads wait
// for each other. ReceivedBytes is the owner that does so for every host.
class SerialPortOwner {
 public:
  virtual ~SerialPortOwner() = default;
  virtual void SerialChar(uint8_t byte, unsigned portNumber) = 0;
  // The bytes of one read, in order; an owner may take them over in one
  // hand-off.
  virtual void SerialChars(const uint8_t* bytes, std::size_t count, unsigned portNumber) {
    for (std::size_t i = 0; i < count; ++i) SerialChar(bytes[i], portNumber);
  }
  virtual void ReportPortError(const std::string& text) = 0;  // "Application Error" box text
  virtual std::chrono::milliseconds GatherTime() const { return std::chrono::milliseconds(0); }
};

// How a line is set up. The defaults are the register's line: 9600 baud,
// 8 data bits, no parity, 1 stop bit. The port always sets the line raw and
// without flow control.
struct SerialLineSettings {
  std::string device;  // "/dev/ttyUSB0", a /dev/serial/by-id name; "COM1" on Windows
  unsigned baud = 9600;
  unsigned dataBits = 8;  // 5..8
  char parity = 'N';      // 'N', 'E', 'O', 'M' or 'S', in either case
  unsigned stopBits = 1;  // 1 or 2
};

class SerialPort {
 public:
  SerialPort();
  // Always ends the monitor thread before the object is freed, then closes
  // the line.
  virtual ~SerialPort();

  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens line.device as line number portNumber (1..4; the number goes with
  // every byte and every error text) and sets it up as line says. A monitor
  // thread of an earlier open is ended and its line closed first.
  //
  // False when the device cannot be opened or another program holds it;
  // nothing is reported then, OpenError() says why. A settings step that
  // fails afterwards is reported to the owner and the open still returns
  // true with the line open. Aborts when portNumber is outside 1..4 or
  // owner is null.
  bool OpenPort(SerialPortOwner* owner, unsigned portNumber, const SerialLineSettings& line);
  // After a failed open: the device and the system's reason. Empty after a
  // successful one.
  const std::string& OpenError() const { return openError_; }

  // Starts the monitor thread; false when no line is open or the thread
  // cannot be created, true at once when it already runs. The thread ends
  // by itself, after one report, when the line hangs up or cannot be read.
  bool StartMonitor();

  // Writes one byte, waiting up to a second for the line to take it. A
  // failure is reported to the owner with the operation "write()" and
  // returns false.
  bool WriteByte(uint8_t byte);
  // Waits until every byte written has left the line (never discards any);
  // false when the line cannot say so (it hung up).
  bool Drain();

  // Framing, parity and overrun errors the driver counted since the open;
  // 0 where the driver does not count them, with LineErrorsCounted() false.
  uint64_t LineErrorCount();
  bool LineErrorsCounted() const { return errorsCounted_; }

 private:
  // Checks the open's arguments, ends a monitor and a line that are still
  // there and takes the new owner and port number.
  void BeginOpen(SerialPortOwner* owner, unsigned portNumber);
  void StopMonitor();
  void CloseLine();
  void MonitorThread();
  // Reports "operation failed" to the owner with the system's text for the
  // last error, or with the given reason.
  void ReportPortError(const char* operation);
  void ReportPortError(const char* operation, const std::string& reason);

  std::thread monitor_;
  std::atomic<bool> shutdown_{false};
  std::atomic<bool> monitorAlive_{false};
  int wakeUp_ = -1;      // wakes the monitor thread to end it (an eventfd; an event on Windows)
  std::mutex lineLock_;  // guards the line during open, close and writes
  int line_ = -1;        // the open line; -1 when none
  SerialPortOwner* owner_ = nullptr;
  unsigned portNumber_ = 0;
  std::string openError_;
  bool errorsCounted_ = false;
  uint64_t errorsAtOpen_ = 0;
  uint64_t errorsSeen_ = 0;
};

}  // namespace ferli
