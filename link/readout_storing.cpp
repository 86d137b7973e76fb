// SPDX-License-Identifier: GPL-3.0-or-later
// The link's readout from its end: the readout folder taken before the
// register is asked, the received readout checked, stored in the archive and
// acknowledged, and the notices of a readout that could not be stored.
#include "link_controller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive_store.h"
#include "fill.h"
#include "pc_text.h"
#include "program_texts.h"
#include "readout_file.h"
#include "register_image.h"
#include "transfer_engine.h"
#include "windows1252.h"

namespace ferli {

namespace {

// Notices, in the PC character set (Windows-1252).
namespace lm = texts::link_messages;
using texts::Fill;
using texts::Pc;
using texts::PcLines;

constexpr const auto& kFileMessage = PcLines<lm::kFileNotOpened>;
constexpr const auto& kReadoutStartedLines = PcLines<lm::kReadoutStarted>;
constexpr const auto& kReadoutFaultyMessage = PcLines<lm::kReadoutFaulty>;
constexpr const auto& kNotStoredBefore = PcLines<lm::kNotStoredBefore>;
constexpr const auto& kNotStoredAfter = PcLines<lm::kNotStoredAfter>;
constexpr std::string_view kFolderLine = Pc<lm::kFolderLine>;
constexpr std::string_view kReasonLine = Pc<lm::kReasonLine>;
constexpr std::string_view kTakenLine = Pc<lm::kTakenLine>;
constexpr std::string_view kLeftBehindLine = Pc<lm::kLeftBehindLine>;
constexpr std::string_view kDisagreementLine = Pc<lm::kDisagreementLine>;
// Disagreeing values named at most, the rest counted.
constexpr std::size_t kDisagreementsNamed = 8;
constexpr const auto& kStoredDespiteDisagreement = PcLines<lm::kStoredDespiteDisagreement>;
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

}  // namespace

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

}  // namespace ferli
