// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window: the register's front with its keys, display,
// article labels, printer strip and notice lists, and the program's menu.
// It shows what the register session tells it and feeds clicks and typed
// keys into the session; transfers go through the session's link.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "file_menu.h"
#include "link_controller.h"
#include "panel_preferences.h"
#include "register_panel.h"
#include "settings_file.h"
#include "transfer_menu.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;

namespace ferli {

class ArticleTableWindow;
class KeyFaceButton;
class PanelCase;
class LogoPicture;
class PaperSlot;
class TransferProgressPanel;

struct FrontPanelSetup {
  std::string workingFolder;       // the current directory at program start
  std::string settingsPath;        // the settings file read at start
  FileChooser* chooser = nullptr;  // the file dialogs; nullptr: Qt's own
  // The panel's own preferences (recent files, zoom), never the register's
  // settings file; empty: the user's configuration folder.
  std::string preferencesPath;
  // Where "Schnittstelle wählen..." looks for dev/ and sys/.
  std::string deviceRoot = "/";
};

class FrontPanel : public QMainWindow, public RegisterPanel {
  Q_OBJECT

 public:
  explicit FrontPanel(FrontPanelSetup setup, QWidget* parent = nullptr);
  ~FrontPanel() override;

  // Reads the settings, loads the file (the register's first run), sets the
  // title and the menu and starts the 50 ms timer.
  int Start(const std::string& filePath);

  // 1.0 is the panel's own size; the fonts and every control follow.
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }

  // Opens serial port n (1..4) for the link. Its received bytes reach the
  // link on this window's thread: the monitor only queues a call here.
  bool ChoosePort(unsigned n);

  RegisterSession& Session() { return *session_; }
  RegisterLink& Link() { return *link_; }
  FileMenu& Files() { return *files_; }
  TransferMenu& Transfers() { return *transfers_; }

  // RegisterPanel: the panel shows what it is told.
  void ShowMessageList(bool on) override;
  void AddMessage(const std::string& text) override;
  void ClearMessageList() override;
  void ShowTransferList(bool on) override;
  void AddTransferLine(const std::string& text) override;
  void ClearTransferList() override;
  void ShowStrip(bool on) override;
  void AddStripLine(const std::string& text) override;
  void ClearStripList() override;
  void SetDisplayLine1(const std::string& text) override;
  void SetDisplayLine2(const std::string& text) override;
  void SetArticleLabel(int n, const std::string& text) override;
  void ShowMessageBox(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;

 public Q_SLOTS:
  void OnKeyPressed(int id);
  // A later start of the program asked for the window.
  void RaiseWindow();
  // A file from outside the menu (a later start, a drop, the recent list):
  // opened as Open does, once no question of the menu is open any more.
  void OpenFromOutside(const QString& path);
  // Opens the article table editor, or raises the one that is open.
  void OpenArticleTable();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreateMenus();
  QMenu* CreateFunctionsMenu();
  QMenu* CreateTransferMenu();
  void ShowTransferState();
  void ChooseDevice();
  void UpdateProgress();
  void PlaceTransferProgress();
  void HideStoredReadout();
  QMenu* CreateHelpMenu();
  QMenu* CreateSizeMenu();
  void ShowRecentFiles();
  void OpenRecent(const std::string& path);
  void UseFile(const std::string& path);
  void KeepRecentFiles();
  QAction* AddCommand(QMenu* menu, int id, std::string_view text);
  void PlaceControls();
  void PaintPicturesAhead();
  void StackLists();
  void SetListShown(QListWidget* list, bool on);
  void ApplyFonts();
  void ShowArticleLabel(std::size_t n);
  void ShowFileState();
  void OnTimer();
  void TickNow();
  void HandleReceivedBytes();
  void OpenNoticeFolder(QListWidgetItem* item);

  ProgramSettings settings_;
  std::string settingsPath_;
  std::unique_ptr<FileChooser> ownChooser_;
  std::unique_ptr<QSettings> preferences_;
  RecentFiles recent_;
  std::unique_ptr<RegisterSession> session_;
  std::unique_ptr<RegisterLink> link_;  // made on session_
  std::unique_ptr<FileMenu> files_;
  std::unique_ptr<TransferMenu> transfers_;
  std::string deviceRoot_;
  QTimer timer_;
  double zoom_ = 1.0;
  bool closed_ = false;

  PanelCase* case_ = nullptr;
  LogoPicture* logo_ = nullptr;
  PaperSlot* paperSlot_ = nullptr;
  std::map<int, KeyFaceButton*> keys_;
  std::array<QLabel*, 31> labels_{};    // by label number 1..30
  std::array<QString, 31> labelTexts_;  // the whole names, which the labels may shorten
  std::array<QLabel*, 2> displayLines_{};
  QListWidget* strip_ = nullptr;
  QListWidget* transferList_ = nullptr;
  QListWidget* messageList_ = nullptr;
  QAction* save_ = nullptr;
  QMenu* portsMenu_ = nullptr;
  std::array<QAction*, kSerialPorts> portActions_{};
  std::array<QAction*, 4> transferActions_{};  // programming, readout, macro sending, verifying
  TransferProgressPanel* progress_ = nullptr;
  QElapsedTimer progressClock_;  // from the transfer's first counted byte
  static constexpr qint64 kProgressMilliseconds = 250;
  qint64 progressShownAt_ = 0;  // on progressClock_, when the bar and text were set last
  bool progressRunning_ = false;
  unsigned readoutsStoredBefore_ = 0;
  QMenu* recentMenu_ = nullptr;
  std::map<double, QAction*> zoomActions_;
  // While the editor is open the PC keyboard does not reach the register.
  QPointer<ArticleTableWindow> tableEditor_;
  QMenu* programming_ = nullptr;
};

}  // namespace ferli
