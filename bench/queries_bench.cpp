// The note queries over the generated files (1,000,000 lines in ckb and in rkb):
//
// - BM_QueryFirstRows: the stock-out query's 查询(&F) from the click until the grid holds its
//   first rows and the total box its total (target: under 0.5 s, and within 1.5 times the
//   `sqlite3` shell's time for the same SQL, e.g.
//     select * from ckb where (rq between '2024-03-01' and '2024-03-31')
//       and (khmc like '%青岛%' escape '\') and (pm like '%%' escape '\') and ...;
//   with ".timer on" in the shell, the form's own conditions in its order);
//   patterns: a month and a city (one customer in ten), four years and one customer by name.
// - BM_QueryResultFirstPage: the same without the total: the result opened and its first page.
// - BM_TotalOfAMillionLines: the total of a result of every line (target: under 1 s).
// - BM_Export100000Lines: 确认导出 of a result of 100,000 lines beside libxlsxwriter writing the
//   same cells alone (target: within 1.3 times; memory flat: the counter peak_rss_MB is the rise
//   of the peak resident memory).
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>

#include "bench_data.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "queries/ckcx.h"
#include "platform/numtext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Pattern {
  const char* label;
  const char* company;
  const char *from, *to;
};
const Pattern kPatterns[] = {
    {"month+city", "青岛", "2024-03-01", "2024-03-31"},
    {"4 years+customer", "青岛盛正装饰材料厂", "2021-01-01", "2024-12-31"},
};

const QString& folder() {
  static const QString f = bench::benchDataFolder();
  return f;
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

// The part of the same query that the grid waits for: the result opened on the form's record
// source and its first page of rows read, without the total.
void BM_QueryResultFirstPage(benchmark::State& state) {
  platform::setAppFolder(folder());
  const Pattern& p = kPatterns[state.range(0)];
  state.SetLabel(p.label);
  auto& form = ui::form<queries::Ckcx>();
  form.setText("Text7", QString::fromUtf8(p.company));
  form.setText("DTPicker1", p.from);
  form.setText("DTPicker2", p.to);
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

void BM_TotalOfAMillionLines(benchmark::State& state) {
  platform::setAppFolder(folder());
  db::DataSource all(db::kMainDb);
  all.open(db::RecordSource{"ckb", {{"rq between ? and ?", {"2021-01-01", "2024-12-31"}}}, {}});
  QString total;
  for (auto _ : state) total = num::str(all.sum("val(je)"));
  state.SetLabel("total " + total.toStdString());
}
BENCHMARK(BM_TotalOfAMillionLines)->Unit(benchmark::kMillisecond);

// The floor of the export: libxlsxwriter alone writing the same cells (read beforehand) in the
// same constant-memory mode into the same folder; its time in ms.
double writeCellsAlone(const QString& path, const std::vector<std::vector<std::string>>& cells) {
  QElapsedTimer timer;
  timer.start();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  options.tmpdir = const_cast<char*>(folder.constData());
  lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  for (size_t r = 0; r < cells.size(); ++r) {
    for (size_t c = 0; c < cells[r].size(); ++c)
      worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[r][c].c_str(), nullptr);
  }
  if (workbook_close(book) != LXW_NO_ERROR) return -1;
  return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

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
  std::vector<std::vector<std::string>> cells(1);
  QStringList columns;
  for (int c = 0; c < grid->columnCount(); ++c) {
    cells[0].push_back(grid->headerData(c, Qt::Horizontal).toString().toStdString());
    columns << (fields[c].isEmpty() ? QStringLiteral("''") : "\"" + fields[c] + "\"");
  }
  {
    auto database = db::Database::open(db::kMainDb);
    db::Statement read(*database,
                       "select " + columns.join(", ") + " from ckb where rowid <= 100000 order by rowid");
    while (read.step()) {
      std::vector<std::string> row;
      for (int c = 0; c < read.columnCount(); ++c) row.push_back(read.text(c).toStdString());
      cells.push_back(std::move(row));
    }
  }

  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  std::vector<double> ours, floor;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    form.Command7_Click();
    ours.push_back(timer.nsecsElapsed() / 1e6);
    floor.push_back(writeCellsAlone(floorOut, cells));
  }
  state.counters["peak_rss_MB"] = (bench::peakRssKb() - before) / 1024.0;
  state.counters["file_MB"] = QFile(out).size() / 1048576.0;
  state.counters["ours_ms"] = median(ours);
  state.counters["floor_ms"] = median(floor);
  state.counters["ratio"] = median(ours) / median(floor);
  state.SetLabel(prompts.lastMessage().text.toStdString());
  QFile::remove(out);
  QFile::remove(floorOut);
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_Export100000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
