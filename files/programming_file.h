// SPDX-License-Identifier: GPL-3.0-or-later
// Programming-data files (".fer"): the register's two non-volatile memories
// and the ten rental notes that exist only on the PC. The current layout is
// written and read; the legacy layout of older files is read and converted.
// Also the conversion of PC texts into the register's character set, and the
// notices shown after a load that needed corrections.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "program_texts.h"
#include "windows1252.h"

namespace ferli {

// --- File layouts -------------------------------------------------------------
// Current: DeviceMemory (32768), DataSetStore (32768), RentalNotes (280).
// Legacy (58005 bytes, signature first): legacy storage block (24957),
// 32768 ignored bytes, RentalNotes (280).
inline constexpr std::size_t kRentalNoteCount = 10;
inline constexpr std::size_t kRentalNoteSize = 28;  // 27 characters + NUL
inline constexpr std::size_t kRentalNotesSize = kRentalNoteCount * kRentalNoteSize;
inline constexpr std::size_t kProgrammingFileSize = 65536 + kRentalNotesSize;
inline constexpr std::size_t kCurrentLayoutMinimum = 65000;  // smaller files are legacy
inline constexpr std::size_t kFileCountLimit = 100000;       // the byte count stops here
inline constexpr std::size_t kLegacyBlockSize = 24957;
inline constexpr std::size_t kLegacyNotes = kLegacyBlockSize + 32768;
inline constexpr std::size_t kLegacyFileSize = kLegacyNotes + kRentalNotesSize;
inline constexpr std::array<uint8_t, 7> kLegacySignature{0xFF, 0x2A, 0x0B, 0xCE, 0x48, 0x28, 0x0D};

// --- LoadFlags: the result of ReadProgrammingFile -----------------------------
inline constexpr uint32_t kLoadCannotOpen = 0x1;
// Legacy signature byte k (0..6) differs: kLoadSignatureByte0 << k.
inline constexpr uint32_t kLoadSignatureByte0 = 0x2;
inline constexpr uint32_t kLoadSignatureMask = 0xFE;
// Legacy file: an article's fourth price (first copy) differs from its first.
inline constexpr uint32_t kLoadFourthPrice = 0x100;
// Legacy file: an operator slot has price-level byte 3 (price level 4).
inline constexpr uint32_t kLoadPriceLevel4 = 0x200;

// --- PC text to register text -------------------------------------------------
// a..z to upper case, the umlauts and ß to their register bytes, the comma
// to the point; every other byte stays.
uint8_t ToDeviceChar(uint8_t c);
// True for the bytes of the register's character set: printable ASCII and
// the four register bytes of the umlauts and ß.
bool IsDeviceChar(uint8_t c);
// Converts a NUL-terminated Windows-1252 text in place.
void ToDeviceText(char* text);
// Converts a fixed text field in place, up to its NUL or its size.
void ToDeviceText(uint8_t* field, std::size_t size);

// --- File classes ---------------------------------------------------------------
inline constexpr int kFileWritable = 0;
inline constexpr int kFileUnreadable = 1;  // missing, no regular file, no read permission
inline constexpr int kFileReadout = 2;     // ".GOBD" in the path; the file is not opened
inline constexpr int kFileReadOnly = 3;    // readable, but this user may not write it

// Classifies a path without changing the file.
int ClassifyFile(const std::string& path);

// Fills DeviceMemory, DataSetStore and the rental notes from the file and
// then loads the WorkingSet areas of a power-up. The rental notes are
// emptied first, so a file that fails leaves none behind; a legacy file or
// a failed read leaves the memories as they were (the cleared register that
// precedes every load) apart from the converted fields.
// Only a regular file is read (a pipe or a device gives kLoadCannotOpen at
// once), and of it the first kFileCountLimit bytes.
uint32_t ReadProgrammingFile(const std::string& path);

// The same from the bytes of a programming-data file read elsewhere (a pipe
// read with ReadStream, at most kFileCountLimit bytes).
uint32_t ReadProgrammingBytes(const std::vector<uint8_t>& file);

// Writes the current layout; 0 on success, 1 when the file could not be
// written completely (the old file is then left as it was).
int WriteProgrammingFile(const std::string& path);

// The legacy exchange rate: the single float times 10000, truncated toward
// zero. NaN, zero and negative values give 0; values beyond the u32 range
// give 4294967295.
uint32_t LegacyRateTimes10000(float rate);

// --- Rental notes ---------------------------------------------------------------
// Ten texts of the PC (contact person, phone, mobile, e-mail, receipt-roll
// consumption, payment, important, notes 1..3) in the register's character
// set. One store for the process, beside the register image.
uint8_t* RentalNote(unsigned k);  // nullptr for k >= 10
// Copies at most 27 bytes of a NUL-terminated text into note k, NUL-filled.
void SetRentalNote(unsigned k, const char* text);
void ClearRentalNotes();

// --- Notices after a load -----------------------------------------------------
// The lines that the message list shows for the correction flags of a load,
// in order; none for 0.
std::vector<std::string> LoadCorrectionLines(uint32_t correctionFlags);
// kLoadPriceLevel4 while one of the operators 0..11 in DeviceMemory has a key
// (number at most 254) and price-level byte 3; else 0.
uint32_t RecomputeCorrectionFlags();

// The message box of a save that did not succeed.
inline constexpr const char* kWriteFailedText = texts::Pc<texts::file_problems::kWriteFailed>.data();

}  // namespace ferli
