// Readout files (".GOBD"): the complete memory of a register as received
// over the line, stored as DeviceMemory followed by DataSetStore bytes
// 0..32766 and a check byte. Once the register has deleted its data the
// stored readout is the only copy of the tenant's records, so storing one is
// durable: everything is written, synced, read back and moved to its final
// name without replacing anything before success is reported.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ferli {

// Six fixed bytes at DeviceMemory 2668 that mark a file stored by this
// program from a readout. Written into every stored readout and compared when
// a readout file is opened.
inline constexpr std::array<uint8_t, 6> kReadoutIdentifier = {'F', 'E', 'R', 'L', 0xA5, 0x5A};

inline constexpr std::size_t kReadoutFileSize = 65536;
// A stored stream shorter than this is not converted.
inline constexpr std::size_t kShortestConvertibleReadout = 65000;
// Name of the file a readout is received into, inside the readout folder.
inline constexpr std::string_view kTemporaryReadoutName = "ferli_tmp.GOBD";

// Notice lines (PC character set) shown when an opened readout file fails
// its checksum test or its identifier test.
inline constexpr std::array<std::string_view, 3> kChecksumNotice = {
    "Die Pr\xFC" "fsumme ist fehlerhaft. Bitte bet\xE4" "tigen Sie am",
    "Bondrucker und am Computer-Programm die RESET-Taste",
    "und starten Sie den Vorgang erneut.",
};
inline constexpr std::array<std::string_view, 3> kIdentifierNotice = {
    "Die interne Kennung der Datei ist fehlerhaft.",
    "Diese Datei entstand nicht im Verlauf eines",
    "Abzugs der Daten von einem Bondrucker.",
};

// Results of the two tests of a readout file.
inline constexpr int kChecksumRight = 0;
inline constexpr int kChecksumWrong = 1;  // display line 1 also reads "CHECKSUM FEHLER"
inline constexpr int kChecksumNoFile = 2;
inline constexpr int kIdentifierRight = 0;
inline constexpr int kIdentifierWrong = 1;
inline constexpr int kIdentifierNoFile = 6;

// Results of FinishReadout and NameReadoutFiles: 0 means stored; every other
// value means the readout is not safely stored and must not be acknowledged.
enum ReadoutResult : int {
  kReadoutStored = 0,
  kReadoutNotConverted = 1,    // missing, unreadable or too short, or the converted file could not be written
  kReadoutNotLoaded = 2,       // the stored file could not be read back into the register
  kEvaluationNotWritten = 3,
  kEvaluationNotMoved = 4,     // its final name exists or the folder refuses it
  kReadoutNotMoved = 5,        // its final name exists or the folder refuses it
  kReadoutNotMarked = 6,       // moved, but the write bits could not be removed
};

enum class ConvertResult : uint8_t {
  Converted,   // the file now has the ReadoutFile layout
  Skipped,     // no folder, file missing or unreadable, or shorter than 65000 bytes: file untouched
  WriteFailed  // the converted file could not be stored; the old file is left as it was
};

// 0 when byte 65535 is the sum of bytes 0..65534 modulo 256; 1 when it is
// not or the file is shorter than 65536 bytes, and display line 1 then shows
// "CHECKSUM FEHLER" at once; 2 when the file cannot be opened or read.
// Bytes after the first 65536 are not read.
int TestReadoutChecksum(const std::string& path);

// 0 when bytes 2668..2673 hold kReadoutIdentifier (missing bytes are 0);
// 6 when the file cannot be opened or read; 1 otherwise.
int TestReadoutIdentifier(const std::string& path);

// Brings a stored readout stream into the ReadoutFile layout: a short-form
// readout (byte 0 is 1, big-endian numbers) gets its multi-byte numbers
// turned little-endian, then byte 0 becomes 2, the identifier is set and the
// check byte is computed anew. The file is replaced durably. Does nothing
// without a folder. With restoreJournal all 3464 journal records are taken
// up to the first data-cleared record, else the stored record count (never
// more than the journal holds).
ConvertResult ConvertReadout(const std::string& path, const std::string& folder, bool restoreJournal);

// Loads a ReadoutFile into DeviceMemory and DataSetStore (missing bytes are
// 0) and loads the stored areas into the WorkingSet as a power-up does. The
// register's current time is left as it was. False, and the register
// untouched, when the file cannot be read.
bool LoadReadout(const std::string& path);

// With a folder: stores the readout received into folder + name (converted,
// loaded, evaluated, both files durably written and moved to their final
// names, the .GOBD made read-only); 0 only when all of it succeeded, and
// only then may the register be told that its data is safe. Without a
// folder: loads and evaluates the existing ReadoutFile at name and writes
// the evaluation beside it; nothing is moved and the file is not written
// (kEvaluationNotWritten when the evaluation cannot be written; the register
// is loaded all the same).
int FinishReadout(const std::string& name, const std::string& folder, bool restoreJournal);

// The name of a readout's files from the register's first receipt heading
// line (28 bytes, register characters), the first and last record time texts
// and the device number, without folder and extension. Every character that
// could change the path becomes "_"; register characters such as 0xE1 stay.
std::string FormReadoutName(const uint8_t* headingLine, std::string_view firstTime, std::string_view lastTime,
                            uint16_t deviceNumber);

// Forms the name from the register as loaded now and moves the temporary
// evaluation and then the temporary readout to folder + name + ".csv" and
// ".GOBD" (".fer" when the readout holds no dated record), never replacing a
// file; a .GOBD is then made read-only. When the readout cannot be moved the
// evaluation is moved back, so both temporary files stay. 0 on success, else
// a ReadoutResult.
int NameReadoutFiles(const std::string& temporaryReadout, const std::string& firstTime,
                     const std::string& lastTime, const std::string& folder);

// The evaluation path beside a readout: the file name's text from ".GOBD" on
// replaced by ".csv"; empty when the file name holds no ".GOBD".
std::string EvaluationPathOf(const std::string& readoutPath);

}  // namespace ferli
