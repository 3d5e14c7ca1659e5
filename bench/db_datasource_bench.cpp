// Data sources over large tables: opening one and moving to its last row, as the note forms do
// when they load, should take the same time over a million rows as over none.
//
// Each benchmark reports its time per iteration and, as the counter peak_rss_MB, how far the
// process's peak resident memory rose above what it held before the benchmark ran.
#include <benchmark/benchmark.h>

#include <QVariant>

#include "bench_data.h"
#include "platform/appfolder.h"
#include "platform/db/datasource.h"
#include "data/files.h"

namespace {

const char* const kTables[] = {"khb", "pmgg", "kcb", "ckb", "rkb"};

const QString& fullFolder() {
  static const QString folder = bench::benchDataFolder();
  return folder;
}

const QString& emptyFolder() {
  static const QString folder = bench::emptyDataFolder();
  return folder;
}

// Runs `body` for every iteration and records the rise of the peak resident memory.
template <typename Body>
void measure(benchmark::State& state, const QString& folder, Body body) {
  platform::setAppFolder(folder);
  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  for (auto _ : state) body();
  state.counters["peak_rss_MB"] = (bench::peakRssKb() - before) / 1024.0;
}

// The first time in a fresh process that the data sources of a delivery note are opened over
// the large tables: one iteration, so that nothing is warm but the files in the system's cache.
// Run before every other benchmark.
void noteFormDataSources() {
  db::DataSource company(data::kMainDb), customers(data::kMainDb), lines(data::kMainDb),
      stock(data::kMainDb);
  company.open(db::RecordSource{"bssz"});
  customers.open(db::RecordSource{"khb"});
  lines.open(db::RecordSource{"ckb"});
  stock.open(db::RecordSource{"kcb"});
  lines.moveLast();
  benchmark::DoNotOptimize(lines.field("shdxtbh") + customers.field("gsmc") + company.field("lxr") +
                           stock.field("sl"));
  benchmark::DoNotOptimize(customers.rows(0, 30));  // the customer grid's first page
}

void BM_FirstNoteFormOpen(benchmark::State& state) {
  measure(state, fullFolder(), noteFormDataSources);
}
BENCHMARK(BM_FirstNoteFormOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

// One data source on its own connection, opened on a whole table and moved to its last row.
void BM_OpenAndMoveLast(benchmark::State& state) {
  const QString table = kTables[state.range(0)];
  const bool full = state.range(1) != 0;
  state.SetLabel((table + (full ? " full" : " empty")).toStdString());
  measure(state, full ? fullFolder() : emptyFolder(), [&] {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{table});
    ds.moveLast();
    benchmark::DoNotOptimize(ds.field(0));
  });
}
BENCHMARK(BM_OpenAndMoveLast)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The data sources a delivery note opens when it loads: own company, customers, note lines
// (moved to the last row for the next note number) and inventory, each read once.
void BM_NoteFormDataSources(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  state.SetLabel(full ? "full" : "empty");
  measure(state, full ? fullFolder() : emptyFolder(), noteFormDataSources);
}
BENCHMARK(BM_NoteFormDataSources)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For information: what a grid over the whole note-line table costs: its row count, a jump to
// its middle with the page after it, and its last page.
void BM_NoteLinesCount(benchmark::State& state) {
  measure(state, fullFolder(), [&] {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{"ckb"});
    benchmark::DoNotOptimize(ds.recordCount());
  });
}
BENCHMARK(BM_NoteLinesCount)->Unit(benchmark::kMillisecond);

void BM_NoteLinesGridJump(benchmark::State& state) {
  measure(state, fullFolder(), [&] {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{"ckb"});
    benchmark::DoNotOptimize(ds.rows(500000, 30));
    benchmark::DoNotOptimize(ds.rows(500030, 30));
  });
}
BENCHMARK(BM_NoteLinesGridJump)->Unit(benchmark::kMillisecond);

void BM_NoteLinesGridEnd(benchmark::State& state) {
  measure(state, fullFolder(), [&] {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{"ckb"});
    benchmark::DoNotOptimize(ds.rows(ds.recordCount() - 30, 30));
  });
}
BENCHMARK(BM_NoteLinesGridEnd)->Unit(benchmark::kMillisecond);

// For information: walking rows one by one, and a customer search by name.
void BM_MoveNext1000(benchmark::State& state) {
  measure(state, fullFolder(), [&] {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{"ckb"});
    for (int i = 0; i < 1000; ++i) ds.moveNext();
    benchmark::DoNotOptimize(ds.field(0));
  });
}
BENCHMARK(BM_MoveNext1000)->Unit(benchmark::kMillisecond);

void BM_CustomerSearch(benchmark::State& state) {
  measure(state, fullFolder(), [&] {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{"khb"}.where("gsmc like ?", {QString::fromUtf8("%厦门%机电设备%")}));
    benchmark::DoNotOptimize(ds.rows(0, 30));
  });
}
BENCHMARK(BM_CustomerSearch)->Unit(benchmark::kMillisecond);

void BM_OrderedCustomers(benchmark::State& state) {
  measure(state, fullFolder(), [&] {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{"khb"}.orderedBy("gsmc"));
    ds.moveLast();
    benchmark::DoNotOptimize(ds.field(0));
  });
}
BENCHMARK(BM_OrderedCustomers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
