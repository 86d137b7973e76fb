// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

namespace ferli {

// Qt's font database may be read from any thread; the window's thread that
// asks while the list is read waits for it, as it would have read it itself.
FontWarmUp::FontWarmUp() : reader_([] { QFontDatabase::families(); }) {}

FontWarmUp::~FontWarmUp() = default;

}  // namespace ferli
