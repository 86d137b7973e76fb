// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_port.h"
#include "fill.h"
#include "program_texts.h"
#include "windows1252.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

namespace ferli {

namespace {

// strerror_r comes in a GNU form (returns the text) and a POSIX form
// (returns 0 and fills the buffer); the overloads take whichever is declared.
[[maybe_unused]] std::string ErrorText(const char* text, const char*, int) { return text; }
[[maybe_unused]] std::string ErrorText(int result, const char* buffer, int code) {
  return result == 0 ? std::string(buffer) : "error " + std::to_string(code);
}

std::string SystemText(int code) {
  char buffer[256] = "";
  return ErrorText(::strerror_r(code, buffer, sizeof buffer), buffer, code);
}

// "device: reason", with a hint for the reasons a user can do something about.
std::string DescribeOpenFailure(const std::string& device, int code) {
  std::string text = device + ": " + SystemText(code);
  if (code == EACCES || code == EPERM) {
    if (const std::optional<std::string> group = OwningGroup(device)) {
      text += texts::Fill(texts::Pc<texts::port_messages::kJoinGroup>, {{"group", *group}});
    } else {
      text += texts::Pc<texts::port_messages::kJoinUsualGroup>;
    }
  } else if (code == EWOULDBLOCK || code == EBUSY) {
    text += texts::Pc<texts::port_messages::kPortBusy>;
  } else if (code == ENOTTY) {
    text += texts::Pc<texts::port_messages::kNoSerialPort>;
  }
  return text;
}

// Opens the line for this process alone: the advisory lock keeps out other
// programs that lock serial lines, TIOCEXCL every further open of the tty.
int OpenExclusively(const std::string& device, std::string& error) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = DescribeOpenFailure(device, errno);
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    const int code = errno;
    ::close(fd);
    error = DescribeOpenFailure(device, code);
    return -1;
  }
  return fd;
}

struct Rate {
  unsigned baud;
  speed_t speed;
};

constexpr Rate kRates[] = {
    {50, B50},         {75, B75},       {110, B110},     {134, B134},     {150, B150},       {200, B200},
    {300, B300},       {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

std::optional<speed_t> SpeedOf(unsigned baud) {
  for (const Rate& rate : kRates) {
    if (rate.baud == baud) return rate.speed;
  }
  return std::nullopt;
}

unsigned BaudOf(speed_t speed) {
  for (const Rate& rate : kRates) {
    if (rate.speed == speed) return rate.baud;
  }
  return 0;
}

#ifdef CMSPAR
constexpr tcflag_t kStickParity = CMSPAR;
#else
constexpr tcflag_t kStickParity = 0;
#endif

// The bits of c_cflag this port sets, and those it clears in the other flags.
constexpr tcflag_t kFormatBits = CSIZE | PARENB | PARODD | kStickParity | CSTOPB | CLOCAL | CREAD | CRTSCTS;
constexpr tcflag_t kCookedInput = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY;
constexpr tcflag_t kCookedLocal = ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN;
constexpr tcflag_t kCookedOutput = OPOST;

// The c_cflag bits of a character format, without the receiver bits.
std::optional<tcflag_t> CharacterFormat(const SerialLineSettings& line) {
  tcflag_t flags = 0;
  switch (line.dataBits) {
    case 5: flags |= CS5; break;
    case 6: flags |= CS6; break;
    case 7: flags |= CS7; break;
    case 8: flags |= CS8; break;
    default: return std::nullopt;
  }
  switch (line.parity) {
    case 'N':
    case 'n': break;
    case 'E':
    case 'e': flags |= PARENB; break;
    case 'O':
    case 'o': flags |= PARENB | PARODD; break;
    case 'M':
    case 'm':
      if (kStickParity == 0) return std::nullopt;
      flags |= PARENB | PARODD | kStickParity;
      break;
    case 'S':
    case 's':
      if (kStickParity == 0) return std::nullopt;
      flags |= PARENB | kStickParity;
      break;
    default: return std::nullopt;
  }
  if (line.stopBits == 2) {
    flags |= CSTOPB;
  } else if (line.stopBits != 1) {
    return std::nullopt;
  }
  return flags;
}

// "9600 baud 8N1", with what keeps the line from being a raw one.
std::string DescribeSettings(const termios& settings) {
  const tcflag_t cflag = settings.c_cflag;
  unsigned databits = 8;
  switch (cflag & CSIZE) {
    case CS5: databits = 5; break;
    case CS6: databits = 6; break;
    case CS7: databits = 7; break;
    default: break;
  }
  char parity = 'N';
  if ((cflag & PARENB) != 0) {
    if ((cflag & kStickParity) != 0) {
      parity = (cflag & PARODD) != 0 ? 'M' : 'S';
    } else {
      parity = (cflag & PARODD) != 0 ? 'O' : 'E';
    }
  }
  std::string text = std::to_string(BaudOf(::cfgetospeed(&settings))) + " baud " + std::to_string(databits) + parity +
                     ((cflag & CSTOPB) != 0 ? "2" : "1");
  if ((settings.c_iflag & kCookedInput) != 0 || (settings.c_lflag & kCookedLocal) != 0 ||
      (settings.c_oflag & kCookedOutput) != 0) {
    text += ", not raw";
  }
  if ((cflag & CRTSCTS) != 0) text += ", hardware flow control";
  if ((cflag & (CLOCAL | CREAD)) != (CLOCAL | CREAD)) text += ", receiver off or modem control on";
  return text;
}

bool SettingsTook(const termios& wanted, const termios& got) {
  const speed_t inputSpeed = ::cfgetispeed(&got);
  return ::cfgetospeed(&got) == ::cfgetospeed(&wanted) && (inputSpeed == ::cfgetispeed(&wanted) || inputSpeed == 0) &&
         (got.c_cflag & kFormatBits) == (wanted.c_cflag & kFormatBits) && (got.c_iflag & kCookedInput) == 0 &&
         (got.c_lflag & kCookedLocal) == 0 && (got.c_oflag & kCookedOutput) == 0 &&
         got.c_cc[VMIN] == wanted.c_cc[VMIN] && got.c_cc[VTIME] == wanted.c_cc[VTIME];
}

struct StepFailure {
  const char* operation;
  std::string reason;
};

// Reads the line's settings, makes them raw at the rate and format asked
// for, writes them and reads them back. The first step that fails ends it.
std::optional<StepFailure> ConfigureLine(int fd, const SerialLineSettings& line) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return StepFailure{"tcgetattr()", SystemText(errno)};

  const std::optional<speed_t> speed = SpeedOf(line.baud);
  if (!speed) return StepFailure{"cfsetspeed()", SystemText(EINVAL) + " (" + std::to_string(line.baud) + " baud)"};
  if (::cfsetispeed(&settings, *speed) != 0 || ::cfsetospeed(&settings, *speed) != 0) {
    return StepFailure{"cfsetspeed()", SystemText(errno)};
  }
  const std::optional<tcflag_t> format = CharacterFormat(line);
  if (!format) {
    return StepFailure{"termios c_cflag", SystemText(EINVAL) + " (parity " + std::string(1, line.parity) + ", " +
                                              std::to_string(line.dataBits) + " data bits, " +
                                              std::to_string(line.stopBits) + " stop bits)"};
  }

  // Raw bytes both ways, no flow control of any kind; the receiver is on and
  // the modem lines are ignored. Reads return at once with what is there.
  settings.c_iflag &= ~kCookedInput;
  if ((*format & PARENB) != 0) {
    settings.c_iflag |= INPCK;
  } else {
    settings.c_iflag &= ~static_cast<tcflag_t>(INPCK);
  }
  settings.c_oflag &= ~kCookedOutput;
  settings.c_lflag &= ~kCookedLocal;
  settings.c_cflag &= ~kFormatBits;
  settings.c_cflag |= *format | CLOCAL | CREAD;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;

  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return StepFailure{"tcsetattr()", SystemText(errno)};
  // tcsetattr succeeds when the driver took any part of the settings, so
  // the line is read back and compared.
  termios taken{};
  if (::tcgetattr(fd, &taken) != 0) return StepFailure{"tcgetattr()", SystemText(errno)};
  if (!SettingsTook(settings, taken)) {
    return StepFailure{"tcsetattr()", "the line did not take the settings " + DescribeSettings(settings) +
                                          ", it reads back " + DescribeSettings(taken)};
  }
  return std::nullopt;
}

// The line errors the driver has counted so far, if it counts them.
std::optional<uint64_t> DriverErrorCount(int fd) {
#if defined(__linux__) && defined(TIOCGICOUNT)
  serial_icounter_struct counters{};
  if (::ioctl(fd, TIOCGICOUNT, &counters) != 0) return std::nullopt;
  const auto count = [](int value) { return value > 0 ? static_cast<uint64_t>(value) : uint64_t{0}; };
  return count(counters.frame) + count(counters.parity) + count(counters.overrun) + count(counters.buf_overrun);
#else
  (void)fd;
  return std::nullopt;
#endif
}

// Writes one byte, waiting up to a second for room in the line's output
// buffer. Empty on success, else the reason.
std::string WriteOne(int fd, uint8_t byte) {
  if (fd < 0) return SystemText(EBADF) + std::string(texts::Pc<texts::port_messages::kNoLineOpen>);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
  bool lineTrouble = false;
  for (;;) {
    const ssize_t written = ::write(fd, &byte, 1);
    if (written == 1) return {};
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return SystemText(errno);
    if (lineTrouble) return std::string(texts::Pc<texts::port_messages::kLineCut>);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::string(texts::Pc<texts::port_messages::kLineStuck>);
    pollfd writable{fd, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return SystemText(errno);
    // After an error or hang-up condition one more write tells the reason.
    if ((writable.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) lineTrouble = true;
  }
}

}  // namespace

std::optional<std::string> OwningGroup(const std::string& device) {
  struct stat status {};
  if (::stat(device.c_str(), &status) != 0) return std::nullopt;
  if ((status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return std::nullopt;
  std::vector<char> buffer(1024);
  for (;;) {
    struct group entry {};
    struct group* found = nullptr;
    const int result = ::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found);
    if (result == ERANGE && buffer.size() < 65536) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (result != 0 || found == nullptr) return std::nullopt;
    return std::string(found->gr_name);
  }
}

bool SerialPort::OpenPort(SerialPortOwner* owner, unsigned portNumber, const SerialLineSettings& line) {
  BeginOpen(owner, portNumber);

  const int fd = OpenExclusively(line.device, openError_);
  if (fd < 0) return false;
  {
    const std::lock_guard<std::mutex> lock(lineLock_);
    line_ = fd;
    const std::optional<uint64_t> errors = DriverErrorCount(fd);
    errorsCounted_ = errors.has_value();
    errorsAtOpen_ = errors.value_or(0);
    errorsSeen_ = errorsAtOpen_;
  }

  // A settings step that fails is reported and leaves the line open with
  // whatever the driver kept, as the caller expects a port that opened.
  if (const std::optional<StepFailure> failure = ConfigureLine(fd, line)) {
    ReportPortError(failure->operation, failure->reason);
  }
  // Nothing from before this open counts: empty both directions.
  ::tcflush(fd, TCIOFLUSH);
  return true;
}

bool SerialPort::StartMonitor() {
  if (monitor_.joinable()) {
    if (monitorAlive_.load()) return true;
    StopMonitor();  // it ended by itself; collect it before starting anew
  }
  if (line_ < 0) return false;
  wakeUp_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeUp_ < 0) return false;
  shutdown_.store(false);
  monitorAlive_.store(true);
  try {
    monitor_ = std::thread(&SerialPort::MonitorThread, this);
  } catch (const std::system_error&) {
    monitorAlive_.store(false);
    ::close(wakeUp_);
    wakeUp_ = -1;
    return false;
  }
  return true;
}

void SerialPort::StopMonitor() {
  if (monitor_.joinable()) {
    shutdown_.store(true);
    const uint64_t one = 1;
    while (::write(wakeUp_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    monitor_.join();
  }
  if (wakeUp_ >= 0) {
    ::close(wakeUp_);
    wakeUp_ = -1;
  }
  shutdown_.store(false);
}

void SerialPort::CloseLine() {
  const std::lock_guard<std::mutex> lock(lineLock_);
  if (line_ < 0) return;
  // The exclusive mark stays on a tty that someone else still holds open;
  // take it off so the line can be opened again after us.
  ::ioctl(line_, TIOCNXCL);
  ::close(line_);
  line_ = -1;
  errorsCounted_ = false;
  errorsAtOpen_ = 0;
  errorsSeen_ = 0;
}

// Waits for bytes or for the shutdown event and hands every byte read, in
// order, to the owner. After a read, for as long as the owner's gather time
// asks, it waits only for the shutdown event and then reads what came
// meanwhile at once; only when nothing came does it wait on the line again.
// The line is only read here; the thread that opened it closes it, and only
// after this thread has ended.
void SerialPort::MonitorThread() {
  // Named for whoever looks at the process's threads (top -H, a profiler).
  ::pthread_setname_np(::pthread_self(), "serial monitor");
  const int line = line_;
  std::array<pollfd, 2> waits{{{line, POLLIN, 0}, {wakeUp_, POLLIN, 0}}};
  std::array<uint8_t, 4096> buffer{};
  // True when the owner's gather time has passed since the last read.
  const auto gathered = [this] {
    const std::chrono::milliseconds gather = owner_->GatherTime();
    if (gather.count() <= 0) return false;
    pollfd shutdown{wakeUp_, POLLIN, 0};
    return ::poll(&shutdown, 1, static_cast<int>(gather.count())) == 0;
  };
  bool gathering = false;
  while (!shutdown_.load()) {
    if (gathering) {
      const ssize_t got = ::read(line, buffer.data(), buffer.size());
      if (got > 0) {
        if (shutdown_.load()) break;
        owner_->SerialChars(buffer.data(), static_cast<std::size_t>(got), portNumber_);
        gathering = gathered();
        continue;
      }
      // Nothing came, or trouble that the wait below reports as such.
      gathering = false;
    }
    waits[0].revents = 0;
    waits[1].revents = 0;
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ReportPortError("poll()");
      break;
    }
    if (waits[1].revents != 0) break;

    bool readFailed = false;
    bool delivered = false;
    if ((waits[0].revents & POLLIN) != 0) {
      for (;;) {
        const ssize_t got = ::read(line, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got < 0) {
          ReportPortError("read()");
          readFailed = true;
          break;
        }
        if (got == 0) break;  // nothing more for now, or hung up (below)
        if (shutdown_.load()) {
          monitorAlive_.store(false);
          return;
        }
        owner_->SerialChars(buffer.data(), static_cast<std::size_t>(got), portNumber_);
        delivered = true;
        // A read that did not fill the buffer took what there was; the next
        // poll sees what comes after it.
        if (static_cast<std::size_t>(got) < buffer.size()) break;
      }
    }
    if (readFailed) break;
    // A tty that was hung up (device removed, other end of a pseudo-terminal
    // closed) stays so and would report itself readable forever.
    if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      ReportPortError("poll()", std::string(texts::Pc<texts::port_messages::kLineGone>));
      break;
    }
    gathering = delivered && gathered();
  }
  monitorAlive_.store(false);
}

bool SerialPort::Drain() {
  const std::lock_guard<std::mutex> lock(lineLock_);
  return line_ >= 0 && ::tcdrain(line_) == 0;
}

bool SerialPort::WriteByte(uint8_t byte) {
  std::string failure;
  {
    const std::lock_guard<std::mutex> lock(lineLock_);
    failure = WriteOne(line_, byte);
  }
  if (failure.empty()) return true;
  ReportPortError("write()", failure);
  return false;
}

uint64_t SerialPort::LineErrorCount() {
  const std::lock_guard<std::mutex> lock(lineLock_);
  if (!errorsCounted_ || line_ < 0) return 0;
  if (const std::optional<uint64_t> errors = DriverErrorCount(line_)) errorsSeen_ = *errors;
  return errorsSeen_ >= errorsAtOpen_ ? errorsSeen_ - errorsAtOpen_ : 0;
}

void SerialPort::ReportPortError(const char* operation) { ReportPortError(operation, SystemText(errno)); }

}  // namespace ferli
