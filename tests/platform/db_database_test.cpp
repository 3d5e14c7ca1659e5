// Database files: creation with their tables and starting rows, parameters, transactions.
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/database.h"
#include "platform/filewrite.h"
#include "data/tables.h"
#include "support/test_support.h"
#include "data/files.h"

using testing_support::AppFolderTest;

namespace {

class DatabaseTest : public AppFolderTest {};

QStringList tableNames(db::Database& db) {
  QStringList names;
  db::Statement s(db, "select name from sqlite_master where type = 'table' order by rowid");
  while (s.step()) names << s.text(0);
  return names;
}

TEST_F(DatabaseTest, NewFilesHoldTheirTablesInColumnOrder) {
  const std::pair<const char*, QStringList> files[] = {
      {data::kMainDb, {"bssz", "khb", "pmgg", "kcb", "ckb", "rkb"}},
      {data::kSecondDb, {"dytj", "bssz", "khb", "shdmx", "shb", "shbmx"}},
      {data::kPreprintDb, {"bssz", "khb", "dytj", "shdmx"}},
      {data::kRecipientDb, {"khb"}},
  };
  const std::pair<const char*, int> widths[] = {{"khb", 19},  {"pmgg", 20}, {"kcb", 24},
                                                {"ckb", 34},  {"rkb", 34},  {"shdmx", 34},
                                                {"bssz", 18}, {"dytj", 2},  {"shb", 60}};
  for (const auto& [name, tables] : files) {
    EXPECT_FALSE(QFile::exists(file(name)));
    auto db = db::Database::open(name);
    EXPECT_TRUE(QFile::exists(file(name)));
    EXPECT_EQ(tableNames(*db), tables) << name;
    for (const QString& table : tables) {
      EXPECT_EQ(db->columns(table), data::tableDef(table)->columns) << table.toStdString();
    }
  }
  for (const auto& [table, width] : widths) {
    EXPECT_EQ(data::tableDef(table)->columns.size(), width) << table;
  }
  const QStringList& lines = data::noteLineColumns();
  EXPECT_EQ(lines.indexOf("hh"), 11);
  EXPECT_EQ(lines.indexOf("shdzt"), 23);
  EXPECT_EQ(lines.last(), "by10");
  EXPECT_EQ(data::tableDef("kcb")->columns.indexOf("je"), 7);
  EXPECT_EQ(data::tableDef("khb")->columns.last(), "gsmczmjc");
}

// The program ended (a kill, a power cut) at any moment while it makes a missing file: the file
// is then missing, or whole with its tables; never there but empty or half made, which the next
// start would have to refuse as damaged. The kills fall at even steps over the time one making
// takes here. The children are forked through forkChild: a fork while another thread of the test
// process held the exit functions' lock (the font thread) left the child waiting for it for ever
// at its first static.
TEST_F(DatabaseTest, AFileBeingMadeIsMissingOrWholeWhenTheProgramEndsMidway) {
  const auto makeInChild = [] {
    const pid_t child = testing_support::forkChild();
    if (child == 0) {
      try {
        db::Database::open(data::kMainDb);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    return child;
  };
  const auto clear = [&] {
    const QDir folder = QFileInfo(file(data::kMainDb)).absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) QFile::remove(folder.filePath(name));
  };
  const pid_t first = makeInChild();
  ASSERT_GT(first, 0);
  QElapsedTimer clock;
  clock.start();
  int status = testing_support::waitForChild(first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const qint64 makingUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
  const auto tables = tableNames(*db::Database::open(data::kMainDb));
  const int steps = 40;
  for (int step = 0; step <= steps; ++step) {
    clear();
    const pid_t child = makeInChild();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(makingUs * step / steps));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    if (!QFile::exists(file(data::kMainDb))) continue;
    try {
      EXPECT_EQ(tableNames(*db::Database::open(data::kMainDb)), tables) << "killed at step " << step;
    } catch (const db::DbError& e) {
      ADD_FAILURE() << "killed at step " << step << " of " << steps << ", the file left behind: " << e.what();
    }
  }
}

// A file with no name yet, opened by its descriptor's path ("/proc/self/fd/N", as a copy is made
// into one), is that very file: what is written reads back through the descriptor, and nothing
// is made under the name the system shows for the link ("#1234 (deleted)") or beside it.
TEST_F(DatabaseTest, AFileWithNoNameIsOpenedByItsDescriptor) {
  const QString into = file("unnamed");
  QDir().mkpath(into);
  platform::NewFile unnamed(into + "/copy.mdb", platform::NewFile::Unnamed::Only);
  if (unnamed.error() != 0) GTEST_SKIP() << "this disk makes no unnamed file";
  {
    auto db = db::Database::openCopyTarget(unnamed.openablePath());
    db->scalar("PRAGMA journal_mode=OFF");
    db->exec("create table t(a)");
    db->exec("insert into t values('written')");
    EXPECT_EQ(db->scalar("select a from t").toString(), "written");
  }
  EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  ASSERT_EQ(unnamed.putInPlace(false), 0);
  EXPECT_EQ(db::Database::openExisting(into + "/copy.mdb")->scalar("select a from t").toString(), "written");
}

TEST_F(DatabaseTest, NewFilesHoldTheStartingRows) {
  auto second = db::Database::open(data::kSecondDb);
  EXPECT_EQ(second->scalar("select count(*) from dytj").toInt(), 1);
  EXPECT_EQ(second->scalar("select djpzup || '/' || djpzleft from dytj").toString(), "0/0");
  for (const char* file : {data::kMainDb, data::kSecondDb, data::kPreprintDb}) {
    auto db = db::Database::open(file);
    EXPECT_EQ(db->scalar("select count(*) from bssz").toInt(), 2) << file;
    EXPECT_EQ(db->scalar("select count(*) from bssz where gsmc = '' and chzh = '暂无'").toInt(), 2);
    for (const char* empty : {"khb", "ckb"}) {
      if (db->hasTable(empty)) {
        EXPECT_EQ(db->scalar(QString("select count(*) from %1").arg(empty)).toInt(), 0);
      }
    }
  }
  auto main = db::Database::open(data::kMainDb);
  EXPECT_FALSE(main->hasTable("dytj"));
  EXPECT_TRUE(main->hasTable("KCB"));  // table names match without regard to case
}

TEST_F(DatabaseTest, ReopeningKeepsRowsAndRestoresAMissingTable) {
  {
    auto db = db::Database::open(data::kMainDb);
    db->exec("update bssz set gsmc = ? where rowid = 1", {"青禾商行"});
    db->exec("insert into khb (gsmc) values (?)", {"甲公司"});
    db->exec("drop table pmgg");
    db->exec("drop index ckb_rq");  // a file made before the index was declared
    db->exec("drop index kcb_trim_hh");
  }
  auto db = db::Database::open(data::kMainDb);
  const QString indexes = "select group_concat(name) from (select name from sqlite_master "
                          "where type = 'index' order by name)";
  EXPECT_EQ(db->scalar(indexes).toString(), "ckb_rq,ckb_val_shdhm,ckb_val_shdxtbh,kcb_hh,kcb_trim_hh,rkb_rq,rkb_val_shdhm,rkb_val_shdxtbh");
  EXPECT_EQ(db->scalar("select gsmc from bssz where rowid = 1").toString(), "青禾商行");
  EXPECT_EQ(db->scalar("select count(*) from bssz").toInt(), 2);
  EXPECT_EQ(db->scalar("select count(*) from khb").toInt(), 1);
  EXPECT_EQ(db->columns("pmgg"), data::tableDef("pmgg")->columns);
}

TEST_F(DatabaseTest, FilesUseAWriteAheadLogAndNumbersWhereTheyAreNumbers) {
  auto db = db::Database::open(data::kMainDb);
  EXPECT_EQ(db->scalar("pragma journal_mode").toString(), "wal");
  db->exec("insert into kcb (hh, sl, je) values ('A01', '12', '123.5')");
  EXPECT_EQ(db->scalar("select typeof(je) || ',' || typeof(sl) from kcb").toString(), "real,text");
  // A byte copy after a checkpoint is complete.
  db->checkpoint();
  ASSERT_TRUE(QFile::copy(file(data::kMainDb), file("copy.mdb")));
  auto copy = db::Database::openExisting(file("copy.mdb"));
  EXPECT_EQ(copy->scalar("select hh from kcb").toString(), "A01");
}

TEST_F(DatabaseTest, OpenExistingRefusesMissingFilesAndNonDatabases) {
  EXPECT_THROW(db::Database::openExisting(file("none.mdb")), db::DbError);
  EXPECT_FALSE(QFile::exists(file("none.mdb")));
  // A file of junk and an empty file (its content lost) are damaged, never started afresh.
  for (const QByteArray& content : {QByteArray(4096, 'x'), QByteArray()}) {
    QFile junk(file("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(content);
    junk.close();
    for (const auto& open : {db::Database::openExisting, db::Database::open}) {
      try {
        open(file("junk.mdb"));
        ADD_FAILURE() << "a file that is no database was opened (" << content.size() << " bytes)";
      } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isDamage()) << e.what();
      }
      EXPECT_EQ(QFileInfo(file("junk.mdb")).size(), content.size());
    }
  }
  // An existing database is opened as it is: nothing is added.
  { db::Database::open(file("plain.db"))->exec("create table t (a)"); }
  auto plain = db::Database::openExisting(file("plain.db"));
  EXPECT_EQ(plain->scalar("select count(*) from sqlite_master").toInt(), 1);
  EXPECT_EQ(plain->scalar("select val('3x')").toDouble(), 3.0);
}

TEST_F(DatabaseTest, ParametersBindEveryKindOfValue) {
  auto db = db::Database::open("t.db");
  db->exec("create table t (v)");
  const QVariantList values{QVariant(),
                            QVariant(QMetaType(QMetaType::QString)),
                            42,
                            qint64(1) << 40,
                            2.5,
                            "it's 100%",
                            QDate(2024, 2, 29),
                            true};
  for (const QVariant& v : values) db->exec("insert into t values (?)", {v});
  db::Statement s(*db, "select typeof(v), v from t order by rowid");
  QStringList seen;
  while (s.step()) seen << s.text(0) + ":" + s.text(1);
  EXPECT_EQ(seen, (QStringList{"null:", "null:", "integer:42", "integer:1099511627776", "real:2.5",
                               "text:it's 100%", "text:2024-02-29", "integer:1"}));
  EXPECT_THROW(db->exec("insert into t values (?)", {1, 2}), db::DbError);
  EXPECT_THROW(db->exec("insert into t values (?); drop table t", {1}), db::DbError);
  EXPECT_TRUE(db->hasTable("t"));
  EXPECT_THROW(db->exec("select * from nowhere"), db::DbError);
  EXPECT_THROW(db->scalar("select ? + ?", {1}), db::DbError);
}

TEST_F(DatabaseTest, TransactionRollsBackWhenLeftByAnException) {
  auto db = db::Database::open(data::kMainDb);
  auto other = db::Database::open(data::kMainDb);
  try {
    db::Transaction t(*db);
    db->exec("insert into khb (gsmc) values ('a')");
    db->exec("insert into ckb (shdhm) values ('1')");
    EXPECT_TRUE(db->inTransaction());
    EXPECT_EQ(other->scalar("select count(*) from khb").toInt(), 0);  // not visible yet
    throw std::runtime_error("print failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(db->scalar("select count(*) from khb").toInt(), 0);
  EXPECT_EQ(db->scalar("select count(*) from ckb").toInt(), 0);

  {
    db::Transaction t(*db);
    db->exec("insert into khb (gsmc) values ('b')");
    t.commit();
  }
  EXPECT_EQ(other->scalar("select gsmc from khb").toString(), "b");
}

TEST_F(DatabaseTest, InnerTransactionsNest) {
  auto db = db::Database::open(data::kMainDb);
  {
    db::Transaction outer(*db);
    db->exec("insert into khb (gsmc) values ('outer')");
    {
      db::Transaction inner(*db);
      db->exec("insert into khb (gsmc) values ('inner, undone')");
    }
    {
      db::Transaction inner(*db);
      db->exec("insert into khb (gsmc) values ('inner, kept')");
      inner.commit();
    }
    EXPECT_TRUE(db->inTransaction());
    outer.commit();
  }
  db::Statement s(*db, "select gsmc from khb order by rowid");
  QStringList names;
  while (s.step()) names << s.text(0);
  EXPECT_EQ(names, (QStringList{"outer", "inner, kept"}));
  EXPECT_THROW(db->commit(), db::DbError);
}

// Statements are kept compiled by their text: two of one text alive at once step apart, a kept
// one carries no value of its last run, and one kept over a change of its table reads the table
// as it is now.
TEST_F(DatabaseTest, StatementsOfOneTextRunApartAndFollowTheirTable) {
  auto db = db::Database::open(data::kMainDb);
  for (const char* name : {"a", "b", "c"}) db->exec("insert into khb (gsmc) values (?)", {name});
  const QString sql = "select * from khb where gsmc >= ? order by gsmc";
  {
    db::Statement outer(*db, sql, {"a"});
    ASSERT_TRUE(outer.step());
    db::Statement inner(*db, sql, {"b"});
    ASSERT_TRUE(inner.step());
    EXPECT_EQ(inner.text(0), "b");
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.text(0), "b");
  }
  EXPECT_THROW(db::Statement(*db, sql), db::DbError);  // no value given
  EXPECT_EQ(db->scalar("select count(*) from khb where gsmc >= ?", {"b"}).toInt(), 2);
  EXPECT_EQ(db->scalar("select count(*) from khb where gsmc >= ?", {"c"}).toInt(), 1);
  const int columns = db::Statement(*db, sql, {"a"}).columnCount();
  db->exec("alter table khb add column extra text");
  db->exec("update khb set extra = 'x'");
  db::Statement after(*db, sql, {"a"});
  ASSERT_TRUE(after.step());
  EXPECT_EQ(after.columnCount(), columns + 1);
  EXPECT_EQ(after.text(columns), "x");
}

// A read sees the file as it was at its first statement until it ends, whatever other
// connections commit meanwhile; a read inside a write transaction is part of it.
TEST_F(DatabaseTest, AReadSeesOneStateOfTheFile) {
  auto reader = db::Database::open(data::kMainDb);
  auto writer = db::Database::open(data::kMainDb);
  const QString count = "select count(*) from khb";
  const int before = reader->scalar(count).toInt();
  {
    db::Transaction read(*reader, db::Transaction::Read);
    EXPECT_EQ(reader->scalar(count).toInt(), before);
    writer->exec("insert into khb (gsmc) values ('meanwhile')");
    EXPECT_EQ(reader->scalar(count).toInt(), before);
    read.commit();
  }
  EXPECT_EQ(reader->scalar(count).toInt(), before + 1);
  db::Transaction write(*writer);
  writer->exec("insert into khb (gsmc) values ('inside')");
  {
    db::Transaction read(*writer, db::Transaction::Read);
    EXPECT_EQ(writer->scalar(count).toInt(), before + 2);
    read.commit();
  }
  EXPECT_TRUE(writer->inTransaction());
}

TEST_F(DatabaseTest, ReadersSeeTheLastCommittedStateDuringAWrite) {
  auto a = db::Database::open(data::kMainDb);
  auto b = db::Database::open(data::kMainDb);
  a->begin();
  a->exec("insert into khb (gsmc) values ('a')");
  // While a holds the write lock, b reads the last committed state.
  EXPECT_EQ(b->scalar("select count(*) from khb").toInt(), 0);
  a->commit();
  b->exec("insert into khb (gsmc) values ('b')");
  EXPECT_EQ(a->scalar("select count(*) from khb").toInt(), 2);
}

}  // namespace
