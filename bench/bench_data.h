#pragma once
// Large database files for the benchmarks, and the process's memory figures.
//
// The files are generated once per size and kept under /tmp/ledger-bench/<size>/ (the folder
// LEDGER_BENCH_ROOT names, where it is set), so that later runs (and other benchmarks) reuse them: customers, products and inventory rows, and note lines
// of delivery and stock-in notes (one to five lines per note, dates yyyy-MM-dd over four years).
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace bench {

// The note rows of the generated files: LEDGER_BENCH_ROWS where it is set (100000 for the
// benchmarks at 100,000 rows), otherwise 1,000,000.
int benchRows();
// The folder the generated files are kept under.
QString benchRoot();

struct DataSize {
  int noteLines = benchRows();  // rows of ckb and of rkb each
  int masterRows = 100'000;   // rows of khb, pmgg and kcb each
};

// The folder holding mqzosjk.mdb filled to `size`, generating it when it is not there yet.
// Throws db::DbError or std::runtime_error on failure.
QString benchDataFolder(const DataSize& size = {});
// The folder holding wvfesjk.mdb, the pre-printed note's file, with `size.noteLines` rows of
// shdmx and `size.masterRows` customers, generating it when it is not there yet.
QString preprintDataFolder(const DataSize& size = {});
void generatePreprintDb(const QString& path, const DataSize& size);
// The folder holding tjyxsjk.mdb with `size.noteLines` rows of shdmx (notes of one to five
// lines) and `size.masterRows` customers, generating it when it is not there yet.
QString secondDbFolder(const DataSize& size = {});
void generateSecondDb(const QString& path, const DataSize& size);


// A folder holding freshly created database files with empty tables (for comparison).
QString emptyDataFolder();
// Creates the main database file at `path` and fills it to `size` in one transaction.
void generateMainDb(const QString& path, const DataSize& size);

// A copy of the benchmark database (default size) in a folder of its own, made the application
// folder while it lives, so that notes saved by a benchmark leave the shared file alone. The first
// 1000 inventory rows get stock enough for every note. Throws as benchDataFolder does.
class DatabaseCopy {
 public:
  DatabaseCopy();
  ~DatabaseCopy();
  DatabaseCopy(const DatabaseCopy&) = delete;
  DatabaseCopy& operator=(const DatabaseCopy&) = delete;

  // The item numbers of those 1000 rows, in rowid order.
  QStringList itemNumbers;
  // The rows a table of the copy held when it was made.
  qint64 rowsOf(const QString& table) const;

 private:
  QTemporaryDir dir_;
};

// The sqlite3 shell's time for one run of `sql` (one statement, or several each ended by ';' but
// the last) on `file`, in ms: seven batches of runs in one shell each (about a tenth of a second
// of runs a batch), each less a shell that runs nothing started beside it and divided by its
// runs (so that statements under the shell timer's millisecond are measured too); the median of
// the seven. The shell gets the program's val() from the ledger_val extension built beside the
// benchmarks; `writes` opens the file for writing. Negative when there is no sqlite3 shell;
// throws std::runtime_error when a statement fails (the shell runs with -bail).
double shellMs(const QString& file, const QString& sql, bool writes = false);

// Resident memory of this process now, and its peak since the last resetPeakRss(), in kB.
long currentRssKb();
long peakRssKb();
void resetPeakRss();

// The main of a benchmark program with windows: a QApplication (on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise), then the benchmarks the command line selects.
int runWithWindows(int argc, char** argv);

}  // namespace bench
