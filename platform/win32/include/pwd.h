// SPDX-License-Identifier: GPL-3.0-or-later
// The user database for the Windows build: there is none, so a lookup finds
// no entry and the callers take their fallback (the environment, the user id).
#pragma once

struct passwd {
  char* pw_name;
  char* pw_dir;
};

inline passwd* getpwuid(unsigned) { return nullptr; }
