// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_file_chooser.h"

#include <QFileDialog>

#include "dialog_units.h"
#include "qt_text.h"

namespace ferli {

namespace {

// "Description (patterns)": Qt reads the patterns from the parentheses and,
// with the details hidden, shows the description as the register's users
// know it.
QString NameFilter(const FileDialogFilter& filter) {
  // The patterns are joined with blanks: "Lists" with "*.a" and "*.b" becomes "Lists (*.a *.b)".
  QStringList patterns;
  for (const std::string& pattern : filter.patterns) patterns << QString::fromStdString(pattern);
  return QString::fromStdString(filter.description) + QStringLiteral(" (") + patterns.join(' ') + ')';
}

// Shared end of both choosers: sets the filter, runs the dialog and returns the path in the file
// system's encoding, or nullopt if the user cancels.
std::optional<std::string> RunDialog(QFileDialog& dialog, const FileDialogFilter& filter) {
  UseDialogColours();  // its questions are message boxes
  dialog.setNameFilter(NameFilter(filter));
  // Qt appends the suffix to a name typed without one.
  dialog.setDefaultSuffix(QString::fromStdString(filter.defaultSuffix));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // The test for an empty list guards constFirst(), which needs at least one entry.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToPath(dialog.selectedFiles().constFirst());
}

}  // namespace

std::optional<std::string> QtFileChooser::ChooseFileToOpen(const FileDialogFilter& filter, const std::string& folder) {
  QFileDialog dialog(parent_, QString(), FromPath(folder));
  dialog.setObjectName(QStringLiteral("openDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Only a file that exists can be accepted, whereas saving uses AnyFile so that a new name can be
  // typed.
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunDialog(dialog, filter);
}

std::optional<std::string> QtFileChooser::ChooseFileToSave(const FileDialogFilter& filter, const std::string& folder,
                                                           const std::string& fileName) {
  QFileDialog dialog(parent_, QString(), FromPath(folder));
  dialog.setObjectName(QStringLiteral("saveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // An empty fileName leaves the dialog without a suggested name.
  if (!fileName.empty()) dialog.selectFile(FromPath(fileName));
  return RunDialog(dialog, filter);
}

}  // namespace ferli
