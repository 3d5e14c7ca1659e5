// The stock-in note over a large database: printing and saving a five-line note (on the recording
// printer, so the printer's own time is not counted) with 1,000,000 rkb rows and 100,000 kcb rows
// present; every line raises a known item's stock and average price.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>

#include "bench_data.h"
#include "notes/stockin/rkddy2.h"
#include "notes/stockin/stockin_lines.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"

namespace {

bench::DatabaseCopy& bigDatabase() {
  static bench::DatabaseCopy big;
  return big;
}

void BM_StockInFiveLines(benchmark::State& state) {
  for (const char* table : {"rkb", "kcb"}) {
    state.counters[table] = double(bigDatabase().rowsOf(table));
  }
  print::setPrinterFactory(
      [](const QString&) { return std::make_unique<print::RecordingPrinter>(); });
  ui::ScriptedPrompts prompts;
  notes::Rkddy2& form = ui::form<notes::Rkddy2>();
  form.show();
  QApplication::processEvents();
  const std::vector<notes::LineBoxes> lines = notes::stockInLines();
  const QStringList& items = bigDatabase().itemNumbers;
  int note = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 1; k <= 5; ++k) {
      const notes::LineBoxes& b = lines[size_t(k - 1)];
      form.setText(b.hh, items[(note * 5 + k) % items.size()]);
      form.setText(b.nameSpec, QStringLiteral("产品"));
      form.setText(b.qty, QStringLiteral("2"));
      form.setText(b.price, QStringLiteral("2.5"));
    }
    prompts.answer(ui::Answer::Yes);
    ++note;
    state.ResumeTiming();
    form.ctl<QAbstractButton>("Command16")->click();
  }
  // Only the confirmation each time: no refusal, no failure, no item missing.
  if (prompts.messages().size() != size_t(note)) state.SkipWithError("the note was refused");
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  print::setPrinterFactory(nullptr);
}
BENCHMARK(BM_StockInFiveLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
