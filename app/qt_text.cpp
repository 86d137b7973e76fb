// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_text.h"

#include <QFile>

#include "pc_text.h"

namespace ferli {

// Converts between the program's byte strings and QString, with one function for each encoding:
// UTF-8, Windows-1252 by way of UTF-8, and the platform's file name encoding, for which FromPath
// and ToPath form a pair.
QString FromText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString FromPcText(const std::string& text) { return QString::fromStdString(Windows1252ToUtf8(text)); }

QString FromLabelText(const std::string& text) {
  QString shown = FromPcText(text);
  // "A && B" becomes "A & B"; a single "&" stays.
  shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return shown;
}

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace ferli
