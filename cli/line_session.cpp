#include "line_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "pc_text.h"
#include "register_image.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"

namespace ferli::cli {


LineSession::LineSession(KeySession& session) : session_(session), progress_(isatty(STDERR_FILENO) == 1) {}

LineSession::~LineSession() {
  {
    // A byte the monitor thread is still handing over must not wait for a
    // loop that has ended, or the port could not end its thread.
    const std::lock_guard<std::mutex> lock(handOff_);
    closing_ = true;
  }
  changed_.notify_all();
  // The port's monitor thread hands its bytes to this object: it ends first.
  session_.Link().ClosePort();
}

bool LineSession::Open(const std::string& device) {
  session_.Link().Settings().serialDevices[0] = device;
  if (!session_.Link().ChooseComPort(1, this)) {
    for (const std::string& line : session_.Panel().messages) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(line).c_str());
    return false;
  }
  return true;
}

void LineSession::SerialChar(uint8_t byte, unsigned portnr) { SerialChars(&byte, 1, portnr); }

void LineSession::SerialChars(const uint8_t* bytes, std::size_t count, unsigned) {
  std::unique_lock<std::mutex> lock(handOff_);
  changed_.wait(lock, [this] { return count_ == 0 || closing_; });
  if (closing_) return;
  bytes_ = bytes;
  count_ = count;
  changed_.notify_all();
  changed_.wait(lock, [this] { return count_ == 0 || closing_; });
}

// The port reports on the thread that met the error; the text waits for the
// main loop, which prints it while a transfer runs. A register that hangs up
// once the transfer is over is no error of the transfer.
void LineSession::ReportPortError(const std::string& text) {
  const std::lock_guard<std::mutex> lock(handOff_);
  portErrors_.push_back(text);
}

void LineSession::PrintPortErrors(bool duringTransfer) {
  std::vector<std::string> errors;
  {
    const std::lock_guard<std::mutex> lock(handOff_);
    errors.swap(portErrors_);
  }
  if (!duringTransfer) return;
  for (const std::string& text : errors) std::fprintf(stderr, "Application Error: %s", text.c_str());
}

void LineSession::Send(std::optional<uint8_t> byte) { session_.Link().SendToPort(byte); }

void LineSession::HandleByte(uint8_t byte) {
  const TransferProgress::Before before = TransferProgress::Look(session_.Link());
  const std::optional<uint8_t> answer = session_.Link().ReceiveChar(byte);
  Send(answer);
  progress_.Received(before, byte, answer.has_value());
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
  bool started = false;
  for (;;) {
    std::unique_lock<std::mutex> lock(handOff_);
    if (changed_.wait_until(lock, nextTick, [this] { return count_ != 0; })) {
      // The monitor thread waits until its bytes are handled, so they stay
      // valid while the lock is free (an answer's write may report an error,
      // which takes the lock).
      const uint8_t* bytes = bytes_;
      const std::size_t count = count_;
      lock.unlock();
      for (std::size_t i = 0; i < count; ++i) HandleByte(bytes[i]);
      lock.lock();
      count_ = 0;
      lock.unlock();
      changed_.notify_all();
      continue;
    }
    lock.unlock();
    nextTick += std::chrono::milliseconds(kTickMilliseconds);
    const TransferProgress::Before before = TransferProgress::Look(session_.Link());
    const std::optional<uint8_t> answer = session_.Link().Tick();
    Send(answer);
    progress_.Ticked(before, answer.has_value());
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
