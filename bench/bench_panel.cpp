// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel on the offscreen platform: from a typed key to the
// display and strip painted again, through Qt's event path (median and
// worst of each key), and the time from the process start to the panel
// shown, and the article table editor opened on a fully programmed
// register up to its table drawn. Run: QT_QPA_PLATFORM=offscreen
// build/bench/bench_panel
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "article_table_window.h"
#include "file_menu.h"
#include "front_panel.h"
#include "full_register.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<QTemporaryDir> gFolder;
std::unique_ptr<ferli::FrontPanel> gPanel;

std::unique_ptr<ferli::FrontPanel> StartPanel() {
  const std::string folder = gFolder->path().toStdString();
  auto panel = std::make_unique<ferli::FrontPanel>(
      ferli::FrontPanelSetup{folder, folder + "/ferlidanti.ini", nullptr, folder + "/panel.ini"});
  panel->Start(ferli::kDefaultFilePath);
  panel->show();
  return panel;
}

// Seconds since the process started, from the kernel's start time of it.
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: start time in clock ticks after boot
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

// One key typed on the panel, then everything the event loop has to do for
// it: the key event, the register's cycle, and painting what changed.
void TypeAndPaint(Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(gPanel->centralWidget(), &press);
  QApplication::sendEvent(gPanel->centralWidget(), &release);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void Report(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["worst_us"] = micros.back();
}

void KeyToPaintedPanel(benchmark::State& state, Qt::Key key, const QString& text) {
  std::vector<double> micros;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    TypeAndPaint(key, text);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    TypeAndPaint(Qt::Key_Escape, {});  // the next key starts from the same state
  }
  Report(state, micros);
}

void BM_DigitKey(benchmark::State& state) { KeyToPaintedPanel(state, Qt::Key_1, QStringLiteral("1")); }
// Info prints the function list: the longest strip of one key.
void BM_InfoKeyPrintsTheList(benchmark::State& state) { KeyToPaintedPanel(state, Qt::Key_F2, {}); }
void BM_StornoKey(benchmark::State& state) { KeyToPaintedPanel(state, Qt::Key_Delete, {}); }

BENCHMARK(BM_DigitKey)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InfoKeyPrintsTheList)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StornoKey)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// "Artikeltabelle": the table copy filled, the grid built and sized, the
// window shown and drawn once.
void BM_OpenArticleTable(benchmark::State& state) {
  ferli::bench::ProgramFullRegister();
  QAction* command = gPanel->findChild<QAction*>(QStringLiteral("action40005"));
  std::vector<double> micros;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    command->trigger();
    auto* editor = gPanel->findChild<ferli::ArticleTableWindow*>();
    editor->repaint();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  Report(state, micros);
}
BENCHMARK(BM_OpenArticleTable)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  gFolder = std::make_unique<QTemporaryDir>();
  QDir::setCurrent(gFolder->path());
  gPanel = StartPanel();
  if (!QTest::qWaitForWindowExposed(gPanel.get())) return 1;
  QCoreApplication::processEvents();
  std::printf("process start to panel shown: %.1f ms\n", SecondsSinceProcessStart() * 1000);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gPanel.reset();
  return 0;
}
