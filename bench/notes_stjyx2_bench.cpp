// Delivery note format two over a large database: opening the form, and printing and saving a
// five-line note (on the recording printer, so the printer's own time is not counted).
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench_data.h"
#include "notes/delivery/stjyx2.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"
#include "notes/stock_engine.h"

namespace {

// A copy of the benchmark database (1,000,000 ckb rows, 100,000 khb and kcb rows), so that the
// notes printed here leave the shared file alone; the first items get stock enough for every note.
class BigDatabase {
 public:
  BigDatabase() {
    const QString source = bench::benchDataFolder() + "/" + db::kMainDb;
    if (!QFile::copy(source, dir_.filePath(db::kMainDb))) throw std::runtime_error("copy failed");
    platform::setAppFolder(dir_.path());
    auto database = db::Database::open(db::kMainDb);
    database->exec("update kcb set sl = '1000000000' where rowid <= 1000");
    {
      db::Statement numbers(*database, "select hh from kcb where rowid <= 1000 order by rowid");
      while (numbers.step()) itemNumbers << numbers.text(0);
    }
    noteRows = database->scalar("select count(*) from ckb").toLongLong();
    customers = database->scalar("select count(*) from khb").toLongLong();
    items = database->scalar("select count(*) from kcb").toLongLong();
  }
  ~BigDatabase() { platform::setAppFolder(QString()); }

  QStringList itemNumbers;
  qint64 noteRows = 0, customers = 0, items = 0;

 private:
  QTemporaryDir dir_;
};

BigDatabase& bigDatabase() {
  static BigDatabase big;
  return big;
}

void recordingPrinter() {
  print::setPrinterFactory(
      [](const QString&) { return std::make_unique<print::RecordingPrinter>(); });
}

void counters(benchmark::State& state) {
  state.counters["ckb"] = double(bigDatabase().noteRows);
  state.counters["khb"] = double(bigDatabase().customers);
  state.counters["kcb"] = double(bigDatabase().items);
}

void BM_OpenStjyx2(benchmark::State& state) {
  counters(state);
  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  for (auto _ : state) {
    notes::Stjyx2& form = ui::form<notes::Stjyx2>();
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.text("Text42"));
    state.PauseTiming();
    form.unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["peak_rss_MB"] = double(bench::peakRssKb() - before) / 1024.0;
}
BENCHMARK(BM_OpenStjyx2)->Unit(benchmark::kMillisecond);

void BM_PrintAndSaveFiveLines(benchmark::State& state) {
  counters(state);
  recordingPrinter();
  ui::ScriptedPrompts prompts;
  notes::Stjyx2& form = ui::form<notes::Stjyx2>();
  form.show();
  QApplication::processEvents();
  int note = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 1; k <= 5; ++k) {
      const notes::LineBoxes& b = notes::standardNoteLines()[size_t(k - 1)];
      const QStringList& items = bigDatabase().itemNumbers;
      form.setText(b.hh, items[(note * 5 + k) % items.size()]);
      form.setText(b.nameSpec, QStringLiteral("产品"));
      form.setText(b.qty, QStringLiteral("2"));
      form.setText(b.price, QStringLiteral("2.5"));
    }
    form.setText("Text62", QStringLiteral("现付"));
    prompts.answer(ui::Answer::Yes);
    ++note;
    state.ResumeTiming();
    form.ctl<QAbstractButton>("Command16")->click();
  }
  if (prompts.messages().size() != size_t(note)) state.SkipWithError("the note was refused");
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  print::setPrinterFactory(nullptr);
}
BENCHMARK(BM_PrintAndSaveFiveLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
