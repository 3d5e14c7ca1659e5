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
// - BM_Export100000Lines: 确认导出 of a result of 100,000 lines (target: under 3 s, memory flat;
//   the counter peak_rss_MB is the rise of the peak resident memory).
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>

#include "bench_data.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/prompts.h"
#include "queries/ckcx.h"
#include "platform/numtext.h"
#include "data/files.h"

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
  db::DataSource all(data::kMainDb);
  all.open(db::RecordSource{"ckb", {{"rq between ? and ?", {"2021-01-01", "2024-12-31"}}}, {}});
  QString total;
  for (auto _ : state) total = num::str(all.sum("val(je)"));
  state.SetLabel("total " + total.toStdString());
}
BENCHMARK(BM_TotalOfAMillionLines)->Unit(benchmark::kMillisecond);

void BM_Export100000Lines(benchmark::State& state) {
  platform::setAppFolder(folder());
  ui::ScriptedPrompts prompts;
  auto& form = ui::form<queries::Ckcx>();
  const QString out = QDir::tempPath() + "/ledger-bench-export.xlsx";
  form.setText("Text15", out);
  form.result()->open(db::RecordSource{"ckb", {{"rowid <= ?", {100000}}}, {}});
  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  for (auto _ : state) {
    form.Command7_Click();
  }
  state.counters["peak_rss_MB"] = (bench::peakRssKb() - before) / 1024.0;
  state.counters["file_MB"] = QFile(out).size() / 1048576.0;
  state.SetLabel(prompts.lastMessage().text.toStdString());
  QFile::remove(out);
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_Export100000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
