// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_app.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop_command_line.h"
#include "dialog_units.h"
#include "first_paint_report.h"
#include "font_warm_up.h"
#include "front_panel.h"
#include "instance_server.h"
#include "pc_clock.h"
#include "qt_text.h"
#include "sha256.h"

namespace ferli {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// How long after the window shows libcrypto is loaded.
constexpr std::chrono::milliseconds kDigestWarmUp{300};

// --help and --version answer before Qt starts, so they need no display.
bool AnswerInformationOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kDesktopHelp, stdout);
      // Where this program keeps its settings when no --settings is given.
      const std::string program = RunningProgramPath();
      std::printf("\nSettings file: %s\n", program.empty() ? "(unknown: the program's folder cannot be found)"
                                                           : DefaultSettingsPath(program).c_str());
      return true;
    }
    if (arg == "--version") {
      std::printf("ferlidanti %s\n", FERLI_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace

void DesktopApp::SetDialogColours() { UseDialogColours(); }

bool DesktopApp::InstallQtGerman(QTranslator& translator) {
  if (!translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  return QCoreApplication::installTranslator(&translator);
}

void DesktopApp::ServeLaterStarts(InstanceServer& instance, FrontPanel& panel) {
  QObject::connect(&instance, &InstanceServer::raiseRequested, &panel, &FrontPanel::RaiseWindow);
  QObject::connect(&instance, &InstanceServer::openRequested, &panel, [&panel](const QString& path) {
    panel.RaiseWindow();
    panel.OpenFromOutside(path);
  });
}

int DesktopApp::Run(int argc, char** argv) {
  if (AnswerInformationOptions(argc, argv)) return 0;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ferlidanti"));
  QApplication::setApplicationVersion(QStringLiteral(FERLI_VERSION));
  // Wayland matches the window to its desktop entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("de.ferlidanti.ferlidanti"));
  // The program's message boxes set their buttons' texts themselves.
  QTranslator qtGerman;
  if (!InstallQtGerman(qtGerman)) {
    std::fprintf(stderr, "ferlidanti: Qt's German translation (qtbase_de.qm) is not in %s: its dialogs stay English\n",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath).toLocal8Bit().constData());
  }

  // The arguments Qt left, as the system's bytes: a file name that is no
  // UTF-8 would not survive the way through QString.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  DesktopCommandLine line;
  std::string error;
  if (!ParseDesktopCommandLine(args, line, error)) {
    std::fprintf(stderr, "ferlidanti: %s\n%s", error.c_str(), kDesktopHelp);
    return kExitUsage;
  }
  if (line.clock) SetPcClock([clock = *line.clock] { return clock; });

  // A later start hands its file to the program that runs and ends. The
  // lock and the socket lie in a folder of this user only; where there is
  // none, or another user's program answers, this start runs on its own.
  const InstanceFolder folder = PrivateInstanceFolder();
  const InstancePaths paths = PathsOfInstance(folder.path, CurrentUserName(), line.instance);
  InstanceServer instance(paths);
  QString alone = QString::fromStdString(folder.error);
  if (folder.error.empty()) {
    QString instanceError;
    if (instance.Start(instanceError) == InstanceLock::State::kHeldByOther) {
      InstanceRequest request;
      if (line.file) {
        request.kind = InstanceRequest::Kind::kOpen;
        request.path = ToPath(QFileInfo(FromPath(*line.file)).absoluteFilePath());
      }
      switch (InstanceServer::HandOver(paths, request, instanceError)) {
        case InstanceServer::HandOverResult::kTaken:
          // Taken means queued: the window opens it, as Öffnen does, once it is free.
          if (line.file) std::printf("ferlidanti: the running program took %s to open\n", request.path.c_str());
          return 0;
        case InstanceServer::HandOverResult::kNoAnswer:
          std::fprintf(stderr, "ferlidanti: %s\n", instanceError.toLocal8Bit().constData());
          return kExitFailure;
        case InstanceServer::HandOverResult::kNotThisUser: break;
      }
    }
    alone = instanceError;
  }
  if (!alone.isEmpty()) {
    std::fprintf(stderr, "ferlidanti: runs without the single instance: %s\n", alone.toLocal8Bit().constData());
  }

  // This start runs the window: its fonts are looked up while it is built.
  const FontWarmUp fonts;
  // The dialog colours wait for the first dialog.
  FrontPanelSetup setup;
  setup.workingFolder = ToPath(QDir::currentPath());
  setup.settingsPath = line.settingsFile.value_or(DefaultSettingsPath(ToPath(QApplication::applicationFilePath())));
  FrontPanel panel(std::move(setup));
  ServeLaterStarts(instance, panel);
  panel.Start(line.file.value_or(kDefaultFilePath));
  if (qEnvironmentVariableIsSet(FirstPaintReport::kVariable)) new FirstPaintReport(&panel);
  panel.show();
  // libcrypto is loaded with the first digest, not before the first paint;
  // once the window is up it is loaded anyway, so that a readout finds it
  // ready and a missing library shows at the start, not in a transfer.
  QTimer::singleShot(kDigestWarmUp, &panel, [] { Sha256 warmUp; });
  return QApplication::exec();
}

}  // namespace ferli
