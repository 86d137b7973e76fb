// SPDX-License-Identifier: GPL-3.0-or-later
// Keystroke macro files (".tst"): each byte is one register key code. The PC
// programs a real register by typing such a file on its keys, and the same
// files can be played on the simulated register.
//
// In a macro file "\r\n" separates lines, "$" ends a keystroke transfer and
// "#" opens and closes a comment. Played on the simulated register only the
// register's key codes count (see IsMacroChar); every other byte is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer_protocol.h"

namespace ferli {

inline constexpr uint8_t kMacroComment = '#';

// The byte itself when it counts as a key when a file is played: ".", "/",
// the digits, "A" to "^", "a" to "x" and "#"; 0 for every other byte.
uint8_t IsMacroChar(uint8_t c);

// The keys that type a register text (register character set) in the text
// entry of the register: blank is the bar key, the umlauts are their keys,
// ß, "Y" and the symbols are the shift key followed by the key that carries
// them; "A" to "Z", the digits and "." are their own keys. Any other byte
// cannot be typed (a "$" would end the transfer, a lower-case letter is a
// function key): it is left out and, when leftOut is given, appended to it.
// The text ends at its first NUL or at the end of the view. The result is at
// most twice as long as the text.
std::string EncodeMacroText(std::string_view text, std::string* leftOut = nullptr);

// The macro file that belongs to a file: the part of the file name from its
// first "." on becomes ".tst"; points in the folder names stay. A file name
// without a point gets ".tst" added, so the macro never replaces the file.
std::string MacroPathFor(const std::string& path);

// The programming macro of the simulated register: the keys that clear a
// real register and program it with the articles, operators, texts and
// settings of this one. Lines end in "\r\n"; the last line is "$", and no
// other byte of the file is a "$". What the register's dialogues would not
// take (a character its text entry cannot type, a price it refuses, an
// article without a price 1) is left out, so that no answer lands on the
// wrong prompt; each omission is named by a notice line (PC character set)
// appended to notices when given.
std::string BuildProgrammingMacro(std::vector<std::string>* notices = nullptr);

// Writes BuildProgrammingMacro() to path, replacing an old file only once
// the new one is complete. False when anything of it fails.
bool WriteProgrammingMacro(const std::string& path, std::vector<std::string>* notices = nullptr);

// The longest macro file that is read, played or sent. The programming
// macro of a fully programmed register has a few thousand keys; a file
// longer than this is no keystroke macro, and a source without end (a
// device, an endless pipe) ends here with an error.
inline constexpr std::size_t kMacroFileLimit = 65536;

// Why a file cannot be typed on a register as a keystroke macro.
enum class MacroFileProblem {
  kNone,
  kUnreadable,       // missing, no read permission
  kNotRegular,       // a folder, a device, a pipe or a socket: not waited for
  kProgrammingData,  // a programming-data file by its name (".fer")
  kReadout,          // a readout by its name (".GOBD")
  kNotKeys,          // a byte that no macro holds: NUL or another control byte
  kTooLong,          // longer than kMacroFileLimit
};

struct MacroFileCheck {
  MacroFileProblem problem = MacroFileProblem::kNone;
  uint64_t offset = 0;  // kNotKeys: the first such byte
  uint8_t byte = 0;
};

// A macro is text: register keys, line ends, "$" and comments, at most
// kMacroFileLimit bytes of it. Only a regular file is read, and it is opened
// without blocking, so a pipe or a device is refused at once.
MacroFileCheck CheckMacroFile(const std::string& path);

// The same check, and the file's bytes when it passes.
MacroFileCheck ReadMacroFile(const std::string& path, std::vector<uint8_t>& bytes);

// The check of the bytes themselves (length and bytes), for a macro read
// elsewhere: a pipe read with ReadStream up to kMacroFileLimit.
MacroFileCheck CheckMacroBytes(const std::vector<uint8_t>& bytes);

// Plays a macro file that passes CheckMacroFile: playKey is called with
// every byte that counts as a key (IsMacroChar), outside comments. False,
// and nothing played, when the file does not pass.
bool PlayMacroFile(const std::string& path, const std::function<void(uint8_t)>& playKey);

// Plays macro bytes that passed CheckMacroBytes.
void PlayMacroBytes(const std::vector<uint8_t>& bytes, const std::function<void(uint8_t)>& playKey);

}  // namespace ferli
