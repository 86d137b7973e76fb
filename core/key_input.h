// SPDX-License-Identifier: GPL-3.0-or-later
// Key codes, the PC key translation and the key handler of the register.
#pragma once

#include <cstdint>

namespace ferli {

// KeyCode values of the register's keys. The 30 article keys are
// 'A' + k for key k: 'A'..'Z', '[', '\\', ']', '^'.
namespace key {
inline constexpr uint8_t kFirstArticle = 'A';
inline constexpr uint8_t kLastArticle = '^';
inline constexpr uint8_t kShift = 'Y';
inline constexpr uint8_t kBar = '^';
inline constexpr uint8_t kPoint = '.';
inline constexpr uint8_t kEnter = 'e';
inline constexpr uint8_t kReset = 'l';
inline constexpr uint8_t kInfo = 'i';
inline constexpr uint8_t kFree = 'f';
inline constexpr uint8_t kStorno = 'k';
inline constexpr uint8_t kPrice1 = 'a';
inline constexpr uint8_t kPrice2 = 'b';
inline constexpr uint8_t kPrice3 = 'c';
inline constexpr uint8_t kSecondCurrency = 'd';
inline constexpr uint8_t kPaperFeed = '/';
inline constexpr uint8_t kServiceFlag = 'g';
inline constexpr uint8_t kStornoNoReceipt = 'j';
inline constexpr uint8_t kFirstOperatorCode = 'm';  // 109: operator with key number 1
inline constexpr uint8_t kLastOperatorCode = 'x';   // 120: key number 12
}  // namespace key

inline bool IsArticleKey(uint8_t code) { return code >= key::kFirstArticle && code <= key::kLastArticle; }
inline bool IsDigitKey(uint8_t code) { return code >= '0' && code <= '9'; }

// The character an article key types in text entry, plain or after shift.
uint8_t TextCharOf(uint8_t articleKey, bool shifted);

// Translates a PC key code (256 * scan + character, a plain character, or a
// two-letter umlaut pair such as 256 * 'A' + 'e') into the current key.
void MapPcKey(uint16_t code);
uint8_t PcKeyToKeyCode(uint16_t code, bool textEntry, bool& shift);

void FeedKeyCode(uint8_t code);
void PresentOperatorKey(uint8_t keyNumber);
void KeyHandler();
void CheckOperatorKey();

}  // namespace ferli
