// SPDX-License-Identifier: GPL-3.0-or-later
// The register's side of a transfer between two registers, run by the
// simulated register: it receives a readout stream into the temporary
// readout file and sends the PC clock in the clock setting. The
// link controller (RegisterLink) feeds it every byte from the line and sends
// what it asks for.
#pragma once

#include <cstdint>
#include <string>

#include "readout_file.h"

namespace ferli {

// Link states of the run state: where the PC's side of a transfer stands.
namespace link_state {
inline constexpr uint8_t kIdle = 0;
inline constexpr uint8_t kStartRequested = 1;
inline constexpr uint8_t kAwaitingAnswer = 2;  // "#" sent
inline constexpr uint8_t kReadoutAccepted = 3;
inline constexpr uint8_t kReceiving = 4;
inline constexpr uint8_t kReadoutComplete = 5;  // the stream's check byte was right
inline constexpr uint8_t kKeystrokesFollow = 6;
inline constexpr uint8_t kFirstMacroByte = 7;
inline constexpr uint8_t kSendingMacro = 8;
}  // namespace link_state

// Link jobs: what the transfer that was started is for.
inline constexpr uint8_t kJobNone = 0;
inline constexpr uint8_t kJobReadout = 1;
inline constexpr uint8_t kJobKeystrokes = 2;

// Transfer phases of the engine.
inline constexpr uint8_t kPhaseIdle = 0;
inline constexpr uint8_t kPhaseReceiving = 4;
inline constexpr uint8_t kPhaseClock = 5;

// Progress is shown on display line 1 every this many received bytes.
inline constexpr uint32_t kProgressStep = 1024;

// Processes a byte from the line. Bytes that arrive while no transfer runs
// are dropped.
void TransferStep(uint8_t byte);
// The byte the engine wants sent, once; a value above 255 means none.
uint16_t TakeOutgoing();
uint8_t TransferPhase();

// Begins receiving a readout into the receive path: only when no receive
// file is open and the receive path is set. The file is created new, as a
// regular file, never through a link. Clears the register's programming
// data, asks for "(" to be sent and enters the receiving phase. A file that
// cannot be created leaves everything as it was (ReceiveError says why).
void StartReceiving();
// Asks for ")" to be sent; each byte the register answers is then answered
// with the next of the six bytes of the given time (seconds since 1970):
// second, minute, hour, day, month, year - 1970. The PC gives its own clock,
// whatever the simulated register's clock shows after a macro was played.
void StartClockSend(uint32_t seconds);
// Link state, link job and phase to 0; the receive file is closed (what it
// holds so far stays on disk) and the transfer count is 0.
void ResetLink();
// A transfer that ended without success: the display says so, as it does
// after a wrong check byte ("DATENFEHLER! VORGANG" / "BITTE WIEDERHOLEN"),
// and no longer claims a transfer that runs.
void ShowTransferFailed();
// The running sum of the readout's data bytes: the acknowledgement byte.
uint8_t TransferSumByte();

// The file a readout is received into; empty until the first readout.
void SetReceivePath(std::string path);
const std::string& ReceivePath();
uint32_t TransferCount();
bool ReceiveFileOpen();
// Bytes of the readout being received (32768 or 65536) once its first byte came.
uint32_t TransferTotal();
// Why the receive file of the last readout could not be created or written
// (an errno value), 0 when nothing failed.
int ReceiveError();
// The receive file the last readout created.
FileIdentity ReceivedFileIdentity();
// The byte TransferStep processed last was part of a transfer: a byte of the
// readout stream before its check byte had ended it, or a clock answer.
bool LastByteAdvanced();

// Puts the engine's parts of a link reset and of register function 119
// into the core's hooks.
void InstallTransferEngine();

}  // namespace ferli
