// SPDX-License-Identifier: GPL-3.0-or-later
// The look at a path before the window reads it.
#include "file_kind.h"

#include <sys/stat.h>

#include "fill.h"
#include "pc_text.h"
#include "program_texts.h"
#include "windows1252.h"

namespace ferli {

PathKind KindOfPath(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return PathKind::kMissing;
  return S_ISREG(status.st_mode) ? PathKind::kRegular : PathKind::kOther;
}

std::string NotARegularFileText(const std::string& path) {
  return texts::Fill(texts::Pc<texts::file_notices::kNotARegularFile>, {{"path", Utf8ToWindows1252(path)}});
}

}  // namespace ferli
