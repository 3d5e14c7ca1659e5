#pragma once
// The timed loops of the note benchmarks (header only): opening a form, and one note printed and
// saved per iteration, on the recording printer so that the printer's own time is not counted,
// beside its floor: the statements the save ran, from its first to its commit, run by the sqlite3
// shell.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "bench_data.h"
#include "notes/note_form.h"
#include "data/files.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"

namespace bench {

// The statements every connection of this process runs while `recording` is set, with their
// values written in (a trace installed on each connection as it opens).
struct StatementLog {
  static StatementLog& instance() {
    static StatementLog log;
    return log;
  }
  bool recording = false;
  QStringList statements;

 private:
  StatementLog() {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
  }
  static int install(sqlite3* db, const char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, nullptr);
    return SQLITE_OK;
  }
  static int traced(unsigned, void*, void* statement, void*) {
    StatementLog& log = instance();
    if (!log.recording) return 0;
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql) log.statements << QString::fromUtf8(sql);
    sqlite3_free(sql);
    return 0;
  }
};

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
// each), runs `beforeEach` (the kind's further boxes) and times one click of the print button
// `printButton`, its question answered Yes. A note that asks anything more is reported as an
// error. Counters: ours_ms, the median click; shell_ms, the shell's time for the last note's
// statements up to its commit (`statements` of them); ratio = ours / shell (target: at most 1.5).
template <class F>
void timeNotes(benchmark::State& state, const std::vector<notes::LineBoxes>& lines,
               const QStringList& items, const std::function<void(F&)>& beforeEach = {},
               const QString& printButton = QStringLiteral("Command16")) {
  print::setPrinterFactory(
      [](const QString&) { return std::make_unique<print::RecordingPrinter>(); });
  StatementLog& log = StatementLog::instance();
  ui::ScriptedPrompts prompts;
  F& form = ui::form<F>();
  form.show();
  QApplication::processEvents();
  int note = 0;
  std::vector<double> ours;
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
    log.statements.clear();
    log.recording = true;
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    form.template ctl<QAbstractButton>(printButton)->click();
    ours.push_back(clock.nsecsElapsed() / 1e6);
    state.PauseTiming();
    log.recording = false;
    state.ResumeTiming();
  }
  if (prompts.messages().size() != size_t(note)) state.SkipWithError("the note was refused");
  // The floor: the last note's statements up to its commit (the reads of the stock, the booking
  // and the rows written), PRAGMAs left out, run again and again by the shell on the same file.
  QStringList floor;
  for (const QString& statement : std::as_const(log.statements)) {
    if (statement.startsWith(QStringLiteral("PRAGMA"), Qt::CaseInsensitive)) continue;
    floor << statement;
    if (statement.trimmed().compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0) break;
  }
  std::sort(ours.begin(), ours.end());
  const double oursMs = ours.empty() ? 0 : ours[ours.size() / 2];
  state.counters["statements"] = floor.size();
  state.counters["ours_ms"] = oursMs;
  const double shell = shellMs(platform::appFile(QString::fromLatin1(data::kMainDb)),
                               floor.join(QStringLiteral(";\n")), true);
  if (shell > 0) {
    state.counters["shell_ms"] = shell;
    state.counters["ratio"] = oursMs / shell;
  }
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  print::setPrinterFactory(nullptr);
}

}  // namespace bench
