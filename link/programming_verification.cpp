// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a programming: after the macro has been typed and the clock
// set, the link reads the register out once more and compares what it holds
// with what was sent. The readout is a look only: it is kept in memory, not
// stored, and acknowledged only when the register holds no sales data, so
// that verifying can never cost a register its records.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "fill.h"
#include "link_controller.h"
#include "program_texts.h"
#include "programming_check.h"
#include "readout_file.h"
#include "register_image.h"
#include "text_format.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"
#include "windows1252.h"

namespace ferli {

namespace {

namespace vm = texts::verification_messages;
using texts::Pc;
using texts::PcLines;
constexpr const auto& kVerifyStartedLines = PcLines<vm::kStarted>;
constexpr const auto& kVerifyMatchesLines = PcLines<vm::kMatches>;
constexpr const auto& kVerifyFaultyMessage = PcLines<vm::kFaulty>;
constexpr std::string_view kNotVerifiedLine = Pc<vm::kNotVerified>;
constexpr std::string_view kProgramAgainLine = Pc<vm::kProgramAgain>;
constexpr const auto& kSalesDataKeptMessage = PcLines<vm::kSalesDataKept>;

// The programming data as the macro was made from it: the register's
// memory with the working set's areas in it.
std::vector<uint8_t> SentProgrammingImage() {
  std::vector<uint8_t> image(gImage.deviceMemory.begin(), gImage.deviceMemory.end());
  const WorkingSet& working = gImage.working;
  const auto put = [&image](std::size_t offset, std::span<const uint8_t> area) {
    std::copy(area.begin(), area.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  put(mem::kProgrammingArea, working.programming);
  put(mem::kPinArea, working.pinArea);
  put(mem::kPriceTable, working.priceTable);
  put(mem::kExchangeRate, working.exchangeRate);
  put(mem::kSystemBlock, working.systemBlock);
  return image;
}

DeviceMemoryView MemoryView(const std::vector<uint8_t>& image) {
  return DeviceMemoryView(image.data(), mem::kDeviceMemorySize);
}

}  // namespace

bool RegisterLink::StartProgramAndVerify(const std::string& path) {
  CheckThread("StartProgramAndVerify");
  std::vector<uint8_t> sent = SentProgrammingImage();
  if (!StartMacroSend(path, 1)) return false;
  sentImage_ = std::move(sent);
  verification_ = Verification{};
  verification_.outcome = Verification::Outcome::kRunning;
  verifyStage_ = VerifyStage::kProgramming;
  quietTicks_ = 0;
  return true;
}

void RegisterLink::AbandonVerification() {
  if (verifyStage_ != VerifyStage::kOff) EndVerification(Verification::Outcome::kNotRead);
}

void RegisterLink::EndVerification(Verification::Outcome outcome) {
  verifyStage_ = VerifyStage::kOff;
  verification_.outcome = outcome;
  verifyStream_.clear();
  verifyStream_.shrink_to_fit();
}

// Runs at the end of every tick: follows the programming to its clock
// setting and opens the readout once the line has been quiet for a second
// (the register may still echo the last clock byte).
void RegisterLink::AdvanceVerification() {
  const bool linkIdle = gImage.run.linkState == link_state::kIdle;
  switch (verifyStage_) {
    case VerifyStage::kOff: return;
    case VerifyStage::kProgramming:
      if (clockSendPending_ != 0) {
        verifyStage_ = VerifyStage::kSettingClock;
        quietTicks_ = 0;
      } else if (linkIdle) {
        // The typing ended without "$": the link has said why.
        panel_->AddMessage(std::string(kNotVerifiedLine));
        session_.ShowMessageList(true);
        EndVerification(Verification::Outcome::kNotRead);
      }
      return;
    case VerifyStage::kSettingClock:
      if (clockSendPending_ != 0) return;
      if (TransferPhase() == kPhaseIdle) {
        verifyStage_ = VerifyStage::kQuiet;
        quietTicks_ = kHandshakeTicks;
      } else if (++quietTicks_ >= kByteSilenceTicks) {
        // A register that takes no clock bytes would keep the check waiting.
        ResetLink();
        panel_->AddMessage(std::string(kNotVerifiedLine));
        session_.ShowMessageList(true);
        EndVerification(Verification::Outcome::kNotRead);
      }
      return;
    case VerifyStage::kQuiet:
      if (quietTicks_ > 0) --quietTicks_;
      if (quietTicks_ == 0) {
        gImage.run.linkJob = kJobReadout;
        gImage.run.linkState = link_state::kStartRequested;
        verifyStage_ = VerifyStage::kReading;
      }
      return;
    case VerifyStage::kReading:
      // Every end of the readout but its comparison comes here with the
      // link's own notice (no answer, silence, Reset).
      if (linkIdle) {
        panel_->AddMessage(std::string(kNotVerifiedLine));
        session_.ShowMessageList(true);
        EndVerification(Verification::Outcome::kNotRead);
      }
      return;
  }
}

// The readout is not received into a file and the simulated register is
// not cleared for it: the panel keeps the programming data it shows.
void RegisterLink::StartVerifyReadout(std::optional<uint8_t>& result) {
  session_.ClearMessages();
  session_.AddTransferLines(kVerifyStartedLines);
  panel_->ShowTransferList(true);
  verifyStream_.clear();
  verifyStream_.reserve(kFullReadoutBytes);
  verifyTotal_ = 0;
  verifySum_ = 0;
  lineErrorsAtReadoutStart_ = LineErrors();
  gImage.run.linkState = link_state::kReceiving;
  result = Send(kReadoutRequest);
}

void RegisterLink::CollectVerifyByte(uint8_t c) {
  if (verifyStream_.empty()) verifyTotal_ = static_cast<uint32_t>(ReadoutStreamBytes(c));
  if (verifyStream_.size() >= verifyTotal_) return;
  verifyStream_.push_back(c);
  if (verifyStream_.size() < verifyTotal_) {
    verifySum_ = static_cast<uint8_t>(verifySum_ + c);
    return;
  }
  if (c != verifySum_) {
    // No acknowledgement: the register keeps whatever it holds.
    session_.ClearMessages();
    session_.AddMessageLines(kVerifyFaultyMessage);
    ResetLink();  // the next tick ends the check with its notice
    return;
  }
  gImage.run.linkState = link_state::kReadoutComplete;
}

void RegisterLink::FinishVerification(std::optional<uint8_t>& result) {
  session_.ClearMessages();
  if (LineErrors() != lineErrorsAtReadoutStart_) {
    session_.AddMessageLines(kVerifyFaultyMessage);
    ResetLink();
    return;  // AdvanceVerification ends the check
  }
  // The DeviceMemory part of the stream; a short form lacks its last byte.
  std::vector<uint8_t> held(
      verifyStream_.begin(),
      verifyStream_.begin() + static_cast<std::ptrdiff_t>(std::min(verifyStream_.size() - 1, mem::kDeviceMemorySize)));
  held.resize(mem::kDeviceMemorySize, 0);
  if (held[0] == kShortFormMarker) ConvertBigEndian(held.data(), false);

  verification_.differences = CompareProgrammingData(MemoryView(sentImage_), MemoryView(held));
  verification_.heldSalesData = HoldsSalesData(MemoryView(held));
  if (!verification_.heldSalesData) {
    result = Send(verifySum_);
    drainAfterSend_ = true;
    verification_.acknowledged = true;
  }
  ResetLink();

  if (verification_.differences.empty()) {
    session_.AddTransferLines(kVerifyMatchesLines);
    panel_->ShowTransferList(true);
  } else {
    const std::size_t count = verification_.differences.size();
    panel_->AddMessage(count == 1 ? std::string(Pc<vm::kOneDifference>)
                                  : texts::Fill(Pc<vm::kDifferences>, {{"count", std::to_string(count)}}));
    for (const ProgrammingDifference& difference : verification_.differences) {
      panel_->AddMessage(DifferenceLine(difference));
    }
    panel_->AddMessage(std::string(kProgramAgainLine));
  }
  if (verification_.heldSalesData) session_.AddMessageLines(kSalesDataKeptMessage);
  if (!verification_.differences.empty() || verification_.heldSalesData) session_.ShowMessageList(true);
  EndVerification(verification_.differences.empty() ? Verification::Outcome::kMatches
                                                    : Verification::Outcome::kDiffers);
}

}  // namespace ferli
