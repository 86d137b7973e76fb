// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "readout_file.h"
#include "register_image.h"
#include "text_format.h"
#include "transfer_protocol.h"

namespace ferli {

namespace {

// Display texts in the register's spelling (0xF5 Ü, 0xE1 Ä).
constexpr const char* kTransferRunning =
    "\xF5"
    "BERTRAGUNG L"
    "\xE1"
    "UFT";
constexpr const char* kTransferEnded =
    "\xF5"
    "BERTRAGUNG BEENDET";
constexpr const char* kOrderEnd = "BESTELLUNG ENDE";
constexpr const char* kDataError = "DATENFEHLER! VORGANG";
constexpr const char* kPleaseRepeat = "BITTE WIEDERHOLEN";

// The desktop-wide part of the engine; the rest lives in the run state.
struct Receiver {
  uint32_t count = 0;  // bytes received in the receiving phase, bytes requested in the clock phase
  uint32_t total = 0;  // bytes of the readout being received
  uint8_t sum = 0;
  std::FILE* file = nullptr;
  std::string path;
  std::array<uint8_t, kBrokenDownTimeSize> clock{};  // the time the clock phase sends
  // A write to the receive file failed: the file is gone and the readout
  // must not be taken for a stored one.
  bool writeFailed = false;
  int error = 0;  // why the file could not be created or written; 0 none
  FileIdentity identity;
  bool advanced = false;  // the last byte belonged to the transfer
};

Receiver& Engine() {
  static Receiver receiver;
  return receiver;
}

void ShowLines(const char* line1, const char* line2) {
  SetLine1(line1);
  if (line2 != nullptr) SetLine2(line2);
  ShowNow();
}

// Closes the receive file; false when what was written did not reach it.
bool CloseReceiveFile() {
  Receiver& e = Engine();
  if (e.file == nullptr) return false;
  const bool closed = std::fclose(e.file) == 0;
  if (!closed && e.error == 0) e.error = errno;
  e.file = nullptr;
  return closed;
}

void DiscardReceiveFile() {
  CloseReceiveFile();
  std::remove(Engine().path.c_str());
}

// A file that lost bytes is removed at once, so that nothing can take it for
// a readout; counting goes on until the check byte ends the stream.
void WriteReceived(const uint8_t* bytes, std::size_t count) {
  Receiver& e = Engine();
  if (e.file == nullptr) return;
  if (std::fwrite(bytes, 1, count, e.file) != count) {
    e.writeFailed = true;
    e.error = errno;
    DiscardReceiveFile();
  }
}

// Half a file of zeros turns a short-form stream into the length of a full one.
void WriteZeros(std::size_t count) {
  static constexpr std::array<uint8_t, 4096> kZeros{};
  while (count > 0) {
    const std::size_t piece = count < kZeros.size() ? count : kZeros.size();
    WriteReceived(kZeros.data(), piece);
    count -= piece;
  }
}

// The check byte: the file gets the sum as its last byte and the controller
// takes over in the readout-complete state. A stream whose check byte is
// wrong leaves no file and the phase running, so that the controller's byte
// timeout ends the transfer.
void EndOfStream(uint8_t check) {
  Receiver& e = Engine();
  RunState& run = Run();
  if (check != e.sum) {
    ShowLines(kDataError, kPleaseRepeat);
    DiscardReceiveFile();
    return;
  }
  if (e.total == kShortReadoutBytes) WriteZeros(kFullReadoutBytes - kShortReadoutBytes);
  WriteReceived(&e.sum, 1);
  const bool stored = CloseReceiveFile() && !e.writeFailed;
  if (stored) {
    ShowLines(kTransferEnded, kOrderEnd);
    // The controller tests the file again before storing it.
    TestReadoutChecksum(e.path);
  } else {
    // What reached the disk is incomplete; without the file the controller's
    // own test fails and the register gets no acknowledgement.
    ShowLines(kDataError, kPleaseRepeat);
    std::remove(e.path.c_str());
  }
  const uint8_t job = run.linkJob;
  ResetLink();
  if (job == kJobKeystrokes) run.linkJob = job;
  run.receiptStarted = 0;
  run.linkState = link_state::kReadoutComplete;
}

void ReceiveByte(uint8_t b) {
  Receiver& e = Engine();
  if (e.count == 0) e.total = static_cast<uint32_t>(ReadoutStreamBytes(b));
  if (e.count % kProgressStep == 0) {
    ShowLines(FormatText("%u von %u", unsigned{static_cast<uint16_t>(e.count)}, unsigned{e.total}).c_str(), nullptr);
  }
  e.advanced = e.count < e.total;
  if (e.count + 1 < e.total) {
    e.sum = static_cast<uint8_t>(e.sum + b);
    WriteReceived(&b, 1);
  } else if (e.count + 1 == e.total) {
    EndOfStream(b);
  }
  ++e.count;
}

void SendClockByte() {
  Receiver& e = Engine();
  e.advanced = true;
  if (e.count < e.clock.size()) Run().outgoingRequest = e.clock[e.count];
  ++e.count;
  if (e.count >= kBrokenDownTimeSize) ResetLink();
}

// The engine's part of every link reset.
void ReleaseReceive() {
  CloseReceiveFile();
  Engine().count = 0;
}

}  // namespace

void TransferStep(uint8_t byte) {
  const RunState& run = Run();
  Engine().advanced = false;
  if (run.transferPhase == kPhaseReceiving) {
    ReceiveByte(byte);
  } else if (run.transferPhase == kPhaseClock) {
    SendClockByte();
  }
}

uint16_t TakeOutgoing() { return std::exchange(Run().outgoingRequest, kNoOutgoing); }

uint8_t TransferPhase() { return Run().transferPhase; }

void StartReceiving() {
  Receiver& e = Engine();
  if (e.file != nullptr || e.path.empty()) return;
  // Only a new regular file: never one that is there already, never through
  // a link, never a wait on something that is not a file.
  e.error = 0;
  const int fd = CreateNewFile(e.path);
  if (fd < 0) {
    e.error = errno;
    return;
  }
  struct stat status {};
  e.identity = ::fstat(fd, &status) == 0
                   ? FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)}
                   : FileIdentity{};
  e.file = ::fdopen(fd, "wb");
  if (e.file == nullptr) {
    e.error = errno;
    ::close(fd);
    ::unlink(e.path.c_str());
    return;
  }
  e.writeFailed = false;
  ClearAllData();
  e.sum = 0;
  SetLine2(kTransferRunning);
  ShowNow();
  RunState& run = Run();
  run.outgoingRequest = kReadoutRequest;
  run.transferPhase = kPhaseReceiving;
  e.count = 0;
}

void StartClockSend(uint32_t seconds) {
  DateFromSeconds(seconds, Engine().clock.data());
  Run().outgoingRequest = kClockFollows;
  Run().transferPhase = kPhaseClock;
  Engine().count = 0;
}

void ResetLink() {
  // The core's reset runs the hook; releasing again is harmless and keeps
  // the engine right where the hook is not installed.
  ResetLinkState();
  ReleaseReceive();
}

void ShowTransferFailed() { ShowLines(kDataError, kPleaseRepeat); }

uint8_t TransferSumByte() { return Engine().sum; }

void SetReceivePath(std::string path) { Engine().path = std::move(path); }
const std::string& ReceivePath() { return Engine().path; }
uint32_t TransferCount() { return Engine().count; }
bool ReceiveFileOpen() { return Engine().file != nullptr; }
uint32_t TransferTotal() { return Engine().total; }
int ReceiveError() { return Engine().error; }
FileIdentity ReceivedFileIdentity() { return Engine().identity; }
bool LastByteAdvanced() { return Engine().advanced; }

void InstallTransferEngine() {
  Hooks().linkReset.Add(ReleaseReceive);
  Hooks().startReceiving.Take(StartReceiving);
}

}  // namespace ferli
