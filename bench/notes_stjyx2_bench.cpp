// Delivery note format two over a large database: opening the form, and printing and saving a
// five-line note (on the recording printer, so the printer's own time is not counted).
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>

#include "bench_data.h"
#include "note_bench.h"
#include "notes/delivery/stjyx2.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"
#include "notes/stock_engine.h"

namespace {

// The benchmark database (1,000,000 ckb rows, 100,000 khb and kcb rows), copied once.
bench::DatabaseCopy& bigDatabase() {
  static bench::DatabaseCopy big;
  return big;
}

void counters(benchmark::State& state) {
  for (const char* table : {"ckb", "khb", "kcb"}) {
    state.counters[table] = double(bigDatabase().rowsOf(table));
  }
}

void BM_OpenStjyx2(benchmark::State& state) {
  counters(state);
  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  bench::timeOpening<notes::Stjyx2>(state, QStringLiteral("Text42"));
  state.counters["peak_rss_MB"] = double(bench::peakRssKb() - before) / 1024.0;
}
BENCHMARK(BM_OpenStjyx2)->Unit(benchmark::kMillisecond);

void BM_PrintAndSaveFiveLines(benchmark::State& state) {
  counters(state);
  bench::timeNotes<notes::Stjyx2>(
      state, notes::standardNoteLines(), bigDatabase().itemNumbers,
      [](notes::Stjyx2& form) { form.setText("Text62", QStringLiteral("现付")); });
}
BENCHMARK(BM_PrintAndSaveFiveLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
