// The half-page delivery-note reprint over 1,000,000 lines of shdmx in tjyxsjk.mdb: from the click
// on "查找(&F)" until the view shows the note and the grid its lines, beside the sqlite3 shell's
// time for the find's SQL on the same file: the statements the last click ran (traced on every
// connection, PRAGMAs left out), through the index on val(shdhm). `shell_one_ms` is the shell's
// time for the note's one select alone:
//   sqlite3 tjyxsjk.mdb ".load build/bench/ledger_val" "select * from shdmx where val(shdhm) = <n>;"
// Counters: ours_ms (the best of the runs), shell_ms, ratio = ours / shell (target: at most 1.5),
// statements, lines = the note's lines. The file is generated once under /tmp/ledger-bench and
// only read.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <limits>

#include "bench_data.h"
#include "note_bench.h"
#include "notes/reprint/delivery_reprints.h"
#include "platform/appfolder.h"
#include "data/files.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"

namespace {

void BM_FindByNumberShown(benchmark::State& state) {
  const QString folder = bench::secondDbFolder();
  platform::setAppFolder(folder);
  QString number;
  {
    auto database = db::Database::open(data::kSecondDb);
    state.counters["shdmx"] = database->scalar("select count(*) from shdmx").toDouble();
    number = QString::number(database->scalar("select max(val(shdhm)) from shdmx").toLongLong() / 2);
  }
  state.SetLabel(number.toStdString());
  ui::ScriptedPrompts prompts;
  notes::Hdcd2& form = ui::form<notes::Hdcd2>();
  form.show();
  QApplication::processEvents();
  auto* find = form.ctl<QAbstractButton>("Command5");
  QAbstractItemModel* grid = form.ctl<QTableView>("DataGrid1")->model();
  bench::StatementLog& log = bench::StatementLog::instance();
  double best = std::numeric_limits<double>::max();
  for (auto _ : state) {
    log.statements.clear();
    log.recording = true;
    QElapsedTimer timer;
    timer.start();
    form.setText("Text29", number);
    find->click();
    benchmark::DoNotOptimize(form.text("Text6"));
    for (int r = 0; r < grid->rowCount(); ++r) benchmark::DoNotOptimize(grid->index(r, 0).data());
    best = std::min(best, timer.nsecsElapsed() / 1e6);
    log.recording = false;
  }
  QStringList floor;
  for (const QString& statement : std::as_const(log.statements)) {
    if (!statement.startsWith(QStringLiteral("PRAGMA"), Qt::CaseInsensitive)) floor << statement;
  }
  state.counters["lines"] = grid->rowCount();
  state.counters["questions"] = double(prompts.asked.size());
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  state.counters["ours_ms"] = best;
  state.counters["statements"] = floor.size();
  const QString file = folder + "/" + data::kSecondDb;
  const double shell = bench::shellMs(file, floor.join(QStringLiteral(";\n")));
  const double one = bench::shellMs(file, "select * from shdmx where val(shdhm) = " + number);
  if (one > 0) state.counters["shell_one_ms"] = one;
  if (shell > 0) {
    state.counters["shell_ms"] = shell;
    state.counters["ratio"] = best / shell;
  }
  platform::setAppFolder(QString());
}
BENCHMARK(BM_FindByNumberShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
