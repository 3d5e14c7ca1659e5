// The stock-out note reprint over 1,000,000 note lines: from the click on "查找(&F)" until the
// view shows the note and the grid its first lines (target: under 0.1 s). Numbers: the first
// note, one in the middle, the last, and one that no note has (the question answered Yes, the
// whole table listed again). Also the opening of the form over the same table, and the SQL part
// of a find alone (the note store's read).
//
// The work is done on a copy of the shared benchmark file, which gets the index on val(shdhm)
// when it is first opened, as any existing file does. The plain SQL in the sqlite3 shell, on a
// copy of that file opened once by the program (or indexed in the shell itself):
//   sqlite3 mqzosjk.mdb ".load build/bench/ledger_val" ".timer on"
//     "select * from ckb where val(shdhm) = 166995;"
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTableView>

#include "bench_data.h"
#include "notes/note_store.h"
#include "notes/reprint/stock_reprints.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "data/files.h"

namespace {

struct BigCopy {
  BigCopy() {
    auto database = db::Database::open(data::kMainDb);
    lines = database->scalar("select count(*) from ckb").toLongLong();
    last = database->scalar("select max(val(shdhm)) from ckb").toString();
    middle = QString::number(last.toLongLong() / 2);
  }
  bench::DatabaseCopy copy;
  qint64 lines = 0;
  QString middle, last;
};

BigCopy& big() {
  static BigCopy copy;
  return copy;
}

void BM_OpenCkdcd(benchmark::State& state) {
  state.counters["ckb"] = double(big().lines);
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
  auto database = db::Database::open(data::kMainDb);
  size_t lines = 0;
  for (auto _ : state) lines = notes::NoteStore(*database, "ckb").read(number).lines.size();
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_NoteStoreRead)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
