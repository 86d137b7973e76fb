// SPDX-License-Identifier: GPL-3.0-or-later
// The register on the line: first as a byte machine in this process (the
// answers to every request, the readout streams, the macro typed on its
// keys, the clock setting, the faults), then `ferli register --pty` as a
// separate program answering over a real pseudo-terminal.
#include "line_register.h"
#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "register_image.h"
#include "scenario.h"
#include "transfer_protocol.h"

extern char** environ;

namespace ferli::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = LineEvent::Kind;

// A memory that no two offsets share by accident: the readout must be this
// memory, byte for byte and in order.
void FillMemoryWithPattern() {
  for (std::size_t i = 0; i < gImage.deviceMemory.size(); ++i) {
    gImage.deviceMemory[i] = static_cast<uint8_t>(i * 7 + i / 256);
  }
  for (std::size_t i = 0; i < gImage.dataSetStore.size(); ++i) {
    gImage.dataSetStore[i] = static_cast<uint8_t>(i * 13 + 5 + i / 256);
  }
  gImage.deviceMemory[0] = 0x42;
}

Bytes ExpectedData(bool shortForm) {
  Bytes data(gImage.deviceMemory.begin(), gImage.deviceMemory.end() - (shortForm ? 1 : 0));
  if (!shortForm) data.insert(data.end(), gImage.dataSetStore.begin(), gImage.dataSetStore.end() - 1);
  return data;
}

uint8_t SumOf(const Bytes& data, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += data[i];
  return static_cast<uint8_t>(sum);
}

// Pulls the whole readout in pieces of an odd size, as an I/O loop would.
Bytes PullReadout(LineRegister& line) {
  Bytes stream;
  while (line.ReadoutPending()) {
    const std::span<const uint8_t> piece = line.NextReadoutChunk(1000);
    stream.insert(stream.end(), piece.begin(), piece.end());
  }
  return stream;
}

// Sends bytes as the PC does, each one after the register's answer to the
// one before; returns all the answers.
Bytes Send(LineRegister& line, const std::string& bytes) {
  Bytes answers;
  for (const char c : bytes) {
    const Bytes answer = line.Receive(static_cast<uint8_t>(c));
    answers.insert(answers.end(), answer.begin(), answer.end());
  }
  return answers;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool HasEvent(const std::vector<LineEvent>& events, Kind kind, uint32_t value) {
  for (const LineEvent& event : events) {
    if (event.kind == kind && event.value == value) return true;
  }
  return false;
}

// ---- the byte machine -------------------------------------------------------------------------

class LineRegisterTest : public ::testing::Test {
 protected:
  Scenario register_;
};

TEST_F(LineRegisterTest, AnswersOnlyAfterTheHandshake) {
  LineRegister line;
  EXPECT_EQ(Send(line, "(l)"), Bytes{});  // nothing is served before "#"
  EXPECT_FALSE(line.ReadoutPending());
  EXPECT_EQ(line.Receive(kHandshakeRequest), Bytes{kHandshakeAnswer});
  EXPECT_EQ(line.CurrentPhase(), LineRegister::Phase::Connected);
  EXPECT_TRUE(HasEvent(line.TakeEvents(), Kind::HandshakeAnswered, kHandshakeAnswer));
}

TEST_F(LineRegisterTest, FullReadoutIsTheMemoryAndItsSum) {
  FillMemoryWithPattern();
  const Bytes expected = ExpectedData(false);
  LineRegister line;
  Send(line, "#");
  EXPECT_EQ(line.Receive(kReadoutRequest), Bytes{});
  const Bytes stream = PullReadout(line);
  ASSERT_EQ(stream.size(), kFullReadoutBytes);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin()));
  EXPECT_EQ(stream.back(), SumOf(expected, expected.size()));
  EXPECT_TRUE(line.NextReadoutChunk(1000).empty());
  EXPECT_EQ(line.CurrentPhase(), LineRegister::Phase::AwaitingAck);

  EXPECT_EQ(line.Receive(stream.back()), Bytes{});
  EXPECT_TRUE(line.ReadoutAcknowledged());
  EXPECT_EQ(line.TransfersEnded(), 1u);
  const std::vector<LineEvent> events = line.TakeEvents();
  EXPECT_TRUE(HasEvent(events, Kind::ReadoutSent, 65536));
  EXPECT_TRUE(HasEvent(events, Kind::ReadoutAcknowledged, 0));
}

TEST_F(LineRegisterTest, ShortReadoutWhenTheFirstByteIsOne) {
  FillMemoryWithPattern();
  gImage.deviceMemory[0] = kShortFormMarker;
  const Bytes expected = ExpectedData(true);
  LineRegister line;
  Send(line, "#(");
  const Bytes stream = PullReadout(line);
  ASSERT_EQ(stream.size(), kShortReadoutBytes);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin()));
  EXPECT_EQ(stream.back(), SumOf(expected, expected.size()));
}

TEST_F(LineRegisterTest, AnotherByteThanTheSumIsNoAcknowledgementAndMayOpenTheNextTransfer) {
  LineRegister line;
  Send(line, "#(");
  const Bytes stream = PullReadout(line);
  ASSERT_NE(stream.back(), kHandshakeRequest);
  EXPECT_EQ(line.Receive(kHandshakeRequest), Bytes{kHandshakeAnswer});
  EXPECT_FALSE(line.ReadoutAcknowledged());
  EXPECT_TRUE(HasEvent(line.TakeEvents(), Kind::ReadoutNotAcknowledged, kHandshakeRequest));
  EXPECT_EQ(line.CurrentPhase(), LineRegister::Phase::Connected);
}

TEST_F(LineRegisterTest, HandshakeFaults) {
  LineRegisterFaults silent;
  silent.noAnswer = true;
  LineRegister mute(silent);
  EXPECT_EQ(Send(mute, "#(#"), Bytes{});
  EXPECT_FALSE(mute.ReadoutPending());
  EXPECT_TRUE(mute.InTransfer());  // it ends by the caller's timeout
  mute.EndTransfer();
  EXPECT_EQ(mute.TransfersEnded(), 1u);

  LineRegisterFaults refusing;
  refusing.answer = 0x15;
  LineRegister other(refusing);
  EXPECT_EQ(Send(other, "#(#"), (Bytes{0x15, 0x15}));  // a refused register serves nothing
  EXPECT_FALSE(other.ReadoutPending());
}

TEST_F(LineRegisterTest, FlippedByteKeepsTheTrueCheckByte) {
  FillMemoryWithPattern();
  const Bytes expected = ExpectedData(false);
  LineRegisterFaults faults;
  faults.flipOffset = 40000;
  LineRegister line(faults);
  Send(line, "#(");
  const Bytes stream = PullReadout(line);
  ASSERT_EQ(stream.size(), kFullReadoutBytes);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i == 40000) {
      EXPECT_EQ(stream[i], static_cast<uint8_t>(~expected[i]));
    } else if (stream[i] != expected[i]) {
      ADD_FAILURE() << "byte " << i << " changed too";
      break;
    }
  }
  EXPECT_EQ(stream.back(), SumOf(expected, expected.size()));
  EXPECT_NE(stream.back(), SumOf(stream, expected.size()));
}

TEST_F(LineRegisterTest, StopAfterFallsSilentUntilTheTransferEnds) {
  FillMemoryWithPattern();
  const Bytes expected = ExpectedData(false);
  LineRegisterFaults faults;
  faults.stopAfter = 1500;
  LineRegister line(faults);
  Send(line, "#(");
  const Bytes stream = PullReadout(line);
  ASSERT_EQ(stream.size(), 1500u);
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), expected.begin()));
  EXPECT_TRUE(HasEvent(line.TakeEvents(), Kind::ReadoutStopped, 1500));
  EXPECT_EQ(Send(line, "#"), Bytes{});
  line.EndTransfer();
  EXPECT_EQ(Send(line, "#"), Bytes{kHandshakeAnswer});
}

TEST_F(LineRegisterTest, MacroIsEchoedAndPlayedOnTheKeysThenTheClockIsSet) {
  // A comment and a lone line feed are sent too, and echoed, but not played.
  const std::string macro = "#PROGRAMMIERT l#\nl101e58293eHALLOeeel$";
  LineRegister line;
  Send(line, "#");
  EXPECT_EQ(Send(line, macro), AsBytes(macro));
  EXPECT_STREQ(reinterpret_cast<const char*>(HeadingLine(0)), "HALLO");
  EXPECT_EQ(line.CurrentPhase(), LineRegister::Phase::AfterMacro);
  EXPECT_TRUE(HasEvent(line.TakeEvents(), Kind::KeysPlayed, 20));

  // ")" and each clock byte are answered, so the next one can follow.
  const Bytes clock = {9, 5, 14, 3, 3, 54};
  EXPECT_EQ(line.Receive(kClockFollows), Bytes{kClockFollows});
  for (const uint8_t byte : clock) EXPECT_EQ(line.Receive(byte).size(), 1u);
  constexpr uint32_t k03032024At140509 = 1709474709;
  EXPECT_EQ(ClockSeconds(), k03032024At140509);
  EXPECT_EQ(LoadU32(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kClock), k03032024At140509);
  EXPECT_TRUE(std::equal(clock.begin(), clock.end(), gImage.run.brokenDownTime.begin()));
  EXPECT_TRUE(HasEvent(line.TakeEvents(), Kind::ClockSet, k03032024At140509));
  EXPECT_FALSE(line.InTransfer());
  EXPECT_EQ(line.TransfersEnded(), 1u);
}

TEST_F(LineRegisterTest, BadEchoRepeatsTheFirstByteWhichIsPlayedOnce) {
  std::string played;
  LineRegisterFaults faults;
  faults.badEcho = 3;
  LineRegister line(faults, [&played](uint8_t key) { played += static_cast<char>(key); });
  Send(line, "#");
  // The PC sends a byte again until its echo comes back right.
  const std::string macro = "l1e$";
  unsigned sent = 0;
  for (const char c : macro) {
    for (;;) {
      ++sent;
      const Bytes echo = line.Receive(static_cast<uint8_t>(c));
      ASSERT_EQ(echo.size(), 1u);
      if (echo[0] == static_cast<uint8_t>(c)) break;
      ASSERT_LT(sent, 10u);
    }
  }
  EXPECT_EQ(sent, 7u);  // "l" four times
  EXPECT_EQ(played, "l1e");
}

// ---- ferli register over a pseudo-terminal ----------------------------------------------------

// The PC's end of the line: the slave opened raw, as the serial port opens it.
class PcEnd {
 public:
  explicit PcEnd(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    termios tio{};
    if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~PcEnd() {
    if (fd_ >= 0) close(fd_);
  }
  PcEnd(const PcEnd&) = delete;
  PcEnd& operator=(const PcEnd&) = delete;

  bool Open() const { return fd_ >= 0; }
  bool Put(uint8_t byte) { return write(fd_, &byte, 1) == 1; }

  // Up to count bytes, as many as arrive in time.
  Bytes Take(std::size_t count) {
    Bytes bytes;
    const Clock::time_point until = Clock::now() + kPatience;
    while (bytes.size() < count && Child::WaitReadable(fd_, until)) {
      uint8_t piece[4096];
      const ssize_t got = read(fd_, piece, std::min(sizeof piece, count - bytes.size()));
      if (got <= 0) break;
      bytes.insert(bytes.end(), piece, piece + got);
    }
    return bytes;
  }

 private:
  int fd_;
};

TEST(RegisterCommand, ServesAReadoutOverAPseudoTerminal) {
  Child child({"--clock", "2026-12-18T12:00:00", "register", "--pty"});
  ASSERT_TRUE(child.Started());
  const std::optional<std::string> path = child.ReadLine();
  ASSERT_TRUE(path.has_value());
  PcEnd pc(*path);
  ASSERT_TRUE(pc.Open()) << *path << ": " << std::strerror(errno);

  ASSERT_TRUE(pc.Put(kHandshakeRequest));
  EXPECT_EQ(pc.Take(1), Bytes{kHandshakeAnswer});
  ASSERT_TRUE(pc.Put(kReadoutRequest));
  const Bytes stream = pc.Take(kFullReadoutBytes);
  ASSERT_EQ(stream.size(), kFullReadoutBytes);
  EXPECT_EQ(stream.back(), SumOf(stream, stream.size() - 1));
  ASSERT_TRUE(pc.Put(stream.back()));

  EXPECT_EQ(child.ReadLine(), "handshake answered");
  EXPECT_EQ(child.ReadLine(), "readout sent (65536 bytes)");
  EXPECT_EQ(child.ReadLine(), "readout acknowledged");
  EXPECT_EQ(child.Wait(), 0);  // one transfer, then it ends by itself
}

TEST(RegisterCommand, NeedsALineThatOpens) {
  Child noLine({"register"});
  EXPECT_EQ(noLine.Wait(), 2);
  Child missing({"register", "--device", "/nonexistent/tty"});
  EXPECT_EQ(missing.Wait(), 1);
}

}  // namespace
}  // namespace ferli::test
