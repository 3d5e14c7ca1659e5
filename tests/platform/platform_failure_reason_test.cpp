// The reasons of failed database operations as the shop reads them: in Chinese for what a shop
// meets, the library's words only where no Chinese reason fits.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/dbfile.h"
#include "platform/print/cupsjob.h"
#include "support/test_support.h"

namespace {

class FailureReasonTest : public testing_support::AppFolderTest {
 protected:
  // A database with `rows` rows of 200 bytes in table t, written into the file itself.
  void makeTable(const QString& name, int rows) {
    auto db = db::Database::open(file(name));
    db->exec("create table t (v)");
    db::Transaction t(*db);
    for (int r = 0; r < rows; ++r) db->exec("insert into t values (?)", {QString(200, QChar('a' + r % 26))});
    t.commit();
    db->checkpoint();
  }
};

// What the failure says: a DbError's text or a copy's.
QString failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const db::DbError& e) {
    return QString::fromUtf8(e.what());
  } catch (const db::dbfile::Error& e) {
    return e.text();
  }
  return QStringLiteral("(no failure)");
}

TEST_F(FailureReasonTest, TheFailuresAShopMeetsAreToldInChinese) {
  makeTable("busy.mdb", 1);
  makeTable("rows.mdb", 2);
  makeTable("old.mdb", 1);
  put("junk.mdb", QByteArray(4096, 'x'));
  makeTable("damaged.mdb", 400);
  testing_support::overwriteWithNoise(file("damaged.mdb"), 4096 + 8, 4096 * 20);
  auto holder = db::Database::open(file("busy.mdb"));
  holder->begin();  // holds the write lock

  const struct {
    const char* what;
    std::function<void()> operation;
    QString said;
  } cases[] = {
      {"locked by another connection",
       [&] {
         auto db = db::Database::open(file("busy.mdb"));
         sqlite3_busy_timeout(db->handle(), 0);
         db->exec("insert into t values (1)");
       },
       "数据库文件 busy.mdb：文件被锁定，正被其他程序使用，请稍后再试"},
      {"not a database", [&] { db::Database::open(file("junk.mdb")); },
       "数据库文件 junk.mdb：不是本软件的数据库文件"},
      {"damaged",
       [&] { db::Database::openExisting(file("damaged.mdb"))->scalar("select count(v) from t"); },
       "数据库文件 damaged.mdb：文件已损坏"},
      {"folder missing", [&] { db::Database::open(file("gone/x.mdb")); },
       "数据库文件 " + QDir::toNativeSeparators(file("gone/x.mdb")) + "：文件或文件夹不存在"},
      {"copy of a file that is no database",
       [&] { db::dbfile::copy(file("junk.mdb"), file("copy.mdb")); },
       "无法复制数据库（不是本软件的数据库文件）"},
      {"a record deleted elsewhere",
       [&] {
         db::DataSource rows(file("rows.mdb"));
         rows.open(db::RecordSource{"t"});
         db::Database::open(file("rows.mdb"))->exec("delete from t");
         rows.update("v", "x");
       },
       "数据表 t 中的这条记录已经不在了（别处删除了它），请重新查询"},
      {"a column an older file lacks",
       [&] {
         db::DataSource rows(file("old.mdb"));
         rows.open(db::RecordSource{"t"});
         rows.update("gsmc", "x");
       },
       "数据表 t 中没有字段 gsmc（数据库文件不是本软件这一版本的）"},
      {"no Chinese reason: the library's words stay",
       [&] { db::Database::open(file("busy.mdb"))->scalar("select missing from t"); },
       "cannot prepare \"select missing from t\" (" + file("busy.mdb") + "): no such column: missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failureOf(c.operation).toStdString(), c.said.toStdString());
  }
  holder->rollback();
}

// A disk that fills while a note is written: the system's reason, never the library's English.
TEST_F(FailureReasonTest, AFullDiskIsTheSystemsReason) {
  makeTable("full.mdb", 1);
  auto db = db::Database::open(file("full.mdb"));
  QString said;
  {
    testing_support::FileSizeLimit limit(QFileInfo(file("full.mdb")).size() + 8192);
    said = failureOf([&] {
      db::Transaction t(*db);
      for (int r = 0; r < 200; ++r) db->exec("insert into t values (?)", {QString(4000, 'z')});
      t.commit();
    });
  }
  EXPECT_EQ(said.toStdString(), "数据库文件 full.mdb：文件超过了系统允许的大小");
}

TEST(CupsFailureReason, APrinterThatRefusesSaysWhyInChinese) {
  const struct {
    int status;
    const char* libraryWords;
    QString said;
  } cases[] = {
      {0x0506, "Destination \"shop\" is not accepting jobs.",
       "打印机现在不接受打印任务（已被设为拒绝接收），请在打印机设置中让它接受任务"},
      {0x0406, "The printer or class does not exist.", "找不到这台打印机"},
      {0x0502, "Connection refused", "打印服务没有运行或连接不上"},
      {0x0400, "Bad request", "打印系统出错（Bad request）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(print::cupsFailureReason(c.status, QString::fromUtf8(c.libraryWords)).toStdString(),
              c.said.toStdString());
  }
}

// A queue that refuses jobs, as a shop's printer set to reject them: a queue of the test's own
// beside the run's PDF queue, so that no other test's print meets the refusal.
TEST(CupsFailureReason, AQueueThatRejectsJobsIsToldInChinese) {
  if (qEnvironmentVariable("LEDGER_PDF_OUT").isEmpty()) {
    GTEST_SKIP() << "no print system set up (run the tests with ./test)";
  }
  const QString queue = QStringLiteral("LedgerReject-%1").arg(QCoreApplication::applicationPid());
  auto run = [](const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
  };
  if (!run("lpadmin", {"-p", queue, "-v", "cups-pdf:/" + queue, "-E"})) {
    GTEST_SKIP() << "no right to add a print queue";
  }
  const bool rejecting = run("cupsreject", {queue});
  QFile pdf(QDir::temp().filePath(queue + ".pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4\n%%EOF\n");
  pdf.close();
  QString why;
  const bool taken = print::submitToCups(queue, pdf.fileName(), queue, {}, &why);
  pdf.remove();
  run("lpadmin", {"-x", queue});
  ASSERT_TRUE(rejecting);
  EXPECT_FALSE(taken);
  EXPECT_EQ(why.toStdString(),
            "打印机现在不接受打印任务（已被设为拒绝接收），请在打印机设置中让它接受任务");
}

}  // namespace
