// The delivery note on pre-printed stationery over its own file wvfesjk.mdb with 1,000,000 shdmx
// rows and 100,000 customers: opening the form (target: under 0.1 s), and printing and saving a
// five-line note (target: under 20 ms; on the recording printer, so the printer's own time is not
// counted). Beside each, its floor: the same reads, or the same 42 printed texts and five rows
// written in one transaction, done directly on the database layer and the recording printer,
// without the form.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench_data.h"
#include "note_bench.h"
#include "notes/note_store.h"
#include "notes/preprinted/preprinted_lines.h"
#include "notes/preprinted/preprinted_page.h"
#include "notes/preprinted/preprinted_settings.h"
#include "notes/preprinted/stjyx6.h"
#include "data/files.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/print/printer.h"

namespace {

// A copy of the generated file in a folder of its own, made the application folder.
struct BigCopy {
  BigCopy() {
    const QString source = bench::preprintDataFolder() + "/" + data::kPreprintDb;
    if (!QFile::copy(source, dir.filePath(data::kPreprintDb)))
      throw std::runtime_error("copy failed");
    platform::setAppFolder(dir.path());
    rows = db::Database::open(data::kPreprintDb)->scalar("select count(*) from shdmx").toLongLong();
  }
  ~BigCopy() { platform::setAppFolder(QString()); }
  QTemporaryDir dir;
  qint64 rows = 0;
};

BigCopy& big() {
  static BigCopy copy;
  return copy;
}

void BM_OpenStjyx6(benchmark::State& state) {
  state.counters["shdmx"] = double(big().rows);
  bench::timeOpening<notes::Stjyx6>(state, QStringLiteral("Text42"));
}
BENCHMARK(BM_OpenStjyx6)->Unit(benchmark::kMillisecond);

// The floor of the opening: a connection, the own company, the first customers and the last
// note row, through the data sources.
void BM_OpenFloor(benchmark::State& state) {
  state.counters["shdmx"] = double(big().rows);
  for (auto _ : state) {
    auto database = db::Database::open(data::kPreprintDb);
    db::DataSource company(database), customers(database), notes(database);
    company.open(db::RecordSource{"bssz"});
    customers.open(db::RecordSource{"khb"});
    notes.open(db::RecordSource{"shdmx"});
    notes.moveLast();
    benchmark::DoNotOptimize(company.field("lxr"));
    benchmark::DoNotOptimize(customers.rows(0, 64));
    benchmark::DoNotOptimize(notes.field("shdhm"));
  }
}
BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond);

void BM_PrintAndSaveFiveLines(benchmark::State& state) {
  state.counters["shdmx"] = double(big().rows);
  QStringList items;
  for (int i = 1; i <= 100; ++i) items << QString("A%1").arg(i, 6, 10, QChar('0'));
  bench::timeNotes<notes::Stjyx6>(state, notes::preprintedLines(), items, {},
                                  QStringLiteral("Command14"));
}
BENCHMARK(BM_PrintAndSaveFiveLines)->Unit(benchmark::kMillisecond);

// The floor of print and save: the 42 items drawn on the recording printer and the five rows
// written in one transaction.
void BM_PrintAndSaveFloor(benchmark::State& state) {
  state.counters["shdmx"] = double(big().rows);
  auto database = db::Database::open(data::kPreprintDb);
  notes::Note note;
  note.header.number = note.header.systemNumber = "9000001";
  note.header.customer = "北京华盛贸易有限公司";
  note.header.date = "2026-12-12";
  for (int k = 0; k < 5; ++k) {
    notes::NoteLine line;
    line.hh = QString("A%1").arg(k + 1, 6, 10, QChar('0'));
    line.nameAndSpecification = line.hiddenName = "产品";
    line.qty = "2";
    line.price = "2.5";
    line.amount = "5";
    note.lines.push_back(line);
  }
  const notes::PrintSettings settings(notes::preprintedSettingsSet());
  for (auto _ : state) {
    print::RecordingPrinter printer;
    notes::drawPage(printer, notes::preprintedPage(), note, settings);
    printer.endDoc();
    db::Transaction transaction(*database);
    notes::NoteStore(*database, "shdmx").write(note);
    transaction.commit();
  }
}
BENCHMARK(BM_PrintAndSaveFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
