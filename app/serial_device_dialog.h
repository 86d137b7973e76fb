// SPDX-License-Identifier: GPL-3.0-or-later
// "Schnittstelle wählen...": the serial devices present, and which of
// COM1..COM4 the chosen one becomes.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "serial_devices.h"
#include "settings_file.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace ferli {

class SerialDeviceDialog : public QDialog {
  Q_OBJECT

 public:
  // root: where the devices are looked for ("/" on a running system).
  SerialDeviceDialog(const std::array<std::string, kSerialPorts>& ports, std::string root, QWidget* parent = nullptr);

  // After OK: the port (1..4) and the device path it is to stand for.
  unsigned ChosenPort() const;
  std::string ChosenPath() const;

 private:
  void ListDevices();
  void ShowSelected();

  std::string root_;
  std::vector<SerialDevice> devices_;
  QTreeWidget* list_ = nullptr;
  QComboBox* port_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace ferli
