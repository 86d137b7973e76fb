// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel on the offscreen platform (or any other): from a key
// pressed on its window through the platform's input path to the display
// and strip painted and flushed again (median and worst of each key,
// beside a minimal Qt window measured the same way), the time from the
// process start to the panel shown, and the article table editor opened on
// a fully programmed register up to its table drawn. Run:
// QT_QPA_PLATFORM=offscreen build/bench/bench_panel, or under xvfb-run -a
// with QT_QPA_PLATFORM=xcb.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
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
#include "key_script.h"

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

// Counts the key presses on the minimal window into its label.
class KeyCounter : public QObject {
 public:
  explicit KeyCounter(QLabel* label) : label_(label) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) label_->setNum(++count_);
    return false;
  }

 private:
  QLabel* label_;
  int count_ = 0;
};

// Notes when a top-level widget has painted and flushed its backing store:
// that happens while it handles its UpdateRequest.
class FlushWatchingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const bool isFlush = event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
                         static_cast<QWidget*>(receiver)->isWindow();
    const bool result = QApplication::notify(receiver, event);
    if (isFlush) flushed = true;
    return result;
  }
  bool flushed = false;
};

FlushWatchingApplication* gApplication = nullptr;

// One key pressed and released on a window through the platform's input
// path (the window system interface, as a platform plugin delivers it),
// then the event loop until the window has painted and flushed what
// changed. False when nothing was flushed within a second.
bool KeyToFlushedWindow(QWidget& window, Qt::Key key, const QString& text) {
  gApplication->flushed = false;
  QTest::sendKeyEvent(QTest::Press, window.windowHandle(), key, text, Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, window.windowHandle(), key, text, Qt::NoModifier);
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(1);
  while (!gApplication->flushed && Clock::now() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return gApplication->flushed;
}

void Report(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) {
    state.SkipWithError("no key was followed by a flushed repaint");
    return;
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["worst_us"] = micros.back();
}

// The register keys of a key string fed straight to the session, untimed: the
// state a measured key starts from.
void FeedKeys(const char* keys) {
  if (*keys == '\0') return;
  gApplication->flushed = false;
  std::vector<ferli::KeyStep> steps;
  std::string error;
  if (!ferli::ParseKeyScript(keys, steps, error)) std::abort();
  for (const ferli::KeyStep& step : steps) {
    if (step.kind == ferli::KeyStep::Kind::OperatorKey) {
      gPanel->Session().PresentOperatorKey(static_cast<uint8_t>(step.value));
    } else {
      gPanel->Session().FeedKeyCode(static_cast<uint8_t>(step.value));
    }
  }
  gPanel->Session().RefreshPanel();
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(200);
  while (!gApplication->flushed && Clock::now() < limit) QCoreApplication::processEvents();
}

// before: register keys that set the state, after: those that restore it.
void KeyToPaintedPanel(benchmark::State& state, Qt::Key key, const QString& text, const char* before = "",
                       const char* after = "") {
  std::vector<double> micros;
  std::size_t unpainted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FeedKeys(before);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    if (KeyToFlushedWindow(*gPanel, key, text)) {
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    } else {
      ++unpainted;
    }
    state.PauseTiming();
    // The next key starts from the same state.
    if (*after != '\0') {
      FeedKeys(after);
    } else {
      KeyToFlushedWindow(*gPanel, Qt::Key_Escape, {});
    }
    state.ResumeTiming();
  }
  state.counters["unpainted"] = static_cast<double>(unpainted);
  Report(state, micros);
}

void BM_DigitKey(benchmark::State& state) { KeyToPaintedPanel(state, Qt::Key_1, QStringLiteral("1")); }
// Info prints the function list: the longest strip of one key.
void BM_InfoKeyPrintsTheList(benchmark::State& state) { KeyToPaintedPanel(state, Qt::Key_F2, {}); }
// Storno after a sale: the display shows "STORNO"; the article key again
// takes the sale back.
void BM_StornoKey(benchmark::State& state) {
  ferli::bench::ProgramFullRegister();
  FeedKeys("{K 1}");
  FeedKeys("A");
  const auto* line2 = gPanel->findChild<QLabel*>(QStringLiteral("display2"));
  const QString sold = line2->text();
  KeyToFlushedWindow(*gPanel, Qt::Key_Delete, {});
  std::printf("display line 2: \"%s\" after the sale, \"%s\" after Storno\n", qPrintable(sold),
              qPrintable(line2->text()));
  std::fflush(stdout);
  FeedKeys("A");
  KeyToPaintedPanel(state, Qt::Key_Delete, {}, "A", "A");
}

// The same measure on a minimal Qt window at its own size: a menu bar and
// a label whose text the key changes.
void BM_MinimalWindowKey(benchmark::State& state) {
  QMainWindow window;
  auto* label = new QLabel(QStringLiteral("0"), &window);
  window.setCentralWidget(label);
  window.menuBar()->addMenu(QStringLiteral("&Datei"))->addAction(QStringLiteral("&Beenden"));
  window.installEventFilter(new KeyCounter(label));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::abort();
  window.activateWindow();
  QCoreApplication::processEvents();
  std::vector<double> micros;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (KeyToFlushedWindow(window, Qt::Key_1, QStringLiteral("1"))) {
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  Report(state, micros);
  gPanel->activateWindow();
  QCoreApplication::processEvents();
}

BENCHMARK(BM_MinimalWindowKey)->Iterations(2000)->Unit(benchmark::kMicrosecond);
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
  FlushWatchingApplication application(argc, argv);
  gApplication = &application;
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
