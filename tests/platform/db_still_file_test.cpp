// A database file read as its bytes stand while a read keeps them still, and the hash the backups
// take of what they write.
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <thread>

#include <sqlite3.h>

#include "platform/db/database.h"
#include "platform/db/dbfile.h"
#include "platform/db/still_file.h"
#include "platform/runtime_library.h"
#include "platform/sha256.h"
#include "support/test_support.h"

using testing_support::AppFolderTest;

namespace {

class StillFileTest : public AppFolderTest {
 protected:
  // The bytes the read hands over, in order.
  static QByteArray bytesOf(const db::StillFile& still) {
    QByteArray all;
    EXPECT_TRUE(still.read([&](const QByteArray& slice) {
      all += slice;
      return true;
    }));
    return all;
  }
  // The rows of `t` in the database that `bytes` are, written to a file of their own.
  qint64 rowsIn(const QByteArray& bytes, const QString& name) {
    put(name, bytes);
    auto copy = db::Database::openExisting(file(name));
    EXPECT_EQ(copy->scalar("pragma integrity_check").toString(), "ok");
    return copy->scalar("select count(*) from t").toLongLong();
  }
  std::shared_ptr<db::Database> filled(qint64 rows) {
    auto d = db::Database::open(file("live.db"));
    d->exec("create table t(a, b)");
    d->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "insert into t select i, randomblob(200) from n",
            {rows});
    return d;
  }
};

TEST_F(StillFileTest, TheFileAloneHoldsEveryCommittedRowAndStaysStillWhileAnotherConnectionWrites) {
  auto source = filled(20000);
  // What is committed sits in the log as the read is asked for.
  ASSERT_GT(QFile(file("live.db-wal")).size(), 0);
  auto still = db::StillFile::of(source);
  ASSERT_TRUE(still);
  const QByteArray first = bytesOf(*still);
  EXPECT_EQ(first.size(), still->size());
  EXPECT_EQ(rowsIn(first, "first.db"), 20000);

  // Another connection writes, and asks for the log to be folded into the file, again and
  // again: the file's bytes stay as they were while the read lasts.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    auto other = db::Database::openExisting(file("live.db"));
    for (int i = 0; !stop; ++i) {
      other->exec("insert into t select a + 100000, randomblob(300) from t where a % 50 = ?", {i % 50});
      other->scalar("pragma wal_checkpoint(passive)");
    }
  });
  QByteArray again;
  for (int round = 0; round < 5; ++round) again = bytesOf(*still);
  stop = true;
  writer.join();
  EXPECT_TRUE(again == first);
  EXPECT_EQ(rowsIn(again, "again.db"), 20000);
  // The writer's rows are in the live data.
  still.reset();
  EXPECT_GT(source->scalar("select count(*) from t").toLongLong(), 20000);
}

TEST_F(StillFileTest, NoneWhereAnotherReaderKeepsTheLogFromBeingEmptied) {
  auto source = filled(100);
  auto reader = db::Database::openExisting(file("live.db"));
  reader->beginRead();
  reader->scalar("select count(*) from t");
  source->exec("insert into t values(0, 0)");
  EXPECT_FALSE(db::StillFile::of(source));
  // The connection is left as it was: it writes again.
  source->exec("insert into t values(0, 0)");
  reader->rollback();
  EXPECT_TRUE(db::StillFile::of(source));
}

// Another connection's commit placed on every connection opened while it lives, between a
// connection's BEGIN and the next statement it runs (a read's first statement, which takes the
// read): the once that comes first. `live` is the file it writes into.
class CommitBeforeTheFirstRead {
 public:
  explicit CommitBeforeTheFirstRead(const QString& live) {
    live_ = QFile::encodeName(live);
    fired_ = false;
    begun_ = nullptr;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
  }
  ~CommitBeforeTheFirstRead() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch)); }
  CommitBeforeTheFirstRead(const CommitBeforeTheFirstRead&) = delete;
  CommitBeforeTheFirstRead& operator=(const CommitBeforeTheFirstRead&) = delete;
  static bool fired() { return fired_; }
  // Runs `sql` on a connection of its own to the file.
  static void run(const char* sql) {
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open(live_.constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);
  }

 private:
  static int watch(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &statement, nullptr);
    return SQLITE_OK;
  }
  static int statement(unsigned, void*, void* stmt, void* sql) {
    sqlite3* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(stmt));
    const QByteArray text(static_cast<const char*>(sql));
    if (text == "BEGIN") {
      begun_ = db;
    } else if (db == begun_ && !fired_) {
      fired_ = true;
      run("begin; update counter set v = 1; update total set v = 1; commit");
    }
    return 0;
  }
  static inline QByteArray live_;
  static inline std::atomic<bool> fired_{false};
  static inline std::atomic<sqlite3*> begun_{nullptr};
};

// A commit by another connection between the fold of the log into the file and the read's first
// statement leaves the log not empty as the read begins: such a read is no still file (its
// pages may be folded into the file under it), and the backup takes its copy page by page. With
// a fold asked for after the first slice is taken, a read of the file itself would hold two
// moments (a counter 0, its sum 1); the copy holds one.
TEST_F(StillFileTest, ACommitBetweenTheFoldAndTheReadMakesTheBackupCopyPageByPageAndOneMoment) {
  {
    // The counter in the file's first megabyte, its sum beyond it.
    auto d = db::Database::open(file("live.db"));
    d->exec("create table counter(v)");
    d->exec("insert into counter values(0)");
    d->exec("create table filler(b)");
    d->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
            "insert into filler select randomblob(1000) from n");
    d->exec("create table total(v)");
    d->exec("insert into total values(0)");
  }
  const CommitBeforeTheFirstRead commit(file("live.db"));
  bool folded = false;
  db::dbfile::copy(file("live.db"), file("copy.db"), [&](int, int) {
    if (folded || !CommitBeforeTheFirstRead::fired()) return;
    folded = true;
    CommitBeforeTheFirstRead::run("pragma wal_checkpoint(passive)");
  });
  ASSERT_TRUE(CommitBeforeTheFirstRead::fired()) << "no read began on the live file";
  ASSERT_TRUE(folded);
  auto copy = db::Database::openExisting(file("copy.db"));
  EXPECT_EQ(copy->scalar("pragma integrity_check").toString(), "ok");
  EXPECT_EQ(copy->scalar("select v from counter").toInt(), 1);
  EXPECT_EQ(copy->scalar("select v from total").toInt(), 1);
}

TEST(Sha256Test, TheDigestIsTheStandardOneWithOrWithoutTheCryptoLibrary) {
  QByteArray bytes(3 << 20, Qt::Uninitialized);
  QRandomGenerator generator(7);
  for (char& c : bytes) c = char(generator.generate());
  const qsizetype sizes[] = {0, 1, 63, 64, 65, 1000, 1 << 20, bytes.size()};
  for (const bool missing : {false, true}) {
    platform::setLibraryMissingForTesting("libcrypto.so.3", missing);
    for (const qsizetype size : sizes) {
      const QByteArray part = bytes.left(size);
      const QByteArray expected = QCryptographicHash::hash(part, QCryptographicHash::Sha256).toHex();
      // Added whole, and in slices of odd sizes; the digest taken midway changes nothing.
      platform::Sha256 whole, sliced;
      whole.add(part);
      for (qsizetype at = 0; at < size; at += 4097) {
        sliced.add(part.constData() + at, std::min<qsizetype>(4097, size - at));
        if (at == 4097) (void)sliced.hex();
      }
      EXPECT_EQ(whole.hex(), expected) << size << (missing ? " without the library" : "");
      EXPECT_EQ(sliced.hex(), expected) << size << (missing ? " without the library" : "");
    }
  }
  platform::setLibraryMissingForTesting("libcrypto.so.3", false);
}

}  // namespace
