#pragma once
// The floor of a benchmark: the same SQL through the SQLite C API, on a connection of its own to
// the same file, set up as the program's connections are (db::prepareConnection: val() and the
// check of each cell's size as a page is read; a busy timeout; in WAL mode each commit on the disk
// before it returns, synchronous=FULL). Each statement is prepared, stepped to its end with
// every column of every row read as text, and finalized, as a shell does; a statement that fails
// throws std::runtime_error with SQLite's message, so that a floor never times a failure.
// Header only: each benchmark is its own program.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_data.h"
#include "platform/db/database.h"

namespace bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class CApiFloor {
 public:
  explicit CApiFloor(const QString& file) : file_(file) {
    if (!QFile::exists(file)) throw std::runtime_error("no file " + file.toStdString());
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_,
                                   SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) fail("cannot open " + file.toStdString());
    db::prepareConnection(db_);  // synchronous=FULL with the rest
    sqlite3_busy_timeout(db_, 5000);
  }
  ~CApiFloor() { sqlite3_close_v2(db_); }
  CApiFloor(const CApiFloor&) = delete;
  CApiFloor& operator=(const CApiFloor&) = delete;

  const QString& file() const { return file_; }

  // Runs `statements` once, in order; the wall time in ms.
  double runMs(const QStringList& statements) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& sql : statements) exec(sql);
    return timer.nsecsElapsed() / 1e6;
  }
  // The median of `runs` runs, in ms.
  double medianMs(const QStringList& statements, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(runMs(statements));
    return median(times);
  }
  // The rows the last statement returned.
  long long rows() const { return rows_; }

  // Prepares, steps to its end and finalizes one statement (or several, each ended by ';').
  void exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    const char* end = next + text.size();
    while (next < end) {
      sqlite3_stmt* statement = nullptr;
      const char* rest = nullptr;
      if (sqlite3_prepare_v2(db_, next, int(end - next), &statement, &rest) != SQLITE_OK) {
        fail("cannot prepare: " + std::string(next, size_t(end - next)));
      }
      next = rest;
      if (!statement) continue;  // blanks or a comment
      rows_ = 0;
      int rc;
      const int columns = sqlite3_column_count(statement);
      while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows_;
        for (int c = 0; c < columns; ++c) {
          const unsigned char* value = sqlite3_column_text(statement, c);
          bytes_ += sqlite3_column_bytes(statement, c) + (value != nullptr);
        }
      }
      const std::string what = sqlite3_sql(statement);
      sqlite3_finalize(statement);
      if (rc != SQLITE_DONE) fail("failed: " + what);
    }
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + ": " + (db_ ? sqlite3_errmsg(db_) : "no connection"));
  }

  QString file_;
  sqlite3* db_ = nullptr;
  long long rows_ = 0;
  long long bytes_ = 0;  // the text read, so that reading it is not left out
};

// The counters of a figure beside its floor: ours_ms and floor_ms the medians of `ours` and
// `floor`, ratio = ours / floor; shell_ms the sqlite3 shell's time for `sql` on `file` (left out
// without the shell; a failing statement stops the benchmark with its error).
inline void reportAgainstFloor(benchmark::State& state, const QString& file, const QString& sql,
                               const std::vector<double>& ours, const std::vector<double>& floor,
                               bool writes = false) {
  const double oursMs = median(ours), floorMs = median(floor);
  state.counters["ours_ms"] = oursMs;
  state.counters["floor_ms"] = floorMs;
  if (floorMs > 0) state.counters["ratio"] = oursMs / floorMs;
  try {
    const double shell = shellMs(file, sql, writes);
    if (shell > 0) state.counters["shell_ms"] = shell;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace bench
