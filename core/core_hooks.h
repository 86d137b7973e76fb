// SPDX-License-Identifier: GPL-3.0-or-later
// What the program around the register supplies at run time: listeners for
// what the register prints and journals, and the requests that the register
// makes of its serial link. The function menu and the entry routines are part
// of the firmware itself and are called directly.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace ferli {

// Everyone who wants to hear of one kind of event; nobody listening is fine.
template <typename... Args>
class Listeners {
 public:
  using Listener = void (*)(Args...);

  // A listener already in the list is not added a second time.
  void Add(Listener listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
      listeners_.push_back(listener);
    }
  }
  void Remove(Listener listener) { std::erase(listeners_, listener); }

  // Calls every listener in the order they were added; a listener must not
  // add or remove listeners while it is called.
  void Notify(Args... args) const {
    for (Listener listener : listeners_) listener(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

// A request that exactly one taker must serve. Making it while nobody took it
// is a fault of the program's set-up: debug builds stop there, release builds
// drop the request.
template <typename... Args>
class Request {
 public:
  using Taker = void (*)(Args...);

  void Take(Taker taker) { taker_ = taker; }
  void Release() { taker_ = nullptr; }

  void operator()(Args... args) const {
    assert(taker_ != nullptr && "a request of the register that nobody takes");
    if (taker_ != nullptr) taker_(args...);
  }

 private:
  Taker taker_ = nullptr;
};

struct CoreHooks {
  // every printed line, in the register's character set (27 characters + NUL)
  Listeners<const uint8_t*> linePrinted;
  // every record handed to the journal (the 5 bytes of the record buffer);
  // the simulated register keeps none, but a watcher may
  Listeners<const uint8_t*> journalAppended;
  // the link went back to idle: whoever holds a transfer's resources (the
  // receive file, its counts) lets go of them
  Listeners<> linkReset;
  // register function 119: the link prepares to receive a memory image
  Request<> startReceiving;
  // the link controller runs a register cycle soon
  Request<> requestCycle;
};

CoreHooks& Hooks();

// Brings the link to its idle state: no transfer, no link job.
void ResetLinkState();

}  // namespace ferli
