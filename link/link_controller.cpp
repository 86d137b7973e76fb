// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's side of a transfer with a real register: a state machine that
// advances on the 50 ms tick and on every byte from the line, and the
// notices it shows. The bytes it answers go out on the serial port, when
// one is open, and are returned for the host to watch.
#include "link_controller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive_store.h"
#include "durable_file.h"
#include "fill.h"
#include "function_dispatcher.h"
#include "macro_file.h"
#include "pc_clock.h"
#include "pc_text.h"
#include "program_texts.h"
#include "readout_file.h"
#include "received_bytes.h"
#include "register_image.h"
#include "serial_port.h"
#include "settings_file.h"
#include "text_format.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"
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
constexpr const auto& kFileMessage = PcLines<lm::kFileNotOpened>;
constexpr const auto& kReadoutStartedLines = PcLines<lm::kReadoutStarted>;
constexpr const auto& kReadoutFaultyMessage = PcLines<lm::kReadoutFaulty>;
constexpr const auto& kNotStoredBefore = PcLines<lm::kNotStoredBefore>;
constexpr const auto& kNotStoredAfter = PcLines<lm::kNotStoredAfter>;
constexpr const auto& kProgrammingStartedLines = PcLines<lm::kProgrammingStarted>;
constexpr std::string_view kFolderLine = Pc<lm::kFolderLine>;
constexpr std::string_view kReasonLine = Pc<lm::kReasonLine>;
constexpr std::string_view kTakenLine = Pc<lm::kTakenLine>;
constexpr std::string_view kLeftBehindLine = Pc<lm::kLeftBehindLine>;
constexpr std::string_view kDisagreementLine = Pc<lm::kDisagreementLine>;
// Disagreeing values named at most, the rest counted.
constexpr std::size_t kDisagreementsNamed = 8;
constexpr const auto& kStoredDespiteDisagreement = PcLines<lm::kStoredDespiteDisagreement>;
constexpr const auto& kAcknowledgementLost = PcLines<lm::kAcknowledgementLost>;
constexpr const auto& kCopyFailed = PcLines<lm::kCopyFailed>;

// A path in a notice line: the notices are in the PC character set.
std::string PathText(const std::string& path) { return Utf8ToWindows1252(path); }

// The folder part of the receive path, which ends in the temporary name.
std::string FolderOfReceivePath() {
  const std::string& path = ReceivePath();
  if (path.size() < kTemporaryReadoutName.size()) return {};
  return path.substr(0, path.size() - kTemporaryReadoutName.size());
}

bool IsReceivedFile(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)} ==
             ReceivedFileIdentity();
}

// The readout kept from an earlier readout whose copies disagreed holds
// exactly these bytes.
bool SameAsKept(const std::string& kept, const std::vector<uint8_t>& bytes, std::size_t size) {
  std::vector<uint8_t> earlier;
  std::size_t earlierSize = 0;
  FileIdentity ignored;
  return ReadReceivedReadout(kept, earlier, earlierSize, ignored) && earlierSize == size && earlier == bytes;
}

void AddDisagreements(RegisterPanel& panel, const std::vector<TripleDisagreement>& disagreements) {
  panel.AddMessage(std::string(kDisagreementLine));
  for (std::size_t i = 0; i < disagreements.size() && i < kDisagreementsNamed; ++i) {
    panel.AddMessage(DescribeDisagreement(disagreements[i]));
  }
  if (disagreements.size() > kDisagreementsNamed) {
    panel.AddMessage(
        Fill(Pc<lm::kMoreDisagreements>, {{"count", std::to_string(disagreements.size() - kDisagreementsNamed)}}));
  }
}

std::optional<uint8_t> Outgoing() {
  const uint16_t request = TakeOutgoing();
  if (request > 0xFF) return std::nullopt;
  return static_cast<uint8_t>(request);
}

}  // namespace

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

// The readout folder is checked and held before the register is asked, so
// that a folder that cannot take the readout is named before any byte flows.
bool RegisterLink::TakeReadoutFolder() {
  std::string reason;
  if (folderLock_.Take(ReadoutFolder(), reason)) return true;
  session_.ClearMessages();
  session_.AddMessageLines(kFileMessage);
  panel_->AddMessage(std::string(kFolderLine) + PathText(ReadoutFolder()) + " (" + reason + ")");
  session_.ShowMessageList(true);
  ResetLink();
  return false;
}

// Where a readout that failed left what it received (the tenant's data).
void RegisterLink::AddLeftBehindLine(const std::string& path) {
  if (IsReceivedFile(path)) panel_->AddMessage(std::string(kLeftBehindLine) + PathText(path));
}

void RegisterLink::StartReceivingReadout(std::optional<uint8_t>& result) {
  session_.ClearMessages();
  const std::string folder = ReadoutFolder();
  std::string reason;
  if (!folderLock_.Take(folder, reason)) {
    session_.AddMessageLines(kFileMessage);
    panel_->AddMessage(std::string(kFolderLine) + PathText(folder) + " (" + reason + ")");
    session_.ShowMessageList(true);
    ResetLink();
    return;
  }
  // Held by this readout alone: what an earlier, interrupted one left goes.
  RemoveLeftoverTemporaries(folder);
  std::string receivePath = folder;
  receivePath += kTemporaryReadoutName;
  SetReceivePath(receivePath);
  lineErrorsAtReadoutStart_ = LineErrors();
  StartReceiving();
  if (!ReceiveFileOpen()) {
    session_.AddMessageLines(kFileMessage);
    panel_->AddMessage(std::string(kFolderLine) + PathText(folder) + " (" + std::string(kTemporaryReadoutName) + ": " +
                       std::strerror(ReceiveError()) + ")");
    session_.ShowMessageList(true);
    ResetLink();
    return;
  }
  session_.AddTransferLines(kReadoutStartedLines);
  panel_->ShowTransferList(true);
  gImage.run.linkState = link_state::kReceiving;
  if (const auto byte = Outgoing()) result = Send(*byte);
}

// The acknowledgement tells the register that it may delete its data, so
// it goes out only once the readout is stored durably under its names, from
// the very bytes that were received and tested.
void RegisterLink::StoreReadout(std::optional<uint8_t>& result) {
  session_.ClearMessages();
  const std::string folder = FolderOfReceivePath();
  const std::string received = ReceivePath();
  ReadoutStoreReport report;
  if (folder.empty() || !folderLock_.Take(folder, report.reason)) {
    report.result = kReadoutNotConverted;
  } else if (const int error = ReceiveError(); error != 0) {
    // The disk refused the bytes (full, or a size limit): not the line's fault.
    report.result = kReadoutNotConverted;
    report.reason = std::strerror(error);
  }
  if (report.result != kReadoutStored) return ReportNotStored(folder, report);

  std::vector<uint8_t> bytes;
  std::size_t size = 0;
  FileIdentity identity;
  const bool read = ReadReceivedReadout(received, bytes, size, identity) && identity == ReceivedFileIdentity();
  const bool lineFaults = LineErrors() != lineErrorsAtReadoutStart_;
  if (!read || lineFaults || TestReadoutChecksum(bytes, size) != kChecksumRight) {
    return ReportFaultyReadout({}, received);
  }
  // Copies of a triple-stored value that disagree come from the line unless
  // the same bytes come again.
  const std::vector<TripleDisagreement> disagreements = FindTripleDisagreements(bytes);
  const std::string kept = folder + std::string(kRepeatedReadoutName);
  if (!disagreements.empty() && !SameAsKept(kept, bytes, size)) {
    const bool keptNow = std::rename(received.c_str(), kept.c_str()) == 0;
    return ReportFaultyReadout(disagreements, keptNow ? kept : received);
  }

  const ArchiveStoreReport archived =
      StoreReadoutInArchive(bytes, size, folder, RestoreJournalOption(), settings_->copyFolder);
  report = archived.store;
  if (report.result != kReadoutStored) return ReportNotStored(folder, report);
  if (IsReceivedFile(received)) ::unlink(received.c_str());
  if (!disagreements.empty()) {
    ::unlink(kept.c_str());
    session_.AddMessageLines(kStoredDespiteDisagreement);
    AddDisagreements(*panel_, disagreements);
    session_.ShowMessageList(true);
  }
  if (!archived.copyFolder.empty() && !archived.copied) {
    ++copiesFailed_;
    session_.AddMessageLines(kCopyFailed);
    panel_->AddMessage(std::string(kFolderLine) + PathText(archived.copyFolder));
    panel_->AddMessage(std::string(kReasonLine) + archived.copyReason);
    session_.ShowMessageList(true);
  }
  lastStoredReadout_ = report.readout;
  result = Send(TransferSumByte());
  drainAfterSend_ = true;
  ++readoutsStored_;
  ResetLink();
  session_.RefreshArticleLabels();
}

// Message F: the register keeps its data, the user repeats the readout.
void RegisterLink::ReportFaultyReadout(const std::vector<TripleDisagreement>& disagreements,
                                       const std::string& leftAt) {
  session_.AddMessageLines(kReadoutFaultyMessage);
  if (!disagreements.empty()) AddDisagreements(*panel_, disagreements);
  struct stat status {};
  if (::lstat(leftAt.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    panel_->AddMessage(std::string(kLeftBehindLine) + PathText(leftAt));
  }
  session_.ShowMessageList(true);
  ResetLink();
  ShowTransferFailed();
}

// Message G, with the reason, the file that holds this readout already and
// where the received data is.
void RegisterLink::ReportNotStored(const std::string& folder, const ReadoutStoreReport& report) {
  session_.AddMessageLines(kNotStoredBefore);
  panel_->AddMessage(Fill(Pc<lm::kPathLine>, {{"path", PathText(folder)}}));
  session_.AddMessageLines(kNotStoredAfter);
  if (!report.takenName.empty()) {
    panel_->AddMessage(std::string(kTakenLine) + PathText(report.takenName));
  } else if (!report.reason.empty()) {
    panel_->AddMessage(std::string(kReasonLine) + report.reason);
  }
  AddLeftBehindLine(ReceivePath());
  ResetLink();
  ShowTransferFailed();
  session_.ShowMessageList(true);
}

namespace {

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
  panel_->AddMessage(Fill(Pc<lm::kStoredLine>, {{"path", PathText(lastStoredReadout_)}}));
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
