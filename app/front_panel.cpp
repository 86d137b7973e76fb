// SPDX-License-Identifier: GPL-3.0-or-later
#include "front_panel.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QThread>
#include <QUrl>
#include <cmath>
#include <memory>
#include <vector>

#include "about_dialog.h"
#include "archive_findings_dialog.h"
#include "article_table_window.h"
#include "desktop_start.h"
#include "festival_window.h"
#include "heading_centring.h"
#include "key_face_button.h"
#include "key_sorting.h"
#include "logo_picture.h"
#include "operator_key_dialog.h"
#include "panel_case.h"
#include "panel_colours.h"
#include "panel_fonts.h"
#include "panel_layout.h"
#include "panel_message_box.h"
#include "paper_slot.h"
#include "pc_keys.h"
#include "program_texts.h"
#include "qt_file_chooser.h"
#include "qt_text.h"
#include "serial_device_dialog.h"
#include "settings_dialog.h"
#include "small_commands.h"
#include "transfer_engine.h"
#include "transfer_meter.h"
#include "transfer_progress_panel.h"

namespace ferli {

namespace {

constexpr int kTimerMilliseconds = 50;
// How often a file from outside looks again whether the menu's question
// is answered.
constexpr int kOpenRetryMilliseconds = 200;
// These values go into the panel's own preferences, not into the register's settings file at
// settingsPath_.
const QString kRecentKey = QStringLiteral("recentFiles");
const QString kZoomKey = QStringLiteral("zoom");

// The local files of a drop that the panel opens.
QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  // Without data the list stays empty, which both drag handlers take as nothing to open.
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && OpensOnDrop(ToPath(url.toLocalFile()))) files << url.toLocalFile();
  }
  return files;
}

NamedKey NamedKeyOf(int qtKey) {
  switch (qtKey) {
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; the two are kept
    // apart.
    case Qt::Key_Return: return NamedKey::Return;
    case Qt::Key_Enter: return NamedKey::Enter;
    case Qt::Key_Escape: return NamedKey::Escape;
    case Qt::Key_Backspace: return NamedKey::Backspace;
    case Qt::Key_Delete: return NamedKey::Delete;
    case Qt::Key_Space: return NamedKey::Space;
    case Qt::Key_F1: return NamedKey::F1;
    case Qt::Key_F2: return NamedKey::F2;
    case Qt::Key_F3: return NamedKey::F3;
    case Qt::Key_F4: return NamedKey::F4;
    case Qt::Key_F5: return NamedKey::F5;
    case Qt::Key_F6: return NamedKey::F6;
    case Qt::Key_F7: return NamedKey::F7;
    default: return NamedKey::None;
  }
}

PcKeyPress PcKeyPressOf(const QKeyEvent& event) {
  PcKeyPress press;
  press.key = NamedKeyOf(event.key());
  // UCS-4 counts a character beyond 16 bits as one, where UTF-16 would give two units.
  const QList<uint> characters = event.text().toUcs4();
  if (characters.size() == 1) press.character = characters.constFirst();
  // A key with neither a name nor a character, such as an arrow key, becomes Other, so that it
  // differs from no key at all.
  if (press.key == NamedKey::None && press.character == 0) press.key = NamedKey::Other;
  // Shift is left out, because it already shows in the character: Shift+a arrives as A, while
  // Ctrl+O sets the flag.
  press.commandModifier = (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  return press;
}

QListWidget* MakeList(const char* objectName, const QString& accessibleName, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(objectName));
  list->setAccessibleName(accessibleName);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  // The lists never take the focus, so a click on one does not draw keys away from the panel.
  list->setFocusPolicy(Qt::NoFocus);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setUniformItemSizes(true);
  list->setTextElideMode(Qt::ElideNone);
  list->hide();
  return list;
}

// The lists are drawn as under the dialogs' style sheet, whether that is set
// already or not; the rest of the panel needs no style sheet. A list gets
// its sheet as it shows first: a sheet costs the start its parsing and the
// polish of the list.
void ShowList(QListWidget& list) {
  if (list.styleSheet().isEmpty()) list.setStyleSheet(QStringLiteral("QListView {}"));
  list.show();
}

// The printer strip shows a whole printed line: a font too wide for that is
// made smaller.
QFont FittingStripFont(QFont font, const QListWidget& strip) {
  constexpr int kPrintedLineWidth = 27;
  // What is left for text after both frames, the scroll bar and 4 spare pixels. A strip 220 wide
  // with a frame of 1 and a bar of 16 has 198 left, enough for 27 letters of 7 pixels (189) but
  // not of 8 (216).
  const int room = strip.width() - 2 * strip.frameWidth() - strip.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
  const QString line(kPrintedLineWidth, QLatin1Char('M'));
  // Stops at 4 pixels even if the line is still too wide. A font sized in points reports -1 here
  // and stays as it is.
  while (font.pixelSize() > 4 && QFontMetrics(font).horizontalAdvance(line) > room) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  return font;
}

}  // namespace

FrontPanel::FrontPanel(FrontPanelSetup setup, QWidget* parent)
    : QMainWindow(parent), settingsPath_(std::move(setup.settingsPath)), deviceRoot_(std::move(setup.deviceRoot)) {
  setObjectName(QStringLiteral("frontPanel"));
  setWindowTitle(FromText(texts::panel::kTitle));
  FileChooser* chooser = setup.chooser;
  if (chooser == nullptr) {
    ownChooser_ = std::make_unique<QtFileChooser>(this);
    chooser = ownChooser_.get();
  }
  preferences_ = setup.preferencesPath.empty()
                     ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                   QStringLiteral("ferlidanti"), QStringLiteral("panel"))
                     : std::make_unique<QSettings>(FromPath(setup.preferencesPath), QSettings::IniFormat);
  std::vector<std::string> recent;
  for (const QString& path : preferences_->value(kRecentKey).toStringList()) recent.push_back(ToPath(path));
  recent_ = RecentFiles(std::move(recent));
  session_ = std::make_unique<RegisterSession>(this, &settings_);
  link_ = std::make_unique<RegisterLink>(*session_);
  files_ = std::make_unique<FileMenu>(*session_, *this, *chooser, std::move(setup.workingFolder));
  files_->changed = [this] { ShowFileState(); };
  files_->used = [this](const std::string& path) { UseFile(path); };
  files_->askOrNotNow = [this](const std::string& text) {
    return PanelMessageBox::AskYesNoOrNotNow(this, FromPcText(text));
  };
  transfers_ = std::make_unique<TransferMenu>(*session_, *link_, *this, *files_, *chooser,
                                              [this](unsigned n) { return ChoosePort(n); });
  transfers_->changed = [this] { ShowTransferState(); };
  setAcceptDrops(true);
  CreateControls();
  CreateMenus();
  SetZoom(KnownZoom(preferences_->value(kZoomKey, kDefaultZoom).toDouble()));
  PaintPicturesAhead();
  timer_.setInterval(kTimerMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &FrontPanel::OnTimer);
}

FrontPanel::~FrontPanel() {
  timer_.stop();
  // The port is closed while the panel still exists, because the port's callback queues its calls
  // on the panel.
  link_->ClosePort();
}

int FrontPanel::Start(const std::string& filePath) {
  const int result = StartRegister(*session_, *this, *files_, settingsPath_, filePath);
  ShowTransferState();  // the ports' devices come from the settings just read
  timer_.start();
  return result;
}

void FrontPanel::CreateControls() {
  case_ = new PanelCase(this);
  setCentralWidget(case_);
  for (const PanelControl& control : PanelControls()) {
    switch (control.kind) {
      case PanelControlKind::PaperSlot: {
        const PixelRect slot = ToPixels(control.place, 1.0);
        const PixelRect strip = ToPixels(FindPanelControl(1090)->place, 1.0);
        paperSlot_ = new PaperSlot(static_cast<double>(strip.Bottom() - slot.y) / slot.height, case_);
        break;
      }
      case PanelControlKind::Logo: logo_ = new LogoPicture(case_); break;
      case PanelControlKind::KeyPicture: {
        auto* key = new KeyFaceButton(*FindKeyButton(control.id), case_);
        connect(key, &KeyFaceButton::keyPressed, this, &FrontPanel::OnKeyPressed);
        keys_[control.id] = key;
        break;
      }
      case PanelControlKind::ArticleLabel: {
        const int n = control.id - 1029;
        auto* label = new QLabel(FromText(texts::panel::kArticleLabel).arg(n), case_);
        label->setObjectName(QString::fromStdString(control.objectName));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAccessibleName(label->text());
        labels_[static_cast<std::size_t>(n)] = label;
        labelTexts_[static_cast<std::size_t>(n)] = label->text();
        break;
      }
      case PanelControlKind::DisplayLine: {
        const std::size_t line = static_cast<std::size_t>(control.id - 1080);
        auto* label = new QLabel(case_);
        label->setObjectName(QString::fromStdString(control.objectName));
        label->setTextFormat(Qt::PlainText);
        label->setAccessibleName(FromText(texts::panel::kDisplayLine).arg(line + 1));
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, colours::kDisplayGreen);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        displayLines_[line] = label;
        break;
      }
      case PanelControlKind::StripList:
        strip_ = MakeList("stripList", FromText(texts::panel::kStripList), case_);
        break;
      case PanelControlKind::TransferList:
        transferList_ = MakeList("transferList", FromText(texts::panel::kTransferList), case_);
        break;
      case PanelControlKind::MessageList:
        messageList_ = MakeList("messageList", FromText(texts::panel::kMessageList), case_);
        // A notice is read whole: a long line (a path) goes on over lines.
        messageList_->setUniformItemSizes(false);
        messageList_->setWordWrap(true);
        messageList_->setResizeMode(QListView::Adjust);
        connect(messageList_, &QListWidget::itemDoubleClicked, this, &FrontPanel::OpenNoticeFolder);
        break;
    }
  }
  // Below the message list, which covers it when notices show.
  progress_ = new TransferProgressPanel(case_);
  progress_->stackUnder(messageList_);
}

QAction* FrontPanel::AddCommand(QMenu* menu, int id, std::string_view text) {
  QAction* action = menu->addAction(FromText(text));
  action->setObjectName(QStringLiteral("action%1").arg(id));
  return action;
}

void FrontPanel::CreateMenus() {
  QMenu* file = menuBar()->addMenu(FromText(texts::menu::kFile));
  file->setObjectName(QStringLiteral("menuDatei"));
  QAction* open = AddCommand(file, 40001, texts::menu::kOpen);
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this, [this] { files_->Open(); });
  save_ = AddCommand(file, 40002, texts::menu::kSave);
  save_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  save_->setEnabled(false);
  connect(save_, &QAction::triggered, this, [this] { files_->Save(); });
  QAction* saveAs = AddCommand(file, 40003, texts::menu::kSaveAs);
  connect(saveAs, &QAction::triggered, this, [this] { files_->SaveAs(); });
  // The festival summary reads in a window of its own; the panel goes on.
  QAction* festival = file->addAction(FromText(texts::menu::kFestival));
  festival->setObjectName(QStringLiteral("actionFestival"));
  connect(festival, &QAction::triggered, this, [this] {
    auto* window = findChild<FestivalWindow*>(QStringLiteral("festivalWindow"));
    if (window == nullptr) window = new FestivalWindow(this);
    window->ChooseAndRead(FromPath(files_->WorkingFolder()));
  });
  QAction* verify = AddCommand(file, 40070, texts::menu::kArchiveCheck);
  connect(verify, &QAction::triggered, this, [this] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ArchiveCheck check = files_->VerifyArchive();
    QApplication::restoreOverrideCursor();
    ArchiveFindingsDialog(check, this).exec();
  });
  file->addSeparator();
  recentMenu_ = file->addMenu(FromText(texts::menu::kRecent));
  recentMenu_->setObjectName(QStringLiteral("menuZuletztGeoeffnet"));
  ShowRecentFiles();
  file->addMenu(CreateSizeMenu());
  menuBar()->addMenu(CreateFunctionsMenu());
  menuBar()->addMenu(CreateTransferMenu());
  menuBar()->addMenu(CreateHelpMenu());
}

QMenu* FrontPanel::CreateFunctionsMenu() {
  auto* functions = new QMenu(FromText(texts::menu::kFunctions), this);
  functions->setObjectName(QStringLiteral("menuFunktionen"));
  programming_ = functions->addMenu(FromText(texts::menu::kProgramming));
  programming_->setObjectName(QStringLiteral("menuProgrammieren"));
  connect(AddCommand(programming_, 40005, texts::menu::kArticleTable), &QAction::triggered, this,
          &FrontPanel::OpenArticleTable);
  connect(AddCommand(programming_, 40054, texts::menu::kSort), &QAction::triggered, this,
          [this] { SortKeys(*session_); });
  connect(AddCommand(programming_, 40060, texts::menu::kCentreHeadings), &QAction::triggered, this,
          [this] { CentreRegisterHeadings(*session_); });
  connect(AddCommand(functions, 40048, texts::menu::kChooseOperator), &QAction::triggered, this, [this] {
    OperatorKeyDialog dialog(*session_, this);
    dialog.exec();
  });
  connect(AddCommand(functions, 40062, texts::menu::kOptions), &QAction::triggered, this, [this] {
    SettingsDialog dialog(*session_, settingsPath_, this);
    dialog.exec();
  });
  return functions;
}

QMenu* FrontPanel::CreateTransferMenu() {
  auto* transfer = new QMenu(FromText(texts::menu::kTransfer), this);
  transfer->setObjectName(QStringLiteral("menuDatentransfer"));
  portsMenu_ = transfer->addMenu(FromText(texts::menu::kPorts));
  portsMenu_->setObjectName(QStringLiteral("menuAuswahlSchnittstelle"));
  constexpr std::array<int, kSerialPorts> kPortIds = {40022, 40023, 40055, 40056};
  for (unsigned n = 1; n <= kSerialPorts; ++n) {
    QAction* port = AddCommand(portsMenu_, kPortIds[n - 1], "");
    connect(port, &QAction::triggered, this, [this, n] { transfers_->ChoosePort(n); });
    portActions_[n - 1] = port;
  }
  portsMenu_->addSeparator();
  QAction* choose = portsMenu_->addAction(FromText(texts::menu::kChoosePort));
  choose->setObjectName(QStringLiteral("actionChooseDevice"));
  connect(choose, &QAction::triggered, this, &FrontPanel::ChooseDevice);

  // A new command starts its transfer whatever the link is doing, at once:
  // its first step is the tick that follows.
  transferActions_[0] = AddCommand(transfer, 40020, texts::menu::kProgramRegister);
  connect(transferActions_[0], &QAction::triggered, this, [this] {
    HideStoredReadout();
    transfers_->Program();
    TickNow();
  });
  // Programs as above, then reads the register out and compares.
  transferActions_[3] = transfer->addAction(FromText(texts::menu::kVerify));
  transferActions_[3]->setObjectName(QStringLiteral("actionVerify"));
  transferActions_[3]->setStatusTip(FromText(texts::menu::kVerifyTip));
  connect(transferActions_[3], &QAction::triggered, this, [this] {
    HideStoredReadout();
    transfers_->Program(true);
    TickNow();
  });
  transferActions_[1] = AddCommand(transfer, 40021, texts::menu::kReadout);
  connect(transferActions_[1], &QAction::triggered, this, [this] {
    HideStoredReadout();
    transfers_->ReadOut();
    TickNow();
  });
  transferActions_[2] = AddCommand(transfer, 40050, texts::menu::kSendMacro);
  connect(transferActions_[2], &QAction::triggered, this, [this] {
    HideStoredReadout();
    transfers_->SendMacro();
    TickNow();
  });
  QAction* play = AddCommand(transfer, 40059, texts::menu::kPlayMacro);
  connect(play, &QAction::triggered, this, [this] { transfers_->PlayMacro(); });
  ShowTransferState();
  return transfer;
}

// Until a port is open only the port can be chosen (and macros played);
// then the transfers, and the port stays as it is.
void FrontPanel::ShowTransferState() {
  for (unsigned n = 1; n <= kSerialPorts; ++n) {
    const std::string& device = settings_.serialDevices[n - 1];
    portActions_[n - 1]->setText(FromPath(PortItemText(n, device)));
    portActions_[n - 1]->setStatusTip(FromPath(device));
  }
  portsMenu_->setEnabled(transfers_->PortMenuEnabled());
  for (QAction* action : transferActions_) action->setEnabled(transfers_->TransfersEnabled());
}

// The device chosen becomes COMn in the settings file.
void FrontPanel::ChooseDevice() {
  SerialDeviceDialog dialog(settings_.serialDevices, deviceRoot_, this);
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().empty()) return;
  settings_.serialDevices[dialog.ChosenPort() - 1] = dialog.ChosenPath();
  ShowTransferState();
  if (session_->WriteSettings(settingsPath_) != 0) {
    PanelMessageBox::Inform(this, FromText(texts::panel::kSettingsNotWritten).arg(FromPath(settingsPath_)));
  }
}

QMenu* FrontPanel::CreateHelpMenu() {
  auto* help = new QMenu(QStringLiteral("?"), this);
  help->setObjectName(QStringLiteral("menuHilfe"));
  connect(AddCommand(help, 40004, texts::menu::kInfo), &QAction::triggered, this, [this] {
    AboutDialog dialog(settingsPath_, this);
    dialog.exec();
  });
  connect(AddCommand(help, 40063, texts::menu::kShortHelp), &QAction::triggered, this,
          [this] { ShowShortHelp(*session_, *this); });
  return help;
}

// The panel's size: three steps, and Ctrl with + and - between them. With
// Ctrl held no key reaches the register, so the shortcuts take nothing.
QMenu* FrontPanel::CreateSizeMenu() {
  auto* size = new QMenu(FromText(texts::menu::kSize), this);
  size->setObjectName(QStringLiteral("menuGroesse"));
  auto* steps = new QActionGroup(size);
  for (const double step : kZoomSteps) {
    const int percent = static_cast<int>(step * 100);
    QAction* action = size->addAction(QStringLiteral("%1 %").arg(percent));
    action->setObjectName(QStringLiteral("actionZoom%1").arg(percent));
    action->setCheckable(true);
    steps->addAction(action);
    connect(action, &QAction::triggered, this, [this, step] { SetZoom(step); });
    zoomActions_[step] = action;
  }
  size->addSeparator();
  QAction* larger = size->addAction(FromText(texts::menu::kLarger));
  larger->setObjectName(QStringLiteral("actionZoomIn"));
  larger->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  connect(larger, &QAction::triggered, this, [this] { SetZoom(NextZoom(zoom_, +1)); });
  QAction* smaller = size->addAction(FromText(texts::menu::kSmaller));
  smaller->setObjectName(QStringLiteral("actionZoomOut"));
  smaller->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  connect(smaller, &QAction::triggered, this, [this] { SetZoom(NextZoom(zoom_, -1)); });
  return size;
}

void FrontPanel::ShowRecentFiles() {
  // Also deletes the old actions, as the menu owns them.
  recentMenu_->clear();
  int number = 0;
  for (const std::string& path : recent_.Paths()) {
    ++number;
    // The number is the entry's mnemonic. The path is filled in last, so a %1 inside a path is not
    // taken for a place to fill.
    QAction* action = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(number).arg(FromPath(path)));
    action->setObjectName(QStringLiteral("actionRecent%1").arg(number));
    // The action holds its own copy of the path, because the list can change while the menu stays.
    connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
  recentMenu_->setEnabled(number > 0);
}

// A file of the list that is gone would only start an empty register under
// its name: it leaves the list instead.
void FrontPanel::OpenRecent(const std::string& path) {
  if (!QFileInfo::exists(FromPath(path))) {
    recent_.Remove(path);
    KeepRecentFiles();
    PanelMessageBox::Inform(this, FromText(texts::panel::kFileGone).arg(FromPath(path)));
    return;
  }
  OpenFromOutside(FromPath(path));
}

void FrontPanel::UseFile(const std::string& path) {
  // The start's own default file is no choice of the user's.
  if (path == kDefaultFilePath && !QFileInfo::exists(FromPath(path))) return;
  // Stored as an absolute path, so that the entry still fits when the program is next started in
  // another folder.
  recent_.Add(ToPath(QFileInfo(FromPath(path)).absoluteFilePath()));
  KeepRecentFiles();
}

// Has to follow each change to recent_: it stores the list in the preferences and rebuilds the
// menu from it.
void FrontPanel::KeepRecentFiles() {
  QStringList paths;
  for (const std::string& kept : recent_.Paths()) paths << FromPath(kept);
  preferences_->setValue(kRecentKey, paths);
  ShowRecentFiles();
}

void FrontPanel::RaiseWindow() {
  // Raising alone would leave a minimised window in the task bar.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void FrontPanel::OpenFromOutside(const QString& path) {
  // Ends the retries below once the panel has been closed.
  if (closed_) return;
  if (files_->Busy() || transfers_->Busy() || QApplication::activeModalWidget() != nullptr) {
    // Tries again every 200 ms until no file command, transfer command or modal dialog is busy.
    // The timer is bound to the panel, so a panel already destroyed gets no call.
    QTimer::singleShot(kOpenRetryMilliseconds, this, [this, path] { OpenFromOutside(path); });
    return;
  }
  files_->OpenPath(ToPath(path));
}

void FrontPanel::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here leads to no drop.
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// Only one file is open at a time: of several, the first is taken.
void FrontPanel::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // The drop's source waits for the answer: the open runs after it.
  QTimer::singleShot(0, this, [this, file = files.constFirst()] { OpenFromOutside(file); });
}

void FrontPanel::SetZoom(double zoom) {
  zoom_ = zoom;
  if (const auto action = zoomActions_.find(zoom); action != zoomActions_.end()) action->second->setChecked(true);
  // The size kept is written only when it changes: a start writes nothing,
  // nor where none is kept and the panel has the default size.
  const QVariant kept = preferences_->value(kZoomKey);
  if (kept.isValid() ? kept.toDouble() != zoom : zoom != kDefaultZoom) preferences_->setValue(kZoomKey, zoom);
  case_->SetZoom(zoom);
  PlaceControls();
  ApplyFonts();
  const PixelRect size = ToPixels(kPanelSize, zoom);
  case_->setFixedSize(size.width, size.height);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  layout()->activate();
}

// The keys and the logo take the longest of the first paint: they are
// painted on another thread while the register starts and the window
// shows, at the sizes they have now. At a fractional scale a control does
// not start on a whole device pixel, and a picture would stand shifted
// against what the control paints itself: there they paint themselves.
// They also do where this process has one processor: there the thread
// would only set up its fonts a second time, with nothing run beside it.
void FrontPanel::PaintPicturesAhead() {
  const qreal ratio = devicePixelRatioF();
  if (ratio != std::floor(ratio) || QThread::idealThreadCount() < 2) return;
  std::vector<PreparedPictures::Job> jobs;
  jobs.reserve(keys_.size() + 1);
  for (const auto& [id, key] : keys_) jobs.push_back(key->PaintJob());
  jobs.push_back(logo_->PaintJob());
  const auto pictures = std::make_shared<PreparedPictures>(std::move(jobs), ratio);
  for (const auto& [id, key] : keys_) key->PaintAhead(pictures);
  logo_->PaintAhead(pictures);
}

void FrontPanel::PlaceControls() {
  for (const PanelControl& control : PanelControls()) {
    const PixelRect place = ToPixels(control.place, zoom_);
    QWidget* widget =
        control.kind == PanelControlKind::Logo ? logo_
        : control.kind == PanelControlKind::PaperSlot
            ? paperSlot_
            : case_->findChild<QWidget*>(QString::fromStdString(control.objectName), Qt::FindDirectChildrenOnly);
    if (widget == nullptr) continue;
    widget->setGeometry(place.x, place.y, place.width, place.height);
    widget->raise();
  }
  PlaceTransferProgress();
  StackLists();
}

void FrontPanel::ApplyFonts() {
  const PanelFonts fonts = PanelFontsAt(zoom_);
  for (std::size_t n = 1; n < labels_.size(); ++n) labels_[n]->setFont(fonts.labels);
  for (QLabel* line : displayLines_) line->setFont(fonts.display);
  strip_->setFont(FittingStripFont(fonts.strip, *strip_));
  transferList_->setFont(fonts.lists);
  messageList_->setFont(fonts.lists);
  progress_->setFont(fonts.lists);
  QPalette labelPalette = labels_[1]->palette();
  labelPalette.setColor(QPalette::WindowText, colours::kDialogText);
  for (std::size_t n = 1; n < labels_.size(); ++n) {
    labels_[n]->setPalette(labelPalette);
    ShowArticleLabel(n);  // the room of a name follows the size and the font
  }
}

void FrontPanel::ShowFileState() {
  setWindowTitle(FromPath(files_->Title()));
  save_->setEnabled(files_->SaveEnabled());
}

void FrontPanel::OnTimer() {
  TransferMeter& meter = transfers_->Meter();
  const TransferMeter::Before before = TransferMeter::Look(*link_);
  const bool answered = link_->Tick().has_value();
  meter.Ticked(before, answered);
  UpdateProgress();
}

// A step that waits for the tick gets it now; the ticks go on 50 ms apart
// from here.
void FrontPanel::TickNow() {
  if (!timer_.isActive()) return;
  timer_.start();
  OnTimer();
}

// The monitor thread must not wait for the window: it only queues the call,
// once for all the bytes that come until the call has taken them.
bool FrontPanel::ChoosePort(unsigned n) {
  return link_->ChooseComPort(
      n, [this] { QMetaObject::invokeMethod(this, &FrontPanel::HandleReceivedBytes, Qt::QueuedConnection); });
}

// Each byte is counted as it is handled; the bar follows at the next tick,
// so a byte costs no drawing.
void FrontPanel::HandleReceivedBytes() {
  TransferMeter& meter = transfers_->Meter();
  link_->HandleReceivedBytes([&meter](const TransferMeter::Before& before, uint8_t byte, bool answered) {
    meter.Received(before, byte, answered);
  });
  // A readout whose check byte is in is stored and acknowledged by the next
  // tick: the register waits for it, so it comes now.
  if (link_->Position().linkState == link_state::kReadoutComplete) TickNow();
  // A register that hangs up once its transfer is over is no error of the
  // transfer; the next transfer tells when the line is gone.
  const std::vector<std::string> errors = link_->TakePortErrors();
  if (!link_->TransferInProgress()) return;
  for (const std::string& text : errors) PanelMessageBox::PortError(this, FromPcText(text));
}

void FrontPanel::UpdateProgress() {
  const TransferMeter& meter = transfers_->Meter();
  const bool running = link_->TransferInProgress();
  if (running && meter.Total() > 0 && meter.Done() > 0) {
    if (!progressRunning_) {
      progressRunning_ = true;
      readoutsStoredBefore_ = link_->ReadoutsStored();
      progressClock_.start();
      progressShownAt_ = -kProgressMilliseconds;
    }
    // Four times a second is a moving bar to the eye; laying out and
    // painting the text at every tick cost the window more than receiving.
    const bool placed = progress_->isVisible();
    const qint64 now = progressClock_.elapsed();
    if (placed && now - progressShownAt_ < kProgressMilliseconds) return;
    progressShownAt_ = now;
    const double elapsed = static_cast<double>(now) / 1000.0;
    const double left = SecondsLeft(meter.Kind(), meter.Done(), meter.Total(), elapsed);
    // Placed once as it appears: raising it again at every tick would
    // repaint the whole panel under it.
    progress_->ShowRunning(meter.Done(), meter.Total(), FromPcText(ProgressText(meter.Done(), meter.Total(), left)));
    if (!placed) PlaceTransferProgress();
    return;
  }
  if (running || !progressRunning_) return;
  progressRunning_ = false;
  if (meter.Kind() == TransferKind::kReadout && link_->ReadoutsStored() > readoutsStoredBefore_) {
    progress_->ShowStored(FromPath(link_->LastStoredReadout()));
  } else {
    progress_->hide();
  }
  PlaceTransferProgress();
}

void FrontPanel::HideStoredReadout() {
  // Takes away the notice of a finished readout, but leaves the bar of a running transfer alone.
  if (!progressRunning_ && progress_->isVisible()) {
    progress_->hide();
    PlaceTransferProgress();
  }
}

// The bar takes the lower part of the transfer list's place; the list keeps
// its lines above it.
void FrontPanel::PlaceTransferProgress() {
  constexpr int kProgressHeight = 40;  // dialog units
  const DluRect list = FindPanelControl(1091)->place;
  const DluRect upper{list.x, list.y, list.width, list.height - kProgressHeight};
  const DluRect lower{list.x, list.y + upper.height, list.width, kProgressHeight};
  const PixelRect shown = ToPixels(progress_->isVisible() ? upper : list, zoom_);
  transferList_->setGeometry(shown.x, shown.y, shown.width, shown.height);
  const PixelRect bar = ToPixels(lower, zoom_);
  progress_->setGeometry(bar.x, bar.y, bar.width, bar.height);
  StackLists();
}

// The editor works on its own copy of the data; while it is open the
// "Programmieren" commands stay grayed.
void FrontPanel::OpenArticleTable() {
  if (tableEditor_ != nullptr) {
    tableEditor_->raise();
    tableEditor_->activateWindow();
    return;
  }
  programming_->setEnabled(false);
  tableEditor_ = new ArticleTableWindow(*session_, this);
  connect(tableEditor_, &QObject::destroyed, programming_, [menu = programming_] { menu->setEnabled(true); });
  tableEditor_->show();
}

void FrontPanel::OnKeyPressed(int id) {
  const KeyButton* key = FindKeyButton(id);
  if (key == nullptr) return;
  HideStoredReadout();
  session_->PressKey(key->code);
}

void FrontPanel::keyPressEvent(QKeyEvent* event) {
  const auto code = PcKeyCodeOf(PcKeyPressOf(*event));
  if (!code || tableEditor_ != nullptr) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  event->accept();
  HideStoredReadout();
  session_->PressKey(*code);
}

void FrontPanel::closeEvent(QCloseEvent* event) {
  // Table changes not yet applied are not lost without a question.
  if (tableEditor_ != nullptr && !tableEditor_->close()) {
    event->ignore();
    return;
  }
  // A close that arrives while the save question of the first one is open
  // is not asked twice.
  // Closing the save question with its X keeps the panel open, its data
  // unsaved and kept.
  if (!closed_) {
    closed_ = true;
    timer_.stop();
    if (!files_->Close()) {
      closed_ = false;
      timer_.start();
      event->ignore();
      return;
    }
  }
  event->accept();
}

// The lists lie over the panel in one order whichever showed last: the
// printer strip, the transfer list with its bar, and the notices on top, so
// a strip that follows a notice never hides it.
void FrontPanel::StackLists() {
  for (QWidget* widget : std::initializer_list<QWidget*>{strip_, transferList_, progress_, messageList_}) {
    if (widget->isVisible()) widget->raise();
  }
}

void FrontPanel::SetListShown(QListWidget* list, bool on) {
  if (!on) {
    list->hide();
    return;
  }
  ShowList(*list);
  StackLists();
}

void FrontPanel::ShowMessageList(bool on) { SetListShown(messageList_, on); }
// A notice that ends in the path of a file there (": /…") offers its folder.
void FrontPanel::AddMessage(const std::string& text) {
  auto* item = new QListWidgetItem(FromPcText(text), messageList_);
  const qsizetype at = item->text().lastIndexOf(QStringLiteral(": /"));
  if (at < 0) return;
  const QFileInfo file(item->text().mid(at + 2));
  if (!file.exists()) return;
  item->setData(Qt::UserRole, file.absolutePath());
  item->setToolTip(FromText(texts::panel::kRecentFileTip).arg(file.absoluteFilePath()));
}

void FrontPanel::OpenNoticeFolder(QListWidgetItem* item) {
  const QString folder = item->data(Qt::UserRole).toString();
  if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
void FrontPanel::ClearMessageList() { messageList_->clear(); }
void FrontPanel::ShowTransferList(bool on) { SetListShown(transferList_, on); }
void FrontPanel::AddTransferLine(const std::string& text) { transferList_->addItem(FromPcText(text)); }
void FrontPanel::ClearTransferList() { transferList_->clear(); }
// The strip shows its newest lines, as the paper leaves the printer; it is
// shown once all lines of a key are in.
void FrontPanel::ShowStrip(bool on) {
  SetListShown(strip_, on);
  if (on) strip_->scrollToBottom();
}

void FrontPanel::AddStripLine(const std::string& text) { strip_->addItem(FromPcText(text)); }

void FrontPanel::ClearStripList() { strip_->clear(); }

void FrontPanel::SetDisplayLine1(const std::string& text) { displayLines_[0]->setText(FromLabelText(text)); }

void FrontPanel::SetDisplayLine2(const std::string& text) { displayLines_[1]->setText(FromLabelText(text)); }

// A name the label shows already is not measured again: every refresh of
// the panel sets all thirty.
void FrontPanel::SetArticleLabel(int n, const std::string& text) {
  if (n < 1 || n > 30) return;
  QString name = FromLabelText(text);
  if (name == labelTexts_[static_cast<std::size_t>(n)]) return;
  labelTexts_[static_cast<std::size_t>(n)] = std::move(name);
  ShowArticleLabel(static_cast<std::size_t>(n));
}

// A name longer than its box ends in "…"; the whole name is the tooltip
// and what a screen reader says.
void FrontPanel::ShowArticleLabel(std::size_t n) {
  QLabel* label = labels_[n];
  const QString& whole = labelTexts_[n];
  const QString shown = label->fontMetrics().elidedText(whole, Qt::ElideRight, label->contentsRect().width());
  label->setText(shown);
  label->setToolTip(shown == whole ? QString() : whole);
  label->setAccessibleName(whole);
}

void FrontPanel::ShowMessageBox(const std::string& text) { PanelMessageBox::Inform(this, FromPcText(text)); }

bool FrontPanel::AskYesNo(const std::string& text) { return PanelMessageBox::AskYesNo(this, FromPcText(text)); }

}  // namespace ferli
