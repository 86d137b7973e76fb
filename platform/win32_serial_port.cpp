// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line of serial_port.h on Windows: CreateFileW on the COM port,
// the format through the DCB, overlapped reads in the monitor thread that
// also wait for the shutdown event, and writes with a one-second limit.
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "serial_port.h"
#include "win32_text.h"

namespace ferli {

namespace {

// The port keeps its handles in the descriptor fields of serial_port.h: Win32
// handles have 32 significant bits, and -1 stands for none on both sides.
int AsNumber(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }
HANDLE AsHandle(int number) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(number)); }

std::string SystemText(DWORD error) { return platform::SystemMessage(error); }

// "COM1" opens as "\\.\COM1", so that COM10 and above open too.
std::wstring DeviceName(const std::string& device) {
  const std::wstring wide = platform::WideFromUtf8(device);
  if (wide.starts_with(L"\\\\")) return wide;
  return L"\\\\.\\" + wide;
}

std::string DescribeOpenFailure(const std::string& device, DWORD error) {
  std::string text = device + ": " + SystemText(error);
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    text += " (the line is in use by another program)";
  } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    text += " (no such COM port)";
  }
  return text;
}

std::optional<BYTE> ParityOf(char parity) {
  switch (parity) {
    case 'N':
    case 'n': return NOPARITY;
    case 'E':
    case 'e': return EVENPARITY;
    case 'O':
    case 'o': return ODDPARITY;
    case 'M':
    case 'm': return MARKPARITY;
    case 'S':
    case 's': return SPACEPARITY;
    default: return std::nullopt;
  }
}

struct StepFailure {
  const char* operation;
  std::string reason;
};

// Raw bytes at the rate and format asked for, no flow control; read back
// and compared, as a driver may keep part of the settings.
std::optional<StepFailure> ConfigureLine(HANDLE handle, const SerialLineSettings& line) {
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(handle, &settings)) return StepFailure{"GetCommState()", SystemText(GetLastError())};
  const std::optional<BYTE> parityCode = ParityOf(line.parity);
  if (!parityCode || line.dataBits < 5 || line.dataBits > 8 || (line.stopBits != 1 && line.stopBits != 2)) {
    return StepFailure{"SetCommState()", "invalid format (parity " + std::string(1, line.parity) + ", " +
                                             std::to_string(line.dataBits) + " data bits, " +
                                             std::to_string(line.stopBits) + " stop bits)"};
  }
  settings.BaudRate = line.baud;
  settings.ByteSize = static_cast<BYTE>(line.dataBits);
  settings.Parity = *parityCode;
  settings.StopBits = line.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  settings.fBinary = TRUE;
  settings.fParity = *parityCode != NOPARITY;
  settings.fOutxCtsFlow = FALSE;
  settings.fOutxDsrFlow = FALSE;
  settings.fDtrControl = DTR_CONTROL_ENABLE;
  settings.fDsrSensitivity = FALSE;
  settings.fTXContinueOnXoff = TRUE;
  settings.fOutX = FALSE;
  settings.fInX = FALSE;
  settings.fErrorChar = FALSE;
  settings.fNull = FALSE;
  settings.fRtsControl = RTS_CONTROL_ENABLE;
  settings.fAbortOnError = FALSE;
  if (!SetCommState(handle, &settings)) return StepFailure{"SetCommState()", SystemText(GetLastError())};
  DCB taken{};
  taken.DCBlength = sizeof taken;
  if (!GetCommState(handle, &taken)) return StepFailure{"GetCommState()", SystemText(GetLastError())};
  if (taken.BaudRate != settings.BaudRate || taken.ByteSize != settings.ByteSize || taken.Parity != settings.Parity ||
      taken.StopBits != settings.StopBits) {
    return StepFailure{"SetCommState()", "the line did not take the settings " + std::to_string(line.baud) + " baud " +
                                             std::to_string(line.dataBits) + std::string(1, line.parity) +
                                             std::to_string(line.stopBits) + ", it reads back " +
                                             std::to_string(taken.BaudRate) + " baud"};
  }
  // A read returns at once with what has arrived; the monitor thread waits
  // for the next byte with WaitCommEvent.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 1000;
  if (!SetCommTimeouts(handle, &timeouts)) return StepFailure{"SetCommTimeouts()", SystemText(GetLastError())};
  if (!SetCommMask(handle, EV_RXCHAR | EV_ERR | EV_BREAK))
    return StepFailure{"SetCommMask()", SystemText(GetLastError())};
  return std::nullopt;
}

// Waits for an overlapped operation, at most milliseconds (INFINITE: as long
// as it takes); a second event, when given, ends the wait early. Returns the
// bytes moved, or nullopt with error set (WAIT_TIMEOUT on time-out,
// ERROR_CANCELLED when the other event came).
std::optional<DWORD> Finish(HANDLE line, OVERLAPPED& operation, DWORD milliseconds, HANDLE other, DWORD& error) {
  const HANDLE waits[2] = {operation.hEvent, other};
  const DWORD count = other != nullptr ? 2 : 1;
  const DWORD waited = WaitForMultipleObjects(count, waits, FALSE, milliseconds);
  if (waited != WAIT_OBJECT_0) {
    CancelIo(line);
    DWORD ignored = 0;
    GetOverlappedResult(line, &operation, &ignored, TRUE);
    error = waited == WAIT_TIMEOUT ? WAIT_TIMEOUT : ERROR_CANCELLED;
    return std::nullopt;
  }
  DWORD moved = 0;
  if (!GetOverlappedResult(line, &operation, &moved, FALSE)) {
    error = GetLastError();
    return std::nullopt;
  }
  return moved;
}

}  // namespace

std::optional<std::string> OwningGroup(const std::string&) { return std::nullopt; }

bool SerialPort::OpenPort(SerialPortOwner* owner, unsigned portNumber, const SerialLineSettings& line) {
  BeginOpen(owner, portNumber);

  // No sharing: a COM port that another program holds refuses the open.
  const HANDLE handle = CreateFileW(DeviceName(line.device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    openError_ = DescribeOpenFailure(line.device, GetLastError());
    return false;
  }
  {
    const std::lock_guard<std::mutex> lock(lineLock_);
    line_ = AsNumber(handle);
    errorsCounted_ = false;  // the driver reports error kinds, not counts
    errorsAtOpen_ = 0;
    errorsSeen_ = 0;
  }
  if (const std::optional<StepFailure> failure = ConfigureLine(handle, line)) {
    ReportPortError(failure->operation, failure->reason);
  }
  // Nothing from before this open counts: empty both directions.
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
  return true;
}

bool SerialPort::StartMonitor() {
  if (monitor_.joinable()) {
    if (monitorAlive_.load()) return true;
    StopMonitor();
  }
  if (line_ == -1) return false;
  const HANDLE shutdown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (shutdown == nullptr) return false;
  wakeUp_ = AsNumber(shutdown);
  shutdown_.store(false);
  monitorAlive_.store(true);
  try {
    monitor_ = std::thread(&SerialPort::MonitorThread, this);
  } catch (const std::system_error&) {
    monitorAlive_.store(false);
    CloseHandle(shutdown);
    wakeUp_ = -1;
    return false;
  }
  return true;
}

void SerialPort::StopMonitor() {
  if (monitor_.joinable()) {
    shutdown_.store(true);
    SetEvent(AsHandle(wakeUp_));
    monitor_.join();
  }
  if (wakeUp_ != -1) {
    CloseHandle(AsHandle(wakeUp_));
    wakeUp_ = -1;
  }
  shutdown_.store(false);
}

void SerialPort::CloseLine() {
  const std::lock_guard<std::mutex> lock(lineLock_);
  if (line_ == -1) return;
  CloseHandle(AsHandle(line_));
  line_ = -1;
  errorsCounted_ = false;
  errorsAtOpen_ = 0;
  errorsSeen_ = 0;
}

// Reads whatever has arrived and hands it, in order, to the owner; then
// waits for the next byte (WaitCommEvent), the shutdown event, or a
// twentieth of a second, after which it looks again: a byte that arrives
// between the read and the wait is never left lying.
void SerialPort::MonitorThread() {
  const HANDLE line = AsHandle(line_);
  const HANDLE shutdown = AsHandle(wakeUp_);
  OVERLAPPED reading{};
  OVERLAPPED waiting{};
  reading.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  waiting.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (reading.hEvent == nullptr || waiting.hEvent == nullptr) {
    ReportPortError("CreateEvent()", SystemText(GetLastError()));
  }
  std::array<uint8_t, 4096> buffer{};
  while (reading.hEvent != nullptr && waiting.hEvent != nullptr && !shutdown_.load()) {
    ResetEvent(reading.hEvent);
    DWORD got = 0;
    if (!ReadFile(line, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &reading)) {
      DWORD error = GetLastError();
      std::optional<DWORD> finished;
      if (error == ERROR_IO_PENDING) finished = Finish(line, reading, INFINITE, shutdown, error);
      if (!finished) {
        if (error != ERROR_CANCELLED) ReportPortError("read()", SystemText(error));
        break;
      }
      got = *finished;
    }
    if (shutdown_.load()) break;
    if (got > 0) {
      owner_->SerialChars(buffer.data(), got, portNumber_);
      continue;  // there may be more
    }
    ResetEvent(waiting.hEvent);
    DWORD events = 0;
    if (!WaitCommEvent(line, &events, &waiting)) {
      DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) {
        ReportPortError("WaitCommEvent()", SystemText(error));
        break;
      }
      if (!Finish(line, waiting, 50, shutdown, error) && error == ERROR_CANCELLED) break;
    }
  }
  if (reading.hEvent != nullptr) CloseHandle(reading.hEvent);
  if (waiting.hEvent != nullptr) CloseHandle(waiting.hEvent);
  monitorAlive_.store(false);
}

bool SerialPort::Drain() {
  const std::lock_guard<std::mutex> lock(lineLock_);
  return line_ != -1 && FlushFileBuffers(AsHandle(line_));
}

bool SerialPort::WriteByte(uint8_t byte) {
  std::string failure;
  {
    const std::lock_guard<std::mutex> lock(lineLock_);
    if (line_ == -1) {
      failure = "no line is open";
    } else {
      const HANDLE line = AsHandle(line_);
      OVERLAPPED writing{};
      writing.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      DWORD written = 0;
      if (writing.hEvent == nullptr) {
        failure = SystemText(GetLastError());
      } else if (!WriteFile(line, &byte, 1, &written, &writing)) {
        DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) {
          failure = SystemText(error);
        } else if (const std::optional<DWORD> done = Finish(line, writing, 1000, nullptr, error)) {
          written = *done;
        } else {
          failure = error == WAIT_TIMEOUT ? "the line took no byte for a second" : SystemText(error);
        }
      }
      if (failure.empty() && written != 1) failure = "the line took no byte for a second";
      if (writing.hEvent != nullptr) CloseHandle(writing.hEvent);
    }
  }
  if (failure.empty()) return true;
  ReportPortError("write()", failure);
  return false;
}

uint64_t SerialPort::LineErrorCount() { return 0; }

void SerialPort::ReportPortError(const char* operation) { ReportPortError(operation, SystemText(GetLastError())); }

}  // namespace ferli
