// Start-up to the main window shown: the program's own preparation (font, database files,
// help page), the main window built, shown and painted once.
//
// The first figure is a cold start in a fresh process: by default over an application folder
// that holds the program's files already (every start but the first), with --first-start over
// an empty one (the database files and the help page are created while the clock runs). The
// benchmark that follows repeats building and showing the window in the same process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "app/helppage.h"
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
  bool firstStart = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--first-start") == 0) firstStart = true;
  QTemporaryDir folder;
  platform::setAppFolder(folder.path());
  if (!firstStart) {
    app::prepareDataFiles();
    app::installHelpPage();
  }

  QElapsedTimer clock;
  clock.start();
  QApplication application(argc, argv);
  const qint64 started = clock.elapsed();
  app::prepareApplication();
  const qint64 prepared = clock.elapsed();
  {
    app::Zbd window;
    const qint64 built = clock.elapsed();
    waitUntilPainted(window);
    std::printf(
        "%s: cold start to main window painted: %lld ms (application %lld, preparation %lld, "
        "window built %lld, shown and painted %lld; platform %s)\n",
        firstStart ? "first start" : "start", static_cast<long long>(clock.elapsed()),
        static_cast<long long>(started), static_cast<long long>(prepared - started),
        static_cast<long long>(built - prepared), static_cast<long long>(clock.elapsed() - built),
        qPrintable(QApplication::platformName()));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
