// SPDX-License-Identifier: GPL-3.0-or-later
#include "received_bytes.h"

#include <utility>

namespace ferli {

ReceivedBytes::ReceivedBytes(std::function<void()> wakeOwner) : wakeOwner_(std::move(wakeOwner)) {}

void ReceivedBytes::SerialChar(uint8_t byte, unsigned portnr) { SerialChars(&byte, 1, portnr); }

void ReceivedBytes::SerialChars(const uint8_t* bytes, std::size_t count, unsigned) {
  if (count == 0) return;
  {
    const std::lock_guard<std::mutex> lock(lock_);
    if (closing_.load()) return;
    queued_.insert(queued_.end(), bytes, bytes + count);
    unhandled_ += count;
  }
  // Woken outside the lock: the owner's wake-up may take locks of its own.
  if (wakeOwner_) wakeOwner_();
  std::unique_lock<std::mutex> lock(lock_);
  handled_.wait(lock, [this] { return unhandled_ == 0 || closing_.load(); });
}

bool ReceivedBytes::HandleWaiting(const std::function<void(uint8_t)>& handleByte) {
  std::vector<uint8_t> taken;
  {
    const std::lock_guard<std::mutex> lock(lock_);
    taken.swap(queued_);
  }
  if (taken.empty()) return false;
  // The lock is free while the bytes are handled: an answer written to the
  // port may report an error, which queues its text here.
  for (const uint8_t byte : taken) {
    if (closing_.load()) break;
    handleByte(byte);
  }
  {
    const std::lock_guard<std::mutex> lock(lock_);
    unhandled_ -= taken.size();
  }
  handled_.notify_all();
  return true;
}

std::vector<std::string> ReceivedBytes::TakePortErrors() {
  std::vector<std::string> errors;
  const std::lock_guard<std::mutex> lock(lock_);
  errors.swap(portErrors_);
  return errors;
}

void ReceivedBytes::Close() {
  {
    const std::lock_guard<std::mutex> lock(lock_);
    closing_.store(true);
    unhandled_ -= queued_.size();
    queued_.clear();
  }
  handled_.notify_all();
}

void ReceivedBytes::ReportPortError(const std::string& text) {
  {
    const std::lock_guard<std::mutex> lock(lock_);
    portErrors_.push_back(text);
  }
  if (wakeOwner_) wakeOwner_();
}

}  // namespace ferli
