// The note queries over the generated files (1,000,000 lines in ckb and in rkb):
//
// - BM_QueryFirstRows: the stock-out query's 查询(&F) from the click until the grid holds its
//   first rows and the total box its total (target: under 0.5 s, and within 1.5 times the
//   `sqlite3` shell's time for the same SQL, e.g.
//     select * from ckb where (rq between '2024-03-01' and '2024-03-31')
//       and ("khmc" like '%青岛%') and ("pm" like '%%') and ...;
//   with ".timer on" in the shell, the form's own conditions in its order);
//   patterns: a month and a city (one customer in ten), four years and one customer by name.
// - BM_QueryClickToPaint: the same click until the first rows are painted, beside the sqlite3
//   shell's first 200 rows from its start to its end (target: within 1.5 times).
// - BM_QueryResultFirstPage: the same without the total: the result opened and its first page.
// - BM_QueryIndexCheck: the count of the rows found again from the table that follows the first
//   rows, beside the shell's count of the same condition without the index.
// - BM_TotalOfAMillionLines: the total of a result of every line (target: under 1 s).
// - BM_Export100000Lines: 确认导出 of a result of 100,000 lines beside libxlsxwriter writing the
//   same cells alone (target: within 1.3 times; memory flat: the counter peak_rss_MB is the rise
//   of the peak resident memory).
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

#include "bench_data.h"
#include "query_patterns.h"
#include "shell_compare.h"
#include "xlsx_floor.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "queries/ckcx.h"
#include "platform/numtext.h"
#include "data/files.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using Pattern = bench::QueryPattern;
constexpr const auto& kPatterns = bench::kQueryPatterns;

const QString& folder() {
  static const QString f = bench::benchDataFolder();
  return f;
}

// 出库查询 over the benchmark file with the pattern's filters typed in.
queries::Ckcx& formOn(const Pattern& p) {
  platform::setAppFolder(folder());
  auto& form = ui::form<queries::Ckcx>();
  form.setText("Text7", QString::fromUtf8(p.company));
  form.setText("DTPicker1", p.from);
  form.setText("DTPicker2", p.to);
  return form;
}

void BM_QueryFirstRows(benchmark::State& state) {
  platform::setAppFolder(folder());
  ui::ScriptedPrompts prompts;
  const Pattern& p = kPatterns[state.range(0)];
  state.SetLabel(p.label);
  auto& form = ui::form<queries::Ckcx>();
  QAbstractItemModel* grid = nullptr;
  int rows = 0;
  for (auto _ : state) {
    form.setText("Text7", QString::fromUtf8(p.company));
    form.setText("DTPicker1", p.from);
    form.setText("DTPicker2", p.to);
    form.Command1_Click();
    grid = form.ctl<QTableView>("DataGrid1")->model();
    rows = grid->rowCount();
    benchmark::DoNotOptimize(grid->index(0, 0).data());
    benchmark::DoNotOptimize(form.text("Text13"));
  }
  state.counters["rows"] = rows;
  state.SetLabel(std::string(p.label) + " total " + form.text("Text13").toStdString());
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_QueryFirstRows)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The first rows of a query on screen, click to paint: 查询(&F) pressed on the shown form until
// the result grid has painted its first rows (the total follows the paint, and is not waited
// for). Beside it, interleaved, the floor: the sqlite3 shell started on the file with the same
// SQL, its first 200 rows printed into a pipe, until it ends (val() from ledger_val, as in
// searches_bench). ours_ms and shell_ms are medians, ratio = ours / shell (target: at most 1.5);
// shell_start_ms is the shell's own start (the same run with "select 1"), for comparison.
void BM_QueryClickToPaint(benchmark::State& state) {
  platform::setAppFolder(folder());
  ui::ScriptedPrompts prompts;
  const Pattern& p = kPatterns[state.range(0)];
  auto& form = ui::form<queries::Ckcx>();
  form.show();
  QApplication::processEvents();
  form.setText("Text7", QString::fromUtf8(p.company));
  form.setText("DTPicker1", p.from);
  form.setText("DTPicker2", p.to);
  const db::RecordSource query = form.queryFromBoxes();
  auto* grid = form.ctl<QTableView>("DataGrid1");
  auto* button = form.ctl<QPushButton>("Command1");

  // The end of the grid's first paint after the click (the paint itself runs inside the filter).
  struct PaintEnd : QObject {
    QElapsedTimer* clock = nullptr;
    qint64 at = -1;
    bool inside = false;
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() != QEvent::Paint || inside || at >= 0) return false;
      inside = true;
      QCoreApplication::sendEvent(watched, e);
      inside = false;
      at = clock->nsecsElapsed();
      return true;
    }
  } paintEnd;
  grid->viewport()->installEventFilter(&paintEnd);

  // The shell: the same SQL, the first 200 rows, from its start to its end.
  QString sql = query.sql();
  for (const QVariant& value : query.params()) {
    sql.replace(sql.indexOf('?'), 1, "'" + value.toString().replace("'", "''") + "'");
  }
  const QString script = ".load " + QCoreApplication::applicationDirPath() + "/ledger_val\n" + sql +
                         " limit 200;\n";
  auto shellRun = [&](const QString& script) {
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start("sqlite3", {"-readonly", folder() + "/" + data::kMainDb});
    if (!shell.waitForStarted()) return -1.0;
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    benchmark::DoNotOptimize(shell.readAllStandardOutput());
    return timer.nsecsElapsed() / 1e6;
  };

  const QString idle = ".load " + QCoreApplication::applicationDirPath() + "/ledger_val\nselect 1;\n";
  std::vector<double> ours, shell, shellStart;
  for (auto _ : state) {
    form.setText("Text7", QString::fromUtf8(p.company));  // the last query left a name there
    form.setText("DTPicker1", p.from);
    form.setText("DTPicker2", p.to);
    QApplication::processEvents();
    QElapsedTimer clock;
    paintEnd.clock = &clock;
    paintEnd.at = -1;
    clock.start();
    button->click();
    ours.push_back(paintEnd.at / 1e6);
    shell.push_back(shellRun(script));
    shellStart.push_back(shellRun(idle));
  }
  grid->viewport()->removeEventFilter(&paintEnd);
  state.counters["rows"] = grid->model()->rowCount();
  state.counters["ours_ms"] = bench::median(ours);
  if (bench::median(shell) > 0) {
    state.counters["shell_ms"] = bench::median(shell);
    state.counters["shell_start_ms"] = bench::median(shellStart);
    state.counters["ratio"] = bench::median(ours) / bench::median(shell);
  }
  state.SetLabel(std::string(p.label) + " total " + form.text("Text13").toStdString());
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_QueryClickToPaint)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(15);

// The part of the same query that the grid waits for: the result opened on the form's record
// source and its first page of rows read, without the total.
void BM_QueryResultFirstPage(benchmark::State& state) {
  const Pattern& p = kPatterns[state.range(0)];
  state.SetLabel(p.label);
  auto& form = formOn(p);
  const db::RecordSource query = form.queryFromBoxes();
  size_t rows = 0;
  for (auto _ : state) {
    form.result()->open(query);
    rows = form.result()->rows(0, 200).size();
  }
  state.counters["rows"] = double(rows);
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_QueryResultFirstPage)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The check that follows the first rows of a query (a damaged index found by counting the rows
// found again from the table), beside its floor: the shell counting the same condition with the
// index left aside.
void BM_QueryIndexCheck(benchmark::State& state) {
  const Pattern& p = kPatterns[state.range(0)];
  state.SetLabel(p.label);
  auto& form = formOn(p);
  const db::RecordSource query = form.queryFromBoxes();
  form.result()->open(query);
  const QString shellSql =
      bench::plainSql(query, "count(*)").replace(" where ", " not indexed where ") + ";";
  bench::timed(state, folder() + "/" + data::kMainDb, shellSql,
               [&] { form.result()->checkIndexes(); });
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_QueryIndexCheck)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TotalOfAMillionLines(benchmark::State& state) {
  platform::setAppFolder(folder());
  db::DataSource all(data::kMainDb);
  all.open(db::RecordSource{"ckb", {{"rq between ? and ?", {"2021-01-01", "2024-12-31"}}}, {}});
  QString total;
  for (auto _ : state) total = num::str(all.sum("val(je)"));
  state.SetLabel("total " + total.toStdString());
}
BENCHMARK(BM_TotalOfAMillionLines)->Unit(benchmark::kMillisecond);

// 确认导出 of 100,000 lines beside its floor, interleaved: ours_ms and floor_ms are the medians,
// ratio = ours / floor (target: at most 1.3).
void BM_Export100000Lines(benchmark::State& state) {
  platform::setAppFolder(folder());
  ui::ScriptedPrompts prompts;
  auto& form = ui::form<queries::Ckcx>();
  const QString out = QDir::tempPath() + "/ledger-bench-export.xlsx";
  const QString floorOut = QDir::tempPath() + "/ledger-bench-export-floor.xlsx";
  form.setText("Text15", out);
  form.result()->open(db::RecordSource{"ckb", {{"rowid <= ?", {100000}}}, {}});

  // The cells the export writes: the grid's captions, then its columns of every line.
  const QAbstractItemModel* grid = form.ctl<QTableView>("DataGrid1")->model();
  const QStringList fields = qobject_cast<const ui::ResultGridModel*>(grid)->columns();
  QStringList captions, columns;
  std::vector<int> numbers;
  for (int c = 0; c < grid->columnCount(); ++c) {
    captions << grid->headerData(c, Qt::Horizontal).toString();
    columns << (fields[c].isEmpty() ? QStringLiteral("''") : "\"" + fields[c] + "\"");
    if (QStringList{"sl", "dj", "je"}.contains(fields[c])) numbers.push_back(c);
  }
  const bench::Cells cells =
      bench::readCells(*db::Database::open(data::kMainDb),
                       "select " + columns.join(", ") + " from ckb where rowid <= 100000 order by rowid",
                       captions, numbers);

  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  std::vector<double> ours, floor;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    form.Command7_Click();
    ours.push_back(timer.nsecsElapsed() / 1e6);
    floor.push_back(bench::writeCellsAlone(floorOut, cells));
  }
  state.counters["peak_rss_MB"] = (bench::peakRssKb() - before) / 1024.0;
  state.counters["file_MB"] = QFile(out).size() / 1048576.0;
  state.counters["floor_file_MB"] = QFile(floorOut).size() / 1048576.0;
  state.counters["ours_ms"] = bench::median(ours);
  state.counters["floor_ms"] = bench::median(floor);
  state.counters["ratio"] = bench::median(ours) / bench::median(floor);
  state.SetLabel(prompts.lastMessage().text.toStdString());
  QFile::remove(out);
  QFile::remove(floorOut);
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_Export100000Lines)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
