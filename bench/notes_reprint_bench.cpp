// The stock-out note reprint over 1,000,000 note lines: from the click on "查找(&F)" until the
// view shows the note and the grid its first lines (target: under 0.1 s). Numbers: the first
// note, one in the middle, the last, and one that no note has (the question answered Yes, the
// whole table listed again). Also the opening of the form over the same table.
//
// The work is done on a copy of the shared benchmark file kept in /tmp/ledger-bench-reprint, so
// that the index the program adds to an existing file (timed once, counter index_s) leaves the
// shared file alone; the same copy serves to time the plain SQL in the sqlite3 shell, with the
// val() function loaded from build/bench/ledger_val.so.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>

#include "bench_data.h"
#include "notes/note_store.h"
#include "notes/reprint/stock_reprints.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/dbfile.h"
#include "platform/ui/prompts.h"

namespace {

const QString kFolder = QStringLiteral("/tmp/ledger-bench-reprint");

struct BigCopy {
  BigCopy() {
    const QString target = kFolder + "/" + db::kMainDb;
    if (!QFile::exists(target)) {
      QDir().mkpath(kFolder);
      db::dbfile::copy(bench::benchDataFolder() + "/" + db::kMainDb, target);
    }
    platform::setAppFolder(kFolder);
    QElapsedTimer timer;
    timer.start();
    auto database = db::Database::open(db::kMainDb);  // adds the number index when missing
    indexSeconds = double(timer.nsecsElapsed()) / 1e9;
    lines = database->scalar("select count(*) from ckb").toLongLong();
    last = database->scalar("select max(val(shdhm)) from ckb").toString();
    middle = QString::number(last.toLongLong() / 2);
  }
  double indexSeconds = 0;
  qint64 lines = 0;
  QString middle, last;
};

BigCopy& big() {
  static BigCopy copy;
  return copy;
}

void BM_OpenCkdcd(benchmark::State& state) {
  state.counters["ckb"] = double(big().lines);
  state.counters["index_s"] = big().indexSeconds;
  for (auto _ : state) {
    notes::Ckdcd& form = ui::form<notes::Ckdcd>();
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.text("Text49"));
    state.PauseTiming();
    form.unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenCkdcd)->Unit(benchmark::kMillisecond);

void BM_FindByNumberFirstViewShown(benchmark::State& state) {
  ui::ScriptedPrompts prompts;  // the nothing-found question takes its default, Yes
  const QString numbers[] = {"1", big().middle, big().last, "99999999"};
  const QString number = numbers[state.range(0)];
  state.SetLabel(number.toStdString());
  state.counters["ckb"] = double(big().lines);
  notes::Ckdcd& form = ui::form<notes::Ckdcd>();
  form.show();
  QApplication::processEvents();
  auto* find = form.ctl<QAbstractButton>("Command8");
  QAbstractItemModel* grid = form.ctl<QTableView>("DataGrid1")->model();
  int rows = 0;
  for (auto _ : state) {
    form.setText("Text29", number);
    find->click();
    benchmark::DoNotOptimize(form.text("Text6"));
    rows = grid->rowCount();
    benchmark::DoNotOptimize(grid->index(0, 0).data());
  }
  state.counters["grid_rows"] = rows;
  state.counters["questions"] = double(prompts.asked.size()) / double(state.iterations());
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_FindByNumberFirstViewShown)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The SQL part of a find alone: the note's lines read through the note store, for comparison
// with the sqlite3 shell's time for "select * from ckb where val(shdhm) = <n>".
void BM_NoteStoreRead(benchmark::State& state) {
  const QString numbers[] = {"1", big().middle, big().last, "99999999"};
  const QString number = numbers[state.range(0)];
  state.SetLabel(number.toStdString());
  auto database = db::Database::open(db::kMainDb);
  size_t lines = 0;
  for (auto _ : state) lines = notes::NoteStore(*database, "ckb").read(number).lines.size();
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_NoteStoreRead)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
