// SPDX-License-Identifier: GPL-3.0-or-later
// Key strings as the console register takes them: each byte is a register
// key code; tokens in braces are steps of their own:
//   {K n}     present operator key n
//   {T n}     n seconds pass
//   {P code}  a PC key code, decimal or 0x hex, as a click or typed key
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferli {

struct KeyStep {
  enum class Kind { KeyCode, OperatorKey, Seconds, PcKey };
  Kind kind = Kind::KeyCode;
  uint32_t value = 0;
  std::string token;         // the step as it was written
  std::size_t position = 0;  // of its first byte in the key string, from 1
};

inline constexpr uint32_t kMostSecondsPerStep = 1000000;
// A step in braces longer than this is taken for one that never ends.
inline constexpr std::size_t kLongestBraceStep = 64;

// True for the codes that are keys of the register (or the console's
// operator, service and paper keys); any other byte does nothing there.
bool IsRegisterKeyCode(uint8_t code);

// Reads a key string that comes in pieces (the arguments of a command line,
// the blocks of a file) one step at a time. It keeps only the piece it is
// reading and an unfinished step in braces, so a key string of any length
// runs in the same memory.
class KeyScriptReader {
 public:
  // Line ends between the keys are skipped (a key file); else they are keys.
  explicit KeyScriptReader(bool skipLineEnds = false) : skipLineEnds_(skipLineEnds) {}

  // Adds the next piece; whatever Next has not taken yet stays in front.
  void Add(std::string_view piece);
  // The next whole step of what was added. False when more is needed, or
  // when the key string is malformed (Failed then tells).
  bool Next(KeyStep& step);
  // After the last piece: false when a step in braces is left unfinished.
  bool Finish();

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  bool Fail(std::string message);

  bool skipLineEnds_;
  std::string buffer_;
  std::size_t at_ = 0;
  std::size_t dropped_ = 0;  // bytes of the key string before buffer_
  std::string error_;
};

// Splits a key string into steps; false with a message on a malformed token.
bool ParseKeyScript(std::string_view script, std::vector<KeyStep>& steps, std::string& error);

}  // namespace ferli
