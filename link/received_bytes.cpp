// SPDX-License-Identifier: GPL-3.0-or-later
#include "received_bytes.h"

#include <algorithm>
#include <utility>

namespace ferli {

ReceivedBytes::ReceivedBytes(std::function<void()> wakeOwner) : wakeOwner_(std::move(wakeOwner)) {}

void ReceivedBytes::SerialChar(uint8_t byte, unsigned portnr) { SerialChars(&byte, 1, portnr); }

void ReceivedBytes::SerialChars(const uint8_t* bytes, std::size_t count, unsigned) {
  if (count == 0) return;
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(lock_);
    room_.wait(lock, [this] { return queued_.size() < kMostWaiting || closing_.load(); });
    if (closing_.load()) return;
    // An owner woken for bytes that still wait takes these with them.
    wake = queued_.empty();
    queued_.insert(queued_.end(), bytes, bytes + count);
    queuedTotal_ += count;
  }
  // Woken outside the lock: the owner's wake-up may take locks of its own.
  if (wake && wakeOwner_) wakeOwner_();
}

bool ReceivedBytes::HandleWaiting(const std::function<void(uint8_t)>& handleByte) {
  if (handling_) {
    // A queued call that runs in a nested event loop: the bytes belong after
    // those the call further out is handling.
    const std::lock_guard<std::mutex> lock(lock_);
    refused_ = refused_ || !queued_.empty();
    return false;
  }
  uint64_t takenUpTo = 0;
  {
    const std::lock_guard<std::mutex> lock(lock_);
    taken_.swap(queued_);
    takenUpTo = queuedTotal_;
  }
  if (taken_.empty()) return false;
  room_.notify_all();

  // The lock is free while the bytes are handled: an answer written to the
  // port may report an error, which queues its text here.
  struct Handling {
    ReceivedBytes& received;
    explicit Handling(ReceivedBytes& r) : received(r) { received.handling_ = true; }
    ~Handling() {
      received.handling_ = false;
      received.taken_.clear();
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
  };
  bool wakeAgain = false;
  {
    const Handling handling(*this);
    for (const uint8_t byte : taken_) {
      if (closing_.load()) break;
      handleByte(byte);
    }
  }
  {
    const std::lock_guard<std::mutex> lock(lock_);
    handledTotal_ = std::max(handledTotal_, takenUpTo);
    // Bytes a nested call left here came without a wake-up of their own.
    wakeAgain = std::exchange(refused_, false) && !queued_.empty() && !closing_.load();
  }
  if (wakeAgain && wakeOwner_) wakeOwner_();
  return true;
}

std::vector<std::string> ReceivedBytes::TakePortErrors() {
  std::vector<std::string> errors;
  const std::lock_guard<std::mutex> lock(lock_);
  const auto due = std::find_if(portErrors_.begin(), portErrors_.end(),
                                [this](const PortError& error) { return error.after > handledTotal_; });
  for (auto error = portErrors_.begin(); error != due; ++error) errors.push_back(std::move(error->text));
  portErrors_.erase(portErrors_.begin(), due);
  return errors;
}

void ReceivedBytes::Close() {
  {
    const std::lock_guard<std::mutex> lock(lock_);
    closing_.store(true);
    queued_.clear();
    handledTotal_ = queuedTotal_;
  }
  room_.notify_all();
}

void ReceivedBytes::ReportPortError(const std::string& text) {
  {
    const std::lock_guard<std::mutex> lock(lock_);
    portErrors_.push_back({queuedTotal_, text});
  }
  if (wakeOwner_) wakeOwner_();
}

}  // namespace ferli
