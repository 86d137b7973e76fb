// SPDX-License-Identifier: GPL-3.0-or-later
// File writing that never leaves a half-written file behind. Programming
// data and settings replace their old file only once the new one is
// complete; readouts, the only copy of a tenant's records once the register
// has deleted them, are also synced to disk and never replace anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferli {

// Reads a whole file, at most maxBytes; false when it cannot be opened.
// Whatever the path names is read, a pipe too, and its open waits for a
// writer: only for a path the user gave explicitly as a pipe.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::size_t maxBytes);

// --- Reading what the user names ------------------------------------------
// A file is read only when it is a regular file. It is opened without
// blocking, so a pipe, a device, a socket or a folder is refused at once
// instead of waited for or read for ever. A pipe is read only where a
// command takes one explicitly (stdin, "<(...)"), through ReadStream, and
// never further than a file of its kind can hold.
enum class FileReading {
  kRead,
  kCannotOpen,  // errno says why: missing, no permission
  kNotRegular,  // a folder, a device, a pipe or a socket
  kTooLong,     // a pipe that gives more than a file of its kind can hold
  kReadError,   // errno says why
};

// Opens a regular file for reading, never blocking and never as the
// controlling terminal; -1 with problem set (and errno for kCannotOpen).
int OpenRegularFile(const std::string& path, FileReading& problem);

// Reads a regular file, at most maxBytes of it (the rest is not read).
FileReading ReadRegularFile(const std::string& path, std::vector<uint8_t>& bytes, std::size_t maxBytes);

// The regular file at path holds exactly these bytes.
bool FileHolds(const std::string& path, std::string_view bytes);

// Reads what a pipe gives up to its end; kTooLong as soon as it gives more
// than limit bytes, so an endless source ends with an error.
FileReading ReadStream(int fd, std::size_t limit, std::vector<uint8_t>& bytes);

// True when path names something that exists but is no regular file.
bool IsNoRegularFile(const std::string& path);

// Why a file cannot be read, as a notice line (PC character set): the
// system's reason for kCannotOpen and kReadError (error), else the kind.
std::string ReadingProblemText(FileReading problem, int error);

// Writes the bytes to a temporary file in the same folder, flushes it and
// renames it over path. Every write, the flush and the close are checked;
// on any failure the old file is left as it was, false is returned and errno
// holds the reason.
// An existing file that this user may not write, and anything that is not
// a regular file (a folder, a device, a pipe), is not replaced (false);
// the new file keeps the old one's permission bits, and a path that is a
// symbolic link replaces the file the link points to.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Before writing, both remove what an earlier replacement of the same file
// that was killed midway left beside it: the regular files of this user that
// carry one of its scratch names (IsScratchNameOf) and that no running
// replacement is still writing.

// True when name is one of the scratch names that replacing the file named
// fileName writes beside it: the file name (cut where the whole would not
// fit into one name) followed by ".tmp" and 16 lower-case hex digits.
bool IsScratchNameOf(std::string_view name, std::string_view fileName);

// Like ReplaceFileAtomically, and the file and its folder are synced to
// disk and the file is read back and compared before the call returns.
bool ReplaceFileDurably(const std::string& path, std::string_view bytes);

// Moves a file to a new name without ever replacing an existing file, and
// syncs the folder. False (and nothing moved) when target exists.
bool MoveWithoutReplacing(const std::string& source, const std::string& target);

// Syncs the folder that holds path to disk, so that a new name in it stays.
bool SyncFolder(const std::string& path);

// Removes every write permission of the file.
bool MarkReadOnly(const std::string& path);

// The path with the file name's extension (from its last point on) replaced
// by extension, or extension appended when the name has none. Only the file
// name changes: points in folder names stay, so the result lies beside the
// file.
std::string WithExtension(const std::string& path, std::string_view extension);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace ferli
