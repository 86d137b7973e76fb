// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes the serial port's monitor thread read, on their way to the
// thread that owns the register link. The monitor thread queues what it
// read and waits until the owner thread has handled every byte of it, so the
// bytes keep their order, each is handled before the monitor reads on, and
// the register is never entered by the monitor thread. Closing releases a
// waiting monitor, so the owner thread can end the port at any time.
//
// The host supplies only how its owner thread is woken: the console a
// condition variable, the desktop a queued call onto the window thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "serialport.h"

namespace ferli {

class ReceivedBytes : public SerialPortOwner {
 public:
  // wakeOwner is called on the thread that queued something (the monitor
  // thread, or the owner thread itself for an error of an open or a write).
  // It must only see to it that the owner thread soon calls HandleWaiting
  // and TakePortErrors; it must not wait for that.
  explicit ReceivedBytes(std::function<void()> wakeOwner);

  ReceivedBytes(const ReceivedBytes&) = delete;
  ReceivedBytes& operator=(const ReceivedBytes&) = delete;

  // Owner thread: hands the bytes that wait to handleByte, in order, then
  // lets the monitor read on. False when none waited, also when a call
  // further out on this thread is handling them already. Once closed, the
  // bytes not handled yet are dropped.
  bool HandleWaiting(const std::function<void(uint8_t)>& handleByte);
  // Owner thread: the port's error texts since the last call.
  std::vector<std::string> TakePortErrors();

  // Any thread, before the port is ended: nothing is queued any more and a
  // waiting monitor returns at once (dropping what it read), so the port's
  // destructor can join its thread.
  void Close();
  bool Closed() const { return closing_.load(); }

  // The port's side, on the monitor thread.
  void SerialChar(uint8_t byte, unsigned portnr) override;
  void SerialChars(const uint8_t* bytes, std::size_t count, unsigned portnr) override;
  void ReportPortError(const std::string& text) override;

 private:
  const std::function<void()> wakeOwner_;
  std::mutex lock_;
  std::condition_variable handled_;
  std::vector<uint8_t> queued_;  // read by the monitor, not yet taken by the owner
  std::size_t unhandled_ = 0;    // queued or taken, not yet handled: the monitor waits
  std::vector<std::string> portErrors_;
  std::atomic<bool> closing_{false};
};

}  // namespace ferli
