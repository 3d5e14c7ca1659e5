#pragma once
// The timed loops of the note benchmarks (header only): opening a form, and one note printed and
// saved per iteration, on the recording printer so that the printer's own time is not counted,
// beside its floor: the statements the save ran, from its first to its commit, run again through
// the C API on the file they ran on.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "platform/appfolder.h"

#include "bench_data.h"
#include "capi_floor.h"
#include "notes/note_form.h"
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"

namespace bench {

// The statements every connection of this process runs while `recording` is set, with their
// values written in, and the file each ran on (a trace installed on each connection as it opens).
struct StatementLog {
  static StatementLog& instance() {
    static StatementLog log;
    return log;
  }
  bool recording = false;
  QStringList statements;
  QStringList files;  // per statement
  void clear() {
    statements.clear();
    files.clear();
  }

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
    auto* prepared = static_cast<sqlite3_stmt*>(statement);
    char* sql = sqlite3_expanded_sql(prepared);
    if (sql) {
      log.statements << QString::fromUtf8(sql);
      log.files << QString::fromUtf8(sqlite3_db_filename(sqlite3_db_handle(prepared), "main"));
    }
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

// The statements of one save from the log: from its first up to its commit, PRAGMAs left out,
// all of them on one file (*file). Throws std::runtime_error when they ran on several files or
// none reached a commit.
inline QStringList savedStatements(const StatementLog& log, QString* file) {
  QStringList saved;
  file->clear();
  for (int i = 0; i < log.statements.size(); ++i) {
    const QString& statement = log.statements[i];
    if (statement.startsWith(QStringLiteral("PRAGMA"), Qt::CaseInsensitive)) continue;
    if (file->isEmpty()) *file = log.files[i];
    if (log.files[i] != *file) {
      throw std::runtime_error("the save ran statements on two files: " + file->toStdString() +
                               " and " + log.files[i].toStdString());
    }
    saved << statement;
    if (statement.trimmed().compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0) {
      return saved;
    }
  }
  throw std::runtime_error("the save reached no commit");
}

// The time of one line of 1 KB (the least a print's record needs) appended beside the database
// and flushed to the disk with fdatasync, in the application folder; the file is emptied after
// each.
inline double smallFileSyncMs() {
  const QByteArray path = QFile::encodeName(platform::appFile(QStringLiteral("bench-sync-floor")));
  const QByteArray bytes = QByteArray(1023, 'x') + '\n';
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("the sync floor's file cannot be made");
  QElapsedTimer clock;
  clock.start();
  const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fdatasync(fd) == 0;
  const double ms = clock.nsecsElapsed() / 1e6;
  const bool emptied = ::ftruncate(fd, 0) == 0;
  ::close(fd);
  if (!ok || !emptied) throw std::runtime_error("the sync floor's file cannot be written");
  return ms;
}

// Opens `form`, then per iteration fills `lines` with the items of `items` in turn (2 at 2.5
// each), runs `beforeEach` (the kind's further boxes) and times one click of the print button
// `printButton`, its question answered Yes; after each click, its floor: the statements that click
// ran up to its commit (the reads of the stock, the booking and the rows written, each checked to
// succeed) run again through the C API on the file they ran on, and one small file synced
// (smallFileSyncMs). A note that asks anything more is reported as an error. Counters: ours_ms and
// floor_ms the medians (the floor's two parts: sql_ms, sync_ms), ratio = ours / floor (target: at
// most 1.5), statements = the floor's, shell_ms the sqlite3 shell's time for the last note's.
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
  std::vector<double> ours, floor, sql, sync;
  QStringList saved;
  QString file;
  std::unique_ptr<CApiFloor> capi;
  try {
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
      log.clear();
      log.recording = true;
      state.ResumeTiming();
      QElapsedTimer clock;
      clock.start();
      form.template ctl<QAbstractButton>(printButton)->click();
      ours.push_back(clock.nsecsElapsed() / 1e6);
      state.PauseTiming();
      log.recording = false;
      saved = savedStatements(log, &file);
      if (!capi) capi = std::make_unique<CApiFloor>(file);
      if (capi->file() != file) throw std::runtime_error("the notes went to two files");
      sql.push_back(capi->runMs(saved));
      sync.push_back(smallFileSyncMs());
      floor.push_back(sql.back() + sync.back());
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  if (prompts.messages().size() != size_t(note)) state.SkipWithError("the note was refused");
  capi.reset();
  state.counters["statements"] = saved.size();
  if (!sql.empty()) {
    state.counters["sql_ms"] = median(sql);
    state.counters["sync_ms"] = median(sync);
  }
  if (!file.isEmpty()) reportAgainstFloor(state, file, saved.join(QStringLiteral(";\n")), ours, floor, true);
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  print::setPrinterFactory(nullptr);
}

}  // namespace bench
