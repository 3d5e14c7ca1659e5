// The half-page delivery-note reprints (货单重打 hdcd2, and hdcda4 its A4 twin) over 1,000,000 lines
// of shdmx in tjyxsjk.mdb (LEDGER_BENCH_ROWS where set): from the click on "查找(&F)" until the view
// shows the note and the grid its lines, beside its floor: the note's one select through the C API
// on the same file, timed after each of our runs,
//   select * from shdmx where val(shdhm) = <n>
// Counters: ours_ms and floor_ms the medians, ratio = ours / floor (target: at most 1.5);
// statements = those the last click ran (traced on every connection, PRAGMAs left out), lines =
// the note's lines; shell_ms the sqlite3 shell's time for the select. The file is generated once
// under /tmp/ledger-bench and only read.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include "bench_data.h"
#include "note_bench.h"
#include "notes/reprint/delivery_reprints.h"
#include "platform/appfolder.h"
#include "data/files.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"

namespace {

template <class F>
void findByNumber(benchmark::State& state) {
  const QString folder = bench::secondDbFolder();
  platform::setAppFolder(folder);
  QString number;
  {
    auto database = db::Database::open(data::kSecondDb);
    state.counters["shdmx"] = database->scalar("select count(*) from shdmx").toDouble();
    number = QString::number(database->scalar("select max(val(shdhm)) from shdmx").toLongLong() / 2);
  }
  state.SetLabel(number.toStdString());
  const QString file = folder + "/" + data::kSecondDb;
  const QString select = "select * from shdmx where val(shdhm) = " + number;
  bench::StatementLog& log = bench::StatementLog::instance();  // traces the form's connections
  ui::ScriptedPrompts prompts;
  F& form = ui::form<F>();
  form.show();
  QApplication::processEvents();
  auto* find = form.template ctl<QAbstractButton>("Command5");
  QAbstractItemModel* grid = form.template ctl<QTableView>("DataGrid1")->model();
  std::vector<double> ours, floor;
  try {
    bench::CApiFloor capi(file);
    for (auto _ : state) {
      log.clear();
      log.recording = true;
      QElapsedTimer timer;
      timer.start();
      form.setText("Text29", number);
      find->click();
      benchmark::DoNotOptimize(form.text("Text6"));
      for (int r = 0; r < grid->rowCount(); ++r) benchmark::DoNotOptimize(grid->index(r, 0).data());
      ours.push_back(timer.nsecsElapsed() / 1e6);
      state.PauseTiming();
      log.recording = false;
      floor.push_back(capi.runMs({select}));
      state.counters["floor_rows"] = double(capi.rows());
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  int statements = 0;
  for (const QString& statement : std::as_const(log.statements)) {
    if (!statement.startsWith(QStringLiteral("PRAGMA"), Qt::CaseInsensitive)) ++statements;
  }
  state.counters["statements"] = statements;
  state.counters["lines"] = grid->rowCount();
  if (!prompts.asked.empty()) state.SkipWithError("the find asked or said something");
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  bench::reportAgainstFloor(state, file, select, ours, floor);
  platform::setAppFolder(QString());
}

void BM_Hdcd2FindByNumber(benchmark::State& state) { findByNumber<notes::Hdcd2>(state); }
BENCHMARK(BM_Hdcd2FindByNumber)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Hdcda4FindByNumber(benchmark::State& state) { findByNumber<notes::Hdcda4>(state); }
BENCHMARK(BM_Hdcda4FindByNumber)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
