// SPDX-License-Identifier: GPL-3.0-or-later
// The link's serial line: opening the port of a COMn, the received bytes
// handed over on the link's thread, the gather time, the boxes of the line's
// failures, the bytes written and the port closed.
#include "link_controller.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fill.h"
#include "pc_text.h"
#include "program_texts.h"
#include "received_bytes.h"
#include "register_image.h"
#include "serial_port.h"
#include "transfer_engine.h"
#include "windows1252.h"

namespace ferli {

namespace {

// Notices, in the PC character set (Windows-1252).
namespace lm = texts::link_messages;
using texts::Fill;
using texts::Pc;
using texts::PcLines;

constexpr const auto& kAcknowledgementLost = PcLines<lm::kAcknowledgementLost>;

// What the link shows when a port cannot be opened: what to check on this
// system, then the device and the system's reason (SerialPort::OpenError).
std::vector<std::string> PortNotOpenedLines(const std::string& device) {
  const std::string group = OwningGroup(device).value_or("dialout");
  std::vector<std::string> lines;
  for (const std::string_view line : PcLines<texts::port_messages::kNotOpened>)
    lines.push_back(Fill(line, {{"group", group}}));
  return lines;
}

}  // namespace

bool RegisterLink::ChooseComPort(unsigned n, std::function<void()> wakeOwner) {
  CheckThread("ChooseComPort");
  if (n < 1 || n > settings_->serialDevices.size()) return false;
  if (port_) return true;
  received_ = std::make_shared<ReceivedBytes>(std::move(wakeOwner));
  auto port = std::make_unique<SerialPort>();
  const std::string& device = settings_->serialDevices[n - 1];
  portOpenError_.clear();
  portFailureShown_ = false;
  if (!port->OpenPort(received_.get(), n, SerialLineSettings{.device = device}) || !port->StartMonitor()) {
    portOpenError_ = port->OpenError().empty() ? Fill(Pc<texts::port_messages::kNotWatched>, {{"device", device}})
                                               : port->OpenError();
    for (const std::string& line : PortNotOpenedLines(device)) panel_->AddMessage(line);
    // The device and the system's reason come last.
    panel_->AddMessage(portOpenError_);
    session_.ShowMessageList(true);
    return false;
  }
  SerialPort* opened = port.get();
  SetLineErrorCounter([opened] { return static_cast<uint32_t>(opened->LineErrorCount()); });
  port_ = std::move(port);
  return true;
}

bool RegisterLink::HandleReceivedBytes(const ReceivedByteObserver& observe) {
  CheckThread("HandleReceivedBytes");
  const std::shared_ptr<ReceivedBytes> received = received_;
  if (!received) return false;
  const bool handled = received->HandleWaiting([this, &observe](uint8_t byte) {
    const LinkPosition before = Position();
    const bool answered = ReceiveChar(byte).has_value();
    if (observe) observe(before, byte, answered);
  });
  if (handled) received->SetGatherTime(ReceiveGatherTime());
  return handled;
}

std::chrono::milliseconds RegisterLink::ReceiveGatherTime() const {
  // The last bytes come one by one, so the check byte is seen as it arrives:
  // 64 bytes take 67 ms at 9600 baud, longer than the gathering.
  constexpr std::size_t kNearTheEnd = 64;
  if (gImage.run.linkState != link_state::kReceiving) return std::chrono::milliseconds(0);
  std::size_t done = 0;
  std::size_t total = 0;
  if (Verifying()) {
    done = verifyStream_.size();
    total = verifyTotal_;
  } else if (TransferPhase() == kPhaseReceiving) {
    done = TransferCount();
    total = TransferTotal();
  }
  // Before the first byte the stream's length is not known.
  if (done == 0 || done + kNearTheEnd >= total) return std::chrono::milliseconds(0);
  return kStreamGather;
}

namespace {

// The parts of a report of the port: "WARNING:  <operation> Failed with the
// following error: \n<reason>\nPort: <n>\n".
struct PortReport {
  std::string operation;
  std::string reason;
};

PortReport ParsePortReport(const std::string& text) {
  constexpr std::string_view kBefore = "WARNING:  ";
  constexpr std::string_view kFailed = " Failed with the following error: \n";
  constexpr std::string_view kPort = "\nPort: ";
  const std::size_t failed = text.find(kFailed);
  if (!text.starts_with(kBefore) || failed == std::string::npos) return {{}, text};
  PortReport report{text.substr(kBefore.size(), failed - kBefore.size()), text.substr(failed + kFailed.size())};
  if (const std::size_t port = report.reason.rfind(kPort); port != std::string::npos) report.reason.resize(port);
  return report;
}

// One box for a failure of the line: what happened, what to do, and the
// system's reason as its last line (PC character set).
std::string PortFailureBox(const std::string& text) {
  const PortReport report = ParsePortReport(text);
  const std::string& op = report.operation;
  std::string box;
  if (op == "poll()" || op == "read()") {
    box = Pc<texts::port_messages::kLineInterrupted>;
  } else if (op == "write()") {
    box = Pc<texts::port_messages::kNotSent>;
  } else if (!op.empty() && (op.starts_with("tc") || op.starts_with("cf") || op.starts_with("termios"))) {
    box = Pc<texts::port_messages::kSettingsRefused>;
  } else {
    box = Pc<texts::port_messages::kPortFault>;
  }
  return box + std::string(Pc<texts::port_messages::kReason>) + report.reason + (op.empty() ? "" : " (" + op + ")");
}

}  // namespace

// A line that dies reports itself more than once (the wait for bytes, then
// every write): the user gets one box for it. The next failure gets its own
// box once the line took a byte again or another transfer has started.
std::vector<std::string> RegisterLink::TakePortErrors() {
  CheckThread("TakePortErrors");
  if (!received_) return {};
  std::vector<std::string> boxes;
  for (const std::string& text : received_->TakePortErrors()) {
    if (portFailureShown_) continue;
    boxes.push_back(PortFailureBox(text));
    portFailureShown_ = true;
  }
  if (!TransferInProgress()) portFailureShown_ = false;
  return boxes;
}

void RegisterLink::SendToPort(std::optional<uint8_t> byte) {
  CheckThread("SendToPort");
  if (!byte || !port_) return;
  const bool acknowledgement = std::exchange(drainAfterSend_, false);
  // The acknowledgement lets the register delete its data: it must have
  // left the line before anything else happens.
  const bool sent = port_->WriteByte(*byte) && (!acknowledgement || port_->Drain());
  if (sent) portFailureShown_ = false;  // the line works again
  if (!acknowledgement || sent) return;
  ++acknowledgementsLost_;
  session_.AddMessageLines(kAcknowledgementLost);
  panel_->AddMessage(Fill(Pc<lm::kStoredLine>, {{"path", Utf8ToWindows1252(lastStoredReadout_)}}));
  session_.ShowMessageList(true);
}

void RegisterLink::ClosePort() {
  CheckThread("ClosePort");
  // A monitor that waits for its bytes to be handled is let go first, or the
  // port's destructor would wait for it while it waits for this thread.
  if (received_) received_->Close();
  SetLineErrorCounter(nullptr);
  port_.reset();
}

}  // namespace ferli
