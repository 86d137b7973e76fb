// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_script.h"

#include <charconv>

#include "key_input.h"

namespace ferli {

namespace {

// Cuts a key script into steps: a plain character is a key code, and {K n}, {T n} and {P n} carry
// a number, decimal or hexadecimal after 0x, that must fill its text completely and fit 32 bits.
// Text may arrive in pieces through Add; Next then hands out steps until it returns false, and
// Finish tells whether the script ended cleanly. ParseKeyScript runs that sequence for a script
// held whole.
bool ParseNumber(std::string_view text, uint32_t& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// Removes spaces only, not tabs. The result is a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The token must include both braces. The number is read before the letter is checked, so "{X}" is
// reported as needing a number. On failure the step may already be partly filled.
bool ParseBraceToken(std::string_view token, KeyStep& step, std::string& error) {
  const std::string_view inner = token.substr(1, token.size() - 2);
  if (inner.empty()) {
    error = "empty step " + std::string(token);
    return false;
  }
  uint32_t value = 0;
  if (!ParseNumber(Trimmed(inner.substr(1)), value)) {
    error = "step " + std::string(token) + " needs a number";
    return false;
  }
  step.token = std::string(token);
  step.value = value;
  switch (inner[0]) {
    case 'K':
      step.kind = KeyStep::Kind::OperatorKey;
      // Leaving the switch by break leads to the range error below; 255 still passes.
      if (value > 255) break;
      return true;
    case 'T':
      step.kind = KeyStep::Kind::Seconds;
      if (value > kMostSecondsPerStep) break;
      return true;
    case 'P':
      step.kind = KeyStep::Kind::PcKey;
      if (value > 0xFFFF) break;
      return true;
    default: error = "unknown step " + std::string(token) + " (expected {K n}, {T n} or {P code})"; return false;
  }
  error = "number out of range in " + std::string(token);
  return false;
}

}  // namespace

// Next does not apply this test; it hands on any single character.
bool IsRegisterKeyCode(uint8_t code) {
  const bool digit = (code >= '0' && code <= '9') || code == key::kPoint;
  // The lower-case codes are the function, price, operator and service
  // keys; 'h' is the one letter among them that no key carries.
  const bool function = code >= key::kPrice1 && code <= key::kLastOperatorCode && code != 'h';
  return IsArticleKey(code) || digit || function || code == key::kPaperFeed;
}

void KeyScriptReader::Add(std::string_view piece) {
  // The characters read are counted before they are erased, so positions still count from the
  // start of the script.
  dropped_ += at_;
  buffer_.erase(0, at_);
  at_ = 0;
  buffer_.append(piece);
}

bool KeyScriptReader::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

// False means a failure, no text left, or a brace step still waiting for its end.
bool KeyScriptReader::Next(KeyStep& step) {
  if (Failed()) return false;
  while (skipLineEnds_ && at_ < buffer_.size() && (buffer_[at_] == '\n' || buffer_[at_] == '\r')) ++at_;
  if (at_ >= buffer_.size()) return false;
  const std::string_view rest = std::string_view(buffer_).substr(at_);
  // Counted from 1: in "a{T 5}b" the steps stand at 1, 2 and 7.
  step.position = dropped_ + at_ + 1;
  if (rest[0] != '{') {
    step.kind = KeyStep::Kind::KeyCode;
    // The cast keeps codes from 0x80 up from turning into huge values where char is signed.
    step.value = static_cast<uint8_t>(rest[0]);
    step.token = std::string(1, rest[0]);
    ++at_;
    return true;
  }
  const std::size_t end = rest.find('}');
  if (end == std::string_view::npos) {
    // A later piece may still bring the brace; only a text too long for any step fails at once.
    if (rest.size() <= kLongestBraceStep) return false;
    return Fail("unterminated step starting at " + std::string(rest.substr(0, 12)));
  }
  std::string error;
  if (!ParseBraceToken(rest.substr(0, end + 1), step, error)) return Fail(error);
  at_ += end + 1;
  return true;
}

// Call it once Next has returned false, as any unread text counts as an unterminated step.
bool KeyScriptReader::Finish() {
  if (Failed()) return false;
  if (at_ >= buffer_.size()) return true;
  return Fail("unterminated step starting at " + buffer_.substr(at_, 12));
}

bool ParseKeyScript(std::string_view script, std::vector<KeyStep>& steps, std::string& error) {
  KeyScriptReader reader;
  reader.Add(script);
  // Steps are appended, and those before a fault stay in the list.
  for (KeyStep step; reader.Next(step);) steps.push_back(step);
  const bool read = reader.Finish();
  error = reader.Error();
  return read;
}

}  // namespace ferli
