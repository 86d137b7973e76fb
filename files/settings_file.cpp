// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32
#include "win32_text.h"
#endif
#include "settings_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "device_text.h"
#include "durable_file.h"
#include "fill.h"
#include "pc_text.h"
#include "printer.h"
#include "program_texts.h"
#include "programming_accessors.h"
#include "programming_file.h"
#include "windows1252.h"

namespace ferli {

namespace {

bool gRestoreJournal = false;

enum class Key : uint8_t {
  Centre,
  HideFer,
  HideTst,
  NoCsv,
  PrintToFile,
  Restore,
  Landlord1,
  Landlord2,
  Landlord3,
  Folder,
  CopyFolder,
  Com1,
  Com2,
  Com3,
  Com4,
};

// A line belongs to the first of these keys that it contains anywhere.
struct KeyName {
  const char* text;
  Key key;
};
// clang-format off
constexpr KeyName kKeys[] = {
    {"ZENTRIEREN=", Key::Centre},        {"LOESCHE_FER=", Key::HideFer},
    {"LOESCHE_TST=", Key::HideTst},      {"LOESCHE_CSV=", Key::NoCsv},
    {"DRUCKEN_IN_DATEI=", Key::PrintToFile}, {"RESTAURIEREN=", Key::Restore},
    {"VERM_TEXT_1=", Key::Landlord1},    {"VERM_TEXT_2=", Key::Landlord2},
    {"VERM_TEXT_3=", Key::Landlord3},    {"GOBD_PFAD=", Key::Folder},
    {"GOBD_SICHERUNG=", Key::CopyFolder},
    {"COM1=", Key::Com1},                {"COM2=", Key::Com2},
    {"COM3=", Key::Com3},                {"COM4=", Key::Com4},
};
// clang-format on

// The value: behind the first "=", up to the first CR or LF.
std::string_view ValueOf(std::string_view line) {
  std::string_view value = line.substr(line.find('=') + 1);
  return value.substr(0, value.find_first_of("\r\n"));
}

// A line's text in UTF-8: as it stands where its bytes are valid UTF-8,
// else read as Windows-1252, as a file carried over from Windows is.
std::string LineInUtf8(std::string_view line) {
  return IsValidUtf8(line) ? std::string(line) : Windows1252ToUtf8(line);
}

// A character left out of a landlord text, as the notice names it.
std::string NamedChar(char32_t c, std::optional<char> pc) {
  if (pc && static_cast<uint8_t>(*pc) >= 0x20 && *pc != 0x7F) return std::string(1, *pc);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

// A landlord text from its UTF-8 value: the PC characters that the register
// can hold, at most 27. The others are left out and named in a notice.
void SetLandlordText(std::array<char, kLandlordTextSize>& field, std::string_view value, std::string_view key,
                     std::vector<std::string>& notices) {
  field.fill(0);
  std::size_t kept = 0;
  std::string leftOut;
  for (std::size_t at = 0; at < value.size() && kept < field.size() - 1;) {
    const std::optional<char32_t> c = NextUtf8CodePoint(value, at);  // the value is valid UTF-8
    const std::optional<char> pc = c ? Windows1252Of(*c) : std::nullopt;
    if (pc && IsDeviceChar(ToDeviceChar(static_cast<uint8_t>(*pc)))) {
      field[kept++] = *pc;
    } else if (c) {
      if (!leftOut.empty()) leftOut += ' ';
      leftOut += NamedChar(*c, pc);
    }
  }
  if (leftOut.empty()) return;
  for (const std::string_view line : texts::PcLines<texts::file_problems::kLandlordCharactersLeftOut>)
    notices.push_back(texts::Fill(line, {{"key", key}, {"characters", leftOut}}));
}

// Leaving characters out can join what is left into the text of a key that
// is tested before the text's own; written back, the line would then belong
// to that key. The text ends before it.
void EndBeforeEarlierKeys(std::array<char, kLandlordTextSize>& field, const KeyName& own) {
  const std::string_view text(field.data());
  std::size_t end = text.size();
  for (const KeyName* earlier = kKeys; earlier != &own; ++earlier) end = std::min(end, text.find(earlier->text));
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(end), field.end(), '\0');
}

void TakeLine(std::string_view rawLine, ProgramSettings& settings, std::vector<std::string>& notices) {
  const std::string text = LineInUtf8(rawLine);
  const std::string_view line = text;
  for (const KeyName& name : kKeys) {
    if (line.find(name.text) == std::string_view::npos) continue;
    const bool yes = line.find("JA") != std::string_view::npos;
    switch (name.key) {
      case Key::Centre: settings.centreHeadings = settings.centreHeadings || yes; break;
      case Key::HideFer: settings.hideProgrammingFiles = settings.hideProgrammingFiles || yes; break;
      case Key::HideTst: settings.hideMacroFiles = settings.hideMacroFiles || yes; break;
      case Key::NoCsv: settings.noCsvBesideSaved = settings.noCsvBesideSaved || yes; break;
      case Key::PrintToFile: settings.printToFile = settings.printToFile || yes; break;
      case Key::Restore: settings.restoreJournal = settings.restoreJournal || yes; break;
      case Key::Landlord1:
      case Key::Landlord2:
      case Key::Landlord3: {
        const std::string_view key(name.text, std::strlen(name.text) - 1);  // without the "="
        auto& field =
            settings.landlordTexts[static_cast<std::size_t>(name.key) - static_cast<std::size_t>(Key::Landlord1)];
        SetLandlordText(field, ValueOf(line), key, notices);
        EndBeforeEarlierKeys(field, name);
        break;
      }
      case Key::Folder: settings.readoutFolder = ValueOf(line); break;
      case Key::CopyFolder: settings.copyFolder = ValueOf(line); break;
      case Key::Com1:
      case Key::Com2:
      case Key::Com3:
      case Key::Com4: {
        const auto index = static_cast<unsigned>(name.key) - static_cast<unsigned>(Key::Com1);
        const std::string_view device = ValueOf(line);
        settings.serialDevices[index] = device.empty() ? DefaultSerialDevice(index) : std::string(device);
        break;
      }
    }
    return;
  }
}

// A text field as it is written: up to its NUL, and never across a line end,
// so that no value can start a line of its own.
std::string_view WrittenText(std::string_view text) {
  return text.substr(0, text.find_first_of(std::string_view("\0\r\n", 3)));
}

// A landlord text in UTF-8. After a load it holds register text, whose
// umlauts are written as the PC letters they stand for.
std::string WrittenLandlordText(const std::array<char, kLandlordTextSize>& field) {
  std::string pc(WrittenText(std::string_view(field.data(), field.size())));
  for (char& c : pc) c = static_cast<char>(DeviceToPcChar(static_cast<uint8_t>(c)));
  return Windows1252ToUtf8(pc);
}

void AddLine(std::string& file, std::string_view key, std::string_view value) {
  file.append(key);
  file.append(value);
  file.append("\r\n");
}

std::string_view YesNo(bool on) { return on ? "JA" : "NEIN"; }

// Creates the folder and every missing folder above it.
bool MakeFolders(const std::string& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  const std::string parent = FolderOf(folder);
  if (parent != folder && !MakeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0) return home;
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return ".";
}

}  // namespace

std::string DefaultSerialDevice(unsigned index) { return "/dev/ttyS" + std::to_string(index); }

bool ReadSettings(const std::string& path, ProgramSettings& settings, std::vector<std::string>& notices) {
  settings = ProgramSettings{};
  std::vector<uint8_t> bytes;
  if (const FileReading read = ReadRegularFile(path, bytes, kSettingsFileLimit); read != FileReading::kRead) {
    // A missing file is the first start; anything else is told.
    if (read == FileReading::kNotRegular) {
      notices.push_back(
          texts::Fill(texts::Pc<texts::file_problems::kSettingsUnreadable>, {{"path", Utf8ToWindows1252(path)}}));
      notices.push_back(ReadingProblemText(read, 0));
    }
    return false;
  }
  // Lines of any length, so that no folder is ever cut. A line's text ends
  // at its first NUL, as a C text does.
  const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t at = 0; at < file.size();) {
    std::string_view line = file.substr(at);
    if (const std::size_t end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end + 1);
    at += line.size();
    TakeLine(line.substr(0, line.find('\0')), settings, notices);
  }
  CompleteReadoutFolder(settings.readoutFolder);
  return true;
}

void CompleteReadoutFolder(std::string& folder) {
  if (folder.empty()) {
    folder = "./";
  } else if (folder.back() != '/') {
    folder += '/';
  }
}

int WriteSettings(const std::string& path, ProgramSettings& settings) {
  std::string file;
  AddLine(file, "ZENTRIEREN=", YesNo(settings.centreHeadings));
  AddLine(file, "LOESCHE_FER=", YesNo(settings.hideProgrammingFiles));
  AddLine(file, "LOESCHE_TST=", YesNo(settings.hideMacroFiles));
  AddLine(file, "LOESCHE_CSV=", YesNo(settings.noCsvBesideSaved));
  AddLine(file, "DRUCKEN_IN_DATEI=", YesNo(settings.printToFile));
  const char* const landlordKeys[] = {"VERM_TEXT_1=", "VERM_TEXT_2=", "VERM_TEXT_3="};
  for (std::size_t k = 0; k < 3; ++k) {
    AddLine(file, landlordKeys[k], WrittenLandlordText(settings.landlordTexts[k]));
  }
  AddLine(file, "GOBD_PFAD=", WrittenText(settings.readoutFolder));
  if (!settings.copyFolder.empty()) AddLine(file, "GOBD_SICHERUNG=", WrittenText(settings.copyFolder));
  for (unsigned n = 0; n < kSerialPorts; ++n) {
    if (settings.serialDevices[n] == DefaultSerialDevice(n)) continue;
    AddLine(file, "COM" + std::to_string(n + 1) + "=", WrittenText(settings.serialDevices[n]));
  }
  const bool written = MakeFolders(FolderOf(path)) && ReplaceFileAtomically(path, file);
  for (auto& text : settings.landlordTexts) ToDeviceText(reinterpret_cast<uint8_t*>(text.data()), text.size());
  return written ? 0 : 1;
}

void ApplyLandlordTexts(ProgramSettings& settings) {
  for (unsigned k = 0; k < 3; ++k) {
    auto& text = settings.landlordTexts[k];
    text.back() = 0;
    ToDeviceText(reinterpret_cast<uint8_t*>(text.data()), text.size());
    std::memcpy(LandlordText(k), text.data(), text.size());
  }
}

void SwitchOnStartOptions(const ProgramSettings& settings) {
  if (settings.printToFile) SetPrintToFile(true);
  if (settings.restoreJournal) SetRestoreJournalOption(true);
}

bool RestoreJournalOption() { return gRestoreJournal; }
void SetRestoreJournalOption(bool on) { gRestoreJournal = on; }

std::string RunningProgramPath() {
  std::string path(4096, '\0');
  const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(size));
  return path;
}

std::string DefaultSettingsPath(const std::string& programPath) {
  if (!programPath.empty() && ::faccessat(AT_FDCWD, FolderOf(programPath).c_str(), W_OK, AT_EACCESS) == 0)
    return programPath + ".ini";
#ifdef _WIN32
  // Windows programs keep their settings in the user's application data.
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr && appData[0] != 0)
    return platform::Utf8FromWide(appData) + "\\ferlidanti\\ferlidanti.ini";
#endif
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string base =
      configHome != nullptr && configHome[0] == '/' ? std::string(configHome) : HomeFolder() + "/.config";
  return base + "/ferlidanti/ferlidanti.ini";
}

}  // namespace ferli
