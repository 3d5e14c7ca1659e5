// The stock-in note over a large database: printing and saving a five-line note (on the recording
// printer, so the printer's own time is not counted) with 1,000,000 rkb rows and 100,000 kcb rows
// present; every line raises a known item's stock and average price.
#include <benchmark/benchmark.h>


#include "bench_data.h"
#include "note_bench.h"
#include "notes/stockin/rkddy2.h"
#include "notes/stockin/stockin_lines.h"

namespace {

bench::DatabaseCopy& bigDatabase() {
  static bench::DatabaseCopy big;
  return big;
}

void BM_StockInFiveLines(benchmark::State& state) {
  for (const char* table : {"rkb", "kcb"}) {
    state.counters[table] = double(bigDatabase().rowsOf(table));
  }
  bench::timeNotes<notes::Rkddy2>(state, notes::stockInLines(),
                                  bigDatabase().itemNumbers);
}
BENCHMARK(BM_StockInFiveLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
