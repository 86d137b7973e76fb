// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings_dialog.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "dialog_units.h"
#include "panel_message_box.h"
#include "program_texts.h"
#include "qt_text.h"
#include "register_session.h"

namespace ferli {

namespace {

// Where each pair's label stands; its "JA" and "NEIN" stand on its line.
constexpr std::array<DluRect, kOptionsRadioPairs.size()> kRadioLabels = {{
    {14, 22, 80, 8},
    {14, 38, 80, 8},
    {14, 53, 80, 8},
    {14, 67, 80, 8},
    {15, 81, 80, 8},
}};
// Top edges in dialog units, in the order of kOptionsEdits. An edit at 97 with a height of 14 ends
// at 111, one unit above the next at 112. Each label starts two units below its edit's top. A new
// edit needs an entry in both arrays.
constexpr std::array<int, kOptionsEdits.size()> kEditLines = {97, 112, 127, 152, 172};
constexpr std::array<int, kOptionsEdits.size()> kEditLabelLines = {99, 114, 129, 154, 174};
constexpr int kEditX = 100;
constexpr int kEditWidth = 120;
constexpr int kEditHeight = 14;

// The length is passed along, so the text is not cut at a zero byte. accept() goes the other way
// with toStdString, which also gives UTF-8.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Fills the controls from model_, which starts from the session's settings. From then on the user
// changes only the controls; they are read back in accept() alone, so "Abbrechen" has nothing to
// undo. The arrays radios_ and edits_ follow the order of kOptionsRadioPairs and kOptionsEdits,
// and their index is the one model_ uses.
SettingsDialog::SettingsDialog(RegisterSession& session, std::string settingsPath, QWidget* parent)
    : QDialog(parent),
      session_(session),
      settingsPath_(std::move(settingsPath)),
      model_(session.Settings()),
      pickFolder_([](QWidget* owner, const QString& start) {
        return QFileDialog::getExistingDirectory(owner, FromText(texts::options::kReadoutFolder), start);
      }) {
  setObjectName(QStringLiteral("optionsDialog"));
  setWindowTitle(FromText(texts::options::kCaption));
  SetUpPanelDialog(this, {0, 0, 375, 237});

  for (std::size_t i = 0; i < kOptionsRadioPairs.size(); ++i) {
    const OptionsRadioPair& pair = kOptionsRadioPairs[i];
    const DluRect line = kRadioLabels[i];
    auto* label = new QLabel(FromPcText(std::string(pair.label)), this);
    PlaceInDialog(label, line);
    auto* yes = new QRadioButton(FromText(texts::options::kYes), this);
    yes->setObjectName(QStringLiteral("radio%1").arg(pair.yesId));
    yes->setAccessibleName(label->text() + FromText(texts::options::kAccessibleYes));
    // The buttons are 10 units high and the label 8, so they start one unit higher to share its
    // middle: for a label at 22 they run from 21 to 31, the label from 22 to 30.
    PlaceInDialog(yes, {99, line.y - 1, 24, 10});
    auto* no = new QRadioButton(FromText(texts::options::kNo), this);
    no->setObjectName(QStringLiteral("radio%1").arg(pair.noId));
    no->setAccessibleName(label->text() + FromText(texts::options::kAccessibleNo));
    PlaceInDialog(no, {152, line.y - 1, 33, 10});
    // All the radio buttons have the dialog as their parent, and without a group per pair Qt would
    // let only one of them all be checked. The ids given here are what checkedId() returns in
    // accept().
    radios_[i] = new QButtonGroup(this);
    radios_[i]->addButton(yes, kRadioYes);
    radios_[i]->addButton(no, kRadioNo);
    (model_.Radio(i) == kRadioYes ? yes : no)->setChecked(true);
  }

  for (std::size_t i = 0; i < kOptionsEdits.size(); ++i) {
    const OptionsEdit& edit = kOptionsEdits[i];
    auto* label = new QLabel(FromPcText(std::string(edit.label)), this);
    PlaceInDialog(label, {14, kEditLabelLines[i], 80, 8});
    edits_[i] = new QLineEdit(this);
    edits_[i]->setObjectName(QStringLiteral("edit%1").arg(edit.id));
    edits_[i]->setAccessibleName(label->text());
    edits_[i]->setMaxLength(static_cast<int>(model_.EditLimit(i)));
    edits_[i]->setText(FromUtf8(model_.EditText(i)));
    // setText leaves the cursor at the end, where a long path would show only its tail; at 0 its
    // beginning is seen.
    edits_[i]->setCursorPosition(0);
    PlaceInDialog(edits_[i], {kEditX, kEditLines[i], kEditWidth, kEditHeight});
    label->setBuddy(edits_[i]);
  }
  auto* folder = new QPushButton(QStringLiteral("..."), this);
  folder->setObjectName(QStringLiteral("folderButton"));
  folder->setAccessibleName(FromText(texts::options::kChooseFolder));
  folder->setToolTip(FromText(texts::options::kChooseFolderTip));
  // Push buttons in a dialog are auto-default in Qt, so the Enter key could open the folder
  // choice; switched off here, below and for cancel, it stays with OK.
  folder->setAutoDefault(false);
  // Placed 3 units right of the edit: 100 + 120 + 3 = 223.
  PlaceInDialog(folder, {kEditX + kEditWidth + 3, kEditLines[kFolderEdit], 16, kEditHeight});
  connect(folder, &QPushButton::clicked, this, [this] { PickFolder(kFolderEdit); });
  auto* copy = new QPushButton(QStringLiteral("..."), this);
  copy->setObjectName(QStringLiteral("copyFolderButton"));
  copy->setAccessibleName(FromText(texts::options::kChooseCopyFolder));
  copy->setToolTip(FromText(texts::options::kChooseCopyFolderTip));
  copy->setAutoDefault(false);
  PlaceInDialog(copy, {kEditX + kEditWidth + 3, kEditLines[kCopyEdit], 16, kEditHeight});
  connect(copy, &QPushButton::clicked, this, [this] { PickFolder(kCopyEdit); });

  auto* ok = new QPushButton(FromText(texts::buttons::kOk), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  PlaceInDialog(ok, {318, 7, 50, 14});
  auto* cancel = new QPushButton(FromText(texts::buttons::kCancel), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setAutoDefault(false);
  PlaceInDialog(cancel, {318, 24, 50, 14});
  connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Changes only the edit's text; settings and file follow with OK. An empty answer means that no
// folder was chosen, and the text stays as it was.
void SettingsDialog::PickFolder(std::size_t which) {
  QLineEdit* edit = edits_[which];
  const QString chosen = pickFolder_(this, edit->text());
  if (chosen.isEmpty()) return;
  edit->setText(chosen);
}

void SettingsDialog::accept() {
  // The controls are gathered in a copy, so model_ keeps the values the dialog was opened with.
  OptionsDialogModel chosen = model_;
  for (std::size_t i = 0; i < radios_.size(); ++i) chosen.SetRadio(i, radios_[i]->checkedId());
  for (std::size_t i = 0; i < edits_.size(); ++i) chosen.SetEditText(i, edits_[i]->text().toStdString());
  // A result other than 0 is reported with the file's path, but the dialog still closes as
  // accepted.
  if (chosen.Accept(session_, settingsPath_) != 0) {
    PanelMessageBox::Inform(this, FromText(texts::panel::kSettingsNotWritten).arg(FromPath(settingsPath_)));
  }
  // The base class closes the dialog and sets its result; without this call OK would leave it
  // open.
  QDialog::accept();
}

}  // namespace ferli
