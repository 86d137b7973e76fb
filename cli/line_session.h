// The PC side of a transfer on the console: the register link driven by a
// 50 ms tick, and the bytes of the serial port handed over from the port's
// monitor thread one at a time, each waited for until it was handled.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "key_session.h"
#include "serialport.h"
#include "transfer_progress.h"

namespace ferli::cli {

class LineSession : public SerialPortOwner {
 public:
  explicit LineSession(KeySession& session);
  ~LineSession() override;

  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;

  // Opens the line; false with the eight notice lines and the reason on
  // stderr.
  bool Open(const std::string& device);
  // Runs ticks and received bytes until the transfer that was started has
  // ended, printing notices and a progress bar on stderr as they appear.
  void RunTransfer();
  TransferProgress& Progress() { return progress_; }

  void SerialChar(uint8_t byte, unsigned portnr) override;
  void SerialChars(const uint8_t* bytes, std::size_t count, unsigned portnr) override;
  void ReportPortError(const std::string& text) override;

 private:
  void HandleByte(uint8_t byte);
  void Send(std::optional<uint8_t> byte);
  void PrintNewLines();
  void PrintPortErrors(bool duringTransfer);

  KeySession& session_;
  std::mutex handOff_;
  std::condition_variable changed_;
  const uint8_t* bytes_ = nullptr;  // the bytes handed over, owned by the monitor thread
  std::size_t count_ = 0;
  bool closing_ = false;
  std::vector<std::string> portErrors_;  // queued by the monitor thread, guarded by handOff_
  std::size_t messagesPrinted_ = 0;
  std::size_t transferLinesPrinted_ = 0;
  TransferProgress progress_;
};

}  // namespace ferli::cli
