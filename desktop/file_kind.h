// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a path the window is to read names a regular file: a pipe, a
// device or a folder would stall or never end the window's one thread.
#pragma once

#include <string>

namespace ferli {

enum class PathKind {
  kMissing,  // nothing there (or nothing this user may look at): the reader says so itself
  kRegular,  // a regular file, also through a link
  kOther,    // a folder, a pipe, a socket or a device: never read
};

// Looks without opening, so that a pipe cannot block the look.
PathKind KindOfPath(const std::string& path);

// The window's message for a path of kOther, in PC text as the panel's
// messages are.
std::string NotARegularFileText(const std::string& path);

}  // namespace ferli
