// SPDX-License-Identifier: GPL-3.0-or-later
// Who may open a serial device: the one thing about the line that hosts ask
// the link directly, for the lists and hints that name the group to join.
#pragma once

#include <optional>
#include <string>

namespace ferli {

// The group that owns a device, when its members may read and write it: the
// group a user joins to be allowed to open the device. Empty where the
// device is missing, its group may not use it, or the system has no such
// groups (Windows). Defined with the serial port, whose open failures name
// the group too.
std::optional<std::string> OwningGroup(const std::string& device);

}  // namespace ferli
