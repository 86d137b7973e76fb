// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's side of a transfer with a real register: a state machine that
// advances on the 50 ms tick and on every byte from the line, and the
// notices it shows. The bytes it answers go out on the serial port, when
// one is open, and are returned for the host to watch. The readout's own
// steps (folder, check, store, acknowledgement) are in readout_storing.cpp,
// the serial line's in link_port.cpp, the check of a programming in
// programming_verification.cpp.
#include "link_controller.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "durable_file.h"
#include "fill.h"
#include "function_dispatcher.h"
#include "macro_file.h"
#include "pc_clock.h"
#include "program_texts.h"
#include "received_bytes.h"
#include "register_image.h"
#include "settings_file.h"
#include "transfer_engine.h"
#include "windows1252.h"

namespace ferli {

RegisterLink::RegisterLink(RegisterSession& session)
    : session_(session), panel_(&session.Panel()), settings_(&session.Settings()) {
  InstallTransferEngine();
  ResetLinkState();
}

RegisterLink::~RegisterLink() { ClosePort(); }

// The link belongs to its session's thread; a call from another would race
// with it, so it ends the program at once, in every build.
void RegisterLink::CheckThread(const char* entry) const {
  if (session_.OnOwnThread()) return;
  std::fprintf(stderr, "RegisterLink::%s called outside the thread that made the link\n", entry);
  std::abort();
}

namespace {

// The display lines and the clock follow the PC once a second.
constexpr uint32_t kTicksPerSecond = 1000 / kTickMilliseconds;
// The register function that receives a memory image from another register.
constexpr uint16_t kReceiveFunction = 119;

// Notices, in the PC character set (Windows-1252).
namespace lm = texts::link_messages;
using texts::Fill;
using texts::Pc;
using texts::PcLines;
constexpr const auto& kNoDataMessage = PcLines<lm::kNoData>;
constexpr const auto& kNoAnswerMessage = PcLines<lm::kNoAnswer>;
constexpr const auto& kWrongAnswerMessage = PcLines<lm::kWrongAnswer>;
constexpr const auto& kProgrammingStartedLines = PcLines<lm::kProgrammingStarted>;

}  // namespace

// The byte the transfer engine asks to send, if it asks for one.
std::optional<uint8_t> RegisterLink::Outgoing() {
  const uint16_t request = TakeOutgoing();
  if (request > 0xFF) return std::nullopt;
  return static_cast<uint8_t>(request);
}

std::optional<uint8_t> RegisterLink::Send(uint8_t byte) {
  lastSent_ = byte;
  return lastSent_;
}

// An empty setting stands for the current folder; storing a readout needs a
// folder, without one it would only be loaded.
std::string RegisterLink::ReadoutFolder() const {
  const std::string& folder = settings_->readoutFolder;
  if (folder.empty()) return "./";
  return folder.back() == '/' ? folder : folder + '/';
}

void RegisterLink::StartReadout() {
  CheckThread("StartReadout");
  AbandonVerification();
  gImage.run.linkJob = kJobReadout;
  gImage.run.linkState = link_state::kStartRequested;
}

std::optional<uint8_t> RegisterLink::Tick() {
  const std::optional<uint8_t> answer = TickStep();
  SendToPort(answer);
  return answer;
}

std::optional<uint8_t> RegisterLink::TickStep() {
  CheckThread("Tick");
  // A message box's nested event loop keeps the timer firing; the tick it
  // runs inside another would work on a state the outer one is changing.
  if (ticking_) return std::nullopt;
  const RunningStep running(ticking_);
  RunState& run = gImage.run;
  // The state at entry decides, even where a step below resets the link.
  const uint8_t state = run.linkState;
  std::optional<uint8_t> result;

  if (TakePowerUpFlag() != 0) session_.RefreshArticleLabels();
  if (session_.TakeRefreshPending()) {
    session_.RunCycle();
    session_.RefreshPanel();
  }
  if (replyTimer_ > 0) --replyTimer_;
  if (clockSendPending_ == 1) {
    clockSendPending_ = 2;
    tickCount_ = 1;
  }
  if (tickCount_ % kTicksPerSecond == 0) {
    if (clockSendPending_ == 2) {
      clockSendPending_ = 0;
      StartClockSend(PcClockSeconds());
      replyTimer_ = kByteSilenceTicks;  // a register gone after "$" ends the wait
      session_.ClearMessages();
    }
    session_.RefreshDisplayLines();
    session_.ClockFromPc();
  }
  ++tickCount_;

  const bool settingClock = state == link_state::kIdle && TransferPhase() == kPhaseClock;
  if ((state == link_state::kReceiving || state == link_state::kSendingMacro || settingClock) && replyTimer_ == 0) {
    session_.ClearMessages();
    session_.AddMessageLines(kNoDataMessage);
    if (state == link_state::kReceiving) AddLeftBehindLine(ReceivePath());
    ResetLink();
    ShowTransferFailed();
    session_.ShowMessageList(true);
  }

  switch (state) {
    case link_state::kStartRequested:
      // A verification's readout stores nothing, so it needs no folder.
      if (run.linkJob == kJobReadout && !Verifying() && !TakeReadoutFolder()) break;
      result = Send(kHandshakeRequest);
      portFailureShown_ = false;  // a new transfer: its failure gets its own box
      run.linkState = link_state::kAwaitingAnswer;
      replyTimer_ = kHandshakeTicks;
      break;
    case link_state::kAwaitingAnswer:
      if (replyTimer_ == 0) {
        session_.AddMessageLines(kNoAnswerMessage);
        session_.ShowMessageList(true);
        ResetLink();
      }
      break;
    case link_state::kReadoutAccepted:
      if (Verifying()) {
        StartVerifyReadout(result);
      } else {
        StartReceivingReadout(result);
      }
      break;
    case link_state::kReceiving: break;
    case link_state::kReadoutComplete:
      if (Verifying()) {
        FinishVerification(result);
      } else {
        StoreReadout(result);
      }
      break;
    case link_state::kKeystrokesFollow: run.linkState = link_state::kFirstMacroByte; break;
    case link_state::kFirstMacroByte: SendFirstMacroByte(result); break;
    case link_state::kSendingMacro: break;
    default:
      // The simulated register's own transfer (function 119, the clock).
      if (run.transferPhase == kPhaseReceiving || run.transferPhase == kPhaseClock) {
        if (const auto byte = Outgoing()) result = Send(*byte);
      }
      if (CurrentFunctionNumber() == kReceiveFunction) session_.RunCycle();
      break;
  }
  if (run.linkState == link_state::kIdle) folderLock_.Release();
  AdvanceVerification();
  if (received_) received_->SetGatherTime(ReceiveGatherTime());
  return result;
}

LinkPosition RegisterLink::Position() const {
  return {gImage.run.linkState, TransferPhase(), TransferCount(), lastSent_};
}

bool RegisterLink::TransferInProgress() const {
  return gImage.run.linkState != 0 || TransferPhase() != 0 || clockSendPending_ != 0 ||
         verifyStage_ != VerifyStage::kOff;
}

// Reads the next character to send; a carriage return and the character
// after it (the line end) are skipped. False at the end of the file.
bool RegisterLink::ReadMacroChar(uint8_t& c) {
  if (!macroFile_) return false;
  for (;;) {
    const int ch = std::getc(macroFile_.get());
    if (ch == EOF) return false;
    if (ch == '\r') {
      if (std::getc(macroFile_.get()) == EOF) return false;
      continue;
    }
    c = static_cast<uint8_t>(ch);
    return true;
  }
}

void RegisterLink::DeletePendingFile() {
  if (!pendingDelete_.empty()) std::remove(pendingDelete_.c_str());
  pendingDelete_.clear();
}

void RegisterLink::SendFirstMacroByte(std::optional<uint8_t>& result) {
  CloseMacroFile();  // left open by a transfer that was abandoned
  // Opened without blocking: a pipe or a device put in the macro's place
  // since it was checked is not waited for.
  FileReading problem = FileReading::kRead;
  const int fd = macroPath_.empty() ? -1 : OpenRegularFile(macroPath_, problem);
  macroFile_.reset(fd < 0 ? nullptr : ::fdopen(fd, "rb"));
  if (fd >= 0 && !macroFile_) ::close(fd);
  uint8_t c = 0;
  if (!ReadMacroChar(c)) {
    // No file, or nothing in it to send: the transfer ends at once rather
    // than waiting for a Reset.
    CloseMacroFile();
    ResetLink();
    return;
  }
  firstEchoPending_ = true;
  result = Send(c);
  if (c == kMacroEnd) {
    session_.ClearMessages();
    CloseMacroFile();
    DeletePendingFile();
    ResetLink();
  } else {
    gImage.run.linkState = link_state::kSendingMacro;
  }
}

std::optional<uint8_t> RegisterLink::ReceiveChar(uint8_t c) {
  const std::optional<uint8_t> answer = ReceiveStep(c);
  SendToPort(answer);
  return answer;
}

std::optional<uint8_t> RegisterLink::ReceiveStep(uint8_t c) {
  CheckThread("ReceiveChar");
  // A byte cannot be put off and its answer belongs to the byte before it:
  // a host that feeds a byte inside another has lost the order of the line.
  if (receiving_) {
    std::fprintf(stderr, "RegisterLink::ReceiveChar called from within itself\n");
    std::abort();
  }
  const RunningStep running(receiving_);
  RunState& run = gImage.run;
  const uint8_t state = run.linkState;
  std::optional<uint8_t> result;

  TransferStep(c);
  ClearStrip();

  if (firstEchoPending_ && c == lastSent_ && state == link_state::kSendingMacro) {
    firstEchoPending_ = false;
    session_.ClearMessages();
    session_.AddTransferLines(kProgrammingStartedLines);
    panel_->ShowTransferList(true);
  }
  // The answer to "#" has its own limit; every other byte that takes the
  // transfer on restarts this one. Bytes after a readout's end, or an echo
  // that is wrong again, do not: they cannot keep a transfer alive.
  // A verification's readout is gathered here, not by the transfer engine.
  const bool verifyByte =
      Verifying() && state == link_state::kReceiving && (verifyStream_.empty() || verifyStream_.size() < verifyTotal_);
  const bool advanced = LastByteAdvanced() || verifyByte || (state == link_state::kSendingMacro && c == lastSent_);
  if (state != link_state::kAwaitingAnswer && advanced) replyTimer_ = kByteSilenceTicks;
  if (verifyStage_ == VerifyStage::kQuiet) quietTicks_ = kHandshakeTicks;

  switch (state) {
    case link_state::kAwaitingAnswer:
      if (c == kHandshakeAnswer) {
        run.linkState = run.linkJob == kJobKeystrokes ? link_state::kFirstMacroByte : link_state::kReadoutAccepted;
      } else {
        session_.AddMessageLines(kWrongAnswerMessage);
        session_.ShowMessageList(true);
        ResetLink();
      }
      break;
    case link_state::kReceiving:
      if (Verifying()) CollectVerifyByte(c);
      break;
    case link_state::kReadoutAccepted:
    case link_state::kReadoutComplete: break;
    case link_state::kSendingMacro: AnswerEcho(c, result); break;
    default:
      // The clock bytes go out this way, each after a byte from the register.
      if (const auto byte = Outgoing()) result = Send(*byte);
      break;
  }
  session_.MarkRefreshPending();
  return result;
}

void RegisterLink::AnswerEcho(uint8_t c, std::optional<uint8_t>& result) {
  if (c != lastSent_) {
    result = lastSent_;  // a wrong echo: the same byte again, as often as it takes
    return;
  }
  if (!macroFile_) {
    ResetLink();
    return;
  }
  uint8_t next = 0;
  if (!ReadMacroChar(next)) {
    session_.ClearMessages();
    ResetLink();
    CloseMacroFile();
    return;
  }
  result = Send(next);
  if (next == kMacroEnd) {
    ResetLink();
    CloseMacroFile();
    DeletePendingFile();
    clockSendPending_ = 1;
  }
}

namespace {

// Shown when "Makro senden" is given a file that is no keystroke macro.
constexpr const auto& kNoMacroAfter = PcLines<lm::kNoMacroAfter>;

}  // namespace

bool RegisterLink::StartMacroSend(const std::string& path, int mode) {
  CheckThread("StartMacroSend");
  if (mode != 1 && mode != 2) return false;
  AbandonVerification();
  pendingDelete_.clear();
  if (mode == 2) {
    // A file sent as it is types every byte on the register's keys: a file
    // of programming data would run functions and clear counters.
    const MacroFileCheck check = CheckMacroFile(path);
    if (check.problem != MacroFileProblem::kNone) {
      session_.ClearMessages();
      session_.ReportNoMacro(path, check);
      session_.AddMessageLines(kNoMacroAfter);
      session_.ShowMessageList(true);
      return false;
    }
    macroPath_ = path;
  } else {
    macroPath_ = MacroPathFor(path);
    std::vector<std::string> notices;
    if (!WriteProgrammingMacro(macroPath_, &notices)) {
      // An older macro of the same name must not be typed in its place, and
      // a transfer without a file would end after the handshake without a
      // word: none starts, and the list says why.
      const int reason = errno;
      session_.ClearMessages();
      panel_->AddMessage(Fill(Pc<lm::kMacroNotWritten>, {{"path", macroPath_}}));
      panel_->AddMessage(std::strerror(reason));
      session_.ShowMessageList(true);
      macroPath_.clear();
      errno = reason;
      return false;
    }
    if (settings_->hideMacroFiles) pendingDelete_ = macroPath_;
    // What the macro leaves out is told before the typing starts; the
    // message list is emptied when the register echoes the first key.
    if (!notices.empty()) {
      std::string text(Pc<lm::kMacroLeavesOut>);
      for (const std::string& notice : notices) text += "\n" + notice;
      panel_->ShowMessageBox(text);
    }
  }
  gImage.run.linkJob = kJobKeystrokes;
  gImage.run.linkState = link_state::kStartRequested;
  return true;
}

}  // namespace ferli
