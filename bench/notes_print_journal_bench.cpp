// The print journal's writes for one note, beside their floor in the same run: the record of a
// five-line note put before its print (on the disk before it returns), then booked and removed,
// beside one 1 KB line appended to a file of the same folder and synced (the least a print's
// record needs, as the notes' benchmarks count it: note_bench.h). Counters: ours_ms, floor_ms (medians), ratio, and the record's line in bytes.
// With LEDGER_BENCH_ROOT on a memory file system (/dev/shm) the syncs cost next to nothing, and
// what is left is the journal's own work.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>

#include "bench_data.h"
#include "capi_floor.h"
#include "note_bench.h"
#include "data/files.h"
#include "notes/print_journal.h"
#include "platform/appfolder.h"

namespace {

notes::PrintRecord fiveLineRecord() {
  notes::PrintRecord r;
  r.noteName = QStringLiteral("送货单");
  r.file = QString::fromLatin1(data::kMainDb);
  r.table = QStringLiteral("ckb");
  r.numberColumn = QStringLiteral("shdxtbh");
  r.engine = QStringLiteral("stock-out");
  r.note.header.systemNumber = r.note.header.number = QStringLiteral("1");
  r.note.header.customer = QStringLiteral("北京华盛贸易有限公司");
  r.note.header.date = QStringLiteral("2026-12-14");
  r.note.header.payment = QStringLiteral("现付");
  for (int k = 1; k <= 5; ++k) {
    notes::NoteLine line;
    line.hh = QStringLiteral("A%1").arg(k, 6, 10, QChar('0'));
    line.nameAndSpecification = line.hiddenName = QStringLiteral("产品");
    line.unit = QStringLiteral("个");
    line.qty = QStringLiteral("2");
    line.price = QStringLiteral("2.5");
    line.amount = QStringLiteral("5");
    r.note.lines.push_back(line);
    notes::StockStep step;
    step.line = k;
    step.rowid = 1000 + k;
    step.stock = 100;
    step.newStock = 98;
    step.newValue = 245;
    step.quantity = 2;
    step.price = 2.5;
    r.plan.steps.push_back(step);
  }
  return r;
}

void BM_JournalOfOnePrint(benchmark::State& state) {
  const QString folder = bench::benchRoot() + QStringLiteral("/journal");
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  platform::setAppFolder(folder);
  notes::PrintRecord r = fiveLineRecord();
  std::vector<double> ours, floor;
  try {
    for (auto _ : state) {
      r.id = notes::PrintJournal::newId();
      QElapsedTimer clock;
      clock.start();
      QString why = notes::PrintJournal::put(r);
      if (why.isEmpty()) why = notes::PrintJournal::markBooked(r.id);
      if (why.isEmpty()) why = notes::PrintJournal::remove(r.id);
      ours.push_back(clock.nsecsElapsed() / 1e6);
      if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
      state.PauseTiming();
      floor.push_back(bench::smallFileSyncMs());
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["ours_ms"] = bench::median(ours);
  state.counters["floor_ms"] = bench::median(floor);
  if (bench::median(floor) > 0) state.counters["ratio"] = bench::median(ours) / bench::median(floor);
  state.counters["file_kb"] = double(QFileInfo(notes::PrintJournal::path()).size()) / 1024;
}
BENCHMARK(BM_JournalOfOnePrint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
