// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_session.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "csv_evaluation.h"
#include "durable_file.h"
#include "fill.h"
#include "function_dispatcher.h"
#include "macro_file.h"
#include "pc_clock.h"
#include "pc_keys.h"
#include "pc_text.h"
#include "program_texts.h"
#include "programming_file.h"
#include "readout_file.h"
#include "register_image.h"
#include "text_format.h"
#include "windows1252.h"

namespace ferli {

namespace {

// Drives the simulated register for a panel: loads and saves its files, types keys and macros, and
// copies display, strip and labels to the panel. The register's data lies in process-wide core
// state, so a load first clears that state and then fills it from a macro, a readout or
// programming data. A fed key passes the key handler, then a register cycle, then a panel refresh.
// Changes of the programming data meet in ProgrammingDataChanged, which derives the configuration
// before it stores. Cycle requests from the core come through one hook to the session in
// gActiveSession.
RegisterSession* gActiveSession = nullptr;

// Only sets the mark and runs nothing, so the core is not entered again from inside its own call.
// Whoever calls TakeRefreshPending runs the cycle later.
void RequestCycleFromCore() {
  if (gActiveSession != nullptr) gActiveSession->MarkRefreshPending();
}

// Copies up to the first zero byte, so the text must be zero-terminated and not null.
std::string PcText(const uint8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }

std::string DoubledAmpersands(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '&') out += c;
  }
  return out;
}

}  // namespace

int LabelOfKey(unsigned k) {
  if (k == 24) return 15;
  if (k >= 14 && k <= 23) return static_cast<int>(k) + 2;
  return static_cast<int>(k) + 1;
}

// The list shows the characters it cannot show otherwise as stated.
std::string StripLineForPanel(const uint8_t* line) {
  std::string out;
  for (std::size_t i = 0; line[i] != 0; ++i) {
    char c = static_cast<char>(line[i]);
    // Looking one byte ahead stays within the text, since at the last character it reads the
    // closing zero.
    if (c == '%' && line[i + 1] == '%') ++i;
    // The limit counts characters put out, not read, so a doubled "%" takes one of the 29 places.
    // "1,50 %%" comes out as "1=50 %".
    if (out.size() < 29) {
      if (c == '"' || c == '$' || c == '\'' || c == ';') c = ' ';
      if (c == ',') c = '=';
    }
    out += c;
  }
  return out;
}

// Only the address of ownSettings_ is taken here; that member is declared after settings_ and is
// constructed later. The newest session takes over the hook and gActiveSession.
RegisterSession::RegisterSession(RegisterPanel* panel, ProgramSettings* settings)
    : panel_(panel), settings_(settings != nullptr ? settings : &ownSettings_) {
  Hooks().requestCycle.Take(RequestCycleFromCore);
  gActiveSession = this;
  SetDataModified(false);
}

RegisterSession::~RegisterSession() {
  // A session that a newer one has replaced must leave the hook alone, or the newer session would
  // get no more cycle requests.
  if (gActiveSession == this) {
    gActiveSession = nullptr;
    Hooks().requestCycle.Release();
  }
}

void RegisterSession::CheckThread(const char* entry) const {
  if (OnOwnThread()) return;
  std::fprintf(stderr, "RegisterSession::%s called outside the thread that made the session\n", entry);
  std::abort();
}

int RegisterSession::LoadFile(const std::string& path) {
  CheckThread("LoadFile");
  return Load(path, nullptr);
}

int RegisterSession::LoadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  CheckThread("LoadBytes");
  return Load(name, &bytes);
}

namespace {

// The mark may stand anywhere in the path, not just at its end, and counts only in all small or
// all capital letters.
bool IsMacroName(const std::string& path) {
  return path.find(".tst") != std::string::npos || path.find(".TST") != std::string::npos;
}

}  // namespace

std::size_t RegisterSession::StreamLimit(const std::string& name) {
  // The macro name is tested first, as in Load, so a name with both marks gets the limit of the
  // kind it is loaded as.
  if (IsMacroName(name)) return kMacroFileLimit;
  if (name.find(".GOBD") != std::string::npos) return kReadoutFileSize;
  return kFileCountLimit;
}

// Reads a readout file for its checks: its first 65536 bytes, the rest 0,
// size how many the file had of them. A readout that is missing or cannot be
// read is told as such, not as a damaged one; the register stays cleared.
bool RegisterSession::ReadReadoutFile(const std::string& path, std::vector<uint8_t>& bytes, std::size_t& size) {
  const FileReading problem = ReadRegularFile(path, bytes, kReadoutFileSize);
  if (problem == FileReading::kRead) {
    // The size is taken before the padding, which would otherwise hide how many bytes the file
    // really gave.
    size = bytes.size();
    bytes.resize(kReadoutFileSize, 0);
    return true;
  }
  // Kept at once, because the calls that build and show the first message may change errno.
  const int error = errno;
  panel_->AddMessage(texts::Fill(texts::Pc<texts::file_problems::kCannotOpen>, {{"path", Utf8ToWindows1252(path)}}));
  panel_->AddMessage(ReadingProblemText(problem, error));
  ShowMessageList(true);
  return false;
}

// The lists and the register are cleared before the path is even classified, so a load that fails
// leaves no data of the previous file behind.
int RegisterSession::Load(const std::string& path, const std::vector<uint8_t>* stream) {
  panel_->ClearMessageList();
  ShowMessageList(false);
  panel_->ClearTransferList();
  panel_->ShowTransferList(false);
  PowerUp();
  ClearAllData();

  // What came through a pipe is never saved back: it counts as read-only.
  const int kind = stream == nullptr                         ? ClassifyFile(path)
                   : path.find(".GOBD") != std::string::npos ? kFileReadout
                                                             : kFileReadOnly;
  // Readouts and read-only files start at 1, everything else at 2, a missing file included. The
  // branches below only ever lower the result to 0.
  int result = kind == kFileReadout || kind == kFileReadOnly ? 1 : 2;
  if (kind == kFileUnreadable) {
    // Nothing to read: the register stays cleared. A missing file is the
    // usual first start; something that is there but no file is told.
    if (IsNoRegularFile(path)) {
      panel_->AddMessage(
          texts::Fill(texts::Pc<texts::file_problems::kCannotOpen>, {{"path", Utf8ToWindows1252(path)}}));
      panel_->AddMessage(ReadingProblemText(FileReading::kNotRegular, 0));
      ShowMessageList(true);
      result = 0;
    }
  } else if (IsMacroName(path)) {
    const bool played = stream == nullptr ? PlayMacroFile(path) : PlayMacro(path, *stream, CheckMacroBytes(*stream));
    if (!played) result = 0;
  } else if (kind == kFileReadout) {
    std::vector<uint8_t> read;
    std::size_t size = stream != nullptr ? stream->size() : 0;
    // For a file this call also fills read and size; for a stream it is skipped, and size is
    // already the stream's length.
    if (stream == nullptr && !ReadReadoutFile(path, read, size)) {
      result = 0;
    } else {
      const std::vector<uint8_t>& bytes = stream != nullptr ? *stream : read;
      // Both tests run before either is judged, so a readout that fails both gets both notices.
      const bool checksumWrong = TestReadoutChecksum(bytes, size) != kChecksumRight;
      const bool identifierWrong = TestReadoutIdentifier(bytes) != kIdentifierRight;
      if (checksumWrong || identifierWrong) {
        if (checksumWrong) AddMessages(kChecksumNotice);
        if (identifierWrong) AddMessages(kIdentifierNotice);
        ShowMessageList(true);
        panel_->ShowStrip(false);
        panel_->ClearStripList();
        // Leaves before the common steps at the end: a refused readout gets no landlord texts, no
        // data-present mark and no clock.
        return 0;
      }
      if (stream == nullptr) {
        if (FinishReadout(path, "", RestoreJournalOption()) == kEvaluationKept) {
          ReportKeptEvaluation(EvaluationPathOf(path), path);
        }
      } else {
        // No file to put an evaluation beside.
        LoadReadout(*stream);
        DeriveConfiguration();
      }
    }
  } else {
    const uint32_t flags = stream == nullptr ? ReadProgrammingFile(path) : ReadProgrammingBytes(*stream);
    if (flags == 0) {
      panel_->ClearTransferList();
    } else {
      correctionFlags_ = flags;
      // A load with corrections counts as failed unless one of these two flags is among them;
      // either one keeps the result, whatever other flags are set.
      if ((flags & (kLoadFourthPrice | kLoadPriceLevel4)) == 0) result = 0;
      ReportLoadCorrections();
    }
  }

  // The texts go in before the configuration is derived and the labels are drawn, so both start
  // from the final data.
  ApplyLandlordTexts(*settings_);
  DeriveConfiguration();
  RefreshArticleLabels();
  SetDataPresent();
  const uint32_t now = PcClockSeconds();
  gImage.run.clock = now;
  // The running clock takes the PC time as it is, while the stored one is raised to kEarliestClock
  // when the PC's time lies before it.
  WriteTripleU32(SystemBytes(sys::kClock), now < sys::kEarliestClock ? sys::kEarliestClock : now);
  SaveArea(Area::SystemBlock);
  return result;
}

int RegisterSession::SaveFile(const std::string& path) {
  CheckThread("SaveFile");
  // Starts from a blank outcome, so LastSave never mixes in results of an earlier save.
  lastSave_ = SaveOutcome{};
  const int kind = ClassifyFile(path);
  // A refused save writes nothing, and as dataWritten stays false it ends in the message box and
  // result 1.
  lastSave_.refused = kind == kFileReadout || kind == kFileReadOnly;
  if (!lastSave_.refused) {
    lastSave_.dataWritten = WriteProgrammingFile(path) == 0;
    // errno is read directly after the failed write, before another call can change it.
    if (!lastSave_.dataWritten) lastSave_.dataError = errno;
    if (!settings_->noCsvBesideSaved) WriteEvaluationBeside(path);
  }
  // A missing evaluation fails the save as well; the programming data that
  // was written stays.
  const bool evaluationMissing = !lastSave_.evaluationPath.empty() && !lastSave_.evaluationWritten;
  const int result = lastSave_.dataWritten && !evaluationMissing ? 0 : 1;
  if (result != 0) {
    panel_->ShowMessageBox(kWriteFailedText);
  } else {
    // The modified mark goes only after a complete save; when just the evaluation failed, the data
    // still counts as unsaved.
    SetDataModified(false);
  }
  return result;
}

// The evaluation of saved programming data goes beside the file, under its
// name with ".csv" for its extension, but never over the file that was just
// saved.
void RegisterSession::WriteEvaluationBeside(const std::string& path) {
  lastSave_.evaluationPath = WithExtension(path, ".csv");
  // evaluationPath is already set and evaluationWritten stays false, so SaveFile returns 1 here
  // although the data may be written; evaluationError 0 tells this case from a failed write.
  if (lastSave_.evaluationPath == path) return;
  const std::string readout = WithExtension(path, ".GOBD");
  if (EvaluationKeepingOf(lastSave_.evaluationPath, readout) != EvaluationKeeping::kReplaceable) {
    lastSave_.evaluationKept = true;
    lastSave_.evaluationError = EACCES;
    ReportKeptEvaluation(lastSave_.evaluationPath, readout);
    return;
  }
  EvaluationTimes times;
  // Must come before BuildEvaluation, which reads the device memory as this step leaves it.
  if (RestoreJournalOption()) MarkEmptyNamesForRestoring();
  lastSave_.evaluationWritten = ReplaceFileAtomically(
      lastSave_.evaluationPath, BuildEvaluation(HeldDeviceMemory(), RestoreJournalOption(), times));
  if (!lastSave_.evaluationWritten) lastSave_.evaluationError = errno;
}

// The evaluation of a stored readout, or one kept read-only, is never
// replaced: the message list says which file stays and why.
void RegisterSession::ReportKeptEvaluation(const std::string& evaluationPath, const std::string& readoutPath) {
  namespace fp = texts::file_problems;
  // Every answer but kReadOnly is worded as the evaluation of a stored readout, so this is to be
  // called only for a file that is not replaceable.
  const EvaluationKeeping keeping = EvaluationKeepingOf(evaluationPath, readoutPath);
  panel_->AddMessage(texts::Fill(texts::Pc<fp::kEvaluationKept>, {{"path", Utf8ToWindows1252(evaluationPath)}}));
  panel_->AddMessage(std::string(keeping == EvaluationKeeping::kReadOnly ? texts::Pc<fp::kEvaluationReadOnly>
                                                                         : texts::Pc<fp::kEvaluationOfStoredReadout>));
  ShowMessageList(true);
}

// FeedKey calls this before each key. With no lines to show, the panel stays untouched; otherwise
// the strip makes way for the message list.
void RegisterSession::ReportLoadCorrections() {
  CheckThread("ReportLoadCorrections");
  const std::vector<std::string> lines = LoadCorrectionLines(correctionFlags_);
  for (const std::string& line : lines) panel_->AddMessage(line);
  if (!lines.empty()) {
    ShowMessageList(true);
    panel_->ShowStrip(false);
    panel_->ClearStripList();
  }
  correctionFlags_ = RecomputeCorrectionFlags();
}

void RegisterSession::UpdateCorrectionFlags() {
  CheckThread("UpdateCorrectionFlags");
  correctionFlags_ = RecomputeCorrectionFlags();
}

// The free FeedKeyCode is named in full because the member of that name would run the key handler
// and a cycle itself, before macroHold is set.
void RegisterSession::PlayMacroKey(uint8_t code) {
  // The macro player's keys leave the display to the cycle; operator codes
  // select their operator as a presented key does.
  const bool operatorCode = code >= key::kFirstOperatorCode && code <= key::kLastOperatorCode;
  ::ferli::FeedKeyCode(code);
  if (!operatorCode) gImage.run.macroHold = 1;
  KeyHandler();
  RunCycle();
  RefreshPanel();
}

bool RegisterSession::PlayMacroFile(const std::string& path) {
  CheckThread("PlayMacroFile");
  std::vector<uint8_t> bytes;
  const MacroFileCheck check = ReadMacroFile(path, bytes);
  return PlayMacro(path, bytes, check);
}

bool RegisterSession::PlayMacro(const std::string& name, const std::vector<uint8_t>& bytes,
                                const MacroFileCheck& check) {
  // The check decides alone: bytes are not played unless it found no problem, so it must have been
  // made from these same bytes.
  if (check.problem != MacroFileProblem::kNone) {
    ReportNoMacro(name, check);
    ShowMessageList(true);
    return false;
  }
  PlayMacroBytes(bytes, [this](uint8_t code) { PlayMacroKey(code); });
  ApplyLandlordTexts(*settings_);  // the settings' texts win over what the macro typed
  // Comes after the landlord texts, so that what is derived and stored includes them.
  ProgrammingDataChanged(DataChange::kMacroPlayed);
  return true;
}

void RegisterSession::ProgrammingDataChanged(DataChange change) {
  CheckThread("ProgrammingDataChanged");
  // A register function has stored its data already and needs only the labels. For the other two,
  // deriving comes first, so the areas are stored with the derived configuration in place.
  if (change != DataChange::kRegisterFunction) {
    DeriveConfiguration();
    SaveArea(Area::ProgrammingData);
    SaveArea(Area::ExchangeRate);
    SaveArea(Area::SystemBlock);
    SaveArea(Area::Commission);
    SetDataModified(change == DataChange::kEdited);
  }
  RefreshArticleLabels();
}

void RegisterSession::EditProgramming(const std::function<void()>& edit) {
  CheckThread("EditProgramming");
  edit();
  UpdateCorrectionFlags();
  // Must precede ProgrammingDataChanged: without the data-present mark RefreshArticleLabels would
  // blank every label.
  SetDataPresent();
  ProgrammingDataChanged(DataChange::kEdited);
  // No cycle runs here. The mark leaves it to the caller of TakeRefreshPending, while RefreshPanel
  // already shows the present state.
  MarkRefreshPending();
  RefreshPanel();
}

bool RegisterSession::ReadSettings(const std::string& path) {
  CheckThread("ReadSettings");
  std::vector<std::string> notices;
  const bool read = ::ferli::ReadSettings(path, *settings_, notices);
  // Runs even when the file could not be read; the options then follow the default settings.
  SwitchOnStartOptions(*settings_);
  for (const std::string& line : notices) panel_->AddMessage(line);
  if (!notices.empty()) ShowMessageList(true);
  return read;
}

int RegisterSession::WriteSettings(const std::string& path) {
  CheckThread("WriteSettings");
  const int result = ::ferli::WriteSettings(path, *settings_);
  // The register gets the texts whether or not the file could be written; the result tells only
  // about the file.
  ApplyLandlordTexts(*settings_);
  return result;
}

void RegisterSession::AddMessages(const std::array<std::string_view, 3>& lines) {
  for (const std::string_view line : lines) panel_->AddMessage(std::string(line));
}

void RegisterSession::FeedKey(int code) {
  CheckThread("FeedKey");
  // Corrections still open are told before the key acts, and their flags are recomputed from the
  // state before it.
  ReportLoadCorrections();
  // A typed "ä" arrives as -28, the signed form of 0xE4, and becomes 0x2884. This has to happen
  // before the cast to 16 bits, which would turn -28 into 0xFFE4.
  code = KeyTableCodeOf(code);
  MapPcKey(static_cast<uint16_t>(code));
  KeyHandler();
  RunCycle();
  // Enter and F2 end the register's programming functions, 117 swaps keys.
  if (code == 0x0D || code == 0x1C0D || code == 0x3C00 || TakeStripRedraw() != 0 || CurrentFunctionNumber() == 117) {
    ProgrammingDataChanged(DataChange::kRegisterFunction);
  }
  RefreshPanel();
}

void RegisterSession::PressKey(int code) {
  // Clearing comes first, so that correction notices FeedKey raises for this key stay visible.
  ClearMessages();
  FeedKey(code);
}

// Unlike FeedKey, this neither translates the code nor refreshes the panel; a caller that wants
// the result shown calls RefreshPanel.
void RegisterSession::FeedKeyCode(uint8_t code) {
  CheckThread("FeedKeyCode");
  ::ferli::FeedKeyCode(code);
  KeyHandler();
  RunCycle();
}

// An operator key bypasses the key handler and takes effect through the cycle alone. The panel is
// not refreshed here either.
void RegisterSession::PresentOperatorKey(uint8_t keyNumber) {
  CheckThread("PresentOperatorKey");
  ::ferli::PresentOperatorKey(keyNumber);
  RunCycle();
}

void RegisterSession::RunCycle() {
  CheckThread("RunCycle");
  RegisterCycle();
}

void RegisterSession::ClearMessages() {
  CheckThread("ClearMessages");
  messageListShown_ = false;
  panel_->ClearMessageList();
  panel_->ShowMessageList(false);
  panel_->ClearTransferList();
  panel_->ShowTransferList(false);
}

void RegisterSession::ShowMessageList(bool on) {
  CheckThread("ShowMessageList");
  messageListShown_ = on;
  panel_->ShowMessageList(on);
}

// The message list lies over the key labels: they keep their texts while it
// is shown, and the next refresh after it went brings them up to date.
void RegisterSession::SetArticleLabel(int n, const std::string& text) {
  if (!messageListShown_) panel_->SetArticleLabel(n, text);
}

void RegisterSession::RefreshPanel() {
  CheckThread("RefreshPanel");
  // The strip is hidden while it is refilled and shown again only when there is at least one line.
  panel_->ShowStrip(false);
  panel_->ClearStripList();
  if (const uint8_t* line = FirstStripLine(); line != nullptr) {
    for (; line != nullptr; line = NextStripLine()) panel_->AddStripLine(StripLineForPanel(line));
    panel_->ShowStrip(true);
  }
  RefreshDisplayLines();
}

// The display lines as the panel's labels show them: "&" doubled.
void RegisterSession::RefreshDisplayLines() {
  panel_->SetDisplayLine1(DoubledAmpersands(PcText(PcLine1())));
  panel_->SetDisplayLine2(DoubledAmpersands(PcText(PcLine2())));
}

void RegisterSession::RefreshArticleLabels() {
  CheckThread("RefreshArticleLabels");
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    // Holds 27 characters and a closing zero. As it starts zeroed, a key without an active article
    // sends an empty text, which wipes its old label.
    uint8_t label[28] = {};
    if (IsDataPresent()) {
      const unsigned a = ArticleOnKey(k);
      // The article number is tested against kArticleCount before it is used to reach the
      // article's bytes.
      if (a < prog::kArticleCount && ArticleBytes(a)[art::kActive] != 0) {
        // The name with every "&" doubled, as the label shows it.
        const uint8_t* name = ArticleBytes(a) + art::kName;
        std::size_t out = 0;
        // "A&B" becomes "A&&B". The output limit of 27 wins over the doubling: an "&" that lands
        // on the last place stays single.
        for (std::size_t i = 0; i < 27 && name[i] != 0 && out < 27; ++i) {
          label[out++] = name[i];
          if (name[i] == '&' && out < 27) label[out++] = '&';
        }
      } else if (a >= prog::kArticleCount && k == 29) {
        // Key 29 reads ENTER only when no article lies on it; an inactive article there leaves the
        // label empty.
        SetDeviceText(label, sizeof label, "ENTER");
      }
    }
    uint8_t pc[56] = {};
    ToPcText(pc, label, 27, false);
    SetArticleLabel(LabelOfKey(k), PcText(pc));
  }
}

void RegisterSession::ClockFromPc() {
  CheckThread("ClockFromPc");
  const uint32_t now = PcClockSeconds();
  // The tick gets the last reading and the new one. On the first call the last reading is still 0.
  ClockTick(previousClockTime_, now);
  previousClockTime_ = now;
}

void RegisterSession::AddMessageLines(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) panel_->AddMessage(std::string(line));
}

void RegisterSession::AddTransferLines(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) panel_->AddTransferLine(std::string(line));
}

namespace {

namespace mp = texts::macro_problems;
using texts::Fill;
using texts::Pc;

std::string NoMacroReason(const MacroFileCheck& check) {
  switch (check.problem) {
    case MacroFileProblem::kNotRegular: return ReadingProblemText(FileReading::kNotRegular, 0);
    case MacroFileProblem::kTooLong: return Fill(Pc<mp::kTooLong>, {{"limit", std::to_string(kMacroFileLimit)}});
    case MacroFileProblem::kProgrammingData: return std::string(Pc<mp::kProgrammingData>);
    case MacroFileProblem::kReadout: return std::string(Pc<mp::kReadout>);
    case MacroFileProblem::kNotKeys:
      // The byte is widened to unsigned to match the %X format; a byte of 10 at offset 300 is told
      // as "0x0A" and "300".
      return Fill(Pc<mp::kNotKeys>,
                  {{"byte", FormatText("0x%02X", unsigned{check.byte})}, {"offset", std::to_string(check.offset)}});
    case MacroFileProblem::kUnreadable:
    case MacroFileProblem::kNone: break;
  }
  // An unreadable file ends here, and so would kNone, which PlayMacro never passes on.
  return std::string(Pc<mp::kUnreadable>);
}

}  // namespace

void RegisterSession::ReportNoMacro(const std::string& path, const MacroFileCheck& check) {
  // The path is converted because panel texts are Windows-1252 while paths are kept in UTF-8.
  panel_->AddMessage(Fill(Pc<mp::kNoMacro>, {{"path", Utf8ToWindows1252(path)}}));
  panel_->AddMessage(NoMacroReason(check));
}

}  // namespace ferli
