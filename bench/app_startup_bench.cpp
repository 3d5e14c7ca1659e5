// Start-up to the main window shown: the program's own preparation (font, database files,
// help page), the main window built, shown and painted once.
//
// The first figure is a cold start in a fresh process and a fresh application folder (the
// database files are created); the benchmark that follows repeats building and showing the
// window in the same process (files present, fonts loaded).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/appfolder.h"

namespace {

// Returns once `window`'s client area has been painted.
void waitUntilPainted(app::Zbd& window) {
  struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted = true;
      return false;
    }
  } watch;
  window.centralWidget()->installEventFilter(&watch);
  window.show();
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
  window.centralWidget()->removeEventFilter(&watch);
}

void BM_MainWindowShown(benchmark::State& state) {
  for (auto _ : state) {
    app::Zbd window;
    waitUntilPainted(window);
  }
}
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication application(argc, argv);
  const qint64 started = clock.elapsed();
  QTemporaryDir folder;
  platform::setAppFolder(folder.path());
  app::prepareApplication();
  const qint64 prepared = clock.elapsed();
  {
    app::Zbd window;
    const qint64 built = clock.elapsed();
    waitUntilPainted(window);
    std::printf(
        "cold start to main window painted: %lld ms (application %lld, preparation %lld, "
        "window built %lld, shown and painted %lld; platform %s)\n",
        static_cast<long long>(clock.elapsed()), static_cast<long long>(started),
        static_cast<long long>(prepared - started), static_cast<long long>(built - prepared),
        static_cast<long long>(clock.elapsed() - built), qPrintable(QApplication::platformName()));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
