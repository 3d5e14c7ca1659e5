#pragma once
// Helpers every test may use: a temporary application folder per test.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace db {
class Database;
}

#include <sys/types.h>

namespace testing_support {

// Points the application folder at a fresh temporary folder for the test's lifetime, and the
// file dialog's first folder (ui::dialogFolder) at it too.
class AppFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A folder inside the test's temporary folder, so that a file a test writes beside it (a path
  // typed on after the folder's name) goes with the temporary folder too.
  QString folder() const { return dir_.path() + QStringLiteral("/app"); }
  QString file(const QString& name) const;
  // Writes `bytes` as the whole file `name` of the folder; its bytes, empty when it cannot be read.
  void put(const QString& name, const QByteArray& bytes);
  QByteArray contents(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

// Overwrites `bytes` bytes of a file from `offset` with pseudo-random bytes (always the same for
// a seed): a damaged database file.
void overwriteWithNoise(const QString& path, qint64 offset, int bytes, quint32 seed = 4096);

// Called first in a child process forked from a test that shows windows: the child draws
// nothing. Qt draws large areas on threads of its pool, which a forked copy of the process does
// not have (its drawing would wait for them for ever).
void drawNothingInThisFork();

// A child process of the test's own, for work that is ended midway (forked; 0 in the child). The
// font database is filled first, so that the child's first text does not wait for a lock the
// filling thread held at the fork. The child ends with the test process.
pid_t forkChild();
// The status of `child` as soon as it ended. One that has not ended after `seconds` (blocked on
// something that never answers) is killed, and the running test fails, saying so.
int waitForChild(pid_t child, int seconds = 300);

// Gives every file of `folder` a new identity on its disk (a copy, the original removed), as a
// FAT or exFAT disk numbers its files anew at every mount. False when a file could not be moved.
bool renumber(const QString& folder);

// Rewrites the one entry of an index whose key holds `key` so that it holds `damaged` (of the same
// length), on the file itself after the log is moved into it: an index that no longer agrees with
// its table while every page still reads. Connections opened afterwards see it.
void rewriteIndexKey(db::Database& db, const QString& index, const QByteArray& key,
                     const QByteArray& damaged);

// While it lives, no file may grow beyond `bytes` (a disk that is full once a write gets that
// far): writes past the limit fail with EFBIG, as long as the program ignores the signal the
// system sends then (ui::Application does).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(qint64 bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  quint64 oldLimit_;
};

// The statements, with their values, that every connection opened while a trace lives runs while
// it lives (PRAGMAs left out): what a step reads and writes, seen from the file's side.
class StatementTrace {
 public:
  StatementTrace();
  ~StatementTrace();
  StatementTrace(const StatementTrace&) = delete;
  StatementTrace& operator=(const StatementTrace&) = delete;
  // The statements so far that contain `text`, and all of them.
  QStringList containing(const QString& text) const { return statements.filter(text); }
  void clear() { statements.clear(); }
  QStringList statements;
};

// The window manager scripts/under-x.sh started for this run (LEDGER_X_WM_PID), when it is there:
// an openbox whose display is this test's, so that a test that stops or ends it touches no other
// run's (nor a pid the system has since given to another program); else 0.
pid_t underXWindowManager();

// Stops the process `pid` (SIGSTOP) and returns once every one of its threads has stopped, so
// that nothing asked of it afterwards is answered: a signal is only sent by `kill`, and a thread
// of a busy machine's that has not yet run may take a request meanwhile. False when it did not
// stop within `timeoutMs` (or could not be signalled).
bool stopProcess(pid_t pid, int timeoutMs = 10000);

}  // namespace testing_support
