#pragma once
// The timed loop of the note benchmarks (header only): one five-line note printed and saved per
// iteration, on the recording printer so that the printer's own time is not counted.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <functional>

#include "notes/note_form.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"

namespace bench {

// Times opening the form F until it is shown, unloading it between iterations.
template <class F>
void timeOpening(benchmark::State& state, const QString& box) {
  for (auto _ : state) {
    F& form = ui::form<F>();
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.text(box));
    state.PauseTiming();
    form.unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

// Opens `form`, then per iteration fills `lines` with the items of `items` in turn (2 at 2.5
// each), runs `beforeEach` (the kind's further boxes) and times one click of the print button `printButton`,
// its question answered Yes. A note that asks anything more is reported as an error.
template <class F>
void timeFiveLineNotes(benchmark::State& state, const std::vector<notes::LineBoxes>& lines,
                       const QStringList& items, const std::function<void(F&)>& beforeEach = {},
                       const QString& printButton = QStringLiteral("Command16")) {
  print::setPrinterFactory(
      [](const QString&) { return std::make_unique<print::RecordingPrinter>(); });
  ui::ScriptedPrompts prompts;
  F& form = ui::form<F>();
  form.show();
  QApplication::processEvents();
  int note = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t k = 0; k < lines.size(); ++k) {
      const notes::LineBoxes& b = lines[k];
      form.setText(b.hh, items[int((size_t(note) * lines.size() + k + 1) % size_t(items.size()))]);
      form.setText(b.nameAndSpecification, QStringLiteral("产品"));
      form.setText(b.qty, QStringLiteral("2"));
      form.setText(b.price, QStringLiteral("2.5"));
    }
    if (beforeEach) beforeEach(form);
    prompts.answer(ui::Answer::Yes);
    ++note;
    state.ResumeTiming();
    form.template ctl<QAbstractButton>(printButton)->click();
  }
  if (prompts.messages().size() != size_t(note)) state.SkipWithError("the note was refused");
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  print::setPrinterFactory(nullptr);
}

}  // namespace bench
