// SPDX-License-Identifier: GPL-3.0-or-later
// "&Sortieren": the articles go onto the keys that the sorting file names,
// then the register's key swapping starts, so that the user can go on by
// hand until Reset ends it.
#pragma once

#include <string>
#include <string_view>

namespace ferli {

class RegisterSession;

// The sorting file, in the current directory of the process.
inline constexpr std::string_view kSortingFile = "autosort.dat";

// The register key index (0..29) of position N (1..30) of the front panel
// and the table editor's article rows; none for a position outside 1..30.
int KeyOfPosition(int position);

// Applies the sorting file at path line by line: "NAME$N" puts every active
// article named NAME (PC characters, compared in the register's spelling)
// on position N, and the article that stood there takes its old key. A
// line starting with ";" is a comment; a line without "$" in its first 28
// characters is ignored; no number after "$" means position 30. When the
// keys changed, the programming data is stored and marked modified; when
// the file was read, the key labels are shown anew. In every case register
// function 117 (key swapping) starts and a cycle runs at the next tick.
void SortKeys(RegisterSession& session, const std::string& path = std::string(kSortingFile));

}  // namespace ferli
