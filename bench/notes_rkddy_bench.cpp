// The half-page stock-in note over a large database (1,000,000 rkb rows), each beside its floor
// in the same run:
// - opening the form (target: under 0.1 s), beside the same opening over empty tables;
// - printing both copies and saving a ten-line note (target: under 20 ms, on the recording
//   printer so that the printer's own time is not counted), beside the print routine and the
//   note store doing the same work for the same note without the form.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench_data.h"
#include "note_bench.h"
#include "notes/half_page.h"
#include "notes/note_store.h"
#include "notes/stockin/rkddy.h"
#include "notes/stockin/stockin_lines.h"
#include "platform/appfolder.h"
#include "data/files.h"
#include "platform/db/database.h"

namespace {

bench::DatabaseCopy& bigDatabase() {
  static bench::DatabaseCopy big;
  return big;
}

// The copy's folder, which stays the application folder between the benchmarks.
const QString& bigFolder() {
  static const QString folder = (bigDatabase(), platform::appFolder());
  return folder;
}

const QString& emptyFolder() {
  static const QString folder = bench::emptyDataFolder();
  return folder;
}

void openForm(benchmark::State& state, const QString& folder) {
  bigFolder();
  platform::setAppFolder(folder);
  state.counters["rkb"] =
      double(db::Database::open(data::kMainDb)->scalar("select count(*) from rkb").toLongLong());
  bench::timeOpening<notes::Rkddy>(state, QStringLiteral("Text42"));
  platform::setAppFolder(bigFolder());
}

void BM_OpenRkddyOverEmptyTables(benchmark::State& state) { openForm(state, emptyFolder()); }
BENCHMARK(BM_OpenRkddyOverEmptyTables)->Unit(benchmark::kMillisecond);

void BM_OpenRkddyOverAMillionRows(benchmark::State& state) {
  openForm(state, bigFolder());
}
BENCHMARK(BM_OpenRkddyOverAMillionRows)->Unit(benchmark::kMillisecond);

void BM_PrintAndSaveTenLines(benchmark::State& state) {
  state.counters["rkb"] = double(bigDatabase().rowsOf("rkb"));
  bench::timeNotes<notes::Rkddy>(state, notes::halfPageLines(), bigDatabase().itemNumbers, {},
                                 QStringLiteral("Command14"));
}
BENCHMARK(BM_PrintAndSaveTenLines)->Unit(benchmark::kMillisecond);

// The floor: the same ten-line note printed as two copies by the print routine and written by
// the note store in one transaction, over the same file, without the form.
void BM_PrintAndSaveTenLinesFloor(benchmark::State& state) {
  state.counters["rkb"] = double(bigDatabase().rowsOf("rkb"));
  print::setPrinterFactory(
      [](const QString&) { return std::make_unique<print::RecordingPrinter>(); });
  auto database = db::Database::open(data::kMainDb);
  const notes::PrintSettings settings(notes::Rkddy::configuration().settings);
  const notes::PageLayout page = notes::halfPage();
  const notes::PrintVariant variant = notes::upperAndLowerCopies();
  notes::Note note;
  note.header.systemNumber = note.header.number = QStringLiteral("1");
  note.header.dz = QStringLiteral("无");
  for (int k = 0; k < 10; ++k) {
    notes::NoteLine line;
    line.hh = bigDatabase().itemNumbers[k];
    line.nameAndSpecification = QStringLiteral("产品");
    line.qty = QStringLiteral("2");
    line.price = QStringLiteral("2.5");
    line.amount = QStringLiteral("5");
    note.lines.push_back(line);
  }
  for (auto _ : state) {
    QString error;
    if (!notes::printNote(QStringLiteral("入库单"), page, note, settings, variant, &error)) {
      state.SkipWithError("the print failed");
    }
    db::Transaction transaction(*database);
    notes::NoteStore(*database, QStringLiteral("rkb")).write(note);
    transaction.commit();
  }
  print::setPrinterFactory(nullptr);
}
BENCHMARK(BM_PrintAndSaveTenLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
