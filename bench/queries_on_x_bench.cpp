// The stock-out query measured from outside, on the X platform: a click injected into the X server
// (XTest) on 查询(&F) of 出库查询, shown over the generated file (1,000,000 lines in ckb), until the
// X display shows the rows found in the result grid (its pixels read back from the server with
// XGetImage, until they equal those the same query leaves there once everything has settled).
// Beside it, interleaved, the floor: the sqlite3 shell started on the same file with the form's
// SQL, its first 200 rows printed into a pipe, until it ends (val() from ledger_val).
//
// ours_ms and shell_ms are medians, ratio = ours / shell (target: at most 1.5); shell_start_ms is
// the shell's own start (the same run with "select 1"), for comparison. Where the time
// goes, also medians: delivery_ms from the injected click to its release reaching the button,
// handler_ms from there to the end of the grid's first paint, display_ms from there to the rows
// on the display.
//
// Runs on a virtual X server with a window manager, as the X test does:
//   scripts/under-x.sh build/bench/queries_on_x_bench
// (elsewhere it says so and measures nothing).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "bench_data.h"
#include "query_patterns.h"
#include "data/files.h"
#include "platform/appfolder.h"
#include "platform/db/record_source.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "queries/ckcx.h"

// Last: Xlib's macros (None, KeyPress, Bool, …) would clash with the names above.
#include "support/x_user.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

using Pattern = bench::QueryPattern;
constexpr const auto& kPatterns = bench::kQueryPatterns;

// A connection of its own to the X server, used by one thread at a time: clicks through XTest and
// a rectangle of the screen read back.
using XDisplay = testing_support::XUser;

// Runs `work` on a thread of its own while the program's event loop runs, as it runs when the
// program waits for the user, and returns when the work is done.
void whileEventLoopRuns(const std::function<void()>& work) {
  QEventLoop loop;
  std::thread worker([&] {
    work();
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
}

// Lets the program's event loop run for `msec` (the window settles: repaints, activation).
void settle(int msec) {
  QEventLoop loop;
  QTimer::singleShot(msec, &loop, &QEventLoop::quit);
  loop.exec();
}

// The time points of one click, seen from inside the program.
struct Inside : QObject {
  QObject* button = nullptr;
  QWidget* viewport = nullptr;
  Clock::time_point released{}, painted{};
  bool armed = false;
  bool inPaint = false;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!armed) return false;
    if (watched == button && e->type() == QEvent::MouseButtonRelease &&
        released == Clock::time_point{}) {
      released = Clock::now();
    } else if (watched == viewport && e->type() == QEvent::Paint && !inPaint &&
               released != Clock::time_point{} && painted == Clock::time_point{}) {
      inPaint = true;
      QCoreApplication::sendEvent(watched, e);
      inPaint = false;
      painted = Clock::now();
      return true;
    }
    return false;
  }
};

// The sqlite3 shell on `file` running `script` into a pipe, from its start to its end, in ms.
double shellRun(const QString& file, const QString& script) {
  QProcess shell;
  const auto start = Clock::now();
  shell.start("sqlite3", {"-readonly", file});
  if (!shell.waitForStarted()) return -1.0;
  shell.write(script.toUtf8());
  shell.closeWriteChannel();
  shell.waitForFinished(-1);
  benchmark::DoNotOptimize(shell.readAllStandardOutput());
  return ms(Clock::now() - start);
}

void BM_QueryClickToDisplay(benchmark::State& state) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    state.SkipWithError("runs on the X platform: scripts/under-x.sh build/bench/queries_on_x_bench");
    return;
  }
  XDisplay x;
  if (!x.usable()) {
    state.SkipWithError("no X display with the XTest extension");
    return;
  }
  const QString folder = bench::benchDataFolder();
  platform::setAppFolder(folder);
  ui::ScriptedPrompts prompts;  // "查询结束" and the like answered at once
  const Pattern& p = kPatterns[state.range(0)];
  auto& form = ui::form<queries::Ckcx>();
  form.showBeside();
  settle(500);
  auto* grid = form.ctl<QTableView>("DataGrid1");
  auto* button = form.ctl<QPushButton>("Command1");
  // The first rows of the grid: a strip across its top, two rows high (read small and not without
  // a pause, so that the reading leaves the server free to show them).
  const QRect rows(grid->viewport()->mapToGlobal(QPoint(0, 0)),
                   QSize(grid->viewport()->width(),
                         std::min(grid->viewport()->height(), 2 * grid->verticalHeader()->defaultSectionSize())));
  const QPoint at = button->mapToGlobal(button->rect().center());
  Inside inside;
  inside.button = button;
  inside.viewport = grid->viewport();
  button->installEventFilter(&inside);
  grid->viewport()->installEventFilter(&inside);

  // The form as it stands before the query: the rows of the other pattern's query listed (every
  // line would begin with the same rows as some queries), then this pattern typed in.
  const Pattern& other = kPatterns[(state.range(0) + 1) % std::size(kPatterns)];
  auto reset = [&] {
    form.setText("Text7", QString::fromUtf8(other.company));
    form.setText("DTPicker1", other.from);
    form.setText("DTPicker2", other.to);
    form.Command1_Click();
    form.setText("Text7", QString::fromUtf8(p.company));
    form.setText("DTPicker1", p.from);
    form.setText("DTPicker2", p.to);
    settle(200);
  };
  // The rows the query's first paint puts on the display: the first change of the strip after the
  // click, which must be the rows the query leaves there (not a grid emptied on the way).
  reset();
  const std::vector<char> before = x.pixels(rows);
  x.moveTo(at);
  std::vector<char> found;
  whileEventLoopRuns([&] {
    x.click(at);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    do {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      found = x.pixels(rows);
    } while (found == before && Clock::now() < deadline);
  });
  settle(1500);
  if (x.pixels(rows) != found) {
    state.SkipWithError("the first rows on the display are not the rows the query leaves there");
    return;
  }
  if (found.empty() || found == before) {
    state.SkipWithError("the query changed nothing on the display");
    return;
  }

  const QString file = folder + "/" + data::kMainDb;
  const db::RecordSource query = form.queryFromBoxes();
  QString sql = query.sql();
  for (const QVariant& value : query.params())
    sql.replace(sql.indexOf('?'), 1, "'" + value.toString().replace("'", "''") + "'");
  const QString script =
      ".load " + QCoreApplication::applicationDirPath() + "/ledger_val\n" + sql + " limit 200;\n";

  const QString idle = ".load " + QCoreApplication::applicationDirPath() + "/ledger_val\nselect 1;\n";
  std::vector<double> ours, shell, shellStart, delivery, handler, display;
  bool lost = false;
  for (auto _ : state) {
    reset();
    x.moveTo(at);
    inside.released = inside.painted = {};
    inside.armed = true;
    Clock::time_point clicked, shown;
    whileEventLoopRuns([&] {
      clicked = Clock::now();
      x.click(at);
      const auto deadline = clicked + std::chrono::seconds(5);
      while (x.pixels(rows) != found && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      shown = Clock::now();
    });
    inside.armed = false;
    settle(300);  // the total and the rest of the click's work
    if (shown - clicked >= std::chrono::seconds(5)) lost = true;
    ours.push_back(ms(shown - clicked));
    if (inside.released != Clock::time_point{} && inside.painted != Clock::time_point{}) {
      delivery.push_back(ms(inside.released - clicked));
      handler.push_back(ms(inside.painted - inside.released));
      display.push_back(ms(shown - inside.painted));
    }
    shell.push_back(shellRun(file, script));
    shellStart.push_back(shellRun(file, idle));
  }
  if (lost) state.SkipWithError("a click's rows did not reach the display within 5 s");
  state.counters["ours_ms"] = median(ours);
  state.counters["shell_ms"] = median(shell);
  state.counters["shell_start_ms"] = median(shellStart);
  state.counters["ratio"] = median(ours) / median(shell);
  state.counters["delivery_ms"] = median(delivery);
  state.counters["handler_ms"] = median(handler);
  state.counters["display_ms"] = median(display);
  state.SetLabel(std::string(p.label) + " total " + form.text("Text13").toStdString());
  form.unload();
  settle(100);
}
BENCHMARK(BM_QueryClickToDisplay)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ui::Application app(argc, argv);
  app::setUpLook();  // the program's fonts and style, so the grid paints as the program's does
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
