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

void Require(bool condition, const char* text) {
  if (condition) return;
  std::fprintf(stderr, "serialport: assertion failed: %s\n", text);
  std::abort();
}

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
std::optional<StepFailure> ConfigureLine(HANDLE line, unsigned baud, char parity, unsigned databits,
                                         unsigned stopbits) {
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(line, &settings)) return StepFailure{"GetCommState()", SystemText(GetLastError())};
  const std::optional<BYTE> parityCode = ParityOf(parity);
  if (!parityCode || databits < 5 || databits > 8 || (stopbits != 1 && stopbits != 2)) {
    return StepFailure{"SetCommState()", "invalid format (parity " + std::string(1, parity) + ", " +
                                             std::to_string(databits) + " data bits, " + std::to_string(stopbits) +
                                             " stop bits)"};
  }
  settings.BaudRate = baud;
  settings.ByteSize = static_cast<BYTE>(databits);
  settings.Parity = *parityCode;
  settings.StopBits = stopbits == 2 ? TWOSTOPBITS : ONESTOPBIT;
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
  if (!SetCommState(line, &settings)) return StepFailure{"SetCommState()", SystemText(GetLastError())};
  DCB taken{};
  taken.DCBlength = sizeof taken;
  if (!GetCommState(line, &taken)) return StepFailure{"GetCommState()", SystemText(GetLastError())};
  if (taken.BaudRate != settings.BaudRate || taken.ByteSize != settings.ByteSize || taken.Parity != settings.Parity ||
      taken.StopBits != settings.StopBits) {
    return StepFailure{"SetCommState()", "the line did not take the settings " + std::to_string(baud) + " baud " +
                                             std::to_string(databits) + std::string(1, parity) +
                                             std::to_string(stopbits) + ", it reads back " +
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
  if (!SetCommTimeouts(line, &timeouts)) return StepFailure{"SetCommTimeouts()", SystemText(GetLastError())};
  if (!SetCommMask(line, EV_RXCHAR | EV_ERR | EV_BREAK))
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

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
  StopMonitor();
  CloseLine();
}

bool SerialPort::OpenPort(SerialPortOwner* pPortOwner, unsigned portnr, const std::string& device, unsigned baud,
                          char parity, unsigned databits, unsigned stopbits, uint32_t /*eventMask*/,
                          unsigned /*writeBufferSize*/) {
  Require(portnr > 0 && portnr < 5, "portnr > 0 && portnr < 5");
  Require(pPortOwner != nullptr, "pPortOwner != NULL");

  StopMonitor();
  CloseLine();
  m_pPortOwner = pPortOwner;
  m_portnr = portnr;
  m_szOpenError.clear();

  // No sharing: a COM port that another program holds refuses the open.
  const HANDLE line = CreateFileW(DeviceName(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
  if (line == INVALID_HANDLE_VALUE) {
    m_szOpenError = DescribeOpenFailure(device, GetLastError());
    return false;
  }
  {
    const std::lock_guard<std::mutex> lock(m_csPortLock);
    m_hComm = AsNumber(line);
    m_bErrorsCounted = false;  // the driver reports error kinds, not counts
    m_nErrorsAtOpen = 0;
    m_nErrorsSeen = 0;
  }
  if (const std::optional<StepFailure> failure = ConfigureLine(line, baud, parity, databits, stopbits)) {
    ReportPortError(failure->operation, failure->reason);
  }
  // Nothing from before this open counts: empty both directions.
  PurgeComm(line, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
  return true;
}

bool SerialPort::StartMonitor() {
  if (m_Thread.joinable()) {
    if (m_bThreadAlive.load()) return true;
    StopMonitor();
  }
  if (m_hComm == -1) return false;
  const HANDLE shutdown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (shutdown == nullptr) return false;
  m_hShutdownEvent = AsNumber(shutdown);
  m_bShutdown.store(false);
  m_bThreadAlive.store(true);
  try {
    m_Thread = std::thread(&SerialPort::MonitorThread, this);
  } catch (const std::system_error&) {
    m_bThreadAlive.store(false);
    CloseHandle(shutdown);
    m_hShutdownEvent = -1;
    return false;
  }
  return true;
}

void SerialPort::StopMonitor() {
  if (m_Thread.joinable()) {
    m_bShutdown.store(true);
    SetEvent(AsHandle(m_hShutdownEvent));
    m_Thread.join();
  }
  if (m_hShutdownEvent != -1) {
    CloseHandle(AsHandle(m_hShutdownEvent));
    m_hShutdownEvent = -1;
  }
  m_bShutdown.store(false);
}

void SerialPort::CloseLine() {
  const std::lock_guard<std::mutex> lock(m_csPortLock);
  if (m_hComm == -1) return;
  CloseHandle(AsHandle(m_hComm));
  m_hComm = -1;
  m_bErrorsCounted = false;
  m_nErrorsAtOpen = 0;
  m_nErrorsSeen = 0;
}

// Reads whatever has arrived and hands it, in order, to the owner; then
// waits for the next byte (WaitCommEvent), the shutdown event, or a
// twentieth of a second, after which it looks again: a byte that arrives
// between the read and the wait is never left lying.
void SerialPort::MonitorThread() {
  const HANDLE line = AsHandle(m_hComm);
  const HANDLE shutdown = AsHandle(m_hShutdownEvent);
  OVERLAPPED reading{};
  OVERLAPPED waiting{};
  reading.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  waiting.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (reading.hEvent == nullptr || waiting.hEvent == nullptr) {
    ReportPortError("CreateEvent()", SystemText(GetLastError()));
  }
  std::array<uint8_t, 4096> buffer{};
  while (reading.hEvent != nullptr && waiting.hEvent != nullptr && !m_bShutdown.load()) {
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
    if (m_bShutdown.load()) break;
    if (got > 0) {
      m_pPortOwner->SerialChars(buffer.data(), got, m_portnr);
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
  m_bThreadAlive.store(false);
}

bool SerialPort::Drain() {
  const std::lock_guard<std::mutex> lock(m_csPortLock);
  return m_hComm != -1 && FlushFileBuffers(AsHandle(m_hComm));
}

bool SerialPort::WriteByte(uint8_t byte) {
  std::string failure;
  {
    const std::lock_guard<std::mutex> lock(m_csPortLock);
    if (m_hComm == -1) {
      failure = "no line is open";
    } else {
      const HANDLE line = AsHandle(m_hComm);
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

void SerialPort::ReportPortError(const char* operation, const std::string& reason) {
  if (m_pPortOwner == nullptr) return;
  m_pPortOwner->ReportPortError("WARNING:  " + std::string(operation) + " Failed with the following error: \n" +
                                reason + "\nPort: " + std::to_string(m_portnr) + "\n");
}

}  // namespace ferli
