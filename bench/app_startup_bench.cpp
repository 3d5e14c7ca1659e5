// Start-up to the main window painted, from outside: the ledger's start (ledger_start: main() of
// the program, linked as the program is, so the same libraries load; it ends once its main window
// is painted), in turn with its floor, bare_qt_window: a bare Qt main window of the same size
// with a menu and a status bar, linked with Qt Widgets alone. Each start is timed from the moment
// the process is started until it reports its window painted, so that loading the program and its
// libraries counts too. Printed: the medians of both, their ratio (target: at most 1.1), the same
// for the processor time each process used (steadier on a busy machine), both again against the
// bare window speaking Chinese in the ledger's font (bare_qt_window --chinese), and the median of
// each step of the ledger's start (the files it prepares once the window is painted, which the
// processor time includes, last).
//
// By default the application folder holds the program's files already (every start but the
// first); with --first-start each start gets an empty one (the database files and the help page
// are created while the clock runs). --starts N sets the starts of each (default 41). The
// benchmark that follows repeats building and showing the main window in the same process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "paint_watch.h"
#include "app/helppage.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/appfolder.h"
#include "platform/ui/controls.h"

namespace {

struct Start {
  double ms = 0;
  double cpuMs = 0;  // the child's user and system time, start to exit
  std::vector<double> steps;
};

double childrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Starts `program` with `arguments` and times it until it reports its window painted.
Start timedStart(const QString& program, const QStringList& arguments) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const double cpuBefore = childrenCpuMs();
  QElapsedTimer timer;
  timer.start();
  child.start(program, arguments);
  Start start;
  QByteArray out;
  while (!out.contains('\n') && child.waitForReadyRead(30000)) out += child.readAll();
  start.ms = timer.nsecsElapsed() / 1e6;
  child.waitForFinished(30000);
  start.cpuMs = childrenCpuMs() - cpuBefore;
  out += child.readAll();
  // "painted <steps>" and, from the ledger, "files <ms>": the files prepared after the paint.
  const QList<QByteArray> lines = out.trimmed().split('\n');
  QList<QByteArray> words = lines.value(0).trimmed().split(' ');
  if (lines.size() > 1 && lines[1].startsWith("files ")) words << lines[1].mid(6).trimmed();
  if (words.value(0) != "painted") {
    std::fprintf(stderr, "%s did not report its window painted\n",
                 qPrintable(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))));
    std::exit(1);
  }
  for (int i = 1; i < words.size(); ++i) start.steps.push_back(words[i].toDouble());
  return start;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_MainWindowShown(benchmark::State& state) {
  for (auto _ : state) {
    app::Zbd window;
    bench::showUntilPainted(window);
  }
}
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bool firstStart = false;
  int starts = 41;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--first-start") == 0) firstStart = true;
    if (std::strcmp(argv[i], "--starts") == 0 && i + 1 < argc) starts = std::atoi(argv[i + 1]);
  }

  QApplication application(argc, argv);
  const QString ledger_start = QApplication::applicationDirPath() + "/ledger_start";
  const QString bare_qt_window = QApplication::applicationDirPath() + "/bare_qt_window";
  QTemporaryDir prepared;
  platform::setAppFolder(prepared.path());
  app::prepareDataFiles();
  app::installHelpPage();

  // The three programs started in turn: the ledger, the bare window, the bare window in Chinese.
  struct Program {
    QString path;
    QStringList arguments;  // the ledger's: its application folder, given at each start
    std::vector<double> ms, cpuMs;
  };
  Program programs[] = {{ledger_start, {}, {}, {}},
                        {bare_qt_window, {}, {}, {}},
                        {bare_qt_window, {"--chinese"}, {}, {}}};
  std::vector<std::vector<double>> steps(5);
  // Each round starts the three in turn, beginning one further along each time, so that none
  // always follows the same one; before each start the window manager and the X server are given
  // time to finish with the window of the one before (its closing would otherwise fall into the
  // next start).
  for (int i = 0; i < starts; ++i) {
    for (int turn = 0; turn < 3; ++turn) {
      QThread::msleep(150);
      const int which = (i + turn) % 3;
      Program& program = programs[which];
      std::optional<QTemporaryDir> empty;
      if (which == 0 && firstStart) empty.emplace();
      const QStringList arguments =
          which == 0 ? QStringList{empty ? empty->path() : prepared.path()} : program.arguments;
      const Start start = timedStart(program.path, arguments);
      program.ms.push_back(start.ms);
      program.cpuMs.push_back(start.cpuMs);
      for (size_t s = 0; s < steps.size() && s < start.steps.size(); ++s)
        steps[s].push_back(start.steps[s]);
    }
  }
  const std::vector<double>&ledger = programs[0].ms, &bare = programs[1].ms,
        &chinese = programs[2].ms;
  const std::vector<double>&ledgerCpu = programs[0].cpuMs, &bareCpu = programs[1].cpuMs,
        &chineseCpu = programs[2].cpuMs;
  std::printf(
      "%s, %d starts each, interleaved (platform %s): main window painted %.1f ms after the "
      "process started, bare Qt main window with menu and status bar %.1f ms: ratio %.2f\n"
      "  processor time, start to exit (medians): %.1f ms against %.1f ms: ratio %.2f\n"
      "  the bare window in Chinese in the ledger's font: %.1f ms (ratio %.2f), processor time "
      "%.1f ms (ratio %.2f)\n"
      "  the ledger's steps (medians): application %.1f, look %.1f, window built %.1f, shown and "
      "painted %.1f ms; then the files prepared after the paint %.1f ms\n",
      firstStart ? "first start" : "start", starts, qPrintable(QApplication::platformName()),
      median(ledger), median(bare), median(ledger) / median(bare), median(ledgerCpu),
      median(bareCpu), median(ledgerCpu) / median(bareCpu), median(chinese),
      median(ledger) / median(chinese), median(chineseCpu), median(ledgerCpu) / median(chineseCpu),
      median(steps[0]), median(steps[1]), median(steps[2]), median(steps[3]), median(steps[4]));
  std::fflush(stdout);

  platform::setAppFolder(prepared.path());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
