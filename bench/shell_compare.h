#pragma once
// A benchmark's figure beside the sqlite3 shell's time for the same plain SQL on the same file.
//
// Counters of timed(): ours_ms is the best of the runs, shell_ms the shell's time for one run
// (bench::shellMs), ratio = ours / shell. Without the sqlite3 shell on the PATH the shell
// counters are left out. Header only: each benchmark is its own program.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <limits>

#include "bench_data.h"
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
