// SPDX-License-Identifier: GPL-3.0-or-later
// Texts between the register link and Qt: the link speaks Windows-1252
// bytes, Qt speaks QString; file paths are the system's bytes.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ferli {

// A text of the program's catalogue (UTF-8).
QString FromText(std::string_view text);
QString FromPcText(const std::string& text);
// A label or display text of the link, where "&&" stands for one "&" as in
// the labels of the register's original window.
QString FromLabelText(const std::string& text);
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

}  // namespace ferli
