// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port against pseudo-terminals: the port opens the slave side by
// its path, the test plays the register on the master side.
#include "serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "link_controller.h"
#include "received_bytes.h"
#include "recording_panel.h"

namespace ferli {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Ends the test program when a step hangs, so a hang fails instead of
// stalling the run.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds) {
    std::signal(SIGALRM, [](int) {
      const char text[] = "serial port test: a step hangs\n";
      [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
      ::_exit(1);
    });
    ::alarm(seconds);
  }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

void MakeRaw(int fd) {
  termios settings{};
  ASSERT_EQ(::tcgetattr(fd, &settings), 0);
  ::cfmakeraw(&settings);
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &settings), 0);
}

// A pseudo-terminal with both ends raw (a pty at its defaults echoes).
class Pty {
 public:
  Pty() {
    char name[128] = "";
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    path_ = name;
    MakeRaw(master_);
    MakeRaw(slave_);
  }
  ~Pty() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& path() const { return path_; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  void Send(const std::vector<uint8_t>& bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What arrives on the master side until count bytes came or 2 s passed.
  std::vector<uint8_t> Receive(std::size_t count) const {
    std::vector<uint8_t> bytes;
    const Clock::time_point deadline = Clock::now() + 2s;
    while (bytes.size() < count && Clock::now() < deadline) {
      pollfd readable{master_, POLLIN, 0};
      if (::poll(&readable, 1, 50) <= 0) continue;
      uint8_t buffer[64];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Records what the monitor thread hands over. A slow owner takes its time
// over every byte, as one does that waits for its own thread.
class RecordingOwner : public SerialPortOwner {
 public:
  explicit RecordingOwner(std::chrono::microseconds perByte = {}) : perByte_(perByte) {}

  void SerialChar(uint8_t byte, unsigned portnr) override {
    if (perByte_.count() > 0) std::this_thread::sleep_for(perByte_);
    const std::lock_guard<std::mutex> lock(mutex_);
    bytes_.emplace_back(byte, portnr);
    changed_.notify_all();
  }
  void ReportPortError(const std::string& text) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(text);
    changed_.notify_all();
  }

  std::vector<std::pair<uint8_t, unsigned>> WaitForBytes(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, 2s, [&] { return bytes_.size() >= count; });
    return bytes_;
  }
  std::vector<std::string> WaitForErrors(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, 2s, [&] { return errors_.size() >= count; });
    return errors_;
  }
  std::size_t ByteCount() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytes_.size();
  }
  std::vector<std::string> Errors() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }

 private:
  const std::chrono::microseconds perByte_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<uint8_t, unsigned>> bytes_;
  std::vector<std::string> errors_;
};

bool Open(SerialPort& port, SerialPortOwner& owner, unsigned portNumber, const std::string& device,
          unsigned baud = 9600, char parity = 'N', unsigned dataBits = 8) {
  return port.OpenPort(&owner, portNumber, {.device = device, .baud = baud, .dataBits = dataBits, .parity = parity});
}

// The owner thread's side of a hand-off, as the console has it: a wake-up
// flag under a condition variable, and a count of the wake-ups.
class Wakes {
 public:
  void Wake() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    pending_ = true;
    changed_.notify_all();
  }
  // Waits up to 2 s for a wake-up and takes it; false when none came.
  bool Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool woken = changed_.wait_for(lock, 2s, [this] { return pending_; });
    pending_ = false;
    return woken;
  }
  std::size_t Count() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t count_ = 0;
  bool pending_ = false;
};

// Writes the bytes 0, 1, .., 255, 0, .. to the register's end of the line
// (non-blocking) until it is stopped, as fast as the line takes them.
class CountingSender {
 public:
  explicit CountingSender(int fd)
      : thread_([this, fd] {
          uint8_t next = 0;
          while (!stop_.load()) {
            std::array<uint8_t, 64> burst{};
            for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<uint8_t>(next + i);
            const ssize_t written = ::write(fd, burst.data(), burst.size());
            if (written > 0) {
              next = static_cast<uint8_t>(next + written);
              lastTaken_.store(Clock::now().time_since_epoch().count());
            } else {
              std::this_thread::sleep_for(1ms);
            }
          }
        }) {}
  ~CountingSender() {
    stop_.store(true);
    thread_.join();
  }
  CountingSender(const CountingSender&) = delete;
  CountingSender& operator=(const CountingSender&) = delete;

  // True once the line has taken nothing for 100 ms: its buffer is full
  // and nobody reads it. False when that does not happen within 2 s.
  bool WaitUntilTheLineStalls() const {
    const Clock::time_point deadline = Clock::now() + 2s;
    while (Clock::now() < deadline) {
      const Clock::time_point last{Clock::duration(lastTaken_.load())};
      if (Clock::now() - last > 100ms) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<Clock::rep> lastTaken_{Clock::now().time_since_epoch().count()};
  std::thread thread_;
};

TEST(SerialPortTest, DevicesThatCannotBeOpenedFailWithoutAReport) {
  RecordingOwner owner;
  SerialPort port;
  EXPECT_FALSE(Open(port, owner, 3, "/dev/ferli-no-such-line"));
  EXPECT_EQ(port.OpenError(), "/dev/ferli-no-such-line: No such file or directory");
  EXPECT_FALSE(port.StartMonitor());

  // A file that is no tty is no serial line either.
  char path[] = "/tmp/ferli_not_a_line_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_FALSE(Open(port, owner, 3, path));
  EXPECT_EQ(port.OpenError(), std::string(path) + ": Inappropriate ioctl for device (keine serielle Schnittstelle)");
  ::unlink(path);
  EXPECT_TRUE(owner.Errors().empty());
}

TEST(SerialPortTest, PermissionDeniedNamesTheGroupThatOwnsTheDevice) {
  if (!test::CanRunUnprivileged()) GTEST_SKIP() << "the superuser is never denied and cannot drop root";
  char path[] = "/tmp/ferli_denied_line_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  test::GiveToUnprivilegedChild(path);
  ASSERT_EQ(::chmod(path, 0060), 0);  // the group may, the owning user may not
  const std::optional<std::string> error = test::TextFromUnprivilegedChild([&] {
    RecordingOwner owner;
    SerialPort port;
    return Open(port, owner, 1, path) ? std::string("opened") : port.OpenError();
  });
  ::unlink(path);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->rfind(std::string(path) + ": Permission denied (Ihr Benutzer muss zur Gruppe \"", 0), 0u) << *error;
  EXPECT_NE(error->find("\" geh\xF6ren, der das Ger\xE4t geh\xF6rt)"), std::string::npos) << *error;
}

TEST(SerialPortTest, OpensTheLineRaw9600Baud8N1) {
  Pty pty;
  // Start from a cooked line at another rate, as a tty is after boot.
  termios cooked{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &cooked), 0);
  cooked.c_iflag |= ICRNL | IXON;
  cooked.c_oflag |= OPOST;
  cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  ::cfsetspeed(&cooked, B38400);
  ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &cooked), 0);

  // The settings' defaults are the register's line.
  RecordingOwner owner;
  SerialPort port;
  ASSERT_TRUE(port.OpenPort(&owner, 1, {.device = pty.path()})) << port.OpenError();
  EXPECT_TRUE(port.OpenError().empty());
  EXPECT_TRUE(owner.Errors().empty());

  termios line{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &line), 0);
  EXPECT_EQ(::cfgetospeed(&line), static_cast<speed_t>(B9600));
  EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(line.c_iflag & (ICRNL | IXON | IXOFF), 0u);
  EXPECT_EQ(line.c_oflag & OPOST, 0u);

  // A pseudo-terminal counts no line errors.
  EXPECT_FALSE(port.LineErrorsCounted());
  EXPECT_EQ(port.LineErrorCount(), 0u);
}

TEST(SerialPortTest, SettingsTheLineDoesNotTakeAreReportedAndThePortStaysOpen) {
  Pty pty;
  RecordingOwner owner;
  {
    // A pseudo-terminal keeps 8 data bits without parity whatever it is told.
    SerialPort port;
    EXPECT_TRUE(Open(port, owner, 4, pty.path(), 9600, 'E', 7));
    const std::vector<std::string> errors = owner.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "WARNING:  tcsetattr() Failed with the following error: \n"
              "the line did not take the settings 9600 baud 7E1, it reads back 9600 baud 8N1\n"
              "Port: 4\n");
    EXPECT_TRUE(port.StartMonitor());
  }
  SerialPort port;
  EXPECT_TRUE(Open(port, owner, 2, pty.path(), 12345));
  const std::vector<std::string> errors = owner.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1],
            "WARNING:  cfsetspeed() Failed with the following error: \nInvalid argument (12345 baud)\nPort: 2\n");
}

TEST(SerialPortTest, BytesFlowBothWaysInOrderAndAWriteKeepsQueuedInput) {
  Pty pty;
  RecordingOwner owner;
  SerialPort port;
  ASSERT_TRUE(Open(port, owner, 2, pty.path())) << port.OpenError();

  // Three bytes arrive together before the monitor runs; a write in the
  // meantime must not throw them away.
  pty.Send({0x02, 0x00, 0xFF});
  port.WriteByte(0x06);
  port.WriteByte(0x15);
  EXPECT_EQ(pty.Receive(2), (std::vector<uint8_t>{0x06, 0x15}));

  ASSERT_TRUE(port.StartMonitor());
  EXPECT_TRUE(port.StartMonitor());  // already running: no second thread
  const std::vector<std::pair<uint8_t, unsigned>> expected{{0x02, 2}, {0x00, 2}, {0xFF, 2}};
  EXPECT_EQ(owner.WaitForBytes(3), expected);

  pty.Send({0x41});
  EXPECT_EQ(owner.WaitForBytes(4).back(), (std::pair<uint8_t, unsigned>{0x41, 2}));
  EXPECT_TRUE(owner.Errors().empty());
}

TEST(SerialPortTest, ALineHeldOpenCannotBeOpenedAgain) {
  Pty pty;
  RecordingOwner owner;
  auto first = std::make_unique<SerialPort>();
  ASSERT_TRUE(Open(*first, owner, 1, pty.path())) << first->OpenError();

  SerialPort second;
  EXPECT_FALSE(Open(second, owner, 1, pty.path()));
  // The lock refuses it, or for a user other than the superuser already
  // the tty's exclusive mark.
  const std::string error = second.OpenError();
  EXPECT_TRUE(error ==
                  pty.path() + ": Resource temporarily unavailable (ein anderes Programm benutzt die Schnittstelle)" ||
              error == pty.path() + ": Device or resource busy (ein anderes Programm benutzt die Schnittstelle)")
      << error;

  first.reset();
  EXPECT_TRUE(Open(second, owner, 1, pty.path())) << second.OpenError();
  EXPECT_TRUE(owner.Errors().empty());
}

TEST(SerialPortTest, OpeningAgainMovesThePortToTheNewLine) {
  Pty old;
  Pty fresh;
  RecordingOwner owner;
  SerialPort port;
  ASSERT_TRUE(Open(port, owner, 1, old.path()));
  ASSERT_TRUE(port.StartMonitor());
  old.Send({0x01});
  ASSERT_EQ(owner.WaitForBytes(1).size(), 1u);

  ASSERT_TRUE(Open(port, owner, 3, fresh.path())) << port.OpenError();
  ASSERT_TRUE(port.StartMonitor());
  old.Send({0x77});
  fresh.Send({0x03});
  const std::vector<std::pair<uint8_t, unsigned>> expected{{0x01, 1}, {0x03, 3}};
  EXPECT_EQ(owner.WaitForBytes(2), expected);
  port.WriteByte(0x04);
  EXPECT_EQ(fresh.Receive(1), std::vector<uint8_t>{0x04});

  // The old line was let go: another port may have it now.
  SerialPort other;
  EXPECT_TRUE(Open(other, owner, 1, old.path())) << other.OpenError();
}

TEST(SerialPortTest, DestructionEndsTheMonitorWhileBytesKeepArriving) {
  Pty pty;
  ASSERT_EQ(::fcntl(pty.master(), F_SETFL, O_NONBLOCK), 0);
  RecordingOwner owner(100us);  // slower than the sender: input never runs dry
  auto port = std::make_unique<SerialPort>();
  ASSERT_TRUE(Open(*port, owner, 1, pty.path()));
  ASSERT_TRUE(port->StartMonitor());

  std::atomic<bool> stop{false};
  std::thread sender([&] {
    const std::vector<uint8_t> burst(64, 0x55);
    while (!stop.load()) {
      if (::write(pty.master(), burst.data(), burst.size()) < 0) std::this_thread::sleep_for(1ms);
    }
  });
  owner.WaitForBytes(200);
  EXPECT_GE(owner.ByteCount(), 200u);

  const HangGuard guard(10);
  const Clock::time_point start = Clock::now();
  port.reset();
  EXPECT_LT(Clock::now() - start, 2s);
  const std::size_t delivered = owner.ByteCount();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(owner.ByteCount(), delivered);  // nothing after the destructor returned
  stop.store(true);
  sender.join();
}

TEST(SerialPortTest, TheOtherEndClosingIsReportedOnceAndDoesNotSpin) {
  Pty pty;
  RecordingOwner owner;
  SerialPort port;
  ASSERT_TRUE(Open(port, owner, 2, pty.path()));
  ASSERT_TRUE(port.StartMonitor());
  pty.Send({0x10, 0x11});
  ASSERT_EQ(owner.WaitForBytes(2).size(), 2u);

  const std::clock_t cpuBefore = std::clock();
  pty.CloseMaster();
  const std::vector<std::string> errors = owner.WaitForErrors(1);
  std::this_thread::sleep_for(500ms);
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  EXPECT_LT(cpuSeconds, 0.4);  // a spinning monitor would use the whole half second
  ASSERT_EQ(owner.Errors().size(), 1u);
  EXPECT_EQ(errors[0],
            "WARNING:  poll() Failed with the following error: \n"
            "die Leitung wurde getrennt (das Ger\xE4t wurde entfernt oder seine Gegenstelle geschlossen)\nPort: 2\n");

  port.WriteByte(0x06);  // the dead line is reported, not waited on
  EXPECT_EQ(owner.WaitForErrors(2).size(), 2u);
}

// The monitor queues and reads on; the owner is woken once for everything
// that came until it took the bytes, and takes them all in one call.
TEST(ReceivedBytesTest, OneWakeUpHandsOverEverythingThatCameInOrder) {
  Wakes wakes;
  ReceivedBytes received([&] { wakes.Wake(); });
  const uint8_t first[] = {0x23, 0x00};
  const uint8_t second[] = {0xFF, 0x28};
  received.SerialChars(first, 2, 1);
  received.SerialChar(0x7E, 1);
  received.SerialChars(second, 2, 1);
  EXPECT_EQ(wakes.Count(), 1u) << "the owner is woken once while its bytes wait";

  std::vector<uint8_t> handled;
  const auto record = [&](uint8_t byte) { handled.push_back(byte); };
  EXPECT_TRUE(received.HandleWaiting(record));
  EXPECT_EQ(handled, (std::vector<uint8_t>{0x23, 0x00, 0x7E, 0xFF, 0x28}));
  EXPECT_FALSE(received.HandleWaiting(record));
  received.SerialChar(0x01, 1);
  EXPECT_EQ(wakes.Count(), 2u) << "the queue was empty again";
}

// A queued call that runs in a nested event loop finds nothing: the bytes
// that came meanwhile belong after the rest of the outer call's batch, and
// the owner is woken again for them once that call is done.
TEST(ReceivedBytesTest, ANestedCallFindsNothingAndTheOwnerIsWokenAgain) {
  for (const bool nestedCallSeesNewBytes : {false, true}) {
    SCOPED_TRACE(nestedCallSeesNewBytes ? "new bytes before the nested call" : "nested call before new bytes");
    Wakes wakes;
    ReceivedBytes received([&] { wakes.Wake(); });
    const uint8_t batch[] = {1, 2, 3};
    received.SerialChars(batch, 3, 1);
    std::vector<uint8_t> handled;
    const auto record = [&](uint8_t byte) { handled.push_back(byte); };
    EXPECT_TRUE(received.HandleWaiting([&](uint8_t byte) {
      record(byte);
      if (byte != 2) return;
      if (nestedCallSeesNewBytes) received.SerialChar(4, 1);
      EXPECT_FALSE(received.HandleWaiting(record));
      if (!nestedCallSeesNewBytes) received.SerialChar(4, 1);
      received.SerialChar(5, 1);
    }));
    EXPECT_EQ(handled, (std::vector<uint8_t>{1, 2, 3}));
    // The wake-up of byte 4 may have gone to the nested call; one more is due.
    EXPECT_EQ(wakes.Count(), nestedCallSeesNewBytes ? 3u : 2u);
    EXPECT_TRUE(received.HandleWaiting(record));
    EXPECT_EQ(handled, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  }
}

// A hang-up after the last bytes of a readout must not be taken for an
// error of the running transfer before those bytes have been handled.
TEST(ReceivedBytesTest, AnErrorWaitsForTheBytesReadBeforeIt) {
  Wakes wakes;
  ReceivedBytes received([&] { wakes.Wake(); });
  received.ReportPortError("first");
  received.SerialChar(0x41, 1);
  received.ReportPortError("hung up");
  EXPECT_EQ(wakes.Count(), 3u);
  EXPECT_EQ(received.TakePortErrors(), std::vector<std::string>{"first"});

  std::vector<std::string> seenWhileHandling;
  EXPECT_TRUE(received.HandleWaiting([&](uint8_t) { seenWhileHandling = received.TakePortErrors(); }));
  EXPECT_TRUE(seenWhileHandling.empty());
  EXPECT_EQ(received.TakePortErrors(), std::vector<std::string>{"hung up"});
  EXPECT_TRUE(received.TakePortErrors().empty());
}

// An owner that takes nothing holds a monitor with a full queue, until it
// takes the bytes or closes.
TEST(ReceivedBytesTest, AFullQueueHoldsTheMonitorUntilTheOwnerTakesOrCloses) {
  const HangGuard guard(10);
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "taken");
    ReceivedBytes received([] {});
    const std::vector<uint8_t> full(ReceivedBytes::kMostWaiting, 0x55);
    std::atomic<bool> returned{false};
    std::thread monitor([&] {
      received.SerialChars(full.data(), full.size(), 1);
      received.SerialChar(0xAA, 1);
      returned.store(true);
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(returned.load());
    std::size_t handled = 0;
    uint8_t last = 0;
    if (close) {
      received.Close();
    } else {
      EXPECT_TRUE(received.HandleWaiting([&](uint8_t) { ++handled; }));
    }
    monitor.join();
    if (!close) {
      EXPECT_TRUE(received.HandleWaiting([&](uint8_t byte) {
        ++handled;
        last = byte;
      }));
      EXPECT_EQ(handled, full.size() + 1);
      EXPECT_EQ(last, 0xAA);
    } else {
      EXPECT_FALSE(received.HandleWaiting([](uint8_t byte) { ADD_FAILURE() << "handled " << int{byte}; }));
    }
  }
}

// Counts the reads the monitor hands over; its gather time is the test's.
class BatchCountingOwner : public RecordingOwner {
 public:
  explicit BatchCountingOwner(std::chrono::milliseconds gather) : gather_(gather) {}
  void SerialChars(const uint8_t* bytes, std::size_t count, unsigned portnr) override {
    batches_.fetch_add(1);
    RecordingOwner::SerialChars(bytes, count, portnr);
  }
  std::chrono::milliseconds GatherTime() const override { return gather_; }
  std::size_t Batches() const { return batches_.load(); }

 private:
  const std::chrono::milliseconds gather_;
  std::atomic<std::size_t> batches_{0};
};

// Bytes that come one by one, 3 ms apart: without a gather time each is
// handed over as it comes, with 50 ms they come in a few reads.
TEST(SerialPortTest, TheOwnersGatherTimeLetsBytesComeInFewReads) {
  const HangGuard guard(10);
  for (const auto gather : {0ms, 50ms}) {
    SCOPED_TRACE(gather.count());
    Pty pty;
    BatchCountingOwner owner(gather);
    SerialPort port;
    ASSERT_TRUE(Open(port, owner, 1, pty.path()));
    ASSERT_TRUE(port.StartMonitor());
    constexpr std::size_t kBytes = 30;
    for (std::size_t i = 0; i < kBytes; ++i) {
      pty.Send({static_cast<uint8_t>(i)});
      std::this_thread::sleep_for(3ms);
    }
    const std::vector<std::pair<uint8_t, unsigned>> bytes = owner.WaitForBytes(kBytes);
    ASSERT_EQ(bytes.size(), kBytes);
    for (std::size_t i = 0; i < kBytes; ++i) EXPECT_EQ(bytes[i].first, i);
    if (gather.count() == 0) {
      EXPECT_GT(owner.Batches(), 8u);
    } else {
      EXPECT_LE(owner.Batches(), 8u);
    }
  }
}

TEST(ReceivedBytesTest, ClosingLetsAWaitingMonitorGoAndKeepsTheErrors) {
  const HangGuard guard(10);
  Wakes wakes;
  ReceivedBytes received([&] { wakes.Wake(); });
  std::thread monitor([&] {
    const uint8_t byte = 0x41;
    received.SerialChars(&byte, 1, 1);
  });
  ASSERT_TRUE(wakes.Take());
  received.Close();
  monitor.join();
  EXPECT_TRUE(received.Closed());

  const uint8_t late = 0x42;
  received.SerialChars(&late, 1, 1);  // returns at once, wakes nobody
  EXPECT_EQ(wakes.Count(), 1u);
  EXPECT_FALSE(received.HandleWaiting([](uint8_t byte) { ADD_FAILURE() << "handled " << int{byte}; }));

  received.ReportPortError("hung up");
  EXPECT_EQ(wakes.Count(), 2u);
  EXPECT_EQ(received.TakePortErrors(), std::vector<std::string>{"hung up"});
  EXPECT_TRUE(received.TakePortErrors().empty());
}

// The owner thread handles a stream for a while, then ends the port while
// the monitor waits with bytes it read: nothing may hang, and the bytes
// that were handled came in the order they were sent.
TEST(SerialPortTest, TheOwnerThreadEndsThePortWhileBytesKeepArriving) {
  const HangGuard guard(20);
  Pty pty;
  ASSERT_EQ(::fcntl(pty.master(), F_SETFL, O_NONBLOCK), 0);
  Wakes wakes;
  ReceivedBytes received([&] { wakes.Wake(); });
  auto port = std::make_unique<SerialPort>();
  ASSERT_TRUE(Open(*port, received, 1, pty.path()));
  ASSERT_TRUE(port->StartMonitor());
  const CountingSender sender(pty.master());

  std::size_t handled = 0;
  uint8_t expected = 0;
  while (handled < 4000) {
    ASSERT_TRUE(wakes.Take());
    received.HandleWaiting([&](uint8_t byte) {
      ASSERT_EQ(byte, expected) << "after " << handled << " bytes";
      ++expected;
      ++handled;
    });
  }
  // The monitor reads no more: it waits with a batch nobody handles.
  ASSERT_TRUE(sender.WaitUntilTheLineStalls());
  const Clock::time_point start = Clock::now();
  received.Close();
  port.reset();
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_TRUE(received.TakePortErrors().empty());
}

// The same through the register link, as every host uses it: the link lets
// its monitor go before the port ends.
TEST(SerialPortTest, DestroyingTheLinkWhileBytesKeepArrivingEndsCleanly) {
  const HangGuard guard(20);
  Pty pty;
  ASSERT_EQ(::fcntl(pty.master(), F_SETFL, O_NONBLOCK), 0);
  Wakes wakes;
  RecordingPanel panel;
  RegisterSession session(&panel);
  auto link = std::make_unique<RegisterLink>(session);
  session.LoadFile("/nonexistent/ferli_m.fer");
  session.Settings().serialDevices[0] = pty.path();
  ASSERT_TRUE(link->ChooseComPort(1, [&] { wakes.Wake(); })) << (panel.messages.empty() ? "" : panel.messages.back());
  const CountingSender sender(pty.master());

  for (std::size_t batches = 0; batches < 20;) {
    ASSERT_TRUE(wakes.Take());
    if (link->HandleReceivedBytes()) ++batches;
  }
  ASSERT_TRUE(sender.WaitUntilTheLineStalls());  // the monitor waits with a batch
  const Clock::time_point start = Clock::now();
  link.reset();
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST(SerialPortDeathTest, PortNumberAndOwnerAreCheckedInEveryBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RecordingOwner owner;
  SerialPort port;
  EXPECT_DEATH(Open(port, owner, 5, "/dev/null"), "serialport: assertion failed: portnr > 0 && portnr < 5");
  EXPECT_DEATH(Open(port, owner, 0, "/dev/null"), "serialport: assertion failed: portnr > 0 && portnr < 5");
  EXPECT_DEATH(port.OpenPort(nullptr, 1, {.device = "/dev/null"}), "serialport: assertion failed: pPortOwner != NULL");
}

}  // namespace
}  // namespace ferli
