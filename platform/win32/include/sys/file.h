// SPDX-License-Identifier: GPL-3.0-or-later
// flock for the Windows build; posix_on_win32.h declares the call.
#pragma once

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
