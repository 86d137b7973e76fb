// SPDX-License-Identifier: GPL-3.0-or-later
// RegisterLink talks to a real register on the serial line for a register
// session: readout, programming, verification, macro send, clock setting,
// the ticks and the bytes from the line. Its notices go to the session's
// panel, under the session's rules.
//
// It belongs to the thread that made its session; each entry point below
// checks that it is called there. The serial port's monitor thread never
// enters it: its bytes wait in a ReceivedBytes until that thread takes them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "programming_check.h"
#include "readout_file.h"
#include "register_session.h"

namespace ferli {

struct MacroFileCheck;
class ReceivedBytes;
class SerialPort;

// Where the link stood before a byte from the line or a tick was handled:
// what a progress count needs to tell what the step did.
struct LinkPosition {
  uint8_t linkState = 0;
  uint8_t phase = 0;
  uint32_t count = 0;
  uint8_t lastSent = 0;
};

// What a host that watches each received byte (a progress bar) is told after
// the byte was handled and its answer written; answered: a byte went back.
using ReceivedByteObserver = std::function<void(const LinkPosition& before, uint8_t byte, bool answered)>;

class RegisterLink {
 public:
  // The link uses the session's panel and settings; the session must
  // outlive it.
  explicit RegisterLink(RegisterSession& session);
  ~RegisterLink();

  RegisterLink(const RegisterLink&) = delete;
  RegisterLink& operator=(const RegisterLink&) = delete;

  // The link to a real register. The host calls Tick every 50 ms and
  // ReceiveChar with every byte from the line; the byte either answers goes
  // out on the serial port, when one is open, and is returned for the host
  // to observe. ReceiveChar also marks a refresh pending.
  // A tick that arrives while one runs (from a message box's nested event
  // loop) is skipped; ReceiveChar called from within itself is a fault of
  // the host and ends the program.
  std::optional<uint8_t> Tick();
  std::optional<uint8_t> ReceiveChar(uint8_t c);
  // "&Hole Kassendaten": the next tick opens a readout.
  void StartReadout();
  // Types a macro file on the real register. Mode 1 writes the programming
  // macro beside the programming-data file (the path with ".tst" for its
  // file name's extension) and sends it; what the macro leaves out is shown
  // in a message box, and a macro that cannot be written is named in the
  // message list with the reason (errno keeps it). Mode 2 sends the file at
  // path as it is, but only a keystroke macro (CheckMacroFile): any other
  // file is refused with a notice in the message list. False when no
  // transfer was started.
  bool StartMacroSend(const std::string& path, int mode);

  // "Prüfen": programs the register as StartMacroSend mode 1 does, and once
  // its clock is set reads it out and compares its programming data with
  // what was sent, field by field; each field that differs is a line of
  // the message list. The readout is only a look: it is not stored, and it
  // is acknowledged only when the register holds no sales data, so that a
  // register that still holds some keeps them. False when no transfer was
  // started.
  bool StartProgramAndVerify(const std::string& path);
  struct Verification {
    enum class Outcome : uint8_t {
      kNone,  // no programming was verified since the link was made
      kRunning,
      kMatches,  // the register holds the programming data sent
      kDiffers,  // differences lists what it holds otherwise
      kNotRead,  // the programming or the readout did not come to an end
    };
    Outcome outcome = Outcome::kNone;
    std::vector<ProgrammingDifference> differences;
    bool heldSalesData = false;
    bool acknowledged = false;
  };
  const Verification& LastVerification() const { return verification_; }

  // Opens the serial line of port n (1..4, the device of the settings' COMn)
  // at 9600 baud 8N1 and starts its monitor. A port that is open stays open.
  // On failure the notice lines and the device's reason go to the message
  // list and false is returned.
  //
  // wakeOwner is called, mostly on the monitor thread, whenever received
  // bytes or port errors wait; the host then calls HandleReceivedBytes and
  // TakePortErrors on the link's thread. It must not wait for that.
  bool ChooseComPort(unsigned n, std::function<void()> wakeOwner);
  // Feeds the received bytes that wait to ReceiveChar, in order, which
  // writes the answers; the monitor reads on meanwhile. False when none
  // waited (also when called from within itself: the outer call's owner is
  // woken again for them). observe, when given, is told of each byte.
  bool HandleReceivedBytes(const ReceivedByteObserver& observe = {});
  // Where the link stands now, for a host's progress count.
  LinkPosition Position() const;
  // Why the last ChooseComPort failed: "device: reason" as the port tells
  // it (PC character set); empty after an open that succeeded.
  const std::string& PortOpenError() const { return portOpenError_; }
  // The boxes for the port's failures since the last call (PC character
  // set): one per failure of the line, saying what happened and what to
  // do, the system's reason as the last line.
  std::vector<std::string> TakePortErrors();
  // How long received bytes may gather on the line before the monitor hands
  // them over: kStreamGather while a readout streams and its check byte is
  // still far, else zero (a handshake, an echo or a clock byte is answered
  // at once). Kept up to date for the port after every tick and every batch.
  static constexpr std::chrono::milliseconds kStreamGather{40};
  std::chrono::milliseconds ReceiveGatherTime() const;
  // Writes a byte on the line, when a port is open: Tick and ReceiveChar
  // write their answers so.
  void SendToPort(std::optional<uint8_t> byte);
  // Lets a waiting monitor go, ends it and closes the line.
  void ClosePort();
  bool PortOpen() const { return port_ != nullptr; }
  // The host's count of framing and overrun errors of the line (it only ever
  // grows); a readout during which it grew is not stored or acknowledged.
  void SetLineErrorCounter(std::function<uint32_t()> counter) { lineErrorCounter_ = std::move(counter); }

  uint8_t LastSent() const { return lastSent_; }
  // A transfer, or the clock setting after one, is still under way.
  bool TransferInProgress() const;
  // Readouts stored and acknowledged since the link was made.
  unsigned ReadoutsStored() const { return readoutsStored_; }
  // The readout file that the last stored readout went to.
  const std::string& LastStoredReadout() const { return lastStoredReadout_; }
  // Acknowledgements of stored readouts that could not be written: those
  // registers still hold their data.
  unsigned AcknowledgementsLost() const { return acknowledgementsLost_; }
  // Stored readouts whose second copy (GOBD_SICHERUNG) failed.
  unsigned CopiesFailed() const { return copiesFailed_; }
  const std::string& MacroPath() const { return macroPath_; }

 private:
  // Marks a step of the link as running while it lives.
  class RunningStep {
   public:
    explicit RunningStep(bool& running) : running_(running) { running_ = true; }
    ~RunningStep() { running_ = false; }
    RunningStep(const RunningStep&) = delete;
    RunningStep& operator=(const RunningStep&) = delete;

   private:
    bool& running_;
  };

  void CheckThread(const char* entry) const;
  std::optional<uint8_t> TickStep();
  std::optional<uint8_t> ReceiveStep(uint8_t c);
  std::optional<uint8_t> Send(uint8_t byte);
  static std::optional<uint8_t> Outgoing();
  void StartReceivingReadout(std::optional<uint8_t>& result);
  void StoreReadout(std::optional<uint8_t>& result);
  bool TakeReadoutFolder();
  void AddLeftBehindLine(const std::string& path);
  void ReportFaultyReadout(const std::vector<TripleDisagreement>& disagreements, const std::string& leftAt);
  void ReportNotStored(const std::string& folder, const ReadoutStoreReport& report);
  void SendFirstMacroByte(std::optional<uint8_t>& result);
  void AnswerEcho(uint8_t c, std::optional<uint8_t>& result);
  bool ReadMacroChar(uint8_t& c);
  void CloseMacroFile() { macroFile_.reset(); }
  void DeletePendingFile();
  std::string ReadoutFolder() const;
  uint32_t LineErrors() const { return lineErrorCounter_ ? lineErrorCounter_() : 0; }

  // The check of a programming (programming_verification.cpp).
  enum class VerifyStage : uint8_t {
    kOff,
    kProgramming,   // the macro is being typed
    kSettingClock,  // "$" went out: the clock setting follows
    kQuiet,         // the clock is set: the line must fall quiet before "#"
    kReading,       // the register's memory is read for the comparison
  };
  void AdvanceVerification();
  void AbandonVerification();
  void StartVerifyReadout(std::optional<uint8_t>& result);
  void CollectVerifyByte(uint8_t c);
  void FinishVerification(std::optional<uint8_t>& result);
  void EndVerification(Verification::Outcome outcome);
  bool Verifying() const { return verifyStage_ == VerifyStage::kReading; }

  RegisterSession& session_;
  RegisterPanel* const panel_;       // the session's
  ProgramSettings* const settings_;  // the session's

  // Tick and ReceiveChar refuse to run inside themselves.
  bool ticking_ = false;
  bool receiving_ = false;

  // The link controller.
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string macroPath_;      // the macro file being sent
  std::string pendingDelete_;  // a generated macro to delete once "$" is sent; empty: none
  std::string portOpenError_;
  bool portFailureShown_ = false;  // a box for the line's failure went out
  std::unique_ptr<std::FILE, FileCloser> macroFile_;
  uint8_t lastSent_ = 0;
  bool firstEchoPending_ = false;
  uint32_t tickCount_ = 1;
  uint8_t replyTimer_ = 0;
  uint32_t clockSendPending_ = 0;  // 1 requested, 2 waiting for the next 20-tick boundary
  std::function<uint32_t()> lineErrorCounter_;
  uint32_t lineErrorsAtReadoutStart_ = 0;
  unsigned readoutsStored_ = 0;
  // Shared so that a byte's handling may close the port under the hand-off.
  std::shared_ptr<ReceivedBytes> received_;
  unsigned acknowledgementsLost_ = 0;
  unsigned copiesFailed_ = 0;
  std::string lastStoredReadout_;
  ReadoutFolderLock folderLock_;  // held from the readout's start until it ends
  std::unique_ptr<SerialPort> port_;
  bool drainAfterSend_ = false;  // the acknowledgement of a stored readout is on its way

  VerifyStage verifyStage_ = VerifyStage::kOff;
  unsigned quietTicks_ = 0;
  std::vector<uint8_t> sentImage_;     // DeviceMemory as the programming was sent
  std::vector<uint8_t> verifyStream_;  // the readout's bytes as they came
  uint32_t verifyTotal_ = 0;
  uint8_t verifySum_ = 0;
  Verification verification_;
};

}  // namespace ferli
