// The repair form: the dated copy first (and nothing repaired when it fails), then the integrity
// check and VACUUM, with the outcome in a message; its exit ends the program.
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "app/startup.h"
#include "app/xfsjk.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RepairCopyName, DropsTheLastFourCharactersAndAddsASafeDate) {
  const QDate day(2019, 1, 6);
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\dp\\abc.mdb", "C:\\dp\\abc2019-01-06.mdb"},
      {"/data/shop.mdb", "/data/shop2019-01-06.mdb"},
      {"/data/shop.sqlite", "/data/shop.sq2019-01-06.mdb"},
      {"ab", "2019-01-06.mdb"},
  };
  for (auto [path, copy] : cases) EXPECT_EQ(app::Xfsjk::copyName(path, day), copy) << path;
}

// Scripted prompts that also note each message shown under the hourglass, where the user would
// wait for a box that waits for them.
struct CursorPrompts : ui::ScriptedPrompts {
  int underHourglass = 0;
  ui::Answer message(const QString& text, const QString& title, ui::Icon icon,
                     ui::Buttons buttons, ui::Answer defaultButton) override {
    if (QApplication::overrideCursor()) ++underHourglass;
    return ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
  }
};

// A database file's pages after its 100-byte header (a copy gets a header of its own: its change
// counter).
QByteArray pages(const QByteArray& file) { return file.mid(100); }

class XfsjkTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    path_ = file("shop.mdb");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path_).constData(), &raw), SQLITE_OK);
    // Rows, then half of them deleted: free pages for VACUUM to give back.
    const char* sql =
        "create table khb(gsmc, bzh);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
        "insert into khb select i, printf('%.100c', 'r') from n;"
        "delete from khb where rowid % 2 = 0;";
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  void TearDown() override {
    EXPECT_EQ(prompts_.underHourglass, 0) << "every message comes after the pointer is restored";
    app::setProgramEndForTesting({});
    ui::FormHost::unloadAll();
    settle();
    AppFolderTest::TearDown();
  }
  app::Xfsjk& open() {
    app::Xfsjk& f = ui::form<app::Xfsjk>();
    f.show();
    return f;
  }
  void repair(app::Xfsjk& f, const QString& path) {
    prompts_.file(path);
    f.ctl<QPushButton>("Command3")->click();
    f.ctl<QPushButton>("Command1")->click();
  }
  QString copyPath() const { return app::Xfsjk::copyName(path_, QDate::currentDate()); }
  qint64 rows(const QString& path) {
    return db::Database::openExisting(path)->scalar("select count(*) from khb").toLongLong();
  }

  QString path_;
  CursorPrompts prompts_;
};

TEST_F(XfsjkTest, CopiesThenChecksAndRebuildsTheFile) {
  const QByteArray before = bytes(path_);
  app::Xfsjk& f = open();
  EXPECT_EQ(f.windowTitle(), "Form1");
  EXPECT_TRUE(f.isChecked("Check1"));
  repair(f, path_);
  EXPECT_EQ(f.text("Text1"), path_);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据库检查完毕，未发现错误，已整理完成!!"});
  EXPECT_EQ(prompts_.lastMessage().title, "青禾云杉账本");
  EXPECT_EQ(pages(bytes(copyPath())), pages(before));  // the copy is the file as it was
  EXPECT_LT(QFileInfo(path_).size(), before.size());  // VACUUM gave the free pages back
  EXPECT_EQ(rows(path_), 10000);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A second repair the same day replaces the copy.
  const QByteArray vacuumed = bytes(path_);
  prompts_.clear();
  repair(f, path_);
  EXPECT_EQ(pages(bytes(copyPath())), pages(vacuumed));
}

TEST_F(XfsjkTest, TheCopyHoldsWhatIsStillInTheWriteAheadLog) {
  // Rows saved by a connection that is still open, so far only in the write-ahead log.
  auto live = db::Database::openExisting(path_);
  live->exec("PRAGMA journal_mode=WAL");
  live->exec("PRAGMA wal_autocheckpoint=0");
  live->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
             "insert into khb select 'new' || i, '' from n");
  ASSERT_GT(QFileInfo(path_ + "-wal").size(), 0);
  app::Xfsjk& f = open();
  repair(f, path_);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据库检查完毕，未发现错误，已整理完成!!"});
  EXPECT_EQ(rows(copyPath()), 10500);
  EXPECT_FALSE(QFileInfo::exists(copyPath() + "-wal"));  // a file complete on its own
  EXPECT_EQ(rows(path_), 10500);
}

TEST_F(XfsjkTest, WithoutTheBoxOnlyTheRepairRuns) {
  app::Xfsjk& f = open();
  f.setChecked("Check1", false);
  repair(f, "shop.mdb");  // typed without a folder: the file of the application folder
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据库检查完毕，未发现错误，已整理完成!!"});
  EXPECT_FALSE(QFileInfo::exists(copyPath()));
}

TEST_F(XfsjkTest, NothingIsRepairedWhenTheCopyFails) {
  QDir().mkpath(copyPath());  // a folder stands where the copy should go
  const QByteArray before = bytes(path_);
  app::Xfsjk& f = open();
  repair(f, path_);
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.lastMessage().text.startsWith("修复前备份数据库失败，未修复"));
  EXPECT_EQ(bytes(path_), before);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The copy kept before a repair never goes over one of the program's own files: a link where it
// would go, to the shop's database, is refused, nothing repaired, nothing written.
TEST_F(XfsjkTest, TheCopyNeverGoesOverTheShopsOwnFiles) {
  put("mqzosjk.mdb", "the shop's data");
  ASSERT_TRUE(QFile::link(file("mqzosjk.mdb"), copyPath()));
  const QByteArray before = bytes(path_);
  app::Xfsjk& f = open();
  repair(f, path_);
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"修复前备份数据库失败，未修复：" + QDir::toNativeSeparators(copyPath()) +
                                 " 就是本店正在使用的数据库文件 " + QDir::toNativeSeparators(file("mqzosjk.mdb")) +
                                 "，修复前的备份不能写在它上面。没有写任何文件"});
  EXPECT_EQ(bytes(path_), before);
  EXPECT_EQ(contents("mqzosjk.mdb"), "the shop's data");
  EXPECT_TRUE(QFileInfo(copyPath()).isSymLink());
}

TEST_F(XfsjkTest, ReportsPathsAndFilesItCannotRepair) {
  QFile text(file("readme.mdb"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(QByteArray(5000, 'x'));
  text.close();
  struct Case {
    QString path;
    QString message;
  };
  const Case cases[] = {
      {"", "请选择要修复的数据库"},  // a cancelled chooser
      {file("missing.mdb"), "数据库文件不存在"},
      {file("readme.mdb"), "数据库修复失败"},
  };
  app::Xfsjk& f = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    prompts_.clear();
    repair(f, c.path);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.lastMessage().text.startsWith(c.message))
        << prompts_.lastMessage().text.toStdString();
    EXPECT_EQ(prompts_.lastMessage().icon, ui::Icon::Warning);
  }
  EXPECT_EQ(bytes(file("readme.mdb")), QByteArray(5000, 'x'));
}

TEST_F(XfsjkTest, ADamagedFileIsReportedAndItsCopyKept) {
  // Overwrite pages in the middle of the table's data.
  const QByteArray sound = bytes(path_);
  {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(sound.size() / 2);
    f.write(QByteArray(3 * 4096, '\xff'));
  }
  const QByteArray damaged = bytes(path_);
  app::Xfsjk& f = open();
  repair(f, path_);
  ASSERT_EQ(prompts_.messages().size(), 1u);
  const QString said = prompts_.lastMessage().text;
  EXPECT_TRUE(said.startsWith("数据库已损坏，无法修复") || said.startsWith("数据库修复失败") ||
              said == "数据库修复完成!!")
      << said.toStdString();
  EXPECT_NE(said, "数据库检查完毕，未发现错误，已整理完成!!");
  EXPECT_EQ(pages(bytes(copyPath())), pages(damaged));
}

// An index that no longer agrees with its table (every page still reads) is built afresh from
// the table: a range found through it is whole again.
TEST_F(XfsjkTest, TheRepairRebuildsAnIndexThatNoLongerAgreesWithItsTable) {
  {
    auto db = db::Database::openExisting(path_);
    db->exec("create table ckb(rq text)");
    db->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 31) "
             "insert into ckb select printf('2026-03-%02d', i) from n");
    db->exec("create index ckb_rq on ckb(rq)");
    rewriteIndexKey(*db, "ckb_rq", "2026-03-05", "2099-03-05");
  }
  auto inMarch = [&] {
    return db::Database::openExisting(path_)
        ->scalar("select count(*) from ckb where rq between '2026-03-01' and '2026-03-31'")
        .toInt();
  };
  ASSERT_LT(inMarch(), 31);
  app::Xfsjk& f = open();
  repair(f, path_);
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据库修复完成!!"});
  EXPECT_EQ(inMarch(), 31);
}

TEST_F(XfsjkTest, ExitEndsTheProgram) {
  int ended = 0;
  app::setProgramEndForTesting([&] {
    ++ended;
    ui::FormHost::unloadAll();
  });
  whenShown<app::Xfsjk>([](app::Xfsjk& f) { f.ctl<QPushButton>("Command2")->click(); });
  ui::showModal<app::Xfsjk>();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(ui::isLoaded<app::Xfsjk>());
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_TRUE(ui::FormRegistry::has("xfsjk"));
}

}  // namespace
