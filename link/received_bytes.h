// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes the serial port's monitor thread read, on their way to the
// thread that owns the register link. The monitor queues what it read and
// reads on; the owner is woken when the queue goes from empty to holding
// something, and one call on its thread hands over everything that waits,
// in order. The register is never entered by the monitor thread. Closing
// drops what was not handled and releases a monitor that waits for room, so
// the owner thread can end the port at any time.
//
// The host supplies only how its owner thread is woken: the console a
// condition variable, the desktop a queued call onto the window thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "serial_port.h"

namespace ferli {

class ReceivedBytes : public SerialPortOwner {
 public:
  // At most this many bytes wait for the owner; a monitor that read more
  // waits for room (the line's own buffer then holds the rest). Two full
  // readouts fit.
  static constexpr std::size_t kMostWaiting = std::size_t{1} << 17;

  // wakeOwner is called on the thread that queued something (the monitor
  // thread, or the owner thread itself for an error of an open or a write).
  // It must only see to it that the owner thread soon calls HandleWaiting
  // and TakePortErrors; it must not wait for that.
  explicit ReceivedBytes(std::function<void()> wakeOwner);

  ReceivedBytes(const ReceivedBytes&) = delete;
  ReceivedBytes& operator=(const ReceivedBytes&) = delete;

  // Owner thread: hands every byte that waits to handleByte, in order.
  // False when none waited, also when a call further out on this thread is
  // handling bytes already (what came meanwhile waits for that call's next
  // wake-up). Once closed, the bytes not handled yet are dropped.
  bool HandleWaiting(const std::function<void(uint8_t)>& handleByte);
  // Owner thread: the port's error texts since the last call, in order, each
  // only once the bytes read before it have been handled.
  std::vector<std::string> TakePortErrors();
  // Owner thread: how long the monitor lets bytes gather after a read before
  // it reads again; zero (the start) while a byte may need a quick answer.
  void SetGatherTime(std::chrono::milliseconds time) { gatherMilliseconds_.store(time.count()); }

  // Any thread, before the port is ended: nothing is queued any more, what
  // waits is dropped and a monitor waiting for room returns at once, so the
  // port's destructor can join its thread.
  void Close();
  bool Closed() const { return closing_.load(); }

  // The port's side, on the monitor thread.
  void SerialChar(uint8_t byte, unsigned portnr) override;
  void SerialChars(const uint8_t* bytes, std::size_t count, unsigned portnr) override;
  void ReportPortError(const std::string& text) override;
  std::chrono::milliseconds GatherTime() const override {
    return std::chrono::milliseconds(gatherMilliseconds_.load());
  }

 private:
  struct PortError {
    uint64_t after;  // the bytes queued before the error: these are handled first
    std::string text;
  };

  const std::function<void()> wakeOwner_;
  std::mutex lock_;
  std::condition_variable room_;
  std::vector<uint8_t> queued_;  // read by the monitor, not yet taken by the owner
  uint64_t queuedTotal_ = 0;     // every byte ever queued
  uint64_t handledTotal_ = 0;    // of those, the ones handled (or dropped)
  std::vector<PortError> portErrors_;
  std::atomic<bool> closing_{false};
  std::atomic<std::chrono::milliseconds::rep> gatherMilliseconds_{0};
  // Owner thread only.
  std::vector<uint8_t> taken_;  // the batch being handled; its room is kept for the next
  bool handling_ = false;
  bool refused_ = false;  // a nested call found bytes it left to the call further out
};

}  // namespace ferli
