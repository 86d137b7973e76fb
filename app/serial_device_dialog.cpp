// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_device_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "dialog_units.h"
#include "program_texts.h"
#include "qt_text.h"

namespace ferli {

// Lets the user pick one of the serial devices found under root_ and the port it is to stand for.
// ListDevices fills devices_ and list_ in the same order, so a row of the list is also the index
// into devices_; ShowSelected and ChosenPath depend on that. The signals are connected before the
// closing ListDevices call, which needs list_, ok_ and hint_ to exist. Nothing is stored here: the
// choice is read through ChosenPort and ChosenPath.
SerialDeviceDialog::SerialDeviceDialog(const std::array<std::string, kSerialPorts>& ports, std::string root,
                                       QWidget* parent)
    : QDialog(parent), root_(std::move(root)) {
  UseDialogColours();
  setObjectName(QStringLiteral("serialDeviceDialog"));
  setWindowTitle(FromText(texts::serial_dialog::kCaption));

  auto* heading = new QLabel(FromText(texts::serial_dialog::kHeading), this);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("deviceList"));
  list_->setAccessibleName(FromText(texts::serial_dialog::kList));
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({FromText(texts::serial_dialog::kDeviceColumn), FromText(texts::serial_dialog::kNameColumn),
                          FromText(texts::serial_dialog::kAccessColumn)});
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->setMinimumWidth(640);
  heading->setBuddy(list_);

  port_ = new QComboBox(this);
  port_->setObjectName(QStringLiteral("portChoice"));
  port_->setAccessibleName(FromText(texts::serial_dialog::kPort));
  for (unsigned n = 1; n <= kSerialPorts; ++n) {
    port_->addItem(FromText(texts::serial_dialog::kPortItem).arg(n).arg(FromPath(ports[n - 1])));
  }
  auto* form = new QFormLayout;
  form->addRow(FromText(texts::serial_dialog::kPortField), port_);

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("accessHint"));
  hint_->setWordWrap(true);
  hint_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(FromText(texts::buttons::kOk), QDialogButtonBox::AcceptRole);
  ok_->setObjectName(QStringLiteral("okButton"));
  QPushButton* cancel = buttons->addButton(FromText(texts::buttons::kCancel), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  // The action role neither accepts nor rejects, so the dialog stays open while the list is filled
  // again.
  QPushButton* again = buttons->addButton(FromText(texts::buttons::kSearchAgain), QDialogButtonBox::ActionRole);
  again->setObjectName(QStringLiteral("searchButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(again, &QPushButton::clicked, this, &SerialDeviceDialog::ListDevices);
  connect(list_, &QTreeWidget::currentItemChanged, this, &SerialDeviceDialog::ShowSelected);
  // A double click does not go through the OK button, so the button's state has to be asked for
  // here.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (ok_->isEnabled()) accept();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(list_);
  layout->addLayout(form);
  layout->addWidget(hint_);
  layout->addWidget(buttons);
  ListDevices();
}

void SerialDeviceDialog::ListDevices() {
  // Taken before devices_ is replaced: ChosenPath looks the current row up in devices_, and in the
  // new vector that row may be another device.
  const std::string selected = ChosenPath();
  // The whole vector is in place before a row is added, because setCurrentItem below runs
  // ShowSelected at once, and that indexes devices_.
  devices_ = ListSerialDevices(root_);
  list_->clear();
  for (const SerialDevice& device : devices_) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, FromPath(device.device));
    item->setText(1, FromPath(device.name));
    item->setText(2, device.accessible ? FromText(texts::serial_dialog::kAccessible)
                     : device.group.empty()
                         ? FromText(texts::serial_dialog::kNotAccessible)
                         : FromText(texts::serial_dialog::kNotAccessibleGroup).arg(FromPath(device.group)));
    // The device is found again by its path, not its row: if the device on row 0 is gone, the one
    // selected on row 1 is now on row 0 and stays selected.
    if (device.path == selected) list_->setCurrentItem(item);
  }
  if (list_->currentItem() == nullptr && list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  // Needed for an empty list: no current item changes there, so no signal would disable OK or set
  // the hint.
  ShowSelected();
}

void SerialDeviceDialog::ShowSelected() {
  const int row = list_->currentItem() != nullptr ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  ok_->setEnabled(row >= 0);
  if (row < 0) {
    // With devices listed but none current, as while the list is being refilled, the hint is
    // blank.
    hint_->setText(devices_.empty() ? FromText(texts::serial_dialog::kNoDevice) : QString());
    return;
  }
  const SerialDevice& device = devices_[static_cast<std::size_t>(row)];
  QString text = FromText(texts::serial_dialog::kEntered).arg(FromPath(device.path));
  if (!device.accessible) {
    for (const std::string& line : JoinGroupHint(device.device, device.group)) text += '\n' + FromPcText(line);
  }
  hint_->setText(text);
}

// The box counts from 0 and the ports from 1: index 2 is port 3.
unsigned SerialDeviceDialog::ChosenPort() const { return static_cast<unsigned>(port_->currentIndex()) + 1; }

// Gives an empty string when no row is current, as on the first ListDevices call.
std::string SerialDeviceDialog::ChosenPath() const {
  if (list_ == nullptr || list_->currentItem() == nullptr) return {};
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  return row >= 0 && static_cast<std::size_t>(row) < devices_.size() ? devices_[static_cast<std::size_t>(row)].path
                                                                     : std::string();
}

}  // namespace ferli
