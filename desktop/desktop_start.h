// SPDX-License-Identifier: GPL-3.0-or-later
// The start of the desktop's register: the settings file is read, the
// register starts from the file, and a notice of the settings is shown
// after that first load (which empties the message list).
#pragma once

#include <string>

#include "file_menu.h"
#include "register_session.h"

namespace ferli {

// Returns the result of the first load.
int StartRegister(RegisterSession& session, RegisterPanel& panel, FileMenu& files, const std::string& settingsPath,
                  const std::string& filePath);

}  // namespace ferli
