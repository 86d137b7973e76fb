// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "device_group.h"
#include "fill.h"
#include "program_texts.h"
#include "windows1252.h"

namespace ferli {

namespace {

namespace fs = std::filesystem;

// "ttyUSB12" → ("ttyUSB", 12) for the order of the list.
struct TtyName {
  std::string stem;
  long number = -1;
};

// Takes only a known stem followed by one to six digits: "ttyS4" gives ("ttyS", 4), while "ttyS"
// and "ttyUSB1a" give nothing. The limit of six keeps the number within a long.
std::optional<TtyName> SplitTty(const std::string& name) {
  for (const char* stem : {"ttyACM", "ttyUSB", "ttyS"}) {
    const std::string prefix(stem);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (digits.size() > 6) continue;
    return TtyName{prefix, std::strtol(digits.c_str(), nullptr, 10)};
  }
  return std::nullopt;
}

int StemRank(const std::string& stem) { return stem == "ttyACM" ? 0 : stem == "ttyUSB" ? 1 : 2; }

// A built-in line answers when the kernel found a UART for it: its type in
// sys is not 0 (unknown). Where sys does not say, the line answers when it
// opens as a terminal.
bool BuiltInLineAnswers(const fs::path& root, const std::string& name, const std::string& device) {
  std::ifstream type(root / "sys/class/tty" / name / "type");
  long value = 0;
  // A readable type decides alone, and the device is not opened. Only a missing or unreadable one
  // leads to the attempt below.
  if (type >> value) return value != 0;
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
  // becoming this process's controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EPERM;  // there, but not for this user
  termios settings{};
  const bool terminal = ::tcgetattr(fd, &settings) == 0;
  ::close(fd);
  return terminal;
}

void NoteAccess(SerialDevice& entry) {
  if (::access(entry.device.c_str(), R_OK | W_OK) == 0) return;
  // errno still holds the reason from access here. Other failures, such as a link whose device is
  // gone, leave the entry marked accessible.
  if (errno != EACCES && errno != EPERM) return;
  entry.accessible = false;
  entry.group = OwningGroup(entry.device).value_or("");
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const std::string& root) {
  const fs::path base(root);
  const fs::path dev = base / "dev";
  std::vector<SerialDevice> list;
  std::set<std::string> named;  // ttys that a by-id name stands for
  std::error_code error;

  std::vector<SerialDevice> byId;
  // With the error code, a missing by-id folder gives an empty loop instead of an exception. This
  // pass must come before the one over dev, which skips the ttys collected in named.
  for (const fs::directory_entry& entry : fs::directory_iterator(dev / "serial/by-id", error)) {
    std::error_code linkError;
    const fs::path target = fs::read_symlink(entry.path(), linkError);
    // A relative link counts from its own folder: "../../ttyUSB0" in /dev/serial/by-id becomes
    // /dev/ttyUSB0 once normalized. An entry that cannot be read as a link stands for itself.
    fs::path device = linkError ? entry.path() : target.is_absolute() ? target : entry.path().parent_path() / target;
    // The normalized text is what the pass over dev compares with its own paths; with the ".."
    // parts left in, the tty would be listed twice.
    device = device.lexically_normal();
    SerialDevice item;
    item.path = entry.path().string();
    item.device = device.string();
    item.name = entry.path().filename().string();
    named.insert(item.device);
    byId.push_back(std::move(item));
  }
  std::sort(byId.begin(), byId.end(), [](const SerialDevice& a, const SerialDevice& b) { return a.name < b.name; });
  list = std::move(byId);

  std::vector<std::pair<TtyName, std::string>> ttys;
  for (const fs::directory_entry& entry : fs::directory_iterator(dev, error)) {
    const std::string name = entry.path().filename().string();
    const std::optional<TtyName> tty = SplitTty(name);
    if (!tty || named.count(entry.path().string()) != 0) continue;
    // Only ttyS names are probed; ttyUSB and ttyACM entries are listed as found.
    if (tty->stem == "ttyS" && !BuiltInLineAnswers(base, name, entry.path().string())) continue;
    ttys.emplace_back(*tty, entry.path().string());
  }
  // The numbers are compared as numbers, so ttyUSB2 comes before ttyUSB10.
  std::sort(ttys.begin(), ttys.end(), [](const auto& a, const auto& b) {
    if (a.first.stem != b.first.stem) return StemRank(a.first.stem) < StemRank(b.first.stem);
    return a.first.number < b.first.number;
  });
  for (const auto& [tty, path] : ttys) {
    SerialDevice item;
    item.path = path;
    item.device = path;
    list.push_back(std::move(item));
  }
  for (SerialDevice& entry : list) NoteAccess(entry);
  return list;
}

// Gives lines only when the device exists and access fails for lack of permission; a missing
// device or another error gives none, as joining a group would not help there.
std::vector<std::string> PermissionHint(const std::string& device) {
  if (::access(device.c_str(), F_OK) != 0) return {};
  if (::access(device.c_str(), R_OK | W_OK) == 0) return {};
  if (errno != EACCES && errno != EPERM) return {};
  return JoinGroupHint(device, OwningGroup(device).value_or(""));
}

std::vector<std::string> JoinGroupHint(const std::string& device, const std::string& group) {
  const std::string name = group.empty() ? "dialout" : group;
  std::vector<std::string> lines;
  for (const std::string_view line : texts::PcLines<texts::port_access::kJoinGroup>)
    lines.push_back(texts::Fill(line, {{"device", device}, {"group", name}}));
  return lines;
}

}  // namespace ferli
