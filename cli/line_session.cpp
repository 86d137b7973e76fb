// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_options.h"
#include "pc_text.h"
#include "register_image.h"
#include "transfer_protocol.h"

namespace ferli::cli {

LineSession::LineSession(KeySession& session) : session_(session), progress_(isatty(STDERR_FILENO) == 1) {}

// The port's monitor hands its bytes to the link, which lets it go before
// the port ends.
LineSession::~LineSession() { session_.Link().ClosePort(); }

bool LineSession::Open(const std::string& device) {
  session_.Session().Settings().serialDevices[0] = device;
  if (!session_.Link().ChooseComPort(1, [this] { Wake(); })) {
    Failure("cannot open " + Windows1252ToUtf8(session_.Link().PortOpenError()));
    for (const std::string& line : session_.Panel().messages)
      std::fprintf(stderr, "%s\n", Windows1252ToUtf8(line).c_str());
    return false;
  }
  return true;
}

void LineSession::Wake() {
  {
    const std::lock_guard<std::mutex> lock(wakeLock_);
    wakePending_ = true;
  }
  woken_.notify_one();
}

// The port reports on the thread that met the error; the text waits for the
// main loop, which prints it while a transfer runs. A register that hangs up
// once the transfer is over is no error of the transfer.
void LineSession::PrintPortErrors(bool duringTransfer) {
  const std::vector<std::string> errors = session_.Link().TakePortErrors();
  if (!duringTransfer) return;
  for (const std::string& text : errors) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(text).c_str());
}

void LineSession::HandleReceivedBytes() {
  RegisterLink& link = session_.Link();
  link.HandleReceivedBytes([this](const TransferProgress::Before& before, uint8_t byte, bool answered) {
    progress_.Received(before, byte, answered);
  });
}

void LineSession::PrintNewLines() {
  RecordingPanel& panel = session_.Panel();
  if (panel.messages.size() < messagesPrinted_) messagesPrinted_ = 0;
  if (panel.transferLines.size() < transferLinesPrinted_) transferLinesPrinted_ = 0;
  auto printFrom = [this](const std::vector<std::string>& lines, std::size_t& printed) {
    if (printed < lines.size()) progress_.BreakLine();
    for (; printed < lines.size(); ++printed) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(lines[printed]).c_str());
  };
  printFrom(panel.transferLines, transferLinesPrinted_);
  printFrom(panel.messages, messagesPrinted_);
}

void LineSession::RunTransfer() {
  using Clock = std::chrono::steady_clock;
  auto nextTick = Clock::now();
  // A transfer that the first tick ends (a folder that cannot be used) has
  // been under way all the same.
  bool started = session_.Link().TransferInProgress();
  for (;;) {
    std::unique_lock<std::mutex> lock(wakeLock_);
    if (woken_.wait_until(lock, nextTick, [this] { return wakePending_; })) {
      wakePending_ = false;
      lock.unlock();
      HandleReceivedBytes();
      // A line that never stops delivering must not hold the ticks back:
      // they end a transfer that makes no progress.
      if (Clock::now() < nextTick) continue;
    } else {
      lock.unlock();
    }
    nextTick += std::chrono::milliseconds(kTickMilliseconds);
    const TransferProgress::Before before = TransferProgress::Look(session_.Link());
    const bool answered = session_.Link().Tick().has_value();
    progress_.Ticked(before, answered);
    PrintNewLines();
    const bool inProgress = session_.Link().TransferInProgress();
    PrintPortErrors(inProgress);
    started = started || inProgress;
    if (started && !inProgress) break;
  }
  progress_.BreakLine();
  PrintNewLines();
}

}  // namespace ferli::cli
