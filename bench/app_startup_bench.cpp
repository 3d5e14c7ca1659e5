// Start-up to the main window shown: the program's own preparation (font, database files,
// help page), the main window built, shown and painted once.
//
// The first figure is a cold start in a fresh process: by default over an application folder
// that holds the program's files already (every start but the first), with --first-start over
// an empty one (the database files and the help page are created while the clock runs). The
// benchmark that follows repeats building and showing the window in the same process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "app/helppage.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/appfolder.h"

namespace {

// Milliseconds since this process started (the kernel's start time, 10 ms steps), so that the
// loading of the program and its libraries before main() is counted too.
double sinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // Field 22 (starttime, in clock ticks after boot) follows the command name in parentheses.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double started = std::stod(field) * 1000.0 / sysconf(_SC_CLK_TCK);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - started;
}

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
  const double beforeMain = sinceProcessStart();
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
    const qint64 painted = clock.elapsed();
    std::printf(
        "%s: main window painted %.0f ms after the process started (before main() %.0f, in "
        "10 ms steps; application %lld, preparation %lld, window built %lld, shown and painted "
        "%lld; platform %s)\n",
        firstStart ? "first start" : "start", beforeMain + painted, beforeMain,
        static_cast<long long>(started), static_cast<long long>(prepared - started),
        static_cast<long long>(built - prepared), static_cast<long long>(painted - built),
        qPrintable(QApplication::platformName()));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
