// Every search and query of the program over large files, from the click until the grid shows
// its first rows, at 100,000 and at 1,000,000 rows (customers, products, inventory and note lines
// alike), each beside the sqlite3 shell's time for the same plain SQL on the same file.
//
// Counters: ours_ms, shell_ms and ratio as shell_compare.h says (target: a ratio of at most 1.5),
// rows = the rows found.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTableView>
#include <algorithm>
#include <limits>

#include "bench_data.h"
#include "shell_compare.h"

#include "platform/appfolder.h"
#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "data/files.h"

namespace {

using bench::plainSql;
using bench::timed;

const bench::DataSize kSizes[] = {{100'000, 100'000}, {1'000'000, 1'000'000}};

QString folderOf(int size) { return bench::benchDataFolder(kSizes[size]); }

struct Search {
  const char* name;
  db::RecordSource source;
};

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

const std::vector<Search>& searches() {
  static const std::vector<Search> all = [] {
    const QString anywhere = "%1 like '%' || ? || '%'";
    auto like = [&](const char* column, const QString& text) {
      return db::Condition{anywhere.arg(column), {text}};
    };
    auto notes = [&](const char* table, const QString& customer, const char* from, const char* to) {
      return db::RecordSource{table,
                              {like("khmc", customer), like("pm", ""),
                               {"rq between ? and ?", {u(from), u(to)}}},
                              {}};
    };
    return std::vector<Search>{
        {"customer initials, a tenth", {"khb", {like("gsmczmjc", "BJ")}, {}}},
        {"customer initials, one", {"khb", {like("gsmczmjc", "XMBTJDSBGS")}, {}}},
        {"customer initials, none", {"khb", {like("gsmczmjc", "QQQQ")}, {}}},
        {"customer name", {"khb", {like("gsmc", u("厦门%机电设备"))}, {}}},
        {"product initials (catalogue picker)", {"pmgg", {like("pmzjm", "LS")}, {}}},
        {"product initials, none", {"pmgg", {like("pmzjm", "YY")}, {}}},
        {"stock item picker", {"kcb", {like("kczjm", "LHJXC")}, {}}},
        {"inventory by product name", {"kcb", {like("pm", u("螺丝"))}, {}}},
        {"inventory below minimum", {"kcb", {{"val(sl) < val(zdkc)", {}}}, {}}},
        {"stock-out, a month and a customer", notes("ckb", u("厦门"), "2023-03-01", "2023-03-31")},
        {"stock-in, a month and a customer", notes("rkb", u("厦门"), "2023-03-01", "2023-03-31")},
        {"stock-out, four years, every customer", notes("ckb", "", "2021-01-01", "2024-12-31")},
    };
  }();
  return all;
}

// Click to first rows: the data source opened on the search, the result grid bound again
// (its row count) and its first screen read.
void BM_SearchFirstRows(benchmark::State& state) {
  const Search& search = searches()[size_t(state.range(0))];
  const QString folder = folderOf(int(state.range(1)));
  platform::setAppFolder(folder);
  state.SetLabel(QString("%1 @%2").arg(search.name).arg(kSizes[state.range(1)].noteLines).toStdString());
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{search.source.table, {}, {}});
  QTableView grid;
  QAbstractItemModel* model = ui::bindResultGrid(&grid, &ds);
  timed(state, folder + "/" + data::kMainDb, plainSql(search.source), [&] {
    ds.open(search.source);
    ui::bindResultGrid(&grid, &ds);
    for (int r = 0; r < std::min(30, model->rowCount()); ++r) {
      for (int c = 0; c < model->columnCount(); ++c) benchmark::DoNotOptimize(model->index(r, c).data());
    }
  });
  state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_SearchFirstRows)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The total of a query's amounts: the sum of val(je) over the members of the opened query.
void BM_QueryTotal(benchmark::State& state) {
  const Search& search = searches()[size_t(state.range(0))];
  const QString folder = folderOf(int(state.range(1)));
  platform::setAppFolder(folder);
  state.SetLabel(QString("%1 @%2").arg(search.name).arg(kSizes[state.range(1)].noteLines).toStdString());
  db::DataSource ds(data::kMainDb);
  ds.open(search.source);
  double total = 0;
  timed(state, folder + "/" + data::kMainDb, plainSql(search.source, "total(val(je))"),
        [&] { total = ds.sum("val(je)"); });
  state.counters["rows"] = ds.recordCount();
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_QueryTotal)->ArgsProduct({{9, 11}, {0, 1}})->Unit(benchmark::kMillisecond);

// A result grid over every line of four years, bound afresh, jumps to its end and shows its last
// screen. Then, once, a scroll through the whole result (every 997th row): peak_rss_rise_MB is how
// far the process's peak memory rose over both.
void BM_ResultGridJumpToEnd(benchmark::State& state) {
  const QString folder = folderOf(int(state.range(0)));
  platform::setAppFolder(folder);
  db::DataSource ds(data::kMainDb);
  ds.open(searches()[11].source);
  QTableView grid;
  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  QAbstractItemModel* model = nullptr;
  for (auto _ : state) {
    model = ui::bindResultGrid(&grid, &ds);
    for (int r = model->rowCount() - 30; r < model->rowCount(); ++r)
      benchmark::DoNotOptimize(model->index(r, 0).data());
  }
  for (int r = 0; r < model->rowCount(); r += 997) benchmark::DoNotOptimize(model->index(r, 0).data());
  state.counters["rows"] = model->rowCount();
  state.counters["peak_rss_rise_MB"] = (bench::peakRssKb() - before) / 1024.0;
}
BENCHMARK(BM_ResultGridJumpToEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
