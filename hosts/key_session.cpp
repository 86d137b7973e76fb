// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_session.h"

#include "pc_clock.h"
#include "register_image.h"

namespace ferli {

namespace {

// Runs a register session without a window: Start loads a file and runs one cycle, then Run turns
// each key step into a session call and refreshes the panel. Printed lines arrive through a static
// hook that finds its object by gSession. The session made last therefore collects them.
KeySession* gSession = nullptr;

std::string PcDisplayLine(const uint8_t* line) { return std::string(reinterpret_cast<const char*>(line)); }

}  // namespace

KeySession::KeySession(uint32_t startClock) : session_(&panel_), link_(session_), clock_(startClock) {
  gSession = this;
  Hooks().linePrinted.Add(&KeySession::LinePrinted);
  SetPcClock([this] { return clock_; });
}

KeySession::~KeySession() {
  // A session that a newer one has replaced skips this, so it leaves the hook and clock of the
  // newer one alone.
  if (gSession == this) {
    gSession = nullptr;
    Hooks().linePrinted.Remove(&KeySession::LinePrinted);
    SetPcClock(nullptr);
  }
}

void KeySession::LinePrinted(const uint8_t* line) {
  if (gSession == nullptr) return;
  std::string text;
  // Stops at a zero byte or after 27 characters, whichever comes first.
  for (std::size_t i = 0; i < 27 && line[i] != 0; ++i) text += static_cast<char>(DeviceToPcChar(line[i]));
  gSession->printed_.push_back(std::move(text));
}

int KeySession::Start(const std::string& loadPath) {
  const int result = session_.LoadFile(loadPath);
  session_.RunCycle();
  session_.RefreshPanel();
  return result;
}

void KeySession::Run(const KeyStep& step) {
  switch (step.kind) {
    case KeyStep::Kind::KeyCode: session_.FeedKeyCode(static_cast<uint8_t>(step.value)); break;
    case KeyStep::Kind::OperatorKey: session_.PresentOperatorKey(static_cast<uint8_t>(step.value)); break;
    case KeyStep::Kind::Seconds:
      // From clock 100, {T 3} ticks 100 to 101, 101 to 102 and 102 to 103, then runs a single
      // cycle.
      for (uint32_t second = 0; second < step.value; ++second) {
        ClockTick(clock_, clock_ + 1);
        ++clock_;
      }
      session_.RunCycle();
      break;
    case KeyStep::Kind::PcKey: session_.PressKey(static_cast<int>(step.value)); break;
  }
  session_.RefreshPanel();
}

std::vector<std::string> KeySession::TakePrinted() {
  std::vector<std::string> lines;
  lines.swap(printed_);
  return lines;
}

std::string KeySession::DisplayLine1() const { return PcDisplayLine(PcLine1()); }
std::string KeySession::DisplayLine2() const { return PcDisplayLine(PcLine2()); }

}  // namespace ferli
