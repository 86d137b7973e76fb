// Key strings as the console register takes them: each byte is a register
// key code; tokens in braces are steps of their own:
//   {K n}     present operator key n
//   {T n}     n seconds pass
//   {P code}  a PC key code, decimal or 0x hex, as a click or typed key
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferli {

struct KeyStep {
  enum class Kind { KeyCode, OperatorKey, Seconds, PcKey };
  Kind kind = Kind::KeyCode;
  uint32_t value = 0;
  std::string token;  // the step as it was written
};

inline constexpr uint32_t kMostSecondsPerStep = 1000000;

// Splits a key string into steps; false with a message on a malformed token.
bool ParseKeyScript(std::string_view script, std::vector<KeyStep>& steps, std::string& error);

}  // namespace ferli
