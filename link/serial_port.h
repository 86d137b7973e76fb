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
#include <optional>
#include <string>
#include <thread>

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
  virtual void SerialChar(uint8_t byte, unsigned portnr) = 0;
  // The bytes of one read, in order; an owner may take them over in one
  // hand-off.
  virtual void SerialChars(const uint8_t* bytes, std::size_t count, unsigned portnr) {
    for (std::size_t i = 0; i < count; ++i) SerialChar(bytes[i], portnr);
  }
  virtual void ReportPortError(const std::string& text) = 0;  // "Application Error" box text
  virtual std::chrono::milliseconds GatherTime() const { return std::chrono::milliseconds(0); }
};

class SerialPort {
 public:
  SerialPort();
  // Always ends the monitor thread before the object is freed, then closes
  // the line.
  virtual ~SerialPort();

  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens device as line number portnr (1..4; the number goes with every
  // byte and every error text) and sets it raw at baud with parity 'N', 'E',
  // 'O', 'M' or 'S', 5..8 data bits and 1 or 2 stop bits, no flow control.
  // A monitor thread of an earlier open is ended and its line closed first.
  //
  // False when the device cannot be opened or another program holds it;
  // nothing is reported then, OpenError() says why. A settings step that
  // fails afterwards is reported to the owner and the open still returns
  // true with the line open. Aborts when portnr is outside 1..4 or
  // pPortOwner is null.
  //
  // eventMask and writeBufferSize are accepted for the caller's sake: every
  // received byte is delivered whatever the mask, and single bytes are
  // written straight from WriteByte's argument.
  bool OpenPort(SerialPortOwner* pPortOwner, unsigned portnr, const std::string& device, unsigned baud, char parity,
                unsigned databits, unsigned stopbits, uint32_t eventMask, unsigned writeBufferSize);
  // After a failed open: the device and the system's reason. Empty after a
  // successful one.
  const std::string& OpenError() const { return m_szOpenError; }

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
  bool LineErrorsCounted() const { return m_bErrorsCounted; }

 private:
  void StopMonitor();
  void CloseLine();
  void MonitorThread();
  // Reports "operation failed" to the owner with the system's text for
  // errno, or with the given reason.
  void ReportPortError(const char* operation);
  void ReportPortError(const char* operation, const std::string& reason);

  std::thread m_Thread;
  std::atomic<bool> m_bShutdown{false};
  std::atomic<bool> m_bThreadAlive{false};
  int m_hShutdownEvent = -1;  // eventfd that wakes the monitor thread to end it
  std::mutex m_csPortLock;    // guards the line during open, close and writes
  int m_hComm = -1;           // the open line; -1 when none
  SerialPortOwner* m_pPortOwner = nullptr;
  unsigned m_portnr = 0;
  std::string m_szOpenError;
  bool m_bErrorsCounted = false;
  uint64_t m_nErrorsAtOpen = 0;
  uint64_t m_nErrorsSeen = 0;
};

// The group that owns a device, when its members may read and write it: the
// group a user joins to be allowed to open the device.
std::optional<std::string> OwningGroup(const std::string& device);

}  // namespace ferli
