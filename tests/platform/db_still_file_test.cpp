// A database file read as its bytes stand while a read keeps them still, and the hash the backups
// take of what they write.
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <thread>

#include "platform/db/database.h"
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
