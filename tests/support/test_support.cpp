/*
 * Gives tests their surroundings and ways to cause trouble: a temporary application folder, forked
 * children, damaged or renumbered files, a file size limit, a record of SQL statements, and a
 * stopped process. Folder, limit and trace are process-wide state, set on entry and put back by
 * TearDown or a destructor, so they must not overlap carelessly. A forked child is handed to
 * waitForChild, which reaps it. Helpers that return nothing report trouble through GoogleTest
 * assertions, which leave only the helper, so the calling test runs on.
 */
#include "support/test_support.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/prompts.h"

#include <sqlite3.h>

namespace testing_support {

void AppFolderTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("app")));
  platform::setAppFolder(folder());
  // The file dialog starts on the test's own folder: a name typed without a folder stays in it.
  ui::setDialogFolder(folder());
}

void AppFolderTest::TearDown() {
  platform::setAppFolder(QString());
  ui::setDialogFolder(QString());
}

QString AppFolderTest::file(const QString& name) const { return QDir(folder()).filePath(name); }

void AppFolderTest::put(const QString& name, const QByteArray& bytes) {
  QFile f(file(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray AppFolderTest::contents(const QString& name) const {
  QFile f(file(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void drawNothingInThisFork() {
  class NoDrawing : public QObject {
   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      const QEvent::Type t = event->type();
      // Returning true ends the event here, so the window it was meant for never sees it.
      return t == QEvent::Paint || t == QEvent::UpdateRequest || t == QEvent::Expose;
    }
  };
  qApp->installEventFilter(new NoDrawing);
}

pid_t forkChild() {
  if (auto* app = dynamic_cast<ui::Application*>(QCoreApplication::instance())) app->awaitFonts();
  // Taken before the fork, because the death signal covers only a parent that ends after prctl; a
  // different getppid() in the child shows that it ended earlier.
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the test process ended before the line above
  }
  return child;
}

// Returns the raw waitpid status, to be read with WIFEXITED and its kin. After a kill it is the
// status of a child ended by SIGKILL.
int waitForChild(pid_t child, int seconds) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The wait ends as the child ends (its pidfd turns readable), not at the next look of a poll:
  // a test that times the child's work reads the time it took.
  const int handle = int(::syscall(SYS_pidfd_open, child, 0));
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child || (ended < 0 && errno != EINTR)) {
      if (handle >= 0) ::close(handle);
      return status;
    }
    // Without a pidfd (the call gave -1) the loop looks every 20 ms. With one, each poll lasts at
    // most 1 s, so the deadline is overrun by about that much at worst.
    if (handle >= 0) {
      pollfd end{handle, POLLIN, 0};
      ::poll(&end, 1, 1000);
    } else {
      QThread::msleep(20);
    }
  }
  if (handle >= 0) ::close(handle);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  ADD_FAILURE() << "a child process of the test did not end in " << seconds << " s: killed";
  return status;
}

bool renumber(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
    const QString path = dir.filePath(name), copy = dir.filePath(QStringLiteral("renumbered"));
    // The copy is made while the original still exists, so the two cannot share an inode number.
    // QFile::copy does not overwrite, so a file already called "renumbered" makes this return
    // false, with earlier files already replaced.
    if (!QFile::copy(path, copy) || !QFile::remove(path) || !QFile::rename(copy, path)) return false;
  }
  return true;
}

void overwriteWithNoise(const QString& path, qint64 offset, int bytes, quint32 seed) {
  QFile file(path);
  // ReadWrite keeps the rest of the file; WriteOnly alone would truncate it.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
  QByteArray noise(bytes, '\0');
  QRandomGenerator random(seed);
  for (char& c : noise) c = static_cast<char>(random.bounded(256));
  ASSERT_TRUE(file.seek(offset));
  ASSERT_EQ(file.write(noise), bytes);
}

void rewriteIndexKey(db::Database& db, const QString& index, const QByteArray& key,
                     const QByteArray& damaged) {
  ASSERT_EQ(key.size(), damaged.size());
  db.checkpoint();
  const qint64 pageSize = db.scalar("PRAGMA page_size").toLongLong();
  db::Statement pages(db, "select pageno from dbstat where name = ?", {index});
  int found = 0;
  QFile file(db.path());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << db.path().toStdString();
  while (pages.step()) {
    // SQLite numbers pages from 1: with 4096-byte pages, page 3 starts at byte 8192.
    ASSERT_TRUE(file.seek((pages.int64(0) - 1) * pageSize));
    QByteArray page = file.read(pageSize);
    const int count = int(page.count(key));
    if (count == 0) continue;
    found += count;
    // Equal lengths keep every cell of the page at its offset, so the page still parses.
    page.replace(key, damaged);
    ASSERT_TRUE(file.seek((pages.int64(0) - 1) * pageSize));
    ASSERT_EQ(file.write(page), pageSize);
  }
  // Checked after the writes: on a failure here, any matches found have already been replaced in
  // the file.
  ASSERT_EQ(found, 1) << index.toStdString() << " holds " << key.toStdString() << " " << found << " times";
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit changes. The hard limit stays, so the destructor may raise the soft one
  // again without privileges.
  oldLimit_ = limit.rlim_cur;
  limit.rlim_cur = rlim_t(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = rlim_t(oldLimit_);
  setrlimit(RLIMIT_FSIZE, &limit);
}

namespace {

// One pointer serves all connections, so only one StatementTrace may live at a time.
StatementTrace* liveTrace = nullptr;

int traced(unsigned, void*, void* statement, void*) {
  // A connection opened during a trace keeps its hook after the trace ends; it then finds null
  // here and records nothing.
  if (!liveTrace) return 0;
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  const QString text = QString::fromUtf8(sql);
  sqlite3_free(sql);
  if (!text.startsWith(QStringLiteral("PRAGMA"), Qt::CaseInsensitive)) liveTrace->statements << text;
  return 0;
}

// SQLite runs this for each connection as it opens, so those opened before the trace are not
// recorded. Any result but SQLITE_OK would make the opening fail.
int traceConnection(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, nullptr);
  return SQLITE_OK;
}

}  // namespace

StatementTrace::StatementTrace() {
  liveTrace = this;
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceConnection));
}

StatementTrace::~StatementTrace() {
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&traceConnection));
  liveTrace = nullptr;
}

pid_t underXWindowManager() {
  const pid_t pid = pid_t(qEnvironmentVariableIntValue("LEDGER_X_WM_PID"));
  if (pid <= 0) return 0;
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "openbox") return 0;
  QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
  if (!environment.open(QIODevice::ReadOnly)) return 0;
  const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
  // Entries are compared whole, so ":1" does not match a manager on ":10".
  for (const QByteArray& entry : environment.readAll().split('\0'))
    if (entry == display) return pid;
  return 0;
}

namespace {

// Whether every thread of `pid` stands stopped (state T in /proc/<pid>/task/<tid>/stat); one
// that has ended meanwhile counts as stopped.
bool allThreadsStopped(pid_t pid) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  if (threads.isEmpty()) return false;
  for (const QString& tid : threads) {
    QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // The state follows the command's name, which is in parentheses and may hold anything.
    const qsizetype close = line.lastIndexOf(')');
    // In "7 (a) b) T 1" the last parenthesis closes the name, and the state stands two characters
    // on, after a space.
    if (close < 0 || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    if (state != 'T' && state != 'Z' && state != 'X') return false;
  }
  return true;
}

}  // namespace

bool stopProcess(pid_t pid, int timeoutMs) {
  // kill() takes 0 or a negative pid as a group of processes, so those are refused first.
  if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) return false;
  QElapsedTimer waited;
  waited.start();
  while (!allThreadsStopped(pid)) {
    // No SIGCONT is sent on this path or after success: the process remains signalled to stop, and
    // continuing or ending it is up to the caller.
    if (waited.elapsed() > timeoutMs) return false;
    QThread::usleep(500);
  }
  return true;
}

}  // namespace testing_support
