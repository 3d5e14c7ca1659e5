#pragma once
// A benchmark's figure beside the sqlite3 shell's time for the same plain SQL on the same file.
//
// Counters of timed(): ours_ms is the best of the runs, shell_ms the shell's time for one run
// (many runs in one shell, its output thrown away, less the shell's start), ratio = ours / shell.
// The shell gets the program's val() from the ledger_val extension built beside the benchmark
// programs, so it runs the very same SQL. Without the sqlite3 shell on the PATH the shell
// counters are left out. Header only: each benchmark is its own program.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <limits>

#include "platform/db/record_source.h"

namespace bench {

// The record source as plain SQL with its values written in, as one would type it in the shell.
inline QString plainSql(const db::RecordSource& source, const QString& select = "*") {
  QString sql = source.sql();
  sql.replace(0, QString("select *").size(), "select " + select);
  for (const QVariant& value : source.params()) {
    const int mark = sql.indexOf('?');
    sql.replace(mark, 1, "'" + value.toString().replace("'", "''") + "'");
  }
  return sql;
}

// Runs the statement `times` times in one sqlite3 shell (output thrown away); its wall time in ms,
// or a negative value when there is no shell.
inline double shellRun(const QString& file, const QString& sql, int times) {
  QProcess shell;
  QElapsedTimer timer;
  timer.start();
  shell.start("sqlite3", {"-readonly", file});
  if (!shell.waitForStarted()) return -1;
  QString script = ".load " + QCoreApplication::applicationDirPath() + "/ledger_val\n.output /dev/null\n";
  for (int i = 0; i < times; ++i) script += sql + ";\n";
  shell.write(script.toUtf8());
  shell.closeWriteChannel();
  shell.waitForFinished(-1);
  return timer.nsecsElapsed() / 1e6;
}

// The shell's time for one run of sql, in ms: the wall time of enough runs in one shell to take
// at least half a second, less that of a shell that runs nothing, divided by the runs (so that
// statements under the shell timer's millisecond are measured too).
inline double shellMs(const QString& file, const QString& sql) {
  shellRun(file, sql, 1);  // warm
  const double one = shellRun(file, sql, 1);
  if (one < 0) return -1;
  const int times = std::clamp(int(500 / std::max(one, 0.5)), 3, 400);
  double idle = std::numeric_limits<double>::max(), busy = std::numeric_limits<double>::max();
  for (int i = 0; i < 3; ++i) {
    idle = std::min(idle, shellRun(file, "select 1", 1));
    busy = std::min(busy, shellRun(file, sql, times + 1));
  }
  return (busy - idle) / times;
}

template <typename Body>
void timed(benchmark::State& state, const QString& file, const QString& shellSql, Body body) {
  double best = std::numeric_limits<double>::max();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    body();
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  state.counters["ours_ms"] = best;
  const double shell = shellMs(file, shellSql);
  if (shell > 0) {
    state.counters["shell_ms"] = shell;
    state.counters["ratio"] = best / shell;
  }
}

}  // namespace bench
