#include "key_script.h"

#include <charconv>

namespace ferli {

namespace {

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

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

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
    default:
      error = "unknown step " + std::string(token) + " (expected {K n}, {T n} or {P code})";
      return false;
  }
  error = "number out of range in " + std::string(token);
  return false;
}

}  // namespace

bool ParseKeyScript(std::string_view script, std::vector<KeyStep>& steps, std::string& error) {
  for (std::size_t i = 0; i < script.size();) {
    if (script[i] != '{') {
      KeyStep step;
      step.kind = KeyStep::Kind::KeyCode;
      step.value = static_cast<uint8_t>(script[i]);
      step.token = std::string(1, script[i]);
      steps.push_back(step);
      ++i;
      continue;
    }
    const std::size_t end = script.find('}', i);
    if (end == std::string_view::npos) {
      error = "unterminated step starting at " + std::string(script.substr(i, 12));
      return false;
    }
    KeyStep step;
    if (!ParseBraceToken(script.substr(i, end - i + 1), step, error)) return false;
    steps.push_back(step);
    i = end + 1;
  }
  return true;
}

}  // namespace ferli
