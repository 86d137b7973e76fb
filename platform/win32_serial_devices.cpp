// SPDX-License-Identifier: GPL-3.0-or-later
// The serial lines of serial_devices.h on Windows: the COM ports the
// registry's SERIALCOMM key lists, in their numbers' order. Windows needs no
// group membership for them, so there are no permission hints.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "serial_devices.h"
#include "win32_text.h"

namespace ferli {

namespace {

unsigned PortNumber(const std::string& name) {
  unsigned number = 0;
  for (const char c : name) {
    if (c >= '0' && c <= '9') number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const std::string&) {
  std::vector<SerialDevice> devices;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return devices;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = sizeof name / sizeof name[0];
    wchar_t value[256];
    DWORD valueBytes = sizeof value;
    DWORD type = 0;
    const LONG result =
        RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueBytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    const std::size_t length = std::min<std::size_t>(valueBytes / sizeof(wchar_t), sizeof value / sizeof value[0]);
    std::wstring port(value, length);
    while (!port.empty() && port.back() == L'\0') port.pop_back();
    SerialDevice device;
    device.path = platform::Utf8FromWide(port);
    device.device = device.path;
    devices.push_back(device);
  }
  RegCloseKey(key);
  std::sort(devices.begin(), devices.end(),
            [](const SerialDevice& a, const SerialDevice& b) { return PortNumber(a.path) < PortNumber(b.path); });
  return devices;
}

std::vector<std::string> PermissionHint(const std::string&) { return {}; }
std::vector<std::string> JoinGroupHint(const std::string&, const std::string&) { return {}; }

}  // namespace ferli
