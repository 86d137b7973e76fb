// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_command.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "console_register.h"
#include "journal.h"
#include "key_session.h"
#include "line_register.h"
#include "pc_clock.h"
#include "register_image.h"
#include "transfer_protocol.h"

namespace ferli::cli {

// The output lines listed here are the ones PrintEvent, Serve and RunRegisterCommand print, and
// the 5 and 10 seconds are kSilenceLimit and kAcknowledgementLimit. A change to one of them has to
// be made in this text too, since a script on the PC side may match these lines.
const char* const kRegisterHelp =
    "Usage: ferli [--settings FILE] [--clock T] register (--device DEV | --pty) [--load FILE]\n"
    "             [--save FILE] [--no-answer] [--answer BYTE] [--flip OFFSET]\n"
    "             [--stop-after N] [--bad-echo N] [--damage-echo N] [--baud RATE]\n"
    "             [--transfers N] [--stay] [--journal]\n"
    "\n"
    "A register on a serial line, for trying the PC side of every transfer. It\n"
    "starts as the program starts (from FILE with --load, else cleared) and answers\n"
    "on the line: \"#\" with the handshake answer, \"(\" with the readout of its memory,\n"
    "a macro with an echo of every byte, played on its keys up to \"$\", and \")\" with\n"
    "an echo of \")\" and of each of the six clock bytes, which set its clock.\n"
    "\n"
    "  --device DEV     answer on the terminal DEV (raw, 9600 baud, 8N1)\n"
    "  --pty            open a pseudo-terminal pair; the first line of the output is\n"
    "                   the path that the PC side opens\n"
    "  --load FILE      start from a programming-data file, readout or macro\n"
    "  --save FILE      save the programming data when the register ends\n"
    "  --baud RATE      pace the line as one at RATE baud would (10 bits a byte),\n"
    "                   both ways (0, the default: as\n"
    "                   fast as the line takes them)\n"
    "  --transfers N    end after N transfers instead of one (a programming with\n"
    "                   its clock setting, then a readout that checks it: 2)\n"
    "  --stay           keep answering after a transfer (end it with Ctrl-C)\n"
    "  --journal        the register keeps its journal (as ferli keys --journal);\n"
    "                   an acknowledged readout deletes its single records\n"
    "Faults, for testing the PC side:\n"
    "  --no-answer      never answer \"#\"\n"
    "  --answer BYTE    answer \"#\" with BYTE (decimal or 0x hex) instead\n"
    "  --flip OFFSET    send the readout's data byte at OFFSET inverted; the check\n"
    "                   byte stays that of the true data\n"
    "  --stop-after N   fall silent after N bytes of a readout\n"
    "  --bad-echo N     echo the first macro byte wrongly N times; a wrongly echoed\n"
    "                   byte is not played\n"
    "  --damage-echo N  play macro byte N (0 = the first, as they arrive) but echo\n"
    "                   it damaged, as a fault on the line back would: the PC\n"
    "                   sends it again and the register takes it twice\n"
    "\n"
    "Without --stay the register ends after one transfer (or N): once a readout is\n"
    "acknowledged (or not within 10 seconds), once the clock has been set after a\n"
    "macro, when the line stays silent for 5 seconds in the middle of a transfer, or\n"
    "when the PC closes the pseudo-terminal.\n"
    "\n"
    "Output, one line each:\n"
    "  the device or pseudo-terminal path (first line)\n"
    "  handshake answered | handshake refused with 0xNN | handshake not answered\n"
    "  readout sent (N bytes) | readout stopped after N bytes\n"
    "  readout acknowledged | readout not acknowledged [(got 0xNN)]\n"
    "  keys played: N                 the macro ended with \"$\"\n"
    "  clock set DD.MM.YYYY HH:MM:SS  the register's clock after the clock setting\n"
    "  transfer abandoned             the line went silent in the middle of one\n"
    "  line closed                    the PC closed the pseudo-terminal\n"
    "  saved FILE\n"
    "\n"
    "Exit status: 0 success, 1 the line cannot be opened or the save failed,\n"
    "2 a usage error.\n";

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Applies to a transfer in every phase but the wait for the acknowledgement, counted from the last
// byte in either direction.
constexpr milliseconds kSilenceLimit{5000};
constexpr milliseconds kAcknowledgementLimit{10000};
// Upper bound of one wait in Serve. A signal that arrives just before the wait begins does not
// interrupt it, so this is also how late the stop flag may be seen.
constexpr milliseconds kLongestPoll{100};
// How long a pseudo-terminal stays open after the last answer when the PC neither hangs up nor
// sends anything.
constexpr milliseconds kLastAnswerGrace{1000};
constexpr std::size_t kReadoutPiece = 4096;

// The one thing the signal handler touches. A volatile sig_atomic_t is what the language lets a
// handler write while the main loop reads it.
volatile std::sig_atomic_t gStopRequested = 0;

void RequestStop(int) { gStopRequested = 1; }

// The command line after parsing. ParseOptions leaves transfers at 1 or more and exactly one of
// device and pty in use; a baud of 0 means no pacing.
struct RegisterOptions {
  std::string device;
  bool pty = false;
  std::string loadPath;
  std::string savePath;
  LineRegisterFaults faults;
  unsigned baud = 0;
  unsigned transfers = 1;
  bool stay = false;
  bool journal = false;
};

// A decimal or 0x hexadecimal number up to max.
std::optional<std::size_t> ParseNumber(const std::string& text, std::size_t max) {
  // The prefix counts only with a digit behind it. A bare "0x" is parsed as decimal, stops at the
  // "x" and is refused because end is not last.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
  // Empty text, a sign, trailing characters and a value too big for size_t are all refused here,
  // besides values above max. "0x1F" gives 31, while "12k" stops at the "k" and gives nothing.
  if (first == last || error != std::errc() || end != last || value > max) return std::nullopt;
  return value;
}

// Fills options from the command line and returns kExitSuccess, or the status to leave with, which
// is kHelpShown when the help was printed.
int ParseOptions(const Arguments& args, CommonOptions& common, RegisterOptions& options) {
  CommandLine line;
  line.command = "register";
  line.valueOptions = {"--device",     "--load",     "--save",        "--answer", "--flip",
                       "--stop-after", "--bad-echo", "--damage-echo", "--baud",   "--transfers"};
  line.flagOptions = {"--pty", "--no-answer", "--stay", "--journal"};
  if (const int parsed = ParseCommandLine(args, kRegisterHelp, common, line); parsed != kExitSuccess) return parsed;
  if (!line.positional.empty())
    return UsageError("register: unexpected argument " + std::string(line.positional[0]), "register");
  options.pty = line.Flag("--pty");
  options.faults.noAnswer = line.Flag("--no-answer");
  options.stay = line.Flag("--stay");
  options.journal = line.Flag("--journal");
  for (const auto& [option, value] : line.values) {
    if (option == "--device") {
      options.device = value;
    } else if (option == "--load") {
      options.loadPath = value;
    } else if (option == "--save") {
      options.savePath = value;
    } else {
      // The bounds keep the casts below from losing bits: "--answer 300" is refused here, where
      // the cast to a byte would turn it into 44. The largest bound just fits a 32-bit unsigned.
      const std::size_t max = option == "--answer" ? 255 : option == "--baud" ? 4000000 : 0xFFFFFFFF;
      const std::optional<std::size_t> number = ParseNumber(value, max);
      if (!number) return UsageError("register: " + option + " expects a number, got \"" + value + "\"", "register");
      if (option == "--answer") options.faults.answer = static_cast<uint8_t>(*number);
      if (option == "--flip") options.faults.flipOffset = *number;
      if (option == "--stop-after") options.faults.stopAfter = *number;
      if (option == "--bad-echo") options.faults.badEcho = static_cast<unsigned>(*number);
      if (option == "--baud") options.baud = static_cast<unsigned>(*number);
      if (option == "--damage-echo") options.faults.damagedEchoAt = *number;
      if (option == "--transfers") options.transfers = static_cast<unsigned>(*number);
    }
  }
  if (options.transfers == 0) return UsageError("register: --transfers expects 1 or more", "register");
  // The two sides are equal when both ways to open a line are given or neither is, and both cases
  // are errors. An empty --device counts as not given.
  if (options.pty == !options.device.empty()) {
    return UsageError("register: give either --device DEV or --pty", "register");
  }
  return kExitSuccess;
}

// Reads errno, so it has to be called before a close or another system call that could overwrite
// the reason.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Raw bytes: no echo, no line editing, no translation. A pseudo-terminal
// left at its defaults would echo every byte and fake the register's echo.
bool MakeRaw(int fd, bool serialLine) {
  // Starts from the terminal's present settings, so that the fields not named below keep their
  // values.
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  if (serialLine) {
    if (cfsetispeed(&tio, B9600) != 0 || cfsetospeed(&tio, B9600) != 0) return false;
    // cfmakeraw has already chosen 8 data bits without parity. Clearing CSTOPB gives the one stop
    // bit, and clearing CRTSCTS turns off hardware flow control, which would hold output back on a
    // cable without those wires.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a missing carrier does not count as a hang-up;
    // CREAD turns the receiver on.
    tio.c_cflag |= static_cast<tcflag_t>(CLOCAL | CREAD);
  }
  // A read is satisfied by a single byte and no timer runs, so one handshake byte is handed over
  // at once.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// The pseudo-terminal's master end, and the path of its slave in name. The
// slave is closed again, so that the PC side closing it shows as a hang-up.
int OpenPty(std::string& name, std::string& error) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    error = SystemError("cannot open a pseudo-terminal");
    return -1;
  }
  char path[256] = {};
  // The chain stops at the first step that fails, which leaves that step's errno for the message.
  // The slave's name has to be asked for while the slave is still open, and O_NONBLOCK keeps Serve
  // from getting stuck in a read or write.
  const bool ready = MakeRaw(master, false) && MakeRaw(slave, false) && ttyname_r(slave, path, sizeof path) == 0 &&
                     fcntl(master, F_SETFL, O_NONBLOCK) == 0 && fcntl(master, F_SETFD, FD_CLOEXEC) == 0;
  if (!ready) error = SystemError("cannot set up the pseudo-terminal");
  close(slave);
  if (!ready) {
    close(master);
    return -1;
  }
  name = path;
  return master;
}

// Returns the open descriptor, which the caller closes, or -1 with the reason in error.
int OpenDevice(const std::string& device, std::string& error) {
  // O_NOCTTY keeps the line from becoming the controlling terminal of this process. O_NONBLOCK
  // keeps open from waiting for a carrier and stays set for the loop in Serve.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError("cannot open " + device);
    return -1;
  }
  if (!MakeRaw(fd, true)) {
    error = SystemError("cannot set " + device + " to 9600 baud 8N1");
    close(fd);
    return -1;
  }
  return fd;
}

// The year byte counts from 1970, so 54 is shown as 2024. Since every field is a byte, the longest
// possible text has 24 characters and fits the buffer.
std::string FormatClock(uint32_t seconds) {
  uint8_t date[kBrokenDownTimeSize] = {};
  DateFromSeconds(seconds, date);
  char text[40];
  std::snprintf(text, sizeof text, "%02u.%02u.%u %02u:%02u:%02u", unsigned{date[kTimeDay]}, unsigned{date[kTimeMonth]},
                date[kTimeYear] + 1970u, unsigned{date[kTimeHour]}, unsigned{date[kTimeMinute]},
                unsigned{date[kTimeSecond]});
  return text;
}

// Prints one line per event. What event.value means depends on the kind: a byte on the line, a
// number of bytes or keys, or the clock in seconds.
void PrintEvent(const LineEvent& event) {
  using Kind = LineEvent::Kind;
  switch (event.kind) {
    case Kind::HandshakeAnswered:
      if (event.value == kHandshakeAnswer) {
        std::printf("handshake answered\n");
      } else {
        std::printf("handshake refused with 0x%02X\n", static_cast<unsigned>(event.value));
      }
      break;
    case Kind::HandshakeNotAnswered: std::printf("handshake not answered\n"); break;
    case Kind::ReadoutSent: std::printf("readout sent (%u bytes)\n", static_cast<unsigned>(event.value)); break;
    case Kind::ReadoutStopped:
      std::printf("readout stopped after %u bytes\n", static_cast<unsigned>(event.value));
      break;
    case Kind::ReadoutAcknowledged: std::printf("readout acknowledged\n"); break;
    case Kind::ReadoutNotAcknowledged:
      // A value above 255 cannot be a byte from the line, so it stands for no answer at all, and
      // there is nothing to show in brackets.
      if (event.value > 255) {
        std::printf("readout not acknowledged\n");
      } else {
        std::printf("readout not acknowledged (got 0x%02X)\n", static_cast<unsigned>(event.value));
      }
      break;
    case Kind::KeysPlayed: std::printf("keys played: %u\n", static_cast<unsigned>(event.value)); break;
    case Kind::ClockSet: std::printf("clock set %s\n", FormatClock(event.value).c_str()); break;
    case Kind::TransferAbandoned: std::printf("transfer abandoned\n"); break;
  }
}

// The bytes waiting for the line, sent no faster than the baud rate allows.
class Sender {
 public:
  // A byte takes ten bits on the line, start and stop bit included, so 9600 baud are 960 bytes a
  // second. A baud of 0 turns the pacing off in Allowed.
  explicit Sender(unsigned baud) : bytesPerSecond_(baud / 10.0) {}

  // Queues bytes; the pace of a new queue starts at start (the moment the
  // byte they answer was in, so that waits do not add up).
  void Add(std::span<const uint8_t> bytes, Clock::time_point start = Clock::now()) {
    // Only an empty queue is reset and takes the new start. Bytes added to a queue still being
    // sent follow at its running pace, and their start is ignored.
    if (Empty()) {
      queue_.clear();
      sent_ = 0;
      paceStart_ = start;
      pacedCount_ = 0;
    }
    queue_.insert(queue_.end(), bytes.begin(), bytes.end());
  }
  // Sent bytes stay in queue_ until the next Add clears them, so emptiness is told by sent_ and
  // not by the size of the queue.
  bool Empty() const { return sent_ == queue_.size(); }
  void Drop() { sent_ = queue_.size(); }

  // Bytes the pace allows now, and in wait the time until one more is due.
  std::size_t Allowed(Clock::time_point now, std::chrono::microseconds& wait) const {
    const std::size_t waiting = queue_.size() - sent_;
    // Without pacing everything waiting may go. Here, as whenever bytes are due, wait is left as
    // the caller set it.
    if (bytesPerSecond_ <= 0.0) return waiting;
    const double elapsed = std::chrono::duration<double>(now - paceStart_).count();
    // A byte is on the other end once its ten bits have gone over the line.
    const auto due = static_cast<std::size_t>(elapsed * bytesPerSecond_);
    // At 960 bytes a second, 10.5 ms after the start 10 bytes are due. With 8 of them written, 2
    // more may go now.
    if (due > pacedCount_) return std::min(waiting, due - pacedCount_);
    // With 10 bytes written after 10.5 ms, the eleventh is due at 11.458 ms, which gives a wait of
    // 959 microseconds. The added microsecond makes up for the truncation; without it the loop
    // could wake just before the byte is due.
    const double next = static_cast<double>(pacedCount_ + 1) / bytesPerSecond_ - elapsed;
    wait = std::chrono::microseconds(static_cast<long>(next * 1e6) + 1);
    return 0;
  }

  // Writes what the pace allows; false when the line is gone.
  bool Write(int fd, Clock::time_point now, bool& wrote) {
    std::chrono::microseconds unused{0};
    const std::size_t count = Allowed(now, unused);
    wrote = false;
    if (count == 0) return true;
    const ssize_t written = write(fd, queue_.data() + sent_, count);
    // A full line or an interrupted call is no failure: nothing was taken, and the same bytes are
    // tried again in a later round.
    if (written < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // write may take fewer bytes than offered, so the queue and the pace advance by what was
    // really written.
    sent_ += static_cast<std::size_t>(written);
    pacedCount_ += static_cast<std::size_t>(written);
    wrote = written > 0;
    return true;
  }

 private:
  double bytesPerSecond_;
  std::vector<uint8_t> queue_;
  std::size_t sent_ = 0;
  Clock::time_point paceStart_;
  std::size_t pacedCount_ = 0;
};

// Flushes after a batch, since a script that reads the output through a pipe would otherwise see
// the events only when the buffer fills or the program ends.
void PrintEvents(LineRegister& line) {
  const std::vector<LineEvent> events = line.TakeEvents();
  for (const LineEvent& event : events) PrintEvent(event);
  if (!events.empty()) std::fflush(stdout);
}

// Closing a pseudo-terminal's master throws away what the PC has not read
// yet, so the register waits until the PC hangs up or has had a moment to
// read the last answer. A terminal is drained instead.
void LetTheLastBytesArrive(int fd, bool isPty, Clock::time_point lastWrite) {
  // tcdrain returns once the output has been transmitted, so closing the terminal afterwards cuts
  // nothing off.
  if (!isPty) {
    tcdrain(fd);
    return;
  }
  const Clock::time_point until = lastWrite + kLastAnswerGrace;
  for (Clock::time_point now = Clock::now(); now < until && gStopRequested == 0; now = Clock::now()) {
    pollfd pfd{fd, POLLIN, 0};
    // Rounds up by a millisecond: with 0.4 ms left the cast gives 0, and poll would return at
    // once, over and over, until the time is up.
    const auto wait = std::chrono::duration_cast<milliseconds>(until - now).count() + 1;
    // After an interruption revents is still 0, so the loop goes round and its condition looks at
    // the stop flag.
    if (poll(&pfd, 1, static_cast<int>(wait)) < 0 && errno != EINTR) return;
    if ((pfd.revents & POLLHUP) != 0) return;
    if ((pfd.revents & POLLIN) != 0) {
      uint8_t bytes[256];
      if (read(fd, bytes, sizeof bytes) <= 0) return;  // a hang-up; later bytes belong to no transfer
    }
  }
}

// Answers on the line until one transfer has ended (or, with stay, until a
// signal asks to stop).
void Serve(int fd, bool isPty, const RegisterOptions& options) {
  LineRegister line(options.faults);
  Sender sender(options.baud);
  Clock::time_point lastActivity = Clock::now();
  Clock::time_point lastWrite = lastActivity;
  bool answeredSinceRead = false;
  bool peerSeen = false;                      // a pseudo-terminal hangs up until the PC opens it
  Clock::time_point lineFree = lastActivity;  // when the PC's last byte was in

  while (gStopRequested == 0) {
    // The next piece of a readout is fetched when the previous one is fully written. That keeps
    // the queue short, and a transfer that breaks off has at most one piece to drop.
    if (sender.Empty() && line.ReadoutPending()) sender.Add(line.NextReadoutChunk(kReadoutPiece));
    // Events are told once their answers are on the line.
    if (sender.Empty()) PrintEvents(line);
    // The empty queue is part of the condition so that the last answer is written before the
    // register ends.
    if (!options.stay && line.TransfersEnded() >= options.transfers && sender.Empty()) {
      // An answer to the PC's last byte may still be unread; and a PC that
      // still drains its own last byte (the acknowledgement) would take a
      // hang-up for a line that failed. A real register keeps its line.
      LetTheLastBytesArrive(fd, isPty, answeredSinceRead ? lastWrite : Clock::now());
      return;
    }

    // Read after the queue above was filled, so that the time since the start of its pace is not
    // negative.
    Clock::time_point now = Clock::now();
    milliseconds timeout = kLongestPoll;
    if (line.InTransfer()) {
      // Silence counts from the last byte either way; a PC that stops
      // reading leaves the queue standing still as well.
      const milliseconds limit =
          line.CurrentPhase() == LineRegister::Phase::AwaitingAck ? kAcknowledgementLimit : kSilenceLimit;
      const auto silent = std::chrono::duration_cast<milliseconds>(now - lastActivity);
      // Dropping the queue first makes the sender empty, so the next round prints the events of
      // the ended transfer instead of waiting for bytes nobody reads.
      if (silent >= limit) {
        sender.Drop();
        line.EndTransfer();
        continue;
      }
      // Shortens the wait so that it ends at the limit: after 4950 ms of silence out of 5000 it is
      // 50 ms, not 100.
      timeout = std::min(timeout, limit - silent);
    }
    std::chrono::microseconds wait = timeout;
    std::chrono::microseconds paceWait = kLongestPoll;
    // POLLOUT is asked for only when the pace lets a byte go. A line that can take bytes would
    // otherwise end each wait at once, and the loop would spin until the next byte is due.
    const bool canWrite = !sender.Empty() && sender.Allowed(now, paceWait) > 0;
    if (!sender.Empty() && !canWrite) wait = std::min(wait, paceWait);

    // The pace needs finer waits than milliseconds: a byte at 9600 baud
    // takes 1.04 ms.
    pollfd pfd{fd, static_cast<short>(POLLIN | (canWrite ? POLLOUT : 0)), 0};
    // Splits microseconds into seconds and nanoseconds: 959 microseconds become 0 s and 959000 ns.
    const timespec waitTime{static_cast<time_t>(wait.count() / 1000000),
                            static_cast<long>(wait.count() % 1000000) * 1000};
    const int ready = ppoll(&pfd, 1, &waitTime, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    now = Clock::now();
    bool closed = false;
    // Input is looked at before a hang-up, because both may be reported together when the PC
    // writes and closes. Its last bytes are still taken, and the hang-up shows in a later round.
    if ((pfd.revents & POLLIN) != 0) {
      uint8_t bytes[256];
      const ssize_t count = read(fd, bytes, sizeof bytes);
      if (count > 0) {
        // On a real line the PC's bytes take their time to arrive too; the
        // register answers each only once it is in.
        Clock::time_point in = now;
        // Three bytes at 9600 baud take 3.125 ms. They start when the line is free, not before the
        // previous bytes have ended, so bursts read in quick succession queue up as on a wire.
        if (options.baud > 0) {
          in = std::max(now, lineFree) + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                             static_cast<double>(count) * 10.0 / options.baud));
          lineFree = in;
          std::this_thread::sleep_until(in);
          now = Clock::now();
        }
        peerSeen = true;
        lastActivity = now;
        answeredSinceRead = false;
        // Every byte goes through the register in order, and its answers join the queue. The start
        // given here matters for the first answer to an empty queue; later ones follow its pace.
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) sender.Add(line.Receive(bytes[i]), in);
      } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
        closed = true;
      }
    } else if ((pfd.revents & (POLLHUP | POLLERR)) != 0) {
      closed = true;
    }
    // poll reports such a hang-up at once, so without the pause this loop would use a whole
    // processor while it waits for the PC.
    if (closed && isPty && !peerSeen) {
      std::this_thread::sleep_for(milliseconds(50));
      continue;
    }
    // The queue is dropped and the transfer ended before the events are printed, so that they come
    // ahead of "line closed".
    if (closed) {
      sender.Drop();
      line.EndTransfer();
      PrintEvents(line);
      std::printf("line closed\n");
      std::fflush(stdout);
      // Further hang-ups now count as waiting for the PC, so "line closed" is printed once per
      // connection. The top of the loop decides whether the register ends or waits for the PC to
      // open the line again.
      peerSeen = false;
      if (!isPty) return;  // a terminal that fails does not come back
      continue;
    }
    bool wrote = false;
    // Tried without looking at POLLOUT, so that answers to bytes just read can leave in the same
    // round. The descriptor does not block, and a full line merely leaves them queued.
    if (!sender.Empty() && !sender.Write(fd, now, wrote)) {
      sender.Drop();
      line.EndTransfer();
    }
    if (wrote) {
      // Bytes sent count as activity too, so a long readout does not run into the silence limit
      // while the PC keeps reading.
      lastActivity = lastWrite = now;
      answeredSinceRead = true;
    }
  }
}

}  // namespace

// Checks the options, starts the register from its settings and file, opens the line, serves it
// and then saves. Everything that can fail beforehand is done before the path is printed, so a PC
// side that has read the path finds the line open.
int RunRegisterCommand(const Arguments& args, CommonOptions common) {
  RegisterOptions options;
  if (const int parsed = ParseOptions(args, common, options); parsed != kExitSuccess) {
    // Having shown the help is a success for the caller of the program.
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }

  KeepJournal(options.journal);
  KeySession session(common.clock.value_or(LocalWallClockSeconds()));
  if (!ApplySettings(session, common)) return kExitFailure;
  if (const int started = StartFromFile(session, options.loadPath); started != kExitSuccess) return started;
  // Takes what the start printed and drops it, so that it is not left over for the transfers.
  session.TakePrinted();

  std::string error;
  std::string path = options.device;
  const int fd = options.pty ? OpenPty(path, error) : OpenDevice(options.device, error);
  if (fd < 0) return Failure(error);
  // Flushed at once, because the PC side has to read the pseudo-terminal's path before it can open
  // it, while this program is already waiting for it.
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);

  // The handler replaces the default, which would end the process on the spot. Ctrl-C now makes
  // Serve return, and the save below still takes place.
  struct sigaction action {};
  action.sa_handler = &RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  Serve(fd, options.pty, options);
  close(fd);

  if (!options.savePath.empty()) {
    if (!SaveProgrammingData(session, options.savePath)) return kExitFailure;
    std::printf("saved %s\n", options.savePath.c_str());
  }
  // The final flush shows whether the buffered lines could be written, for example on a full disk,
  // and the exit status tells it.
  return std::fflush(stdout) == 0 ? kExitSuccess : Failure("cannot write the output");
}

}  // namespace ferli::cli
