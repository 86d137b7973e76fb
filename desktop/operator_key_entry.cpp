// SPDX-License-Identifier: GPL-3.0-or-later
// "Eingabe Bedienernummer": the number typed for an operator key, and its
// presentation on the register.
#include "small_commands.h"

#include <cctype>

#include "fill.h"
#include "program_texts.h"
#include "register_session.h"
#include "text_format.h"
#include "windows1252.h"

namespace ferli {

namespace {

// Reads a typed number strictly and presents it to the register only when it is a whole number in
// range; otherwise the entry carries the reason as text. The cast to unsigned char matters for
// umlauts, since a negative char is not allowed in isspace or isdigit.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

OperatorKeyEntry ReadOperatorKeyEntry(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t digits = at;
  long long value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // The cap keeps value from overflowing while the loop still consumes every digit: "12345678"
    // stops at 1234567 and is then refused as out of range, not as no whole number.
    if (value <= 1000000) value = value * 10 + (text[at] - '0');  // beyond that it is out of range anyway
  }
  const bool hasDigits = at > digits;
  while (at < text.size() && IsBlank(text[at])) ++at;
  // A lone "+" has no digits, and "1 2" or "3.5" leaves characters over; both are refused here.
  if (!hasDigits || at != text.size())
    return {std::nullopt, std::string(texts::Pc<texts::operator_dialog::kNoWholeNumber>)};
  if (negative) value = -value;
  if (value < kFirstOperatorKey || value > kLastOperatorKey) {
    return {std::nullopt,
            texts::Fill(texts::Pc<texts::operator_dialog::kOutOfRange>,
                        {{"first", std::to_string(kFirstOperatorKey)}, {"last", std::to_string(kLastOperatorKey)}})};
  }
  // The range check has to come before this narrowing, or a large number could wrap into a valid
  // key.
  return {static_cast<uint8_t>(value), {}};
}

bool PresentChosenOperator(RegisterSession& session, std::string_view text, OperatorKeyEntry* entry) {
  OperatorKeyEntry read = ReadOperatorKeyEntry(text);
  const bool valid = read.keyNumber.has_value();
  if (valid) session.PresentOperatorKey(*read.keyNumber);
  // The entry is moved from last, after the key number has been used. It is filled on failure too,
  // so the caller can show the reason.
  if (entry != nullptr) *entry = std::move(read);
  return valid;
}

}  // namespace ferli
