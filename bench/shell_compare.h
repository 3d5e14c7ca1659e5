#pragma once
// A benchmark's figure beside its floor: the same plain SQL through the C API on the same file
// (capi_floor.h), timed once after each of our runs, and the sqlite3 shell's time for it.
//
// Counters of timed(): ours_ms and floor_ms are the medians of the runs, ratio = ours / floor
// (target: at most 1.5); floor_rows the rows the floor's select returned; shell_ms the sqlite3
// shell's time a run (bench::shellMs), left out without the shell on the PATH. A floor statement
// that fails stops the benchmark with its error. Header only: each benchmark is its own program.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <stdexcept>
#include <vector>

#include "bench_data.h"
#include "capi_floor.h"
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
void timed(benchmark::State& state, const QString& file, const QString& sql, Body body) {
  std::vector<double> ours, floor;
  try {
    CApiFloor capi(file);
    for (auto _ : state) {
      QElapsedTimer timer;
      timer.start();
      body();
      ours.push_back(timer.nsecsElapsed() / 1e6);
      state.PauseTiming();
      floor.push_back(capi.runMs({sql}));
      state.counters["floor_rows"] = double(capi.rows());
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  reportAgainstFloor(state, file, sql, ours, floor);
}

}  // namespace bench
