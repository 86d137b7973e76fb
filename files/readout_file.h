// SPDX-License-Identifier: GPL-3.0-or-later
// Readout files (".GOBD"): the complete memory of a register as received
// over the line, stored as DeviceMemory followed by DataSetStore bytes
// 0..32766 and a check byte. Once the register has deleted its data the
// stored readout is the only copy of the tenant's records, so storing one is
// durable: everything is written, synced, read back and moved to its final
// name without replacing anything before success is reported.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program_texts.h"
#include "windows1252.h"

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
// The stored readout and its evaluation before they get their final names.
inline constexpr std::string_view kTemporaryArchiveName = "ferli_tmp.archiv.GOBD";
inline constexpr std::string_view kTemporaryEvaluationName = "ferli_tmp.csv";
// The temporary files of a store begin with this.
inline constexpr std::string_view kTemporaryPrefix = "ferli_tmp.";
// What every name in a readout folder that this program keeps for itself
// begins with; no stored readout's name does (FormReadoutName).
inline constexpr std::string_view kOwnNameStem = "ferli_tmp";
// A readout whose copies of the triple-stored values disagreed waits here
// for its repetition.
inline constexpr std::string_view kRepeatedReadoutName = "ferli_tmp_wiederholen.GOBD";

// True for exactly the names of this program's temporary files in a readout
// folder: the received stream, the stored readout and its evaluation before
// they are named, and the scratch files that replacing one of them writes.
bool IsTemporaryReadoutName(std::string_view name);

// Notice lines (PC character set) shown when an opened readout file fails
// its checksum test or its identifier test.
inline constexpr const std::array<std::string_view, 3>& kChecksumNotice =
    texts::PcLines<texts::readout_notices::kChecksum>;
inline constexpr const std::array<std::string_view, 3>& kIdentifierNotice =
    texts::PcLines<texts::readout_notices::kIdentifier>;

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
  kReadoutNotConverted = 1,  // missing, unreadable or too short, or the converted file could not be written
  kReadoutNotLoaded = 2,     // the stored file could not be read back into the register
  kEvaluationNotWritten = 3,
  kEvaluationNotMoved = 4,  // its final name exists or the folder refuses it
  kReadoutNotMoved = 5,     // its final name exists or the folder refuses it
  kReadoutNotMarked = 6,    // moved, but the write bits could not be removed
  kManifestNotWritten = 7,  // the folder's manifest could not take the new entries
  // Without a folder only: loaded, but the evaluation beside it stays as it
  // is (EvaluationKeepingOf), so nothing was written.
  kEvaluationKept = 8,
};

// Whether an evaluation that opening a readout or saving programming data
// would write may replace the file of that name.
enum class EvaluationKeeping : uint8_t {
  kReplaceable,    // no such file, or a writable one beside a readout that is not stored read-only
  kReadOnly,       // it carries no write permission, or this user may not write it
  kStoredReadout,  // the readout beside it is stored read-only: it is the evaluation stored with it
};

// Which file a path opened: its device and inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What storing a received readout came to, with what the user is told.
struct ReadoutStoreReport {
  int result = kReadoutStored;
  std::string reason;     // the system's reason for the step that failed; empty when none
  std::string takenName;  // a final name that exists already: the file that holds this readout
  std::string readout;    // the final names, once stored
  std::string evaluation;
};

// A value that the register keeps three times whose copies disagree.
struct TripleDisagreement {
  std::string value;  // which value, in the register's words
  std::array<uint32_t, 3> copies{};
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

// The same test on readout bytes of which size were read.
int TestReadoutChecksum(const std::vector<uint8_t>& bytes, std::size_t size);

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

// Turns every multi-byte number of a short-form readout's DeviceMemory
// (32768 bytes) from big-endian into little-endian, field by field as the
// memory layout places them; the journal as ConvertReadout takes it.
void ConvertBigEndian(uint8_t* deviceMemory, bool restoreJournal);

// Loads a ReadoutFile into DeviceMemory and DataSetStore (missing bytes are
// 0) and loads the stored areas into the WorkingSet as a power-up does. The
// register's current time is left as it was. False, and the register
// untouched, when the file cannot be read.
bool LoadReadout(const std::string& path);
// The same from readout bytes read elsewhere (a pipe read with ReadStream,
// at most 65536 bytes; missing bytes are 0).
void LoadReadout(const std::vector<uint8_t>& bytes);
// The identifier test of readout bytes read elsewhere (missing bytes are 0).
int TestReadoutIdentifier(const std::vector<uint8_t>& bytes);

// With a folder: stores the readout received into folder + name (converted,
// loaded, evaluated, both files durably written and moved to their final
// names, the .GOBD made read-only); 0 only when all of it succeeded, and
// only then may the register be told that its data is safe. Without a
// folder: loads and evaluates the existing ReadoutFile at name and writes
// the evaluation beside it; nothing is moved and the file is not written
// (kEvaluationNotWritten when the evaluation cannot be written,
// kEvaluationKept when it is one that stays; the register is loaded all the
// same).
int FinishReadout(const std::string& name, const std::string& folder, bool restoreJournal);

// The name of a readout's files from the register's first receipt heading
// line (28 bytes, register characters), the first and last record time texts
// and the device number, without folder and extension, in UTF-8: register
// characters become their PC characters first (0xE1 gives "\xC3\x84", Ä).
// Every character that could change the path becomes "_", and a name that
// would begin like this program's own files (kOwnNameStem) gets a "_" in
// front, so that no clean-up ever takes it for one of them.
std::string FormReadoutName(const uint8_t* headingLine, std::string_view firstTime, std::string_view lastTime,
                            uint16_t deviceNumber);

// Forms the name from the register as loaded now and moves the temporary
// evaluation and then the temporary readout to folder + name + ".csv" and
// ".GOBD" (".fer" when the readout holds no dated record), never replacing a
// file; a .GOBD is made read-only before it is named. When the readout
// cannot be moved the evaluation is moved back, so both temporary files
// stay. 0 on success, else a ReadoutResult.
int NameReadoutFiles(const std::string& temporaryReadout, const std::string& firstTime, const std::string& lastTime,
                     const std::string& folder);

// Only one readout at a time stores into a readout folder, in this program
// or in another one; the hold ends with Release or with the process.
class ReadoutFolderLock {
 public:
  ReadoutFolderLock() = default;
  ~ReadoutFolderLock() { Release(); }
  ReadoutFolderLock(const ReadoutFolderLock&) = delete;
  ReadoutFolderLock& operator=(const ReadoutFolderLock&) = delete;

  // Checks that the folder exists and that files can be created in it, and
  // takes it. False with the reason when it cannot be used or another
  // readout holds it. A folder this lock holds already is taken at once.
  bool Take(const std::string& folder, std::string& reason);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string folder_;
};

// Creates a new regular file for writing: never one that exists, never
// through a link, never blocking. The descriptor, or -1 with errno set.
int CreateNewFile(const std::string& path);

// The first 65536 bytes of a received readout (the rest 0) and how many the
// file had; opened without following a link and without blocking. False
// when path is no regular file that can be read.
bool ReadReceivedReadout(const std::string& path, std::vector<uint8_t>& bytes, std::size_t& size,
                         FileIdentity& identity);

// Removes what an interrupted readout of this program left in the folder:
// regular files of this user that carry a name of IsTemporaryReadoutName
// (links and anything else are left), and an evaluation that such a store had
// given its final name while its readout had not got one yet. Call with the
// folder held.
void RemoveLeftoverTemporaries(const std::string& folder);

// Stores received readout bytes (stream layout; size of them were received)
// in folder: converted, loaded into the register, evaluated; the readout and
// its evaluation are written as new files (a .GOBD read-only before it is
// named), synced, read back and moved to their final names without
// replacing anything. The received file itself is not touched. On failure
// no file of this store remains.
ReadoutStoreReport StoreReceivedReadout(const std::vector<uint8_t>& received, std::size_t size,
                                        const std::string& folder, bool restoreJournal);

// The values kept three times (those the register votes at power-up) whose
// copies disagree in a readout in stream layout (at least its DeviceMemory;
// a shorter view has none). A demo-mode booking that changed only the first
// copy of a counter is the register's own doing and not listed.
std::vector<TripleDisagreement> FindTripleDisagreements(std::span<const uint8_t> readout);
// "PIN: 58293 / 58293 / 1" and the like.
std::string DescribeDisagreement(const TripleDisagreement& disagreement);

// The evaluation path beside a readout: the file name's text from ".GOBD" on
// replaced by ".csv"; empty when the file name holds no ".GOBD".
std::string EvaluationPathOf(const std::string& readoutPath);

// Whether the evaluation at evaluationPath, beside the readout at
// readoutPath, is an existing regular file that stays as it is. A stored
// readout and its manifest entries prove the evaluation stored with it, so
// neither opening the readout again nor saving beside it replaces that
// file. The write bits of the files count as well as this user's rights, so
// that not even root replaces what is kept read-only.
EvaluationKeeping EvaluationKeepingOf(const std::string& evaluationPath, const std::string& readoutPath);

}  // namespace ferli
