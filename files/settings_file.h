// SPDX-License-Identifier: GPL-3.0-or-later
// The program's settings file, which the window and the console both read:
// a text file of "KEY=value" lines beside the program (or in the user's
// configuration folder), written in UTF-8 with CR LF and read with LF or
// CR LF; a line that is no UTF-8 is read as Windows-1252, as a file from
// Windows is. Flags are "JA" and "NEIN".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace ferli {

inline constexpr std::size_t kLandlordTextSize = 28;        // 27 characters + NUL
inline constexpr std::size_t kSettingsFileLimit = 1 << 20;  // bytes read at most
inline constexpr unsigned kSerialPorts = 4;                 // COM1..COM4

// The serial device of COMn (index n - 1): /dev/ttyS0 .. /dev/ttyS3.
std::string DefaultSerialDevice(unsigned index);

struct ProgramSettings {
  bool centreHeadings = false;        // ZENTRIEREN
  bool hideProgrammingFiles = false;  // LOESCHE_FER
  bool hideMacroFiles = false;        // LOESCHE_TST
  bool noCsvBesideSaved = false;      // LOESCHE_CSV
  bool restoreJournal = false;        // RESTAURIEREN (read, never written)
  bool printToFile = false;           // DRUCKEN_IN_DATEI
  // VERM_TEXT_1..3: PC text as typed until a load or a write converts it in
  // place into the register's character set.
  std::array<std::array<char, kLandlordTextSize>, 3> landlordTexts{};
  // GOBD_PFAD: a path of any length, in the bytes the system names it by
  // (UTF-8); after the folder completion it ends in "/". Empty means the
  // current directory.
  std::string readoutFolder;
  // GOBD_SICHERUNG: the folder that gets a second copy of every stored
  // readout (UTF-8, as given); empty means none. Written only when set.
  std::string copyFolder;
  // COM1..COM4; written only where they differ from the default.
  std::array<std::string, kSerialPorts> serialDevices{DefaultSerialDevice(0), DefaultSerialDevice(1),
                                                      DefaultSerialDevice(2), DefaultSerialDevice(3)};

  bool operator==(const ProgramSettings&) const = default;
};

// Reads the settings file into settings, which first gets the defaults. A
// file that cannot be read leaves the defaults (readout folder empty) and
// returns false; one that is no regular file (a pipe, a device) is not
// waited for, and notices get two lines that say so. The readout folder is
// then completed. A landlord text keeps
// at most 27 characters that the register can hold; the lines of a notice
// naming the key of every text that lost characters are appended to notices.
bool ReadSettings(const std::string& path, ProgramSettings& settings, std::vector<std::string>& notices);

// Folder completion: empty becomes "./"; a folder not ending in "/" gets one.
// The folder is never cut, whatever its length.
void CompleteReadoutFolder(std::string& folder);

// Writes the settings file (a missing folder is created) and then converts
// the landlord texts in place into the register's character set. The texts
// are written in UTF-8, a register text's umlauts as their PC letters. 0 on
// success, 1 when the file could not be written (the old one then stays).
int WriteSettings(const std::string& path, ProgramSettings& settings);

// Converts the landlord texts in place and copies them into the register's
// LandlordTexts (WorkingSet; the caller saves), as every load and every
// options save does.
void ApplyLandlordTexts(ProgramSettings& settings);

// The options that a settings file switches on for the whole run: print to
// file and the restore option. Nothing here switches them off.
void SwitchOnStartOptions(const ProgramSettings& settings);
// The process-wide restore option: readout conversion and evaluation take
// all journal records.
bool RestoreJournalOption();
void SetRestoreJournalOption(bool on);

// "<program file>.ini" beside the program when its folder is writable, else
// $XDG_CONFIG_HOME/ferlidanti/ferlidanti.ini ($HOME/.config when
// XDG_CONFIG_HOME is unset or not absolute). programPath is the program's
// own absolute path.
std::string DefaultSettingsPath(const std::string& programPath);

// The running program's own absolute path; empty when the system does not
// tell.
std::string RunningProgramPath();

}  // namespace ferli
