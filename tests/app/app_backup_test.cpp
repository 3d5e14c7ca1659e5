// Backup and restore of the program's database: exact round trips through the two forms,
// refusals that leave every file as it was, progress that follows the copy, and a backup of a
// million rows that stays consistent while another connection writes.
#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <cstring>
#include <csignal>
#include <limits>
#include <map>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include "platform/db/dbfile.h"
#include "platform/db/start_mark.h"
#include "app/backupfiles.h"
#include "app/sjbf.h"
#include "app/sjhf.h"
#include "app/startup.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "data/tables.h"
#include "platform/filesteps.h"
#include "platform/ui/application.h"
#include "platform/ui/diskjob.h"
#include "platform/ui/diskprogress.h"
#include "platform/ui/diskplaces.h"
#include "platform/ui/filechooser.h"
#include "platform/ui/prompts.h"
#include "platform/appfolder.h"
#include "queries/export_to_excel.h"
#include "support/form_driver.h"
#include "support/fuse_disk.h"
#include "support/pause_watch.h"
#include "support/test_support.h"

#include <xcb/xcb.h>
#include "data/files.h"
#include <QScopeGuard>

using namespace testing_support;

// A disk whose folders cannot be written through (every fsync of a folder fails with EIO) while
// `gFoldersFailToSync` is set: this program's own fsync is found before the system's.
namespace {
std::atomic<bool> gFoldersFailToSync{false};
}  // namespace
extern "C" int fsync(int fd) {
  static const auto system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (gFoldersFailToSync && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return system(fd);
}

namespace {

// The wait for a silent disk that the tests of a disk which stops answering set: far longer than
// any step takes on a busy machine, so that only the disk the test stops (or a frozen machine)
// outlasts it; far shorter than the program's own 20 s. Told to the user in whole seconds.
constexpr int kSilentMs = 5000;
const QString kSilentSeconds = QString::number(kSilentMs / 1000);

// Waits until the thread of every disk job has ended, those of the jobs left behind included
// (each ends at its next step once its disk answers again); a minute, which only a hang takes.
bool jobsLeftBehindEnded() {
  return QTest::qWaitFor([] { return ui::diskJobThreadsNotEnded() == 0; }, 60000);
}

QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table of a database of the program's file `fileName`, in rowid order.
QStringList dump(const QString& path, const char* fileName = data::kMainDb) {
  auto d = db::Database::openExisting(path);
  QStringList out;
  for (const db::TableDef& t : data::tablesOf(fileName)) {
    db::Statement s(*d, QString("select rowid, * from %1 order by rowid").arg(t.name));
    while (s.step()) {
      QStringList fields;
      for (int i = 0; i < s.columnCount(); ++i) fields << (s.isNull(i) ? "<null>" : s.text(i));
      out << t.name + ":" + fields.join('|');
    }
  }
  return out;
}

class BackupTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    live_ = file(data::kMainDb);
    auto d = db::Database::open(data::kMainDb);
    for (int i = 1; i <= 30; ++i)
      d->exec("insert into khb(gsmc, lxr, dzh) values(?, ?, ?)",
              {QString("客户%1").arg(i), QString("联系人%1").arg(i), "地址"});
    for (int i = 1; i <= 20; ++i)
      d->exec("insert into ckb(shdxtbh, shdhm, khmc, hh, sl) values(?, ?, ?, ?, ?)",
              {QString::number(i), QString::number(i), "客户1", "A01", "2"});
    d->exec("insert into kcb(hh, pm, sl) values('A01', '螺丝', '100')");
  }
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    AppFolderTest::TearDown();
  }
  // Runs a backup to `target` through the form, as the user does: chooser, then start.
  void backupTo(const QString& target) {
    prompts_.file(target);
    app::Sjbf& f = ui::form<app::Sjbf>();
    f.show();
    f.ctl<QPushButton>("Command2")->click();
    f.ctl<QPushButton>("Command3")->click();
  }
  void restoreFrom(const QString& chosen) {
    prompts_.file(chosen);
    app::Sjhf& f = ui::form<app::Sjhf>();
    f.show();
    f.ctl<QPushButton>("Command1")->click();
    f.ctl<QPushButton>("Command3")->click();
  }
  QStringList keptCopies() { return QDir(folder()).entryList({"mqzosjk-*.mdb"}, QDir::Files); }
  // A backup of both files to b.mdb, then customers deleted from the live data, every form closed.
  void backUpThenChangeTheShopsData() {
    db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
    backupTo(file("b.mdb"));
    db::Database::open(data::kMainDb)->exec("delete from khb where rowid > 10");
    ui::FormHost::unloadAll();
    settle();
  }

  QString live_;
  ui::ScriptedPrompts prompts_;
};

// A test whose forked copy of this process shows the backup's or restore's window: a fork cannot
// share the parent's connection to an X server (both would talk over one socket), so it runs on
// the offscreen platform only (as every test does under ./test).
#define SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS()                     \
  if (QGuiApplication::platformName() == QLatin1String("xcb"))     \
  GTEST_SKIP() << "forks a process that shows windows: offscreen platform only"

TEST_F(BackupTest, BackupThenRestoreReturnsExactlyTheBackedUpData) {
  const QStringList original = dump(live_);
  const QString target = file("备份/mqzosjk.mdb");
  QDir(folder()).mkdir("备份");
  {
    QFile garbage(target);  // an older, larger file at the target is replaced entirely
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4 << 20, 'x'));
  }
  backupTo(target);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  EXPECT_EQ(prompts_.lastMessage().title, "青禾云杉账本");
  EXPECT_EQ(prompts_.lastMessage().icon, ui::Icon::None);
  app::Sjbf& backup = ui::form<app::Sjbf>();
  EXPECT_EQ(backup.text("Command3"), "开始备份");
  EXPECT_EQ(backup.ctl<QProgressBar>("ProgressBar1")->value(), 10000);
  EXPECT_EQ(backup.ctl<QProgressBar>("ProgressBar1")->maximum(), 10000);
  EXPECT_EQ(dump(target), original);
  EXPECT_TRUE(db::dbfile::integrityProblems(target).isEmpty());
  EXPECT_EQ(QDir(file("备份")).entryList(QDir::Files | QDir::Hidden).size(), 1)
      << "no temporary left";

  // The shop goes on working, then restores the backup.
  {
    auto d = db::Database::open(data::kMainDb);
    d->exec("delete from khb where gsmc = '客户3'");
    d->exec("update kcb set sl = '7'");
    d->exec("insert into ckb(shdxtbh, shdhm) values('21', '21')");
  }
  const QStringList changed = dump(live_);
  ASSERT_NE(changed, original);
  prompts_.clear();
  restoreFrom(target);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
  EXPECT_EQ(ui::form<app::Sjhf>().text("Command3"), "开始恢复");
  EXPECT_EQ(dump(live_), original);
  // The replaced data is kept as a dated copy in the application folder.
  const QStringList kept = keptCopies();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(dump(file(kept[0])), changed);
  EXPECT_EQ(dump(target), original);  // the backup itself is untouched
  EXPECT_FALSE(QFileInfo::exists(file(data::kPreprintDb)));
}

// The pre-printed delivery note saves into wvfesjk.mdb: a backup holds that file beside the
// shop's data, and a restore brings both back as they were, keeping each replaced file.
TEST_F(BackupTest, TheBackupHoldsThePreprintedNotesAndARestoreBringsBothBack) {
  {
    auto d = db::Database::open(data::kPreprintDb);
    d->exec("insert into shdmx(shdxtbh, shdhm, khmc, rq, hh, pm, sl, shdzt) "
            "values('306', '306', '客户1', '2026-12-12', 'A01', '螺丝', '2', '已打印')");
  }
  const QString livePreprint = file(data::kPreprintDb);
  const QStringList shop = dump(live_);
  const QStringList notes = dump(livePreprint, data::kPreprintDb);
  QDir(folder()).mkdir("备份");
  backupTo(file("备份/mqzosjk.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  const QString beside = file("备份/mqzosjk.wvfesjk.mdb");
  EXPECT_EQ(dump(beside, data::kPreprintDb), notes);
  EXPECT_EQ(QDir(file("备份")).entryList(QDir::Files | QDir::Hidden).size(), 2)
      << "no temporary left";

  {
    auto d = db::Database::open(data::kMainDb);
    d->exec("delete from khb where gsmc = '客户3'");
    auto p = db::Database::open(data::kPreprintDb);
    p->exec("insert into shdmx(shdxtbh, shdhm) values('307', '307')");
    p->exec("delete from shdmx where shdhm = '306'");
  }
  const QStringList changedShop = dump(live_);
  const QStringList changedNotes = dump(livePreprint, data::kPreprintDb);
  ASSERT_NE(changedNotes, notes);
  prompts_.clear();
  restoreFrom(file("备份/mqzosjk.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
  EXPECT_EQ(dump(live_), shop);
  EXPECT_EQ(dump(livePreprint, data::kPreprintDb), notes);
  const QStringList keptShop = keptCopies();
  const QStringList keptNotes = QDir(folder()).entryList({"wvfesjk-*.mdb"}, QDir::Files);
  ASSERT_EQ(keptShop.size(), 1);
  ASSERT_EQ(keptNotes.size(), 1);
  EXPECT_EQ(dump(file(keptShop[0])), changedShop);
  EXPECT_EQ(dump(file(keptNotes[0]), data::kPreprintDb), changedNotes);
}

// Both files come back or neither: a copy beside the backup that is no such database, or a live
// notes file another window holds, stops the restore before either file changes. A backup made
// before the notes travelled along restores the shop's data and says that the notes stay.
TEST_F(BackupTest, ARestoreReplacesBothFilesOrNeither) {
  const QString livePreprint = file(data::kPreprintDb);
  db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
  backupTo(file("b.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  const QString beside = file("b.wvfesjk.mdb");
  const QByteArray goodBeside = bytes(beside);
  db::Database::open(data::kMainDb)->exec("delete from khb");
  db::Database::open(data::kPreprintDb)->exec("delete from shdmx");
  settle();
  const QByteArray shop = bytes(live_);
  const QByteArray notes = bytes(livePreprint);

  auto writeBeside = [&](const QByteArray& content) {
    QFile f(beside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  };
  writeBeside("not a database");
  restoreFrom(file("b.mdb"));
  EXPECT_TRUE(prompts_.lastMessage().text.contains("不是本软件的套打送货单数据库"))
      << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(bytes(live_), shop);
  EXPECT_EQ(bytes(livePreprint), notes);

  writeBeside(goodBeside);
  {
    auto other = db::Database::open(data::kPreprintDb);  // a window holding the notes file
    prompts_.clear();
    ui::form<app::Sjhf>().ctl<QPushButton>("Command3")->click();
    EXPECT_EQ(prompts_.messages(),
              std::vector<QString>{"数据恢复失败：数据库正在使用中，请关闭其他窗口后再试"});
  }
  settle();
  EXPECT_EQ(bytes(live_), shop);
  EXPECT_EQ(bytes(livePreprint), notes);
  EXPECT_TRUE(keptCopies().isEmpty());
  EXPECT_TRUE(QDir(folder()).entryList({"wvfesjk-*.mdb"}, QDir::Files).isEmpty());

  QFile::remove(beside);
  prompts_.clear();
  ui::form<app::Sjhf>().ctl<QPushButton>("Command3")->click();
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(prompts_.lastMessage().text,
            "数据恢复完成!!\n备份旁没有 b.wvfesjk.mdb，套打送货单的数据（wvfesjk.mdb）没有恢复，保持原样。");
  EXPECT_EQ(dump(live_), dump(file("b.mdb")));
  EXPECT_EQ(bytes(livePreprint), notes);
}

TEST_F(BackupTest, FormsShowTheFixedPathAndStartDisabled) {
  app::Sjbf& b = ui::form<app::Sjbf>();
  EXPECT_EQ(b.windowTitle(), "数据备份");
  EXPECT_EQ(b.text("Text1"), live_);
  EXPECT_FALSE(b.control("Text1")->isVisibleTo(&b));
  EXPECT_FALSE(b.control("Command3")->isEnabled());
  EXPECT_EQ(b.text("Label4"), "备份时文件名需为mqzosjk");
  app::Sjhf& r = ui::form<app::Sjhf>();
  EXPECT_EQ(r.windowTitle(), "数据恢复");
  EXPECT_EQ(r.text("Text2"), live_);
  EXPECT_FALSE(r.control("Command3")->isEnabled());
  EXPECT_TRUE(ui::FormRegistry::has("sjbf"));
  EXPECT_TRUE(ui::FormRegistry::has("sjhf"));
}

TEST_F(BackupTest, BackupRefusesPathsItCannotUse) {
  QDir(folder()).mkdir("folder");
  QDir(folder()).mkdir("folder.wvfesjk.mdb");
  struct Case {
    QString target;
    QString message;
  };
  const Case cases[] = {
      {"", "请选择备份文件路径"},  // a cancelled chooser
      {"   ", "请选择备份文件路径"},
      {live_, QDir::toNativeSeparators(live_) + " 是本店正在使用的数据库文件"},
      {folder() + "/./" + data::kMainDb, QDir::toNativeSeparators(live_) + " 是本店正在使用的数据库文件"},
      {file(data::kPreprintDb), QDir::toNativeSeparators(file(data::kPreprintDb)) + " 是本店正在使用的数据库文件"},
      {file("folder"), QDir::toNativeSeparators(file("folder")) + " 是一个文件夹"},
      // The notes' copy beside it would be a folder: that is the one named.
      {file("folder.mdb"), QDir::toNativeSeparators(file("folder.wvfesjk.mdb")) + " 是一个文件夹"},
      {file("no/such/folder/b.mdb"), "数据备份失败：无法写入"},
  };
  const QByteArray before = bytes(live_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    prompts_.clear();
    backupTo(c.target);
    app::Sjbf& f = ui::form<app::Sjbf>();
    EXPECT_EQ(f.text("Text2"), c.target);
    EXPECT_TRUE(f.control("Command3")->isEnabled());
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.lastMessage().text.startsWith(c.message))
        << prompts_.lastMessage().text.toStdString();
    EXPECT_EQ(prompts_.lastMessage().icon, ui::Icon::Warning);
  }
  EXPECT_EQ(bytes(live_), before);
  EXPECT_EQ(QDir(file("folder")).entryList(QDir::Files | QDir::Hidden).size(), 0);
  EXPECT_FALSE(QFileInfo::exists(file("folder.mdb")));

  // Without the database there is nothing to back up.
  ui::FormHost::unloadAll();
  settle();
  QFile::remove(live_);
  prompts_.clear();
  backupTo(file("b.mdb"));
  EXPECT_TRUE(prompts_.lastMessage().text.startsWith("数据库文件不存在"));
  EXPECT_FALSE(QFileInfo::exists(file("b.mdb")));
}

// A path typed without a folder names a file of the folder the file dialog shows (the working
// folder before any choice), never silently one of the application folder.
TEST_F(BackupTest, PathsTypedWithoutAFolderAreInTheFolderTheDialogShows) {
  QTemporaryDir elsewhere;
  const QString started = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  ui::setDialogFolder(QString());
  QDir(elsewhere.path()).mkdir("backups");
  QDir(folder()).mkdir("backups");
  const QStringList before = dump(live_);
  for (const QString& typed : {QStringLiteral("备份.mdb"), QStringLiteral("backups/b.mdb")}) {
    SCOPED_TRACE(typed.toStdString());
    prompts_.clear();
    backupTo(typed);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
    EXPECT_EQ(dump(QDir(elsewhere.path()).filePath(typed)), before);
    EXPECT_FALSE(QFileInfo::exists(file(typed)));
  }
  // The dialog showing the application folder, the shop's own file by its bare name is refused.
  ui::setDialogFolder(folder());
  prompts_.clear();
  backupTo(data::kMainDb);
  EXPECT_EQ(prompts_.lastMessage().text, QDir::toNativeSeparators(live_) +
                                             " 是本店正在使用的数据库文件，不能用作备份文件。没有写任何文件，请选择别的备份文件名");

  // The restore reads the typed name from the dialog's folder too.
  ui::setDialogFolder(QString());
  auto d = db::Database::open(data::kMainDb);
  d->exec("delete from khb");
  d.reset();
  ui::FormHost::unloadAll();
  settle();
  prompts_.clear();
  restoreFrom("备份.mdb");
  EXPECT_EQ(prompts_.lastMessage().text, "数据恢复完成!!");
  EXPECT_EQ(dump(live_), before);
  QDir::setCurrent(started);
}

TEST_F(BackupTest, RestoreRefusesAFileThatIsNotADatabaseOfThisProgram) {
  QFile text(file("notes.mdb"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just some text, not a database\n");
  text.close();
  QFile(file("empty.mdb")).open(QIODevice::WriteOnly);
  db::Database::open(data::kSecondDb);  // a database of the program, but of another file

  const QByteArray before = bytes(live_);
  struct Case {
    QString chosen;
    QString message;
  };
  const Case cases[] = {
      {file("notes.mdb"), "所选文件不是本软件的数据库，不能恢复"},
      {file("empty.mdb"), "所选文件不是本软件的数据库，不能恢复"},
      {file(data::kSecondDb), "所选文件不是本软件的数据库，不能恢复"},
      {"", "请选择恢复的数据"},
      {file("missing.mdb"), "所选文件不存在"},
      {live_, "所选文件就是正在使用的数据库，无需恢复"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    prompts_.clear();
    restoreFrom(c.chosen);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.lastMessage().text.startsWith(c.message))
        << prompts_.lastMessage().text.toStdString();
    // The reason in brackets never says again what the message said.
    EXPECT_EQ(prompts_.lastMessage().text.count("不是本软件的数据库"), c.message.count("不是本软件的数据库"))
        << prompts_.lastMessage().text.toStdString();
    EXPECT_EQ(bytes(live_), before);
    EXPECT_TRUE(keptCopies().isEmpty());
  }
  EXPECT_EQ(bytes(file("notes.mdb")), QByteArray("just some text, not a database\n"));
}

TEST_F(BackupTest, RestoreReplacesADamagedDatabaseAndKeepsItsBytes) {
  const QString target = file("b.mdb");
  backupTo(target);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  // The live file is damaged beyond reading, the very case a restore is for.
  struct Damage {
    const char* what;
    QByteArray bytes;
  };
  QByteArray torn = bytes(live_);
  torn.truncate(torn.size() / 2);
  const Damage damages[] = {{"not a database", QByteArray(8192, 'z')},
                            {"torn in half", torn},
                            {"empty", QByteArray()}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    for (const QString& kept : keptCopies()) QFile::remove(file(kept));
    {
      QFile live(live_);
      ASSERT_TRUE(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
      live.write(d.bytes);
    }
    prompts_.clear();
    restoreFrom(target);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
    EXPECT_EQ(dump(live_), dump(target));
    const QStringList kept = keptCopies();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytes(file(kept[0])), d.bytes);  // what was replaced, kept as it was
  }
}

TEST_F(BackupTest, RestoreWaitsUntilNoOtherConnectionHoldsTheDatabase) {
  const QString target = file("b.mdb");
  backupTo(target);
  EXPECT_TRUE(QFileInfo(target).permission(QFile::ReadGroup));  // an ordinary file, not a temporary
  auto other = db::Database::open(data::kMainDb);  // a query form left open beside the main window
  other->exec("insert into khb(gsmc) values('after the backup')");
  const QStringList before = dump(live_);
  prompts_.clear();
  restoreFrom(target);
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"数据恢复失败：数据库正在使用中，请关闭其他窗口后再试"});
  EXPECT_EQ(dump(live_), before);
  EXPECT_TRUE(keptCopies().isEmpty());

  other.reset();  // closed: now it goes through
  prompts_.clear();
  ui::form<app::Sjhf>().ctl<QPushButton>("Command3")->click();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
  EXPECT_EQ(dump(live_), dump(target));
}

// A form kept loaded but hidden between uses, as a picker is, with its data source open.
class HiddenPicker : public ui::Form {
 public:
  HiddenPicker() : list_(QString::fromLatin1(data::kMainDb)) { list_.open(db::RecordSource{"kcb"}); }
  db::DataSource list_;
};

TEST_F(BackupTest, RestoreLetsGoOfFormsKeptHiddenButNotOfFormsOnShow) {
  const QString target = file("b.mdb");
  backupTo(target);
  {
    auto d = db::Database::open(data::kMainDb);
    d->exec("update kcb set sl = '1'");
  }
  // A picker used earlier and hidden since: the shop cannot close it, so it must not hold the
  // restore back; it loads afresh from the restored data next time.
  HiddenPicker& picker = ui::form<HiddenPicker>();
  picker.show();
  picker.hide();
  prompts_.clear();
  restoreFrom(target);
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
  EXPECT_EQ(dump(live_), dump(target));
  EXPECT_FALSE(ui::isLoaded<HiddenPicker>());

  // A form on show beside the main window is the shop's to close: the restore waits for it.
  ui::form<HiddenPicker>().show();
  prompts_.clear();
  ui::form<app::Sjhf>().ctl<QPushButton>("Command3")->click();
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"数据恢复失败：数据库正在使用中，请关闭其他窗口后再试"});
  EXPECT_TRUE(ui::isLoaded<HiddenPicker>());
}

TEST_F(BackupTest, CopyRefusesTheSameFileAndLeavesTheTargetOnFailure) {
  EXPECT_THROW(db::dbfile::copy(live_, live_), db::dbfile::Error);
  EXPECT_THROW(db::dbfile::copy(file("missing.mdb"), file("x.mdb")), db::dbfile::Error);
  // A source that is not a database: the target keeps what it held and no temporary remains.
  QFile src(file("bad.mdb"));
  ASSERT_TRUE(src.open(QIODevice::WriteOnly));
  src.write(QByteArray(8192, 'z'));
  src.close();
  QFile dst(file("keep.mdb"));
  ASSERT_TRUE(dst.open(QIODevice::WriteOnly));
  dst.write("old");
  dst.close();
  const int filesBefore = QDir(folder()).entryList(QDir::Files | QDir::Hidden).size();
  EXPECT_THROW(db::dbfile::copy(file("bad.mdb"), file("keep.mdb")), db::dbfile::Error);
  EXPECT_EQ(bytes(file("keep.mdb")), QByteArray("old"));
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), filesBefore);
}

TEST_F(BackupTest, AMillionRowBackupStaysConsistentWhileAnotherConnectionWrites) {
  QElapsedTimer timer;
  timer.start();
  {
    // One transaction and one prepared insert: a million customers in a second or two.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(live_).constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(raw, "insert into khb(gsmc, lxr) values(?, ?)", -1, &insert, nullptr),
        SQLITE_OK);
    for (int i = 0; i < 1000000; ++i) {
      char name[32];
      int n = std::snprintf(name, sizeof name, "company %d", i);
      sqlite3_bind_text(insert, 1, name, n, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, i);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }

  // The copy is the database as it stood at one moment, whole and sound: before another
  // connection added a row during the backup, or after.
  auto counts = [](const QString& path) {
    auto d = db::Database::openExisting(path);
    return std::make_pair(d->scalar("select count(*) from khb").toLongLong(),
                          d->scalar("select sum(rowid) + sum(length(gsmc)) from khb").toLongLong());
  };
  const auto before = counts(live_);
  EXPECT_EQ(before.first, 1000000 + 30);
  auto writer = db::Database::openExisting(live_);
  std::vector<int> values;
  bool wrote = false;
  app::Sjbf& f = ui::form<app::Sjbf>();
  QObject::connect(f.ctl<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, [&](int v) {
    values.push_back(v);
    if (!wrote && v > 0 && v < 10000) {
      writer->exec("insert into khb(gsmc) values('written during the backup')");
      wrote = true;
    }
  });
  const QString target = file("million.mdb");
  backupTo(target);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  EXPECT_TRUE(wrote);
  const auto after = counts(live_);
  EXPECT_EQ(after.first, before.first + 1);
  const auto copied = counts(target);
  EXPECT_TRUE(copied == before || copied == after) << copied.first;
  EXPECT_TRUE(db::dbfile::integrityProblems(target).isEmpty());
  // The bar moved through the copy, not just from empty to full.
  int between = 0;
  for (int v : values) between += v > 0 && v < 10000;
  EXPECT_GT(between, 5);
  EXPECT_EQ(values.back(), 10000);
  // How fast a backup goes is bench/backup_stick_bench's figure, beside cp's.
  std::printf("a million customers made and backed up: %lld ms\n", timer.elapsed());
}

}  // namespace

namespace {

// Every file of a folder with its bytes, hidden ones included.
std::map<QString, QByteArray> snapshot(const QString& folder) {
  std::map<QString, QByteArray> files;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
    files[name] = bytes(dir.filePath(name));
  return files;
}

void putBack(const QString& folder, const std::map<QString, QByteArray>& files) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    if (!files.count(name)) {
      QFileInfo(dir.filePath(name)).isDir() ? void(QDir(dir.filePath(name)).removeRecursively())
                                            : void(QFile::remove(dir.filePath(name)));
    }
  // Each file written anew, never cut short in place (which FAT's FUSE driver gets wrong).
  for (const auto& [name, content] : files) {
    QFile::remove(dir.filePath(name));
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(content);
  }
}

QStringList hiddenFiles(const QString& folder) {
  QStringList hidden;
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    if (name.startsWith('.')) hidden << name;
  return hidden;
}

// Backdates every file of a folder: the next start comes some seconds after the kill.
void age(const QString& folder) {
  const QDir dir(folder);
  const timeval then[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    ::utimes(QFile::encodeName(dir.filePath(name)).constData(), then);
}

}  // namespace

// Neither file of a backup may be one of the program's own, by whatever name: the file named, or
// the copy of the pre-printed notes' file beside it, being a live database (by its path, a link,
// a hard link, a folder reached through a link), a settings file, the lock that keeps a second
// copy out, the help page or a print kept in prints/ is refused, said so, and nothing is written
// anywhere.
TEST_F(BackupTest, NeitherFileOfABackupMayBeOneOfTheProgramsOwn) {
  db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
  put("tjyx8.ini", "[MyApp]\n");
  QTemporaryDir other;
  const QDir o(other.path());
  ASSERT_TRUE(QFile::link(folder(), o.filePath("app")));
  auto hardLink = [](const QString& from, const QString& to) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
  };
  ASSERT_TRUE(hardLink(live_, o.filePath("hard.mdb")));
  o.mkdir("hardBeside");
  ASSERT_TRUE(hardLink(file(data::kPreprintDb), o.filePath("hardBeside/b.wvfesjk.mdb")));
  o.mkdir("linkBeside");
  ASSERT_TRUE(QFile::link(file(data::kPreprintDb), o.filePath("linkBeside/b.wvfesjk.mdb")));
  // Everything else the program keeps in its folder.
  put("running.lock", "");
  put("help.html", "<html>the shop's own help</html>");
  ASSERT_TRUE(QDir(folder()).mkdir("prints"));
  put("prints/20261214-093000-送货单.pdf", "%PDF-1.4");
  o.mkdir("printBeside");
  ASSERT_TRUE(hardLink(file("prints/20261214-093000-送货单.pdf"), o.filePath("printBeside/b.wvfesjk.mdb")));
  const QString n = QDir::toNativeSeparators(folder()) + QDir::separator();
  const QString named = "，不能用作备份文件。没有写任何文件，请选择别的备份文件名";
  struct Case {
    QString target, told;
  };
  const std::vector<Case> cases{
      {live_, n + "mqzosjk.mdb 是本店正在使用的数据库文件" + named},
      {file(data::kSecondDb), n + "tjyxsjk.mdb 是本店正在使用的数据库文件" + named},
      {file("tjyx8.ini"), n + "tjyx8.ini 是本程序的设置文件" + named},
      {file("running.lock"), n + "running.lock 是本程序防止同时运行两份的锁文件" + named},
      {file("help.html"), n + "help.html 是本程序的帮助页" + named},
      {file("prints/b.mdb"), n + "prints/b.mdb 是本程序保存打印文件的文件夹 " + n + "prints 中的文件" + named},
      {o.filePath("printBeside/b.mdb"),
       "备份要在 " + QDir::toNativeSeparators(o.filePath("printBeside/b.mdb")) + " 旁边写下套打送货单数据的副本，而 " +
           QDir::toNativeSeparators(o.filePath("printBeside/b.wvfesjk.mdb")) + " 就是本程序保存打印文件的文件夹 " + n +
           "prints 中的文件 " + n + "prints/20261214-093000-送货单.pdf，不能写在它上面。没有写任何文件，请选择别的备份文件名"},
      {o.filePath("hard.mdb"),
       QDir::toNativeSeparators(o.filePath("hard.mdb")) + " 就是本店正在使用的数据库文件 " + n + "mqzosjk.mdb" + named},
      {o.filePath("app/mqzosjk.mdb"), QDir::toNativeSeparators(o.filePath("app/mqzosjk.mdb")) +
                                          " 就是本店正在使用的数据库文件 " + n + "mqzosjk.mdb" + named},
      {o.filePath("hardBeside/b.mdb"),
       "备份要在 " + QDir::toNativeSeparators(o.filePath("hardBeside/b.mdb")) + " 旁边写下套打送货单数据的副本，而 " +
           QDir::toNativeSeparators(o.filePath("hardBeside/b.wvfesjk.mdb")) + " 就是本店正在使用的数据库文件 " + n +
           "wvfesjk.mdb，不能写在它上面。没有写任何文件，请选择别的备份文件名"},
      {o.filePath("linkBeside/b.mdb"),
       "备份要在 " + QDir::toNativeSeparators(o.filePath("linkBeside/b.mdb")) + " 旁边写下套打送货单数据的副本，而 " +
           QDir::toNativeSeparators(o.filePath("linkBeside/b.wvfesjk.mdb")) + " 就是本店正在使用的数据库文件 " + n +
           "wvfesjk.mdb，不能写在它上面。没有写任何文件，请选择别的备份文件名"},
  };
  ui::FormHost::unloadAll();
  settle();
  const auto app = snapshot(folder());
  const auto hardBeside = snapshot(o.filePath("hardBeside")), linkBeside = snapshot(o.filePath("linkBeside"));
  const auto prints = snapshot(file("prints")), printBeside = snapshot(o.filePath("printBeside"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    prompts_.clear();
    backupTo(c.target);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{c.told});
    ui::FormHost::unloadAll();
    settle();
    EXPECT_EQ(snapshot(folder()), app);
    EXPECT_EQ(snapshot(o.filePath("hardBeside")), hardBeside);
    EXPECT_EQ(snapshot(o.filePath("linkBeside")), linkBeside);
    EXPECT_EQ(snapshot(file("prints")), prints);
    EXPECT_EQ(snapshot(o.filePath("printBeside")), printBeside);
    EXPECT_EQ(o.entryList(QDir::Files | QDir::Hidden), QStringList{"hard.mdb"});
  }
}

// A copy that its disk gives back other than it was written is no backup: the backup fails,
// saying what it found, and the backup there before stays as it was, with no journal left.
TEST_F(BackupTest, ACopyItsDiskGivesBackOtherThanWrittenFailsTheBackup) {
  backupTo(file("b.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  const QByteArray older = bytes(file("b.mdb"));
  db::Database::open(data::kMainDb)->exec("delete from khb where rowid > 10");
  ui::FormHost::unloadAll();
  settle();
  QString damaged;
  platform::setStepHookForTesting([&](const QString& step) {
    // The copy written to the target's disk, just before it is written through: a disk that
    // keeps other bytes than it was given.
    if (!step.startsWith("sync ") || !step.contains("/.b.mdb.") || !step.endsWith(".part")) return;
    damaged = step.mid(5);
    overwriteWithNoise(damaged, 4096, 64);
  });
  prompts_.clear();
  backupTo(file("b.mdb"));
  platform::setStepHookForTesting({});
  ASSERT_FALSE(damaged.isEmpty());
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"数据备份失败：写到 " + file("b.mdb") +
                                 " 的副本从磁盘读回时与写入的不同（内容不同），这个磁盘没有把它完整地保存下来，没有换任何文件"});
  EXPECT_EQ(bytes(file("b.mdb")), older);
  EXPECT_FALSE(QFileInfo::exists(damaged));
  EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
}

// A kill at every step on disk of a backup and of a restore (every file made, kept copy,
// journal write and removal, rename), then a start of the program: the two files are both the
// old pair or both the new pair, never one of each; a restore or backup finished at the start
// says so, one undone (its new copies lost before the start) says that, and no temporary file
// stays behind.
TEST_F(BackupTest, AKillAtEveryStepLeavesBothFilesOldOrBothNewAfterTheNextStart) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  const QString livePreprint = file(data::kPreprintDb);
  backUpThenChangeTheShopsData();
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  db::Database::open(data::kPreprintDb)->exec("update shdmx set shdhm = '2'");
  // Version "A" is the backup's, "B" the live files' since.
  const std::map<QString, QStringList> versions = {
      {"A", dump(file("b.mdb")) + dump(file("b.wvfesjk.mdb"), data::kPreprintDb)},
      {"B", dump(live_) + dump(livePreprint, data::kPreprintDb)}};
  ASSERT_NE(versions.at("A"), versions.at("B"));
  auto versionOf = [&](const QString& shop, const QString& notes) -> QString {
    if (!QFileInfo::exists(shop) && !QFileInfo::exists(notes)) return "none";
    if (!QFileInfo::exists(shop) || !QFileInfo::exists(notes)) return "one file only";
    const QStringList rows = dump(shop) + dump(notes, data::kPreprintDb);
    for (const auto& [name, v] : versions)
      if (rows == v) return name;
    return "mixed";
  };
  const auto start = snapshot(folder());

  struct Case {
    const char* what;
    std::function<void()> run;  // in the child
    QString shop, notes;        // the pair that changes
    QString before, after;
    QString finished, undone;   // the start's message either way
    bool loseStaged;            // the new copies not yet in place are gone before the start
    QString done;               // killed once the job itself had recorded its end (its message up)
  };
  const QString restoreFinished =
      "上次的数据恢复没有做完程序就结束了。这次启动时已把它做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。";
  const QString restoreUndone =
      "上次的数据恢复没有做完程序就结束了。这次启动时已把它撤销：mqzosjk.mdb、wvfesjk.mdb "
      "都是恢复前的数据，需要时请重新恢复。";
  const QString restoreDone = "上次的数据恢复已经做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。";
  auto backupDone = [&](const QString& name) {
    return "上次的数据备份已经做完：" + QDir::toNativeSeparators(file(name + ".mdb")) + "、" +
           QDir::toNativeSeparators(file(name + ".wvfesjk.mdb")) + " 都是那次备份的数据。";
  };
  auto backupMessage = [&](const QString& name, bool finished) {
    const QString files = QDir::toNativeSeparators(file(name + ".mdb")) + "、" +
                          QDir::toNativeSeparators(file(name + ".wvfesjk.mdb"));
    return finished ? "上次的数据备份没有做完程序就结束了。这次启动时已把它做完：" + files +
                          " 都是那次备份的数据。"
                    : "上次的数据备份没有做完程序就结束了。这次启动时已把它撤销：" + files +
                          " 保持备份前的样子，请重新备份。";
  };
  const std::vector<Case> cases = {
      {"restore", [&] { restoreFrom(file("b.mdb")); }, live_, livePreprint, "B", "A",
       restoreFinished, restoreUndone, false, restoreDone},
      {"restore, new copies lost", [&] { restoreFrom(file("b.mdb")); }, live_, livePreprint, "B",
       "A", restoreFinished, restoreUndone, true, restoreDone},
      {"backup over a backup", [&] { backupTo(file("b.mdb")); }, file("b.mdb"),
       file("b.wvfesjk.mdb"), "A", "B", backupMessage("b", true), backupMessage("b", false), false,
       backupDone("b")},
      {"backup over a backup, new copies lost", [&] { backupTo(file("b.mdb")); }, file("b.mdb"),
       file("b.wvfesjk.mdb"), "A", "B", backupMessage("b", true), backupMessage("b", false), true,
       backupDone("b")},
      {"backup to a new name", [&] { backupTo(file("c.mdb")); }, file("c.mdb"),
       file("c.wvfesjk.mdb"), "none", "B", backupMessage("c", true), backupMessage("c", false),
       false, backupDone("c")},
  };
  for (const Case& c : cases) {
    std::map<QString, int> seen;
    for (int killAt = 1;; ++killAt) {
      SCOPED_TRACE(std::string(c.what) + ", killed at step " + std::to_string(killAt));
      putBack(folder(), start);
      const pid_t child = testing_support::forkChild();
      ASSERT_GE(child, 0);
      if (child == 0) {
        drawNothingInThisFork();
        int steps = 0;
        platform::setStepHookForTesting([&](const QString&) {
          if (++steps == killAt) ::raise(SIGKILL);
        });
        c.run();
        ::_exit(0);
      }
      const int status = testing_support::waitForChild(child);
      if (!WIFSIGNALED(status)) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(versionOf(c.shop, c.notes), c.after) << "the whole run";
        break;
      }
      if (c.loseStaged)
        for (const QString& name : hiddenFiles(folder()))
          if (name.endsWith(".part")) QFile::remove(file(name));
      age(folder());
      // Its journal goes only once the form has said "完成" (or the failure).
      const bool named = QFileInfo::exists(file(data::kRestoreJournal)) ||
                         QFileInfo::exists(file(data::kBackupJournal));
      // The job had recorded its own end: it was telling it.
      const bool recorded = bytes(file(data::kRestoreJournal)).contains("ByJob") ||
                            bytes(file(data::kBackupJournal)).contains("ByJob");
      // A restore marks its beginning before it makes anything.
      const bool marked = QFileInfo::exists(file(QString(data::kRestoreJournal) + ".begun"));
      prompts_.clear();
      app::prepareFiles();
      const QString version = versionOf(c.shop, c.notes);
      const QString told = prompts_.messages().empty() ? QString() : prompts_.messages().front();
      ++seen[told == c.finished ? "finished" : told == c.undone ? "undone" : told == c.done ? "done" : told];
      if (version == c.after) {
        EXPECT_EQ(told, recorded ? c.done : named ? c.finished : QString());
      } else {
        EXPECT_EQ(version, c.before);
        // Cut short before its journal named anything: told, when a restore had begun.
        if (!named) EXPECT_EQ(told, marked ? "上次的数据恢复没有做完，数据没有改变" : "");
        if (named) EXPECT_EQ(told, c.undone);
        // Nothing of a restore that changed nothing is left, its dated copies neither.
        if (!named) {
          EXPECT_EQ(keptCopies().join(' '), "");
          EXPECT_EQ(QDir(folder()).entryList({"wvfesjk-*.mdb"}, QDir::Files).join(' '), "");
        }
      }
      EXPECT_EQ(hiddenFiles(folder()).join(' '), "");
      EXPECT_FALSE(QFileInfo::exists(file(QString(data::kRestoreJournal) + ".begun")));
      EXPECT_FALSE(QFileInfo::exists(file(data::kRestoreJournal)));
      EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
    }
    std::printf("%s: %d kill points;", c.what, [&] {
      int n = 0;
      for (const auto& [k, v] : seen) n += v;
      return n;
    }());
    for (const auto& [k, v] : seen)
      std::printf(" %s %d", k.isEmpty() ? "nothing told" : k.toUtf8().constData(), v);
    std::printf("\n");
    EXPECT_TRUE(seen.count("finished"));
    EXPECT_TRUE(seen.count("done"));
    if (c.loseStaged) EXPECT_TRUE(seen.count("undone"));
    if (c.shop == live_) EXPECT_TRUE(seen.count("上次的数据恢复没有做完，数据没有改变"));
  }
}

namespace {

// Runs `work` in a child process that is killed at the first step on disk that `killAt` accepts
// (or ends when none does); true when it was killed.
bool killedWhere(const std::function<bool(const QString&)>& killAt, const std::function<void()>& work) {
  const pid_t child = testing_support::forkChild();
  if (child == 0) {
    drawNothingInThisFork();
    platform::setStepHookForTesting([&](const QString& step) {
      if (killAt(step)) ::raise(SIGKILL);
    });
    work();
    ::_exit(0);
  }
  return WIFSIGNALED(testing_support::waitForChild(child));
}

// The first rename once the journal names the set.
std::function<bool(const QString&)> firstRenameNamed() {
  auto named = std::make_shared<bool>(false);
  return [named](const QString& step) {
    if (step.startsWith("journal")) *named = true;
    return *named && step.startsWith("rename");
  };
}

// A prompt that ends the process when it would show a message: a kill while the start tells
// what it did.
class KilledAtTheMessage : public ui::ScriptedPrompts {
 public:
  ui::Answer message(const QString&, const QString&, ui::Icon, ui::Buttons, ui::Answer) override {
    ::raise(SIGKILL);
    return ui::Answer::Ok;
  }
};

// Runs `sql` on the database `path` in WAL mode in a process that then ends at once, its log not
// folded in, as a program that had the file open and ended leaves it.
void writeLeavingTheLogUnfolded(const QString& path, const char* sql) {
  const pid_t writer = testing_support::forkChild();
  if (writer == 0) {
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    ::_exit(0);
  }
  testing_support::waitForChild(writer);
}

}  // namespace

namespace {

// A tmpfs of `size` mounted at `folder` for as long as it lives (as root); `refused` says why not.
struct SmallDisk {
  QString at, refused;
  SmallDisk(const QString& folder, const QString& size) : at(folder) {
    QDir().mkpath(folder);
    QProcess p;
    p.start("mount", {"-t", "tmpfs", "-o", "size=" + size, "ledger-small-disk", folder});
    p.waitForFinished(30000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      refused = QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
  }
  ~SmallDisk() {
    if (refused.isEmpty()) QProcess::execute("umount", {at});
  }
};

// The system's temporary folder set to `folder` while it lives.
struct TemporaryFolder {
  QByteArray before = qgetenv("TMPDIR");
  explicit TemporaryFolder(const QString& folder) {
    QDir().mkpath(folder);
    qputenv("TMPDIR", QFile::encodeName(folder));
  }
  ~TemporaryFolder() {
    if (before.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", before);
  }
};

// While it lives, another connection reads `path` from a moment after a write: the file's log
// cannot be emptied, and a backup of it takes its consistent copy page by page on the local disk
// before it streams it to the stick.
struct ReadHeldOpen {
  // The writer stays open: the last connection to close would empty the log.
  std::shared_ptr<db::Database> writer, reader;
  explicit ReadHeldOpen(const QString& path)
      : writer(db::Database::openExisting(path)), reader(db::Database::openExisting(path)) {
    writer->exec("insert into khb(gsmc) values('read held open')");
    reader->beginRead();
    reader->scalar("select count(*) from khb");
  }
  ~ReadHeldOpen() { reader->rollback(); }
  ReadHeldOpen(const ReadHeldOpen&) = delete;
  ReadHeldOpen& operator=(const ReadHeldOpen&) = delete;
};

}  // namespace

// Two shops back up to one folder of a stick under names that share far more than their first 32
// characters. Shop 1's backup over its previous one is killed after its first rename (its older
// backup renamed aside); shop 2's backup then leaves all that shop 1's left as it is, and so the
// user's files of the hidden copies' naming there and in the system's temporary folder; shop 1's
// next start makes its pair whole.
TEST_F(BackupTest, ABackupLeavesAnotherTargetsHiddenCopiesAndTheUsersLookAlikes) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
  settle();
  const QString tmp = file("tmp"), stick = file("stick"), shop1 = file("shop1");
  const TemporaryFolder temporary(tmp);
  QDir().mkpath(stick);
  QDir().mkpath(shop1);
  const QString name = "shop-data-backup-before-year-end-closing-2026-12-store";
  const QString b1 = stick + "/" + name + "1.mdb";
  const QString journal1 = shop1 + "/" + data::kBackupJournal;
  const std::vector<db::dbfile::CopyPair> files1 = {
      {live_, b1}, {file(data::kPreprintDb), app::besideBackup(b1, data::kPreprintDb)}};
  (void)db::dbfile::copy(files1, journal1);
  db::dbfile::forget(journal1);
  auto renames = std::make_shared<int>(0);
  ASSERT_TRUE(killedWhere([renames](const QString& step) { return step.startsWith("rename") && ++*renames == 2; },
                          [&] { (void)db::dbfile::copy(files1, journal1); }));
  ASSERT_FALSE(QFileInfo::exists(b1));
  ASSERT_EQ(hiddenFiles(stick).filter(".old").size(), 1) << hiddenFiles(stick).join(' ').toStdString();
  // The user's files of the naming of shop 2's hidden copies, and of the consistent copies.
  for (const QString& users : {"stick/." + name + "2.mdb.Ab12Cd.part", "stick/." + name + "2.mdb.Qq12Ww.old",
                               "stick/." + name + "2.wvfesjk.mdb.Xy12Zw.part-journal",
                               QString("tmp/.mqzosjk.mdb.Tm1234.part"), QString("tmp/.wvfesjk.mdb.Tm5678.part")})
    put(users, "the user's");
  age(stick);
  age(tmp);
  const auto stickBefore = snapshot(stick), tmpBefore = snapshot(tmp);

  prompts_.clear();
  backupTo(stick + "/" + name + "2.mdb");
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  ui::FormHost::unloadAll();
  settle();
  auto stickAfter = snapshot(stick);
  for (const QString& made : {name + "2.mdb", name + "2.wvfesjk.mdb"}) EXPECT_EQ(stickAfter.erase(made), 1u);
  EXPECT_EQ(stickAfter, stickBefore);
  EXPECT_EQ(snapshot(tmp), tmpBefore);

  const db::dbfile::Resumed r = db::dbfile::resume(journal1, app::backupPlaces(shop1));
  EXPECT_TRUE(r.outcome == db::dbfile::Resumed::Outcome::Finished || r.outcome == db::dbfile::Resumed::Outcome::Undone)
      << int(r.outcome);
  EXPECT_EQ(dump(b1), dump(live_));
}

// A copy that no record names (the repair's copy of a database before it repairs it) has no name
// until it is whole: killed while it is written through, it leaves nothing beside its target.
TEST_F(BackupTest, ACopyNoRecordNamesLeavesNothingWhenKilled) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  const QString folder = file("repair");
  QDir().mkpath(folder);
  ASSERT_TRUE(killedWhere([](const QString& step) { return step.startsWith("sync "); },
                          [&] { db::dbfile::copy(live_, folder + "/mqzosjk2026-12-15.mdb"); }));
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The same copy of a file that cannot be held still (another connection reads it) takes its
// consistent copy page by page on the local disk first, with no name either: killed while it
// stands, beside the file or in the system's temporary folder (the file's disk too small for it),
// it leaves nothing in either, and the next start leaves the user's files of the hidden copies'
// naming there as they are.
TEST_F(BackupTest, ACopyNoRecordNamesLeavesNoConsistentCopyWhenKilled) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  const QString tmp = file("tmp"), target = file("repair");
  const TemporaryFolder temporary(tmp);
  QDir().mkpath(target);
  const SmallDisk shop(file("shop"), "1m");
  if (shop.refused.isEmpty()) ASSERT_TRUE(QFile::copy(live_, file("shop/") + data::kMainDb));
  auto atThe = [](const char* step, int nth) {
    auto seen = std::make_shared<int>(0);
    return [=](const QString& s) { return s.startsWith(QString(step) + " ") && ++*seen == nth; };
  };
  struct Case {
    const char* what;
    bool onTheSmallDisk;  // the consistent copy in the temporary folder
    std::function<bool(const QString&)> killAt;  // none: the copy is made whole
  };
  const Case cases[] = {
      {"killed as the consistent copy beside the file was made", false, atThe("make", 1)},
      {"killed during the stream, the consistent copy beside the file", false, atThe("sync", 1)},
      {"killed during the stream, the consistent copy in the temporary folder", true, atThe("sync", 1)},
      {"not killed, a file of many pages beside the file", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.onTheSmallDisk && !shop.refused.isEmpty()) {
      std::printf("%s: skipped, mounting a small disk was refused: %s\n", c.what, shop.refused.toUtf8().constData());
      continue;
    }
    const QString from = c.onTheSmallDisk ? file("shop") : folder();
    for (const QString& users : {from + "/.mqzosjk.mdb.Tm1234.part", from + "/.mqzosjk.mdb.Ab12Cd",
                                 tmp + "/.mqzosjk.mdb.Tm5678.part", tmp + "/.mqzosjk.mdb.Cd34Ef"}) {
      QFile f(users);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("the user's");
    }
    age(from);
    age(tmp);
    const QStringList hiddenBeside = hiddenFiles(from);
    const auto tmpBefore = snapshot(tmp);
    const QString source = from + "/" + data::kMainDb, copy = target + "/mqzosjk2026-12-15.mdb";
    QFile::remove(copy);
    // Copied in many slices of pages, its header naming the write-ahead log.
    if (!c.killAt)
      db::Database::openExisting(source)->exec(
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
          "insert into khb(gsmc) select printf('%.200c', 'm') || i from n");
    QStringList held;
    {
      const ReadHeldOpen read(source);
      held = dump(source);
      const bool killed = killedWhere(c.killAt ? c.killAt : [](const QString&) { return false; },
                                      [&] { db::dbfile::copy(source, copy); });
      ASSERT_EQ(killed, bool(c.killAt));
    }
    EXPECT_EQ(hiddenFiles(from), hiddenBeside);
    EXPECT_EQ(snapshot(tmp), tmpBefore);
    if (c.killAt) {
      EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    } else {
      // The file as it stood, alone: nothing of SQLite's beside it.
      EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{QFileInfo(copy).fileName()});
      EXPECT_EQ(dump(copy), held);
    }
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
    EXPECT_EQ(hiddenFiles(from), hiddenBeside);
    EXPECT_EQ(snapshot(tmp), tmpBefore);
    for (const QString& users : {from + "/.mqzosjk.mdb.Tm1234.part", from + "/.mqzosjk.mdb.Ab12Cd"})
      EXPECT_EQ(bytes(users), "the user's");
  }
}

// A backup killed while its copy goes to the stick, or while its consistent copy stands in the
// system's temporary folder (the live files' disk too small for it), leaves hidden copies there:
// the next start removes them and says nothing, as nothing else was left; where the stick was
// away at that start, the next backup removes what it left there.
TEST_F(BackupTest, WhatABackupKilledOnTheWayLeftIsTakenAwayByTheNextStart) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
  settle();
  const QString stick = file("stick"), tmp = file("tmp");
  const TemporaryFolder temporary(tmp);
  // The shop's files on a disk too small for the consistent copies beside them.
  const SmallDisk shop(file("shop"), "1m");
  if (shop.refused.isEmpty()) {
    for (const char* name : {data::kMainDb, data::kPreprintDb})
      ASSERT_TRUE(QFile::copy(file(name), file(QString("shop/") + name)));
  }
  struct Case {
    const char* what;
    bool inTheTemporaryFolder;  // the shop's files on the small disk
    std::function<bool(const QString&)> killAt;
    bool stickAwayAtTheStart;
  };
  auto onTheStick = [&](const char* step) {
    return [=](const QString& s) { return s.startsWith(QString(step) + " " + stick + "/."); };
  };
  const Case cases[] = {
      {"killed during the stream to the stick", false, onTheStick("sync"), false},
      {"killed as the copy on the stick was begun, the consistent copy in the temporary folder",
       true, onTheStick("make"), false},
      {"killed during the stream, the consistent copy in the temporary folder", true, onTheStick("sync"), false},
      {"killed during the stream, the stick away at the next start", false, onTheStick("sync"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.inTheTemporaryFolder && !shop.refused.isEmpty()) {
      std::printf("%s: skipped, mounting a small disk was refused: %s\n", c.what, shop.refused.toUtf8().constData());
      continue;
    }
    QDir(stick).removeRecursively();
    QDir().mkpath(stick);
    const QString from = c.inTheTemporaryFolder ? file("shop") : folder();
    const std::vector<db::dbfile::CopyPair> files = {
        {from + "/" + data::kMainDb, stick + "/b.mdb"},
        {from + "/" + data::kPreprintDb, stick + "/b.wvfesjk.mdb"}};
    const QString journal = file(data::kBackupJournal);
    std::optional<ReadHeldOpen> mainRead, preprintRead;
    if (c.inTheTemporaryFolder) {
      mainRead.emplace(files[0].source);
      preprintRead.emplace(files[1].source);
    }
    ASSERT_TRUE(killedWhere(c.killAt, [&] { (void)db::dbfile::copy(files, journal); }));
    mainRead.reset();
    preprintRead.reset();
    // The shop's files at rest are streamed straight from themselves: only the copy on the stick
    // is left; a consistent copy taken first is left in the temporary folder.
    ASSERT_FALSE(hiddenFiles(stick).filter(".part").isEmpty());
    if (c.inTheTemporaryFolder)
      ASSERT_FALSE(hiddenFiles(tmp).filter("mqzosjk.mdb").isEmpty()) << hiddenFiles(tmp).join(' ').toStdString();
    EXPECT_EQ(hiddenFiles(folder()).filter(".part").join(' '), "");
    age(stick);
    age(tmp);
    if (c.stickAwayAtTheStart) ASSERT_TRUE(QDir().rename(stick, stick + "-away"));
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
    EXPECT_EQ(hiddenFiles(tmp).join(' '), "");
    EXPECT_EQ(hiddenFiles(folder()).join(' '), "");
    EXPECT_FALSE(QFileInfo::exists(journal));
    if (c.stickAwayAtTheStart) {
      ASSERT_TRUE(QDir().rename(stick + "-away", stick));
      EXPECT_FALSE(hiddenFiles(stick).isEmpty());
      // The next backup, to another name there, takes away what the one cut short left.
      prompts_.clear();
      backupTo(stick + "/c.mdb");
      EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
      ui::FormHost::unloadAll();
      settle();
    }
    EXPECT_EQ(hiddenFiles(stick).join(' '), "");
    EXPECT_FALSE(QFileInfo::exists(db::dbfile::beganMark(journal)));
  }
}

// A start mark naming every file of a folder, as an earlier version's marks named their copies
// (a folder and a pattern), or one of today's shape naming a file of another name: the start
// removes nothing, sets the mark aside under a name that says why and tells it once.
TEST_F(BackupTest, AStartMarkNamingFilesByPatternOrOfAnotherNameIsToldAndTouchesNothing) {
  const QString docs = file("docs");
  const struct {
    const char* what;
    QByteArray mark;
    const char* word;
    const char* why;
  } rows[] = {
      {"an earlier version's, naming a folder and *",
       QString(R"({"ledgerSetBegun":[],"temporaries":[{"folder":"%1","name":"*"}]})").arg(docs).toUtf8(),
       "earlier-version", "是本程序较早的版本写的，只写着文件名的样式，没有写着确切的文件"},
      {"another file's hidden copy",
       QString(R"({"ledgerSetsBegun":[{"files":[{"holds":"mqzosjk.mdb","kept":"","target":"%1/b.mdb"}],)"
               R"("hiddenCopies":[{"disk":"/","path":"%1/.thesis.docx.Ab12Cd.part"}]}]})")
           .arg(docs)
           .toUtf8(),
       "refused", "它写着 %1/.thesis.docx.Ab12Cd.part，那不是本程序为它写着的文件做的隐藏副本"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QDir(docs).removeRecursively();
    QDir().mkpath(docs);
    for (const char* name : {".thesis.docx.Ab12Cd.part", ".photo.jpg.zz9911.part", "thesis.docx", "x.mdb-wal"})
      put("docs/" + QString(name), "the user's");
    age(docs);
    const auto before = snapshot(docs);
    const QString mark = db::dbfile::beganMark(file(data::kBackupJournal));
    put(QFileInfo(mark).fileName(), row.mark);
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(snapshot(docs), before);
    EXPECT_FALSE(QFileInfo::exists(mark));
    const QStringList aside = QDir(folder()).entryList({QFileInfo(mark).fileName() + "." + row.word + "-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(prompts_.messages(),
              std::vector<QString>{"标记文件 " + QDir::toNativeSeparators(mark) + " " + QString(row.why).replace("%1", docs) +
                                   "，已改名为 " + QDir::toNativeSeparators(file(aside[0])) +
                                   " 留着，它写着的文件都没有动。"});
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
    EXPECT_EQ(snapshot(docs), before);
    QFile::remove(file(aside[0]));
  }
}

// A backup's mark is checked before it steers anything: a copy whose real folder it records as
// one its path does not lead to (the user's documents) is looked for nowhere, and an empty file of
// a copy's name whose log of SQLite's is beside it (the data may all be in the log) is no copy of
// the job's: each stays with its log, the mark is set aside and the start says why.
TEST_F(BackupTest, AMarkIsCheckedBeforeItSteersARemoval) {
  const QString docs = file("docs"), copy = ".mqzosjk.mdb.Ab12Cd.part";
  const struct {
    const char* what;
    QString path, real;  // the copy as the mark records it
    QString why;         // in the message
  } rows[] = {
      {"its real folder elsewhere", folder() + "/" + copy, docs + "/" + copy, "的真实位置"},
      {"a log beside it", docs + "/" + copy, docs + "/" + copy, "无法确认是本程序做的"},
  };
  const QString journal = file(data::kBackupJournal), mark = db::dbfile::beganMark(journal);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QDir(docs).removeRecursively();
    QDir().mkpath(docs);
    put("docs/" + copy, "");  // empty, as a copy of the job's is as it is made
    if (row.path == row.real) put("docs/" + copy + "-wal", "the user's");
    age(docs);
    const auto before = snapshot(docs);
    put(QFileInfo(mark).fileName(),
        QString(R"({"ledgerSetsBegun":[{"files":[{"holds":"mqzosjk.mdb","kept":"","target":"%1/mqzosjk.mdb"}],)"
                R"("hiddenCopies":[{"disk":"/","diskId":"","path":"%2","real":"%3","sign":""}]}]})")
            .arg(docs, row.path, row.real)
            .toUtf8());
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(snapshot(docs), before);
    EXPECT_FALSE(QFileInfo::exists(mark));
    const QStringList aside = QDir(folder()).entryList({QFileInfo(mark).fileName() + ".refused-*"}, QDir::Files);
    EXPECT_EQ(aside.size(), 1u);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.messages()[0].contains(row.why)) << prompts_.messages()[0].toStdString();
    for (const QString& a : aside) QFile::remove(file(a));
  }
}

// A mark naming a file of the user's as a set's hidden copy (a database of its own, with rows in
// its log, beside a file named as the set's target, or in the system's temporary folder): the
// file does not carry the sign the mark records for the job's copy (its stamp), or the mark
// records none (an earlier version's), so the start leaves it and its log as they are, sets the
// mark aside and names the file, saying which; the next start says nothing more.
TEST_F(BackupTest, AUsersDatabaseOfAHiddenCopysNameIsLeftWithItsLogAndNamed) {
  const QString victim = file("victim"), tmp = file("tmp");
  const TemporaryFolder temporary(tmp);
  const QString notSigned = "里面有内容，而标记文件没有记下它是本程序做的副本的记号，无法确认是本程序做的";
  const struct {
    const char* what;
    QString copy;
    QString sign;  // "": the mark as an earlier version wrote it
    QString why;
  } rows[] = {
      {"beside the set's target", victim + "/.shop.db.Ab12Cd.part", "", notSigned},
      {"in the temporary folder", tmp + "/.mqzosjk.mdb.Tm1234.part", "", notSigned},
      {"beside the set's target, the job's stamp recorded", victim + "/.shop.db.Ab12Cd.part",
       db::dbfile::stampSign({"2026-12-14 10:00:00", "0badf00d"}), "不是本程序做的副本（里面有本程序没有写下的内容）"},
  };
  const QString journal = file(data::kBackupJournal);
  const QString mark = db::dbfile::beganMark(journal);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const QString& f : {victim, tmp}) {
      QDir(f).removeRecursively();
      QDir().mkpath(f);
    }
    put("victim/shop.db", "the user's");
    writeLeavingTheLogUnfolded(row.copy, "create table t(x); insert into t values('in the log')");
    ASSERT_TRUE(QFileInfo::exists(row.copy + "-wal"));
    age(victim);
    age(tmp);
    const auto before = snapshot(QFileInfo(row.copy).path());
    const QString copy = row.sign.isEmpty()
                             ? QString(R"({"disk":"/","path":"%1"})").arg(row.copy)
                             : QString(R"({"disk":"/","diskId":"","path":"%1","real":"%1","sign":"%2"})").arg(row.copy, row.sign);
    put(QFileInfo(mark).fileName(),
        QString(R"({"ledgerSetsBegun":[{"files":[{"holds":"mqzosjk.mdb","kept":"","target":"%1"}],)"
                R"("hiddenCopies":[%2]}]})")
            .arg(victim + "/shop.db", copy)
            .toUtf8());
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(snapshot(QFileInfo(row.copy).path()), before);
    EXPECT_FALSE(QFileInfo::exists(mark));
    const QStringList aside = QDir(folder()).entryList({QFileInfo(mark).fileName() + ".refused-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(prompts_.messages(),
              std::vector<QString>{"标记文件 " + QDir::toNativeSeparators(mark) + " 写着的 " +
                                   QDir::toNativeSeparators(row.copy) + " " + row.why + "，程序没有动它，标记文件已改名为 " +
                                   QDir::toNativeSeparators(file(aside[0])) + " 留着。"});
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
    EXPECT_EQ(snapshot(QFileInfo(row.copy).path()), before);
    QFile::remove(file(aside[0]));
  }
}

// A restore killed while it copies the chosen backup beside the live file (its first page, the
// header, not yet written: the copy begins with zeros): the next start removes that copy of the
// program's own, says that the restore was cut short with the data unchanged and where the copy
// was, and sets no mark aside.
TEST_F(BackupTest, ARestoreKilledWhileItCopiesIsToldAsCutShortAndItsCopyRemoved) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  // A chosen backup of a few megabytes, copied in many steps.
  const QString chosen = file("chosen.mdb");
  ASSERT_TRUE(QFile::copy(live_, chosen));
  {
    auto d = db::Database::openExisting(chosen);
    d->exec("create table filler(x)");
    d->exec("insert into filler select randomblob(1000) from "
            "(with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) select i from n)");
  }
  const auto liveBefore = dump(live_);
  const QString journal = file(data::kRestoreJournal);
  const pid_t child = testing_support::forkChild();
  if (child == 0) {
    drawNothingInThisFork();
    const std::vector<db::dbfile::Replacement> files{
        {chosen, live_, data::kMainDb, app::Sjhf::keptCopyPath(data::kMainDb)}};
    (void)db::dbfile::replace(files, journal, [](int done, int total) {
      if (total > 0 && done * 2 >= total) ::raise(SIGKILL);
    });
    ::_exit(0);
  }
  ASSERT_TRUE(WIFSIGNALED(testing_support::waitForChild(child)));
  const QStringList left = hiddenFiles(folder()).filter(QRegularExpression("^\\.mqzosjk\\.mdb\\.[A-Za-z0-9]{6}\\.part$"));
  ASSERT_EQ(left.size(), 1) << hiddenFiles(folder()).join(' ').toStdString();
  const QString copy = file(left[0]);
  ASSERT_EQ(bytes(copy).left(16), QByteArray(16, '\0'));
  const qint64 size = QFileInfo(copy).size();
  age(folder());
  prompts_.clear();
  app::prepareFiles();
  QStringList told{QString("上次的数据恢复没有做完，数据没有改变")};
  if (size >= (1 << 20))
    told.prepend(QString("上次的数据恢复没有做完，本机上留下的未完成副本（%1 MB）已删除（在 %2）。")
                     .arg(qRound64(double(size) / (1 << 20)))
                     .arg(QDir::toNativeSeparators(folder())));
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith(told.join('\n'))) << prompts_.messages()[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_EQ(QDir(folder()).entryList({"*.refused-*"}, QDir::Files | QDir::Hidden), QStringList{});
  EXPECT_FALSE(QFileInfo::exists(db::dbfile::beganMark(journal)));
  EXPECT_EQ(dump(live_), liveBefore);
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
}

// A backup through a folder reached by a link: its copies are named by the folder's real path,
// so that the backup's end takes its mark away with them.
TEST_F(BackupTest, ABackupThroughALinkedFolderLeavesNoMark) {
  QDir().mkpath(file("real/backups"));
  ASSERT_TRUE(QFile::link(file("real/backups"), file("linked")));
  db::Database::open(data::kPreprintDb);
  backupTo(file("linked/b.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  EXPECT_FALSE(QFileInfo::exists(db::dbfile::beganMark(file(data::kBackupJournal))));
  EXPECT_EQ(hiddenFiles(file("real/backups")).join(' '), "");
}

// The live files' disk and the temporary folder's both too small for the consistent copy: the
// backup is refused before anything is written, naming both disks and what each has free.
TEST_F(BackupTest, ARoomMessageNamesBothLocalDisksWhereNeitherHasRoom) {
  db::Database::open(data::kPreprintDb);
  settle();
  const SmallDisk shop(file("shop"), "1m"), tmp(file("tmp"), "1m");
  if (!shop.refused.isEmpty() || !tmp.refused.isEmpty())
    GTEST_SKIP() << "mounting a small disk was refused: " << (shop.refused + tmp.refused).toStdString();
  const TemporaryFolder temporary(file("tmp"));
  for (const char* name : {data::kMainDb, data::kPreprintDb})
    ASSERT_TRUE(QFile::copy(file(name), file(QString("shop/") + name)));
  QDir().mkpath(file("stick"));
  const ReadHeldOpen read(file("shop/") + data::kMainDb);
  QString told;
  try {
    (void)db::dbfile::copy({{file("shop/") + data::kMainDb, file("stick/b.mdb")}}, file(data::kBackupJournal));
  } catch (const db::dbfile::Error& e) {
    told = e.text();
  }
  EXPECT_TRUE(told.startsWith("磁盘空间不足：")) << told.toStdString();
  for (const QString& disk : {file("shop"), file("tmp")})
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(disk) + " 所在的磁盘只有 ")) << told.toStdString();
  EXPECT_EQ(QDir(file("stick")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Every folder of the stick failing to be written through after the renames: the backup is not
// told as done; it says the pair may not be on the stick yet and keeps its journal, and the next
// start, with the disk sound again, finishes it.
TEST_F(BackupTest, AFolderThatCannotBeWrittenThroughAfterTheRenamesIsNoBackupDone) {
  db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
  QDir(folder()).mkdir("bk");
  backupTo(file("bk/b.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  ui::FormHost::unloadAll();
  settle();
  const QStringList live = dump(live_);
  // The folders fail from the journal on: the renames are made, the disk does not confirm them.
  platform::setStepHookForTesting([](const QString& step) {
    if (step.startsWith("rename")) gFoldersFailToSync = true;
  });
  prompts_.clear();
  backupTo(file("bk/b.mdb"));
  platform::setStepHookForTesting({});
  gFoldersFailToSync = false;
  ui::FormHost::unloadAll();
  settle();
  ASSERT_EQ(prompts_.messages().size(), 1u);
  const QString told = prompts_.messages()[0];
  EXPECT_TRUE(told.startsWith("数据备份失败：")) << told.toStdString();
  EXPECT_TRUE(told.contains("可能还没有保存在那里")) << told.toStdString();
  EXPECT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
  prompts_.clear();
  app::prepareFiles();
  ASSERT_EQ(prompts_.messages().size(), 1u);
  // The program did not end there: the start says what the backup said.
  EXPECT_TRUE(prompts_.messages()[0].startsWith("上次的数据备份已换上文件，但磁盘没有确认已写好。这次启动时已把它做完"))
      << prompts_.messages()[0].toStdString();
  EXPECT_EQ(dump(file("bk/b.mdb")), live);
  EXPECT_EQ(hiddenFiles(file("bk")).join(' '), "");
  EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
}

// A program that had the backup's file open and ended before folding its log in left a -wal
// beside it that holds rows of the old file: the new backup is what was copied, and reads back
// so, with no log of the old file left beside it to be read over it.
TEST_F(BackupTest, ABackupOverAFileWithALeftoverLogReadsBackAsTheDataItCopied) {
  QDir(folder()).mkdir("bk");
  const QString target = file("bk/mqzosjk.mdb");
  backupTo(target);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  writeLeavingTheLogUnfolded(target, "delete from khb; insert into khb(gsmc) values('the old file''s row')");
  ASSERT_GT(QFileInfo(target + "-wal").size(), 0);
  db::Database::open(data::kMainDb)->exec("insert into khb(gsmc) values('after the first backup')");
  ui::FormHost::unloadAll();
  settle();
  prompts_.clear();
  backupTo(target);
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  EXPECT_FALSE(QFileInfo::exists(target + "-wal"));
  EXPECT_EQ(dump(target), dump(live_));
}

// A restore cut short once its journal names the copies; then the copy of the shop's data is
// overwritten in place by a text file (same file, other bytes). The start undoes the restore
// rather than put a file that is no database in place.
TEST_F(BackupTest, AStartDoesNotInstallACopyThatIsNoLongerADatabase) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpThenChangeTheShopsData();
  const QStringList before = dump(live_);
  prompts_.clear();
  ASSERT_TRUE(killedWhere(firstRenameNamed(), [&] { restoreFrom(file("b.mdb")); }));
  const QStringList staged = QDir(folder()).entryList({".mqzosjk.mdb.*.part"}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(staged.size(), 1);
  {
    QFile f(file(staged[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    f.write("just some text\n");
  }
  prompts_.clear();
  app::prepareFiles();
  ASSERT_EQ(prompts_.messages().size(), 1u) << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(prompts_.messages()[0],
            "上次的数据恢复没有做完程序就结束了。这次启动时已把它撤销：mqzosjk.mdb、wvfesjk.mdb "
            "都是恢复前的数据，需要时请重新恢复。");
  EXPECT_EQ(dump(live_), before);
}

// A start that finished a restore cut short is killed while it shows its message: the next
// start says it again.
TEST_F(BackupTest, AStartKilledBeforeItsMessageTellsItAtTheNextStart) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpThenChangeTheShopsData();
  ASSERT_TRUE(killedWhere(firstRenameNamed(), [&] { restoreFrom(file("b.mdb")); }));
  ASSERT_TRUE(killedWhere([](const QString&) { return false; }, [&] {
    KilledAtTheMessage killed;
    app::prepareFiles();
  }));
  EXPECT_EQ(dump(live_), dump(file("b.mdb")));  // finished by the start that was killed
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"上次的数据恢复没有做完程序就结束了。这次启动时已把它做完：mqzosjk.mdb、"
                                 "wvfesjk.mdb 都是恢复的数据。"});
  EXPECT_FALSE(QFileInfo::exists(file(data::kRestoreJournal)));
  prompts_.clear();
  app::prepareFiles();
  EXPECT_TRUE(prompts_.messages().empty());
}

// A kill while the job's own "完成" is up (its journal records that it was done): the next start
// says that the job was done and what the pair holds now, never that it was cut short. Where a
// file of the pair has changed since, the start says that of it and touches nothing.
TEST_F(BackupTest, AKillWhileTheDoneMessageIsUpIsToldAsDoneAtTheNextStart) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpThenChangeTheShopsData();
  const QString c = QDir::toNativeSeparators(file("c.mdb")),
                cBeside = QDir::toNativeSeparators(file("c.wvfesjk.mdb"));
  const struct {
    const char* what;
    bool restore;
    std::function<void()> meanwhile;  // before the next start
    QString told;
  } cases[] = {
      {"backup", false, [] {}, "上次的数据备份已经做完：" + c + "、" + cBeside + " 都是那次备份的数据。"},
      {"backup, its second file gone since", false, [&] { QFile::remove(file("c.wvfesjk.mdb")); },
       "上次的数据备份已经做完，但 " + cBeside + " 现在找不到或打不开，或已不是那时的样子，程序没有动它。"},
      {"restore", true, [] {}, "上次的数据恢复已经做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(killedWhere([](const QString&) { return false; }, [&] {
      KilledAtTheMessage killed;
      killed.file(k.restore ? file("b.mdb") : file("c.mdb"));
      if (k.restore) {
        app::Sjhf& f = ui::form<app::Sjhf>();
        f.show();
        f.ctl<QPushButton>("Command1")->click();
        f.ctl<QPushButton>("Command3")->click();
      } else {
        app::Sjbf& f = ui::form<app::Sjbf>();
        f.show();
        f.ctl<QPushButton>("Command2")->click();
        f.ctl<QPushButton>("Command3")->click();
      }
    }));
    k.meanwhile();
    const QByteArray pairBefore = bytes(file("c.mdb")) + bytes(file("c.wvfesjk.mdb"));
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{k.told});
    EXPECT_FALSE(QFileInfo::exists(file(data::kRestoreJournal)));
    EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
    EXPECT_EQ(bytes(file("c.mdb")) + bytes(file("c.wvfesjk.mdb")), pairBefore);
    if (k.restore) EXPECT_EQ(dump(live_), dump(file("b.mdb")));
    else EXPECT_EQ(dump(file("c.mdb")), dump(live_));
  }
}

namespace {

// A step of a job told by the step begun before it and by the journal's writes begun so far (this
// step counted): its state is its own, one job's.
using StepAt = std::function<bool(const QString& step, const QString& before, int journals)>;
std::function<bool(const QString&)> stepAt(const StepAt& at) {
  auto before = std::make_shared<QString>();
  auto journals = std::make_shared<int>(0);
  return [=](const QString& step) {
    if (step.startsWith("journal")) ++*journals;
    const bool is = at(step, *before, *journals);
    *before = step;
    return is;
  };
}
// Where a job putting its files in place may be left: every file renamed, their folder not yet
// written through; the outcome recorded in the journal (the step after that write begun).
bool renamedNotWrittenThrough(const QString& step, const QString& before, int journals) {
  return journals == 1 && before.startsWith("rename") && step.startsWith("sync folder");
}
bool finishRecorded(const QString&, const QString& before, int journals) {
  return journals == 2 && before.startsWith("journal");
}

}  // namespace

// The application folder's disk stops answering during a restore (the program run from a stick):
// left before its journal named the set, the live data did not change and the program goes on;
// left once its journal named the set, or while a rename onto the live files was under way (the
// rename then done, or not), the message says that the pair may be mixed; left with every file
// renamed, that the disk has not confirmed them (a sync under way, or refused); left once the
// finish was recorded, that the pair is whole. Then the program ends, and the next start makes
// the pair whole (the backup's), or says that it was.
TEST_F(BackupTest, ARestoreLeftWhileItChangesTheLiveFilesEndsTheProgramAndTheNextStartMakesThePairWhole) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpThenChangeTheShopsData();
  const QStringList backedUp = dump(file("b.mdb")) + dump(file("b.wvfesjk.mdb"), data::kPreprintDb);
  const QStringList before = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
  ASSERT_NE(backedUp, before);
  const auto start = snapshot(folder());
  prompts_.clear();
  const QString leftText = "数据恢复失败：磁盘 " + kSilentSeconds + " 秒没有响应（U 盘或移动硬盘被拔下，或出了故障？），程序已不再等它。";
  const QString ends = "程序保留着记录文件 " + QDir::toNativeSeparators(file(data::kRestoreJournal)) +
                       "，下次启动本程序时会把它做完或撤销，使它们成为完整的一对。为了在那之前不往这些文件里写入任何数据，"
                       "程序现在结束，请在磁盘恢复正常后重新启动本程序。";
  const struct {
    const char* what;
    std::function<bool(const QString&)> stallAt;
    bool renameDone;  // the stalled step is carried out once the job was left
    QString told;
    bool ended;
    QStringList after;  // the pair once the next start is over
    QString startTold;
  } cases[] = {
      {"before its journal", [](const QString& step) { return step.startsWith("sync "); }, false,
       leftText + "正在使用的数据没有改变；这次备份或恢复如果留下了没有做完的文件，下次启动本程序时会把它做完或撤销。",
       false, before, "上次的数据恢复没有做完，数据没有改变"},
      {"its journal written", [](const QString& step) { return step.startsWith("sync folder"); }, false,
       leftText + "恢复的数据已准备好，正要换上：mqzosjk.mdb、wvfesjk.mdb 还没有改变。" + ends, true,
       backedUp,
       "上次的数据恢复没有做完程序就结束了。这次启动时已把它做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。"},
      {"its first rename, not carried out", [&](const QString& step) { return step.startsWith("rename") && step.endsWith("> " + live_); },
       false, leftText + "这时正在换上恢复的数据：mqzosjk.mdb、wvfesjk.mdb 可能不是同一次的数据（有的已换上，有的还没有）。" + ends,
       true, backedUp,
       "上次的数据恢复没有做完程序就结束了。这次启动时已把它做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。"},
      {"its first rename, carried out", [&](const QString& step) { return step.startsWith("rename") && step.endsWith("> " + live_); },
       true, leftText + "这时正在换上恢复的数据：mqzosjk.mdb、wvfesjk.mdb 可能不是同一次的数据（有的已换上，有的还没有）。" + ends,
       true, backedUp,
       "上次的数据恢复没有做完程序就结束了。这次启动时已把它做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。"},
      {"its renames done, the folder not yet written through", stepAt(renamedNotWrittenThrough), false,
       leftText + "恢复的数据已经换上，但磁盘还没有确认已写好：mqzosjk.mdb、wvfesjk.mdb 可能还没有都保存在那里。" + ends,
       true, backedUp,
       "上次的数据恢复没有做完程序就结束了。这次启动时已把它做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。"},
      {"its renames done, the folder refused by the disk",
       stepAt([](const QString& step, const QString&, int journals) {
         if (journals == 1 && step.startsWith("rename")) gFoldersFailToSync = true;
         return journals == 2;  // the journal's record that the disk did not confirm them
       }),
       false,
       leftText + "恢复的数据已经换上，但磁盘还没有确认已写好：mqzosjk.mdb、wvfesjk.mdb 可能还没有都保存在那里。" + ends,
       true, backedUp,
       "上次的数据恢复没有做完程序就结束了。这次启动时已把它做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。"},
      {"its finish recorded", stepAt(finishRecorded), false,
       leftText + "恢复的数据已经换上，磁盘也确认已写好：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据，只剩下收尾没有做完。"
                  "程序保留着记录文件 " + QDir::toNativeSeparators(file(data::kRestoreJournal)) +
           "，下次启动本程序时会再查看它们并把收尾做完。为了在那之前不往这些文件里写入任何数据，"
           "程序现在结束，请在磁盘恢复正常后重新启动本程序。",
       true, backedUp, "上次的数据恢复已经做完：mqzosjk.mdb、wvfesjk.mdb 都是恢复的数据。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putBack(folder(), start);
    prompts_.clear();
    const pid_t child = testing_support::forkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
      drawNothingInThisFork();
      ui::setDiskStallMsForTesting(kSilentMs);
      // The journal's own folder goes silent once the restore's files are staged.
      bool named = false, stalled = false;
      std::atomic<bool> released{false};
      platform::setStepHookForTesting([&](const QString& step) {
        if (step.startsWith("journal")) named = true;
        if (stalled || !c.stallAt(step) || (!named && step.startsWith("sync folder"))) return;
        stalled = true;
        // Released at the program's end; a step held on the window's own thread never sees it.
        for (int waited = 0; !released; ++waited) {
          if (waited == 6000) ::_exit(14);
          QThread::msleep(10);
        }
      });
      int ended = 0;
      app::setProgramEndForTesting([&] {
        ++ended;
        const bool told = prompts_.messages() == std::vector<QString>{c.told};
        if (!told)
          std::fprintf(stderr, "told (%d): %s\nnot: %s\n", int(prompts_.messages().size()),
                       prompts_.lastMessage().text.toUtf8().constData(), c.told.toUtf8().constData());
        if (c.renameDone) {
          // The step is carried out; the job left behind goes no further than its next one.
          released = true;
          if (!jobsLeftBehindEnded()) ::_exit(15);
        }
        ::_exit(told ? 10 : 11);
      });
      restoreFrom(file("b.mdb"));
      const bool told = prompts_.messages() == std::vector<QString>{c.told};
      if (!told) std::fprintf(stderr, "told: %s\n", prompts_.lastMessage().text.toUtf8().constData());
      ::_exit(ended ? 12 : told ? 0 : 13);
    }
    const int status = testing_support::waitForChild(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.ended ? 10 : 0)
        << "10: told, then ended; 0: told, went on; 14: a step held was never let go; 15: the job left "
           "behind did not end once let go";
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{c.startTold});
    EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), c.after);
    EXPECT_FALSE(QFileInfo::exists(file(data::kRestoreJournal)));
    EXPECT_EQ(hiddenFiles(folder()).join(' '), "");
  }
}

namespace {

// The `n`th rename once the journal names the set.
std::function<bool(const QString&)> renameNamed(int n) {
  auto renames = std::make_shared<int>(-1);
  return [renames, n](const QString& step) {
    if (step.startsWith("journal")) *renames = 0;
    return *renames >= 0 && step.startsWith("rename") && ++*renames == n;
  };
}
// The first rename of the backup's second file (its old one renamed aside, or, where there was
// none, its new one put in place) once the journal names the set: the first file is new, the
// second still old.
std::function<bool(const QString&)> secondRenameNamed() {
  auto named = std::make_shared<bool>(false);
  return [named](const QString& step) {
    if (step.startsWith("journal")) *named = true;
    return *named && step.startsWith("rename") && step.contains("wvfesjk.mdb");
  };
}

// A backup to a removable disk (the folder `stick`) cut short between its two renames, and what
// the disk does before the next starts.
class RemovableDiskTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
    QDir(folder()).mkdir("stick");
    prepareStick();
    if (IsSkipped() || HasFatalFailure()) return;
    backupTo(backup());
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
    db::Database::open(data::kMainDb)->exec("delete from khb where rowid > 10");
    db::Database::open(data::kPreprintDb)->exec("update shdmx set shdhm = '2'");
    ui::FormHost::unloadAll();
    settle();
    older_ = dump(backup()) + dump(beside(), data::kPreprintDb);
    newer_ = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
    prompts_.clear();
  }
  // Makes the folder `stick` the disk the backups go to (a folder of the test's own here).
  virtual void prepareStick() {}
  QString stick() const { return file("stick"); }
  QString backup() const { return file("stick/b.mdb"); }
  QString beside() const { return file("stick/b.wvfesjk.mdb"); }
  // "older" (the backup before), "newer" (the live data), or what else the pair is.
  QString pair() { return pairOf(backup(), beside()); }
  // The same of the files `main` and `companion`.
  QString pairOf(const QString& main, const QString& companion) {
    if (!QFileInfo::exists(main) || !QFileInfo::exists(companion)) return "not both there";
    QStringList rows;
    try {
      rows = dump(main) + dump(companion, data::kPreprintDb);
    } catch (const std::exception&) {
      return "not a pair of databases";
    }
    return rows == older_ ? "older" : rows == newer_ ? "newer" : "mixed";
  }
  // Call at the start of a test, after SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS().
  // Killed at `killAt` (by default with the first file new and the second still old).
  void backUpCutShort(const std::function<bool(const QString&)>& killAt = {}) {
    ASSERT_TRUE(killedWhere(killAt ? killAt : secondRenameNamed(), [&] { backupTo(backup()); }));
    if (!killAt) ASSERT_EQ(pair(), "mixed");
    ASSERT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
    stickBefore_ = snapshot(stick());
    journalBefore_ = bytes(file(data::kBackupJournal));
  }
  std::map<QString, QByteArray> stickBefore_;  // as the backup cut short left it
  QByteArray journalBefore_;
  // What the start says of the backup cut short.
  QString finishedMessage() const {
    return "上次的数据备份没有做完程序就结束了。这次启动时已把它做完：" +
           QDir::toNativeSeparators(backup()) + "、" + QDir::toNativeSeparators(beside()) +
           " 都是那次备份的数据。";
  }
  // The same asked as a new backup or restore (`job`) is about to begin.
  QString awayBeforeJobMessage(const QString& folder, const QString& job) const {
    return "上次的数据备份还没有做完。它的文件所在的文件夹 " + QDir::toNativeSeparators(folder) +
           " 现在找不到或打不开（U 盘或移动硬盘没有接上？），" + QDir::toNativeSeparators(backup()) +
           "、" + QDir::toNativeSeparators(beside()) + " 可能还不是完整的一对，程序没有动它们。接上这个磁盘后，"
           "重新启动本程序或再开始" + job + "时，程序会先把它做完或撤销。\n\n这个磁盘还会接上吗？\n"
           "选“是”：保留那次的记录，接上后再处理，这次的" + job + "不做。\n"
           "选“否”：这个磁盘不会再接上了，程序不再等它，接着做这次的" + job + "。";
  }
  QString awayMessage(const QString& folder) const {
    return "上次的数据备份没有做完程序就结束了。它的文件所在的文件夹 " + QDir::toNativeSeparators(folder) +
           " 这次启动时找不到或打不开（U 盘或移动硬盘没有接上？），" + QDir::toNativeSeparators(backup()) +
           "、" + QDir::toNativeSeparators(beside()) +
           " 可能还不是完整的一对，程序没有动它们。请接上这个磁盘后重新启动本程序，程序会把它做完或撤销。\n\n"
           "这个磁盘还会接上吗？\n选“是”：保留这次的记录，接上后启动本程序时再处理。\n"
           "选“否”：这个磁盘不会再接上了，程序不再等它。";
  }

  QStringList older_, newer_;
};

// The stick away at the next start: nothing is touched and the journal stays (the question's
// default keeps it); the start with the stick back finishes the backup.
TEST_F(RemovableDiskTest, AStickAwayAtTheStartLeavesThePairAsItIsAndTheStartWithItBackMakesItWhole) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpCutShort();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QDir().rename(stick(), file("stick-away")));
  const auto away = snapshot(file("stick-away"));
  app::prepareFiles();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, awayMessage(stick()));
  // 否 gives the backup up for good: only a click or Alt+N says so.
  EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::GuardedYesNo);
  EXPECT_EQ(prompts_.asked[0].defaultButton, ui::Answer::Yes);
  EXPECT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
  EXPECT_EQ(snapshot(file("stick-away")), away);
  // Meanwhile a backup elsewhere, or a restore, asks whether that disk comes back; the default
  // keeps the set and does nothing of the new job (it would write over the only record of the
  // pair on the stick, or restore a pair that may be mixed).
  const QByteArray journal = bytes(file(data::kBackupJournal));
  put("other.mdb", bytes(live_));
  const auto app = snapshot(folder());
  struct Job {
    const char* name;
    std::function<void()> run;
  };
  const Job jobs[] = {{"数据备份", [&] { backupTo(file("elsewhere.mdb")); }},
                      {"数据恢复", [&] { restoreFrom(file("other.mdb")); }}};
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    prompts_.clear();
    job.run();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.lastMessage().text, awayBeforeJobMessage(stick(), job.name));
    EXPECT_EQ(prompts_.lastMessage().defaultButton, ui::Answer::Yes);
    EXPECT_EQ(bytes(file(data::kBackupJournal)), journal);
    EXPECT_EQ(snapshot(folder()), app);
    EXPECT_EQ(snapshot(file("stick-away")), away);
    ui::FormHost::unloadAll();
    settle();
  }

  // The stick back, no restart: the restore first makes the backup whole, says so, then restores
  // the whole pair.
  ASSERT_TRUE(QDir().rename(file("stick-away"), stick()));
  prompts_.clear();
  restoreFrom(backup());
  EXPECT_EQ(prompts_.messages(),
            (std::vector<QString>{QString(finishedMessage()).replace("没有做完程序就结束了。这次启动时", "还没有做完。现在"),
                                  "数据恢复完成!!"}));
  EXPECT_EQ(pair(), "newer");
  EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), newer_);
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
  EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
}

// A first backup to a name on the stick, cut short before its second file was put in place, the
// stick away at the start (kept at the default), then back: a restore from it first makes the
// backup whole, then restores both of its files, not the first alone as a backup without its
// second file (the pair is looked at once the earlier set is settled).
TEST_F(RemovableDiskTest, ARestoreFromAStickWhoseFirstBackupIsMadeWholeMeanwhileRestoresBothFiles) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  const QString first = file("stick/c.mdb"), second = file("stick/c.wvfesjk.mdb");
  ASSERT_TRUE(killedWhere(secondRenameNamed(), [&] { backupTo(first); }));
  ASSERT_TRUE(QFileInfo::exists(first));
  ASSERT_FALSE(QFileInfo::exists(second));
  db::Database::open(data::kMainDb)->exec("delete from khb where rowid > 5");
  db::Database::open(data::kPreprintDb)->exec("update shdmx set shdhm = '3'");
  ui::FormHost::unloadAll();
  settle();
  ASSERT_TRUE(QDir().rename(stick(), file("stick-away")));
  app::prepareFiles();
  ASSERT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
  ASSERT_TRUE(QDir().rename(file("stick-away"), stick()));
  prompts_.clear();
  restoreFrom(first);
  ASSERT_EQ(prompts_.messages().size(), 2u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith("上次的数据备份还没有做完。现在已把它做完："))
      << prompts_.messages()[0].toStdString();
  EXPECT_EQ(prompts_.messages()[1], "数据恢复完成!!");
  EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), newer_);
}

// The stick's files numbered anew (each copied to a new identity on the disk, same bytes): the
// start knows them by what they hold and finishes the backup.
TEST_F(RemovableDiskTest, AStickWhoseFilesWereNumberedAnewIsMadeWhole) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpCutShort();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(renumber(stick()));
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{finishedMessage()});
  EXPECT_EQ(pair(), "newer");
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
}

// The user answers that the stick will not come back, at a start or as another backup begins:
// the journal is set aside, nothing it names is touched, and the message names the files that
// may not belong together and the hidden copies of the older pair on the stick (which cannot be
// renamed while it is away). With the stick back, nothing removes those copies, and a restore
// of the mixed pair is refused, saying which backup each file is from.
TEST_F(RemovableDiskTest, AStickThatWillNotComeBackIsGivenUpAtTheUsersWord) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpCutShort();
  if (HasFatalFailure()) return;
  for (bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "at a start" : "as a backup elsewhere begins");
    if (!atStart) {
      // The same cut-short set again, for the second way of giving it up.
      for (const QString& name : QDir(folder()).entryList({"sjbf.pending.unfinished-*"}, QDir::Files))
        QFile::remove(file(name));
      ASSERT_TRUE(QDir(stick()).removeRecursively());
      ASSERT_TRUE(QDir().mkpath(stick()));
      putBack(stick(), stickBefore_);
      put(data::kBackupJournal, journalBefore_);
    }
    ASSERT_TRUE(QDir().rename(stick(), file("stick-away")));
    const auto away = snapshot(file("stick-away"));
    // The hidden names the older pair has as the journal records them (the second still its
    // target, not yet renamed aside).
    QStringList hidden;
    for (const QString& kept : QString::fromUtf8(journalBefore_).split('\n').filter("\"kept\""))
      hidden << QDir::toNativeSeparators(kept.section('"', 3, 3));
    ASSERT_EQ(hidden.size(), 2);
    prompts_.clear();
    prompts_.answer(ui::Answer::No);
    if (atStart) app::prepareFiles();
    else backupTo(file("elsewhere.mdb"));
    const QStringList aside = QDir(folder()).entryList({"sjbf.pending.unfinished-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    ASSERT_EQ(prompts_.messages().size(), atStart ? 2u : 3u);
    EXPECT_EQ(prompts_.messages()[1],
              "上次的数据备份没有做完，它的文件所在的文件夹 " + QDir::toNativeSeparators(stick()) +
                  " 不会再接上。这个记录文件已改名为 " + QDir::toNativeSeparators(file(aside[0])) +
                  " 留下备查。记录文件写着备份前的数据的副本是那个磁盘上的隐藏文件 " + hidden.join("、") +
                  "；磁盘不在，程序现在无法查看它们是否还在，也不会删除它们。" + QDir::toNativeSeparators(backup()) + "、" +
                  QDir::toNativeSeparators(beside()) + " 可能不是同一次的数据，请重新备份数据。");
    if (!atStart) {
      EXPECT_EQ(prompts_.messages()[2], "数据备份完成!!");
      EXPECT_EQ(dump(file("elsewhere.mdb")), dump(live_));
    }
    EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
    EXPECT_EQ(snapshot(file("stick-away")), away);
    prompts_.clear();
    app::prepareFiles();
    EXPECT_TRUE(prompts_.messages().empty());

    // The stick back: the mixed pair is not restored; the hidden copies outlive a backup to
    // the same name and a start.
    ASSERT_TRUE(QDir().rename(file("stick-away"), stick()));
    prompts_.clear();
    restoreFrom(backup());
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const QString refused = prompts_.messages()[0];
    EXPECT_TRUE(refused.startsWith("所选的两个文件不是同一次备份的，不能一起恢复：" +
                                   QDir::toNativeSeparators(backup()) + " 是 " +
                                   db::dbfile::pairStampOf(backup())->made + " 的备份"))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains("，" + QDir::toNativeSeparators(beside()) + " 是 " +
                                 db::dbfile::pairStampOf(beside())->made + " 的备份"))
        << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("。没有恢复任何文件。")) << refused.toStdString();
    EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), newer_);
    EXPECT_TRUE(keptCopies().isEmpty());
    ui::FormHost::unloadAll();
    settle();
    prompts_.clear();
    backupTo(backup());
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
    app::prepareFiles();
    for (const auto& [name, content] : away)
      if (name.endsWith(".old")) EXPECT_EQ(bytes(stick() + "/" + name), content) << name.toStdString();
    ui::FormHost::unloadAll();
    settle();
    if (atStart) {
      // For the second round.
      QFile::remove(file("elsewhere.mdb"));
    }
  }
}

// A file of other bytes put in place of the backup's second file meanwhile: it is never
// overwritten; the first, which holds exactly the new copy, gets its old bytes back; the copies
// of the old bytes stay and are named.
TEST_F(RemovableDiskTest, ATargetReplacedMeanwhileByOtherBytesIsLeftAsItIs) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  // Cut short as its second new file goes in, both old files renamed aside.
  backUpCutShort(renameNamed(4));
  if (HasFatalFailure()) return;
  QFile::remove(beside());
  {
    QFile other(beside());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("the shop's own notes");
  }
  app::prepareFiles();
  ASSERT_EQ(prompts_.messages().size(), 1u);
  const QString told = prompts_.messages()[0];
  // The older pair, under names that say so and from when, with nothing hidden left beside it.
  const QStringList kept = QDir(stick()).entryList({"b.备份前-*.mdb"}, QDir::Files);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(file("stick/" + kept[1]), app::besideBackup(file("stick/" + kept[0]), "wvfesjk.mdb"));
  EXPECT_EQ(dump(file("stick/" + kept[0])) + dump(file("stick/" + kept[1]), data::kPreprintDb), older_);
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
  const QStringList aside = QDir(folder()).entryList({"sjbf.pending.unfinished-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(told.startsWith("上次的数据备份没有做完程序就结束了，这次启动时没有能把它做完或撤销：" +
                              QDir::toNativeSeparators(beside()) +
                              " 已不是那次写下的文件，也不是原来的文件，程序没有动它。" +
                              QDir::toNativeSeparators(backup()) + " 已是备份前的样子。备份前的数据还留在 "))
      << told.toStdString();
  for (const QString& k : kept) EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file("stick/" + k))));
  EXPECT_TRUE(told.endsWith("这个记录文件已改名为 " + QDir::toNativeSeparators(file(aside[0])) + " 留下备查。" +
                            QDir::toNativeSeparators(backup()) + "、" + QDir::toNativeSeparators(beside()) +
                            " 可能不是同一次的数据，请重新备份数据。"))
      << told.toStdString();
  EXPECT_TRUE(told.contains("备份前的数据还留在 " + QDir::toNativeSeparators(file("stick/" + kept[0])) + "、" +
                            QDir::toNativeSeparators(file("stick/" + kept[1])) + "。"))
      << told.toStdString();
  EXPECT_EQ(bytes(beside()), "the shop's own notes");
  EXPECT_EQ(dump(backup()), older_.mid(0, dump(backup()).size()));
  std::printf("told: %s\n", told.toUtf8().constData());
  // The backup the message advises, to the same name, and the starts after it leave the pair.
  const auto olderPair = snapshot(stick());
  prompts_.clear();
  backupTo(backup());
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  app::prepareFiles();
  for (const QString& k : kept) EXPECT_EQ(bytes(file("stick/" + k)), olderPair.at(k)) << k.toStdString();
}

// A journal that names a user's file as a first backup's target (no kept copy), with its
// identity on the disk or without: the start leaves the file as it is and says so.
TEST_F(BackupTest, AJournalNamingAUsersFileAsAFirstBackupLeavesTheFile) {
  const QString letter = file("docs/letter.txt");
  QDir(folder()).mkdir("docs");
  for (bool withItsIdentity : {true, false}) {
    SCOPED_TRACE(withItsIdentity ? "with its identity" : "without");
    put("docs/letter.txt", "the user's letter");
    const QString inode = withItsIdentity ? QString::number(platform::inodeOf(letter)) : "12345";
    put(data::kBackupJournal,
        QString(R"({"ledgerFilesChangingTogether":[{"staged":"%1","target":"%2","kept":"",)"
                R"("inode":"%3","keptForGood":false,"holds":"mqzosjk.mdb","size":"17",)"
                R"("sha256":"%4","keptSize":"0","keptSha256":""}]})")
            .arg(file("docs/.letter.txt.Ab12Cd.part"), letter, inode, QString(64, 'a'))
            .toUtf8());
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(bytes(letter), "the user's letter");
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const QStringList aside = QDir(folder()).entryList({"sjbf.pending.unfinished-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(prompts_.messages()[0],
              "上次的数据备份没有做完程序就结束了，这次启动时没有能把它做完或撤销：" +
                  QDir::toNativeSeparators(letter) +
                  " 不是那次写下的文件（那次之前那里没有文件），程序没有动它。这个记录文件已改名为 " +
                  QDir::toNativeSeparators(file(aside[0])) + " 留下备查。请重新备份数据。");
    QFile::remove(file(aside[0]));
  }
}

// A backup or a restore whose journal cannot be written (a full disk; here a folder in its
// place) changes nothing, leaves none of its copies behind and says why.
TEST_F(BackupTest, ABackupOrRestoreWhoseJournalCannotBeWrittenLeavesNothingBehind) {
  db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
  QDir(folder()).mkdir("bk");
  backupTo(file("bk/b.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  db::Database::open(data::kMainDb)->exec("delete from khb where rowid > 10");
  ui::FormHost::unloadAll();
  settle();
  struct Row {
    const char* what;
    const char* journal;
    std::function<void()> run;
    QString failed;
  };
  const Row rows[] = {
      {"backup", data::kBackupJournal, [&] { backupTo(file("bk/b.mdb")); }, "数据备份失败："},
      {"restore", data::kRestoreJournal, [&] { restoreFrom(file("bk/b.mdb")); }, "数据恢复失败："},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QDir().mkpath(file(QString(row.journal) + "/in the way"));
    const auto app = snapshot(folder()), bk = snapshot(file("bk"));
    prompts_.clear();
    row.run();
    ui::FormHost::unloadAll();
    settle();
    EXPECT_EQ(prompts_.messages(),
              std::vector<QString>{row.failed + "无法写入 " + file(row.journal) + "（这是一个文件夹），没有换任何文件"});
    EXPECT_EQ(snapshot(folder()), app);
    EXPECT_EQ(snapshot(file("bk")), bk);
    std::printf("%s: %s\n", row.what, prompts_.lastMessage().text.toUtf8().constData());
    QDir(file(row.journal)).removeRecursively();
  }
}

// A backup over an older one in the application folder (a name typed without a folder), cut
// short after its first rename, its second target replaced by other bytes before the next
// start: the start names the older pair under its visible names, and neither its cleanup of the
// application folder nor the next start removes them.
TEST_F(BackupTest, AnOlderPairKeptInTheApplicationFolderOutlivesTheStartsCleanup) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpThenChangeTheShopsData();
  const QStringList older = dump(file("b.mdb"));
  prompts_.clear();
  // Killed as the second new file goes in, both old files renamed aside.
  ASSERT_TRUE(killedWhere(renameNamed(4), [&] { backupTo("b.mdb"); }));
  put("b.wvfesjk.mdb", "the shop's own notes");
  age(folder());
  app::prepareFiles();
  ASSERT_EQ(prompts_.messages().size(), 1u);
  const QStringList kept = QDir(folder()).entryList({"b.备份前-*.mdb"}, QDir::Files);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_TRUE(prompts_.messages()[0].contains("备份前的数据还留在 " + QDir::toNativeSeparators(file(kept[0])) +
                                              "、" + QDir::toNativeSeparators(file(kept[1])) + "。"))
      << prompts_.messages()[0].toStdString();
  EXPECT_EQ(dump(file(kept[0])), older);
  EXPECT_EQ(hiddenFiles(folder()).join(' '), "");
  prompts_.clear();
  app::prepareFiles();
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_EQ(QDir(folder()).entryList({"b.备份前-*.mdb"}, QDir::Files), kept);
}

// The disk of a backup goes away between its two renames (here its folder moved away as the
// second rename begins): the backup fails and keeps its journal, its message says what each file
// of the pair holds as it is looked at then (what cannot be seen, as such), and that a start with
// the disk there finishes or undoes the set; that start does.
TEST_F(RemovableDiskTest, AStickPulledBetweenTheRenamesIsToldAsItIsFoundAndMadeWholeLater) {
  const QString b = QDir::toNativeSeparators(backup()), s = QDir::toNativeSeparators(beside());
  const auto older = snapshot(stick());
  struct Row {
    const char* what;
    bool back;         // the stick is back before the message
    bool backupGone;   // and the first file of the pair is gone from it
    QString told;      // what the message says of the pair
    const char* then;  // the pair after the next start
  } rows[] = {
      {"the stick still away", false, false,
       b + "、" + s + " 现在看不到（U 盘或移动硬盘没有接上，或读不出？），它们可能不是同一次的数据", "newer"},
      {"the stick back", true, false, b + " 已是这次备份的数据；" + s + " 还是备份前的数据，它们不是同一次的数据",
       "newer"},
      {"the stick back without the first file", true, true,
       b + " 那里现在没有文件，备份前的数据还在旁边的隐藏文件里；" + s + " 还是备份前的数据，它们不是同一次的数据",
       "older"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto renames = std::make_shared<int>(-1);
    auto away = std::make_shared<bool>(false);
    platform::setStepHookForTesting([&, renames, away](const QString& step) {
      if (step.startsWith("journal")) *renames = 0;
      // The second file's first rename: its old one to be renamed aside.
      if (*renames >= 0 && step.startsWith("rename") && ++*renames == 3)
        *away = QDir().rename(stick(), file("stick-away"));
      // The undo's look found nothing of the pair: the stick comes back as it ends.
      if (*away && row.back && step == "sync folder " + stick()) {
        *away = !QDir().rename(file("stick-away"), stick());
        if (row.backupGone) QFile::remove(backup());
      }
    });
    prompts_.clear();
    backupTo(backup());
    platform::setStepHookForTesting({});
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const QString told = prompts_.messages()[0];
    EXPECT_TRUE(told.startsWith("数据备份失败：无法写入 " + beside())) << told.toStdString();
    EXPECT_TRUE(told.endsWith("\n" + row.told + "。程序保留着记录文件 " +
                              QDir::toNativeSeparators(file(data::kBackupJournal)) + "：" +
                              QDir::toNativeSeparators(stick()) +
                              " 能打开时（U 盘或移动硬盘接上时）启动本程序，程序会把它做完或撤销。"))
        << told.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
    ui::FormHost::unloadAll();
    if (*away) ASSERT_TRUE(QDir().rename(file("stick-away"), stick()));
    prompts_.clear();
    app::prepareFiles();
    if (row.then == QString("newer")) EXPECT_EQ(prompts_.messages(), std::vector<QString>{finishedMessage()});
    EXPECT_EQ(pair(), row.then);
    EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
    EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
    ui::FormHost::unloadAll();
    // The next row's backup goes over the older pair again.
    ASSERT_TRUE(QDir(stick()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(stick()));
    putBack(stick(), older);
  }
}

// Both files of a backup carry one stamp, which a restore takes out again: what it installs is
// the backup's data, table for table. A pair whose stamps differ, or of which one file carries
// a stamp and the other none, is not restored, the message saying which backup each file is
// from; where a backup kept the older pair beside them, it is offered and, taken, restored. A
// pair with no stamp on either (an earlier version's backup) is restored as before.
TEST_F(BackupTest, ARestoreInstallsOnlyTheTwoFilesOfOneBackup) {
  db::Database::open(data::kPreprintDb)->exec("insert into shdmx(shdhm) values('1')");
  backupTo(file("b0.mdb"));
  db::Database::open(data::kMainDb)->exec("delete from khb where rowid > 20");
  backupTo(file("b1.mdb"));
  db::Database::open(data::kMainDb)->exec("delete from khb where rowid > 10");
  db::Database::open(data::kPreprintDb)->exec("update shdmx set shdhm = '2'");
  backupTo(file("b2.mdb"));
  ASSERT_EQ(prompts_.messages(), std::vector<QString>(3, "数据备份完成!!"));
  const auto stamp = [&](const char* name) { return db::dbfile::pairStampOf(file(name)); };
  ASSERT_TRUE(stamp("b1.mdb").has_value());
  EXPECT_EQ(stamp("b1.mdb"), stamp("b1.wvfesjk.mdb"));
  EXPECT_NE(stamp("b1.mdb"), stamp("b2.mdb"));
  EXPECT_EQ(stamp(data::kMainDb), std::nullopt);  // the live data carries none
  ui::FormHost::unloadAll();
  settle();

  // b1's shop data with b2's notes, b1's with an unstamped copy of its notes, b0 as an
  // earlier version's pair.
  put("mixed.mdb", bytes(file("b1.mdb")));
  put("mixed.wvfesjk.mdb", bytes(file("b2.wvfesjk.mdb")));
  put("half.mdb", bytes(file("b1.mdb")));
  put("half.wvfesjk.mdb", bytes(file("b1.wvfesjk.mdb")));
  db::dbfile::removePairStamp(file("half.wvfesjk.mdb"));
  for (const char* name : {"b0.mdb", "b0.wvfesjk.mdb"}) db::dbfile::removePairStamp(file(name));
  const QString b1 = stamp("b1.mdb")->made, b2 = stamp("b2.mdb")->made;
  const auto sameSecond = [&](const QString& made, const char* id) {
    return b1 == b2 ? made + " 的备份（编号 " + stamp(id)->id + "）" : made + " 的备份";
  };
  struct Row {
    const char* chosen;
    QString told;
  };
  const Row rows[] = {
      {"mixed.mdb", QDir::toNativeSeparators(file("mixed.mdb")) + " 是 " + sameSecond(b1, "b1.mdb") + "，" +
                        QDir::toNativeSeparators(file("mixed.wvfesjk.mdb")) + " 是 " + sameSecond(b2, "b2.mdb")},
      {"half.mdb", QDir::toNativeSeparators(file("half.mdb")) + " 是 " + b1 + " 的备份，" +
                       QDir::toNativeSeparators(file("half.wvfesjk.mdb")) +
                       " 没有备份的标记（是本程序较早的版本做的备份，或不是备份）"},
  };
  const QStringList live = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen);
    prompts_.clear();
    restoreFrom(file(row.chosen));
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"所选的两个文件不是同一次备份的，不能一起恢复：" + row.told +
                                                        "。没有恢复任何文件。"});
    EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), live);
    EXPECT_TRUE(keptCopies().isEmpty());
    ui::FormHost::unloadAll();
    settle();
  }

  // The older pair a backup over mixed.mdb kept: offered; declined, nothing is restored; taken,
  // it is restored.
  const QStringList older = app::olderPair(file("mixed.mdb"), QDateTime::currentDateTime(), 1);
  put(QFileInfo(older[0]).fileName(), bytes(file("b1.mdb")));
  put(QFileInfo(older[1]).fileName(), bytes(file("b1.wvfesjk.mdb")));
  for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
    prompts_.clear();
    prompts_.answer(answer);
    restoreFrom(file("mixed.mdb"));
    ASSERT_GE(prompts_.messages().size(), 1u);
    const ui::ScriptedPrompts::Asked offer = *std::find_if(
        prompts_.asked.begin(), prompts_.asked.end(),
        [](const ui::ScriptedPrompts::Asked& a) { return a.kind == ui::ScriptedPrompts::Asked::Message; });
    EXPECT_TRUE(offer.text.endsWith("这个备份旁留着备份前的一对数据 " + QDir::toNativeSeparators(older[0]) +
                                                "、" + QDir::toNativeSeparators(older[1]) + "。要恢复这一对吗？"))
        << offer.text.toStdString();
    EXPECT_EQ(offer.defaultButton, ui::Answer::No);
    if (answer == ui::Answer::No) {
      EXPECT_EQ(prompts_.messages().size(), 1u);
      EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), live);
    } else {
      EXPECT_EQ(prompts_.lastMessage().text, "数据恢复完成!!");
      // What was installed is b1's data, with no stamp.
      EXPECT_EQ(dump(live_), dump(file("b1.mdb")));
      EXPECT_EQ(dump(file(data::kPreprintDb), data::kPreprintDb), dump(file("b1.wvfesjk.mdb"), data::kPreprintDb));
      EXPECT_EQ(stamp(data::kMainDb), std::nullopt);
      EXPECT_EQ(stamp(data::kPreprintDb), std::nullopt);
    }
    ui::FormHost::unloadAll();
    settle();
  }

  // An earlier version's pair, stamped on neither file.
  prompts_.clear();
  restoreFrom(file("b0.mdb"));
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
  EXPECT_EQ(dump(live_), dump(file("b0.mdb")));
}

}  // namespace

// --- the disks a shop plugs in ------------------------------------------------------------------

namespace {

// The names of the files made in a folder while it is watched (inotify), in order.
class Watched {
 public:
  explicit Watched(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
  }
  ~Watched() { ::close(fd_); }
  QStringList made() {
    QStringList names;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0) names << QString::fromUtf8(e->name);
        p += sizeof(inotify_event) + e->len;
      }
    return names;
  }

 private:
  int fd_;
};

// The removable-disk rows on a real file system mounted through FUSE (`newDisk`).
class FuseStickTest : public RemovableDiskTest {
 protected:
  // The stick; its image lies beside the application folder, which the rows compare before and
  // after.
  virtual std::unique_ptr<FuseDisk> newDisk() = 0;
  void prepareStick() override {
    disk_ = newDisk();
    if (const QString why = disk_->make(); !why.isEmpty())
      GTEST_SKIP() << "no " << FuseDisk::name(disk_->kind()) << " disk here: " << why.toStdString();
  }
  void TearDown() override {
    ui::setDiskStallMsForTesting(0);
    if (disk_) disk_->go();  // a row that failed while its stick hung: the forms close on a disk that answers
    RemovableDiskTest::TearDown();
    if (disk_) disk_->unmount();
  }
  std::unique_ptr<FuseDisk> disk_;
};

// The rows on a small FAT32 and exFAT stick.
class FuseDiskTest : public FuseStickTest, public ::testing::WithParamInterface<FuseDisk::Kind> {
 protected:
  std::unique_ptr<FuseDisk> newDisk() override {
    return std::make_unique<FuseDisk>(GetParam(), file("../stick.img"), stick());
  }
};

INSTANTIATE_TEST_SUITE_P(Disks, FuseDiskTest,
                         ::testing::Values(FuseDisk::Kind::Fat32, FuseDisk::Kind::ExFat),
                         [](const auto& info) { return std::string(FuseDisk::name(info.param)); });

// A backup and a restore on the stick: the backup writes its pair and no log of SQLite's
// beside it at any moment (a FAT driver refuses the log's index), the restore reads the pair
// and writes nothing there at all.
TEST_P(FuseDiskTest, ABackupAndARestoreLeaveNothingOfSQLitesOnTheStick) {
  const QStringList live = dump(live_);
  Watched backupSeen(stick());
  prompts_.clear();
  backupTo(file("stick/c.mdb"));
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  const QStringList made = backupSeen.made();
  EXPECT_TRUE(made.filter(QRegularExpression("-(wal|shm)$")).isEmpty()) << made.join(' ').toStdString();
  EXPECT_EQ(dump(file("stick/c.mdb")), live);
  ui::FormHost::unloadAll();
  settle();

  Watched restoreSeen(stick());
  const auto onStick = snapshot(stick());
  prompts_.clear();
  restoreFrom(backup());
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
  EXPECT_EQ(restoreSeen.made(), QStringList());
  EXPECT_EQ(snapshot(stick()), onStick);
  EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), older_);
}

// A copy that no record names, of a file on a disk that makes no unnamed file, with the system's
// temporary folder on such a disk too: its consistent copy (the file has no write-ahead log to
// hold still) would be a hidden file that nothing names, so none is made: the copy is refused,
// saying why, and nothing is written anywhere.
TEST_P(FuseDiskTest, ACopyNoRecordNamesIsRefusedWhereNoLocalDiskMakesAnUnnamedFile) {
  const QString made = file("journaled.mdb"), shop = file("stick/shop.mdb"), tmp = file("stick/tmp");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(made).constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "create table khb(gsmc); insert into khb values('a')", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_TRUE(QFile::copy(made, shop));
  const TemporaryFolder temporary(tmp);
  const auto onStick = snapshot(stick());
  try {
    db::dbfile::copy(shop, file("repaired.mdb"));
    ADD_FAILURE() << "the copy was made";
  } catch (const db::dbfile::Error& e) {
    EXPECT_TRUE(e.text().contains("不支持不留痕迹的临时文件")) << e.text().toStdString();
  }
  EXPECT_EQ(snapshot(stick()), onStick);
  EXPECT_EQ(snapshot(tmp), (std::map<QString, QByteArray>{}));
  EXPECT_FALSE(QFileInfo::exists(file("repaired.mdb")));
}

// The copy is read back from the stick itself, not from what the system keeps in memory of the
// stick's device, through which a driver of its own over that device (exFAT here) reads: the
// device gives at least the pair's bytes during the backup.
TEST_P(FuseDiskTest, TheBackupReadsItsCopyBackFromTheStickItself) {
  if (disk_->device().isEmpty()) GTEST_SKIP() << "the driver works over an image file, not a device";
  const qint64 before = disk_->bytesReadFromDevice();
  ASSERT_GE(before, 0) << "the device's figures cannot be read";
  prompts_.clear();
  backupTo(file("stick/c.mdb"));
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  const qint64 pair = QFileInfo(file("stick/c.mdb")).size() + QFileInfo(file("stick/c.wvfesjk.mdb")).size();
  EXPECT_GE(disk_->bytesReadFromDevice() - before, pair);
}

// Pulled between the renames, away at the next start, back (numbered anew) at the one after:
// the pair is made whole.
TEST_P(FuseDiskTest, AStickPulledBetweenTheRenamesAwayThenBackIsMadeWhole) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpCutShort();
  if (HasFatalFailure()) return;
  disk_->unmount();
  app::prepareFiles();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, awayMessage(stick()));
  EXPECT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
  ASSERT_EQ(disk_->mount(), "");
  ASSERT_TRUE(renumber(stick()));
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{finishedMessage()});
  EXPECT_EQ(pair(), "newer");
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
}

// A backup killed while its copy goes to the stick, and another stick mounted where the first
// one was at the next start: the copy is on the first stick, which is known by its serial, so it
// stays named until that stick is back, and the start with it back removes it. (A driver that
// names no device, fusefat over an image, gives no serial: such a disk is known by where it is
// mounted alone.)
TEST_P(FuseDiskTest, ACopyLeftOnAStickStaysNamedWhileAnotherStickIsMountedInItsPlace) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  if (GetParam() != FuseDisk::Kind::ExFat) GTEST_SKIP() << "fusefat over an image names no device";
  const QString journal = file(data::kBackupJournal);
  ASSERT_TRUE(killedWhere([&](const QString& s) { return s.startsWith("sync " + stick() + "/."); },
                          [&] { backupTo(backup()); }));
  const QStringList left = hiddenFiles(stick()).filter(".part");
  ASSERT_EQ(left.size(), 1) << hiddenFiles(stick()).join(' ').toStdString();
  age(stick());
  disk_->unmount();
  {
    FuseDisk other(FuseDisk::Kind::ExFat, file("../other.img"), stick());
    ASSERT_EQ(other.make(), "");
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
    EXPECT_TRUE(bytes(db::dbfile::beganMark(journal)).contains(left[0].toUtf8()));
    other.unmount();
  }
  ASSERT_EQ(disk_->mount(), "");
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
  EXPECT_FALSE(QFileInfo::exists(db::dbfile::beganMark(journal)));
  EXPECT_EQ(pair(), "older");
}

// A stick without room for the new pair beside the older one (which stays, renamed aside, until
// the new pair is in place): the backup is refused before anything is written, saying how much is
// needed and how much is free; with room for the new pair alone, it is done. A driver that
// reports no size (fusefat: `df` shows 0 blocks) is told by the copy that fails.
TEST_P(FuseDiskTest, AFullStickIsToldBeforeAnythingIsWritten) {
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(QFile::encodeName(stick()).constData(), &fs), 0);
  const bool sized = fs.f_blocks > 0;
  auto pages = [](const QString& path) {
    auto d = db::Database::openExisting(path);
    return d->scalar("PRAGMA page_count").toLongLong() * d->scalar("PRAGMA page_size").toLongLong();
  };
  const qint64 newPair = pages(live_) + pages(file(data::kPreprintDb));
  // Where the disk tells its room: left with room for half the new pair, then (the filler made
  // smaller) for the new pair and some clusters more.
  const struct {
    const char* what;
    qint64 leftFree;
    bool done;
  } rows[] = {{"room for half the new pair", newPair / 2, false},
              {"room for the new pair alone", newPair + (256 << 10), true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QFile::remove(file("stick/filler"));
    ::sync();
    ASSERT_EQ(::statvfs(QFile::encodeName(stick()).constData(), &fs), 0);
    {
      QFile filler(file("stick/filler"));
      ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
      const qint64 fill = sized ? qint64(fs.f_bavail) * qint64(fs.f_frsize) - row.leftFree
                                : std::numeric_limits<qint64>::max();
      const QByteArray slice(1 << 20, 'x');
      for (qint64 written = 0; written < fill;) {
        const qint64 n = filler.write(slice.constData(), std::min<qint64>(slice.size(), fill - written));
        if (n <= 0 || !filler.flush()) break;
        written += n;
      }
    }
    ui::FormHost::unloadAll();
    settle();
    prompts_.clear();
    backupTo(backup());
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const QString told = prompts_.messages()[0];
    std::printf("told: %s\n", told.toUtf8().constData());
    if (!sized) {
      // a write refused into a file the disk let be made: no room, not a permission missing
      EXPECT_TRUE(told.startsWith("数据备份失败：") && told.contains("磁盘不再接受写入，可能已满")) << told.toStdString();
      EXPECT_EQ(pair(), "older");
      break;
    }
    if (row.done) {
      EXPECT_EQ(told, "数据备份完成!!");
      EXPECT_EQ(pair(), "newer");
    } else {
      EXPECT_TRUE(QRegularExpression("^数据备份失败：" + QRegularExpression::escape(QDir::toNativeSeparators(stick())) +
                                     " 所在的磁盘空间不足：需要约 [0-9.]+ [KM]B（新的备份；原来的备份留在原处，换好之后才删去），"
                                     "只有 [0-9.]+ [KM]B 可用。")
                      .match(told)
                      .hasMatch())
          << told.toStdString();
      EXPECT_EQ(pair(), "older");
    }
    EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
    EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
  }
  if (!sized) {
    // What the driver tells plain tools of its full disk.
    QProcess cp;
    cp.setProcessChannelMode(QProcess::MergedChannels);
    cp.start("cp", {live_, file("stick/plain-copy")});
    cp.waitForFinished(30000);
    GTEST_SKIP() << "the room and the figures cannot be told on this disk: its driver reports no "
                    "size (statvfs: 0 blocks, as `df` shows) and a full disk as no permission (`cp`: "
                 << cp.readAll().trimmed().toStdString() << ")";
  }
}

// A stick mounted read-only takes no backup and says so; a restore from it reads it as it is.
TEST_P(FuseDiskTest, AReadOnlyStickTakesNoBackupAndGivesARestore) {
  disk_->unmount();
  ASSERT_EQ(disk_->mount(true), "");
  prompts_.clear();
  backupTo(backup());
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith("数据备份失败：")) << prompts_.messages()[0].toStdString();
  EXPECT_TRUE(prompts_.messages()[0].contains("磁盘是只读的")) << prompts_.messages()[0].toStdString();
  EXPECT_EQ(pair(), "older");
  ui::FormHost::unloadAll();
  settle();
  prompts_.clear();
  restoreFrom(backup());
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
  EXPECT_EQ(dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb), older_);
}

// A name the disk itself refuses (the form refuses it before, see the next test; here the copy
// is asked directly) is told as a name refused, never as a folder missing.
TEST_P(FuseDiskTest, ANameTheDiskRefusesIsToldForWhatItIs) {
  try {
    db::dbfile::copy(live_, file("stick/a:b.mdb"));
    ADD_FAILURE() << "the disk took the name";
  } catch (const db::dbfile::Error& e) {
    EXPECT_TRUE(e.text().contains("磁盘不接受这个文件名")) << e.text().toStdString();
    EXPECT_FALSE(e.text().contains("文件夹不存在")) << e.text().toStdString();
  }
}

// A shop that runs from the stick: the disk takes a name in other letters for the same name, so
// its own files named so (the file or its folder) are refused by the backup and the export alike,
// nothing written, their bytes as they were.
TEST_P(FuseDiskTest, TheShopsOwnFilesInOtherLettersAreRefusedOnTheStick) {
  ui::FormHost::unloadAll();
  settle();
  const QString shop = file("stick/shop");
  ASSERT_TRUE(QDir().mkpath(shop));
  for (const char* name : {data::kMainDb, data::kPreprintDb})
    ASSERT_TRUE(QFile::copy(file(name), shop + "/" + name));
  ASSERT_TRUE(QFile::copy(file(data::kMainDb), shop + "/tjyx8.ini"));
  platform::setAppFolder(shop);
  const auto before = snapshot(stick());
  class ExportForm : public ui::Form {
   public:
    ExportForm() { build({{.name = "Text15", .kind = ui::Kind::TextBox, .width = 3000, .height = 300}}); }
  } exporting;
  workbook::Sheet sheet;
  sheet.captions = {"货号"};
  sheet.rowCount = 1;
  sheet.rows = [](qint64, int) { return std::vector<QStringList>{{"A01"}}; };
  struct Case {
    QString typed, own, what;
  };
  for (const Case& c : std::vector<Case>{{"shop/MQZOSJK.MDB", "shop/mqzosjk.mdb", "本店正在使用的数据库文件"},
                                         {"SHOP/Mqzosjk.mdb", "shop/mqzosjk.mdb", "本店正在使用的数据库文件"},
                                         {"shop/Tjyx8.INI", "shop/tjyx8.ini", "本程序的设置文件"}}) {
    SCOPED_TRACE(c.typed.toStdString());
    const QString typed = file("stick/" + c.typed), own = file("stick/" + c.own);
    const QString named = QDir::toNativeSeparators(typed) + " 就是" + c.what + " " + QDir::toNativeSeparators(own);
    prompts_.clear();
    backupTo(typed);
    EXPECT_EQ(prompts_.messages(),
              std::vector<QString>{named + "，不能用作备份文件。没有写任何文件，请选择别的备份文件名"});
    exporting.setText("Text15", typed);
    prompts_.clear();
    EXPECT_FALSE(queries::ExportToExcel(exporting, "Text15", sheet));
    EXPECT_EQ(prompts_.messages(),
              std::vector<QString>{"数据没有导出：" + named + "，导出的数据不能写在它上面。没有写任何文件，请换一个文件名。"});
    EXPECT_EQ(snapshot(stick()), before);
    ui::FormHost::unloadAll();
    settle();
  }
  platform::setAppFolder(folder());
}

// A shop that runs from the stick (whose disk numbers its files anew at each mount): a restore
// killed once its copies were whole, as it signs them or as its journal is about to be written.
// The next start knows its copies by the sign the restore recorded for them and removes them, and
// says no more than that the restore was cut short with the data unchanged: nothing it removes is
// called untouched, and no mark is set aside.
TEST_P(FuseDiskTest, ARestoreKilledOnceItsCopiesAreWholeOnTheStickIsUndoneAndItsCopiesRemoved) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  if (GetParam() != FuseDisk::Kind::ExFat)
    GTEST_SKIP() << "this FAT driver does not let the live files be opened for writing in a folder of the stick";
  ui::FormHost::unloadAll();
  settle();
  const QString shop = file("stick/shop");
  ASSERT_TRUE(QDir().mkpath(shop));
  platform::setAppFolder(shop);
  const auto back = qScopeGuard([&] { platform::setAppFolder(folder()); });
  const struct {
    const char* what;
    const char* step;
    int nth;
  } rows[] = {
      {"as it begins its first dated copy", "make", 3},
      {"as its journal is about to be written", "journal", 1},
      {"as it signs its first copy by what it will hold", "mark", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* name : {data::kMainDb, data::kPreprintDb}) {
      QFile::remove(shop + "/" + name);
      ASSERT_TRUE(QFile::copy(file(name), shop + "/" + name));
    }
    const auto liveBefore = dump(shop + "/" + data::kMainDb);
    auto seen = std::make_shared<int>(0);
    const QString step = row.step;
    const int nth = row.nth;
    const bool killed = killedWhere([=](const QString& s) { return s.startsWith(step + " ") && ++*seen == nth; }, [&] {
      const std::vector<db::dbfile::Replacement> files{
          {backup(), shop + "/" + data::kMainDb, data::kMainDb, app::Sjhf::keptCopyPath(data::kMainDb)},
          {beside(), shop + "/" + data::kPreprintDb, data::kPreprintDb, app::Sjhf::keptCopyPath(data::kPreprintDb)}};
      (void)db::dbfile::replace(files, platform::appFile(data::kRestoreJournal));
    });
    if (!killed) {
      ADD_FAILURE() << "the restore took no such step";
      continue;
    }
    const QRegularExpression copyName("^\\.(mqzosjk|wvfesjk)\\.mdb\\.[A-Za-z0-9]{6}\\.part$");
    const QStringList left = hiddenFiles(shop).filter(copyName);
    ASSERT_EQ(left.size(), 2) << hiddenFiles(shop).join(' ').toStdString();
    for (const QString& copy : left) ASSERT_NE(bytes(shop + "/" + copy).left(16), QByteArray(16, '\0'));
    age(shop);
    prompts_.clear();
    app::prepareFiles();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const QString told = prompts_.messages()[0];
    EXPECT_TRUE(told.contains("上次的数据恢复没有做完，数据没有改变")) << told.toStdString();
    EXPECT_FALSE(told.contains("没有动它")) << told.toStdString();
    EXPECT_EQ(hiddenFiles(shop).filter(copyName), QStringList());
    EXPECT_EQ(QDir(shop).entryList({"*.refused-*"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(dump(shop + "/" + data::kMainDb), liveBefore);
    ui::FormHost::unloadAll();
    settle();
  }
}

// The stick stops answering during a backup: the window goes on answering, the backup is left
// after the wait and fails as for a pulled stick; nothing of the live data, nor of the older pair,
// changes.
TEST_P(FuseDiskTest, AStickThatStopsAnsweringDuringABackupIsLeftAndToldSo) {
  const auto app = snapshot(folder());
  ui::setDiskStallMsForTesting(kSilentMs);
  std::atomic<int> ticks{0}, ticksAtStop{-1};
  platform::setStepHookForTesting([&](const QString& step) {
    if (!step.startsWith("sync") || ticksAtStop >= 0) return;
    ticksAtStop = int(ticks);
    disk_->stop();
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(20);
  QElapsedTimer took;
  took.start();
  prompts_.clear();
  backupTo(backup());
  platform::setStepHookForTesting({});
  // Left after the wait set here: only a backup that waits for the stick (until it answers again,
  // or the program's own 20 s) or a frozen machine takes 15 s.
  EXPECT_LT(took.elapsed(), 15000);
  // The window's thread goes on through the wait: a few ticks at the least.
  ASSERT_GE(int(ticksAtStop), 0) << "the backup never reached the stick's sync";
  EXPECT_GE(ticks - ticksAtStop, 3) << "the window thread waited for the stick";
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith("数据备份失败：磁盘 " + kSilentSeconds + " 秒没有响应"))
      << prompts_.messages()[0].toStdString();
  disk_->go();
  // The thread left behind goes no further than its next step, and takes its copies away (the
  // stick's, and the consistent copy taken beside the live files).
  ASSERT_TRUE(jobsLeftBehindEnded()) << "the backup left behind did not end once the stick answered";
  EXPECT_EQ(snapshot(folder()), app);
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
  EXPECT_EQ(pair(), "older");
}

// A stick that stops answering once the copy is written to it, as it is written through: the job
// left behind holds no read of the live file (that ended as its bytes were taken), so that what
// the shop writes meanwhile is folded into the file as ever.
TEST_P(FuseDiskTest, AStickSilentOnceTheCopyIsWrittenHoldsNoReadOfTheLiveFile) {
  ui::setDiskStallMsForTesting(kSilentMs);
  std::atomic<bool> stopped{false};
  platform::setStepHookForTesting([&](const QString& step) {
    if (stopped || !step.startsWith("sync " + stick() + "/.")) return;
    stopped = true;
    disk_->stop();
  });
  prompts_.clear();
  backupTo(backup());
  platform::setStepHookForTesting({});
  ASSERT_TRUE(stopped) << "the backup never wrote its copy through";
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith("数据备份失败：磁盘 " + kSilentSeconds + " 秒没有响应"))
      << prompts_.messages()[0].toStdString();
  {
    auto live = db::Database::openExisting(platform::appFile(data::kMainDb));
    live->exec("insert into khb(gsmc) values('written while the stick is silent')");
    EXPECT_NO_THROW(live->checkpoint(0));
  }
  disk_->go();
  ASSERT_TRUE(jobsLeftBehindEnded()) << "the backup left behind did not end once the stick answered";
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
  EXPECT_EQ(pair(), "older");
}

// The file dialog on a stick that stops answering: it opens on the home folder and says why, a
// name typed on the stick is told as not answering and stays in the box, and the stick among the
// places is marked as not answering; all the while the window goes on (a timer on its thread keeps
// firing): it never stands still as long as the dialog's wait for the stick, which a look at the
// stick on the window's thread would hold it for.
TEST_P(FuseDiskTest, TheFileDialogOnAStickThatStopsAnsweringKeepsTheWindowAnswering) {
  constexpr int kWaitMs = 3000;
  ui::setChooserWaitMsForTesting(kWaitMs);
  ui::setRemovableDiskRootsForTesting({QFileInfo(stick()).absolutePath()});
  QElapsedTimer clock;
  clock.start();
  testing_support::PauseWatch pauses;
  QString typed;
  QStringList places;
  int steps = 0;
  bool busy = false;
  QTimer drive;
  QObject::connect(&drive, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (busy || !d || d->objectName() != "fileChooser") return;
    if (!d->findChild<QLabel*>("status")->text().isEmpty()) return;  // a look under way
    busy = true;
    if (steps++ == 0) {
      d->findChild<QLineEdit*>("name")->setText(backup());
      d->findChild<QPushButton*>("ok")->click();
    } else {
      typed = d->findChild<QLineEdit*>("name")->text();
      const QListWidget* list = d->findChild<QListWidget*>("places");
      for (int i = 0; i < list->count(); ++i) places << list->item(i)->text();
      d->findChild<QPushButton*>("cancel")->click();
    }
    busy = false;
  });
  drive.start(20);
  QTimer::singleShot(30000, [] {
    if (QWidget* d = QApplication::activeModalWidget()) d->close();
  });
  disk_->stop();
  pauses.restart();
  ui::QtPrompts real;
  const QString chosen = real.saveFileName("", "文本文件(*.mdb);;ALL File(*)", stick());
  pauses.stop();
  const qint64 took = clock.elapsed(), longest = pauses.longest();
  disk_->go();
  ui::setChooserWaitMsForTesting(0);
  ui::setRemovableDiskRootsForTesting({});
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(typed, backup()) << "what was typed stays";
  EXPECT_EQ(places, QStringList({"主文件夹", "stick（没有响应）"}));
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>({QDir::toNativeSeparators(stick()) +
                                      " 3 秒没有响应（U 盘或移动硬盘出了故障？），程序不再等它，现在显示主文件夹 " +
                                      QDir::toNativeSeparators(QDir::homePath()) + "。",
                                  QDir::toNativeSeparators(stick()) +
                                      " 3 秒没有响应（U 盘或移动硬盘出了故障？），程序不再等它。请换一个位置，或稍后再试。"}));
  EXPECT_LT(longest, kWaitMs) << "the window thread stood still for the stick";
  std::printf("the dialog on the stopped stick: %lld ms in all, the window's longest pause %lld ms\n",
              took, longest);
}

// Message boxes that stand for a while (`standMs`), running the event loop as a real one does;
// `shown` runs as each is shown.
class StandingMessages : public ui::ScriptedPrompts {
 public:
  std::function<void()> shown;
  int standMs = 500;
  ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                     ui::Answer defaultButton) override {
    const ui::Answer answer = ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
    if (shown) shown();
    QElapsedTimer standing;
    standing.start();
    while (standing.elapsed() < standMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer;
  }
};

// A stick that answered when the dialog listed it and stops afterwards: a click on it, which
// finds no answer, marks it as not answering within the dialog's wait of that look, and it stays
// marked while the dialog tells so.
TEST_P(FuseDiskTest, AStickThatStopsAnsweringAfterTheDialogListedItIsMarked) {
  constexpr int kWaitMs = 3000;
  ui::setChooserWaitMsForTesting(kWaitMs);
  ui::setRemovableDiskRootsForTesting({QFileInfo(stick()).absolutePath()});
  QElapsedTimer clock;
  QStringList listed, afterTheLook;
  qint64 markedAt = -1;  // when the dialog told that the look found no answer
  QPointer<QListWidget> placesList;
  bool busy = false, clicked = false;
  QTimer drive;
  QObject::connect(&drive, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || d->objectName() != "fileChooser") return;
    QListWidget* list = d->findChild<QListWidget*>("places");
    QListWidgetItem* stickItem = list->count() > 1 ? list->item(1) : nullptr;
    if (busy || !stickItem) return;
    // The look at the places as the dialog opened has answered.
    if (!clicked && !clock.isValid()) clock.start();
    if (!clicked && clock.elapsed() < 500) return;
    busy = true;
    if (!clicked) {
      for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
      disk_->stop();
      placesList = list;
      clicked = true;
      clock.restart();
      emit list->itemClicked(stickItem);
      for (int i = 0; i < list->count(); ++i) afterTheLook << list->item(i)->text();
      d->findChild<QPushButton*>("cancel")->click();
    }
    busy = false;
  });
  drive.start(20);
  // The places as the dialog tells that the look found no answer.
  StandingMessages telling;
  telling.standMs = 0;
  QStringList whenTold;
  telling.shown = [&] {
    markedAt = clock.elapsed();
    for (int i = 0; placesList && i < placesList->count(); ++i) whenTold << placesList->item(i)->text();
  };
  QTimer::singleShot(30000, [] {
    if (QWidget* d = QApplication::activeModalWidget()) d->close();
  });
  ui::QtPrompts real;
  const QString chosen = real.saveFileName("", "文本文件(*.mdb);;ALL File(*)", folder());
  disk_->go();
  ui::setChooserWaitMsForTesting(0);
  ui::setRemovableDiskRootsForTesting({});
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(listed, QStringList({"主文件夹", "stick"}));
  EXPECT_EQ(telling.messages(),
            std::vector<QString>({QDir::toNativeSeparators(stick()) +
                                  " 3 秒没有响应（U 盘或移动硬盘出了故障？），程序不再等它。"}));
  EXPECT_EQ(whenTold, QStringList({"主文件夹", "stick（没有响应）"}));
  EXPECT_EQ(afterTheLook, QStringList({"主文件夹", "stick（没有响应）"}));
  std::printf("told and marked %lld ms after the click\n", markedAt);
}

// The stick stops answering as the backup puts its new pair in place: the message says how far it
// went, true of the pair on the stick (in the renames: perhaps mixed; all renamed, the stick's
// confirmation not had: perhaps not all on it yet; confirmed and the finish recorded: whole), the
// live data unchanged; the program goes on. Once the stick answers again, the next start makes
// the pair whole, or says that it was.
TEST_P(FuseDiskTest, AStickThatStopsAnsweringAsTheNewPairGoesInIsToldHowFarItWent) {
  const auto app = snapshot(folder());
  const auto stickBefore = snapshot(stick());
  const QString files = QDir::toNativeSeparators(backup()) + "、" + QDir::toNativeSeparators(beside());
  const QString left = "数据备份失败：磁盘 " + kSilentSeconds +
                       " 秒没有响应（U 盘或移动硬盘被拔下，或出了故障？），程序已不再等它。正在使用的数据没有改变。";
  const QString kept = "程序保留着记录文件 " + QDir::toNativeSeparators(file(data::kBackupJournal)) + "，" +
                       QDir::toNativeSeparators(stick()) + " 能打开时（U 盘或移动硬盘接上时）启动本程序，程序";
  const struct {
    const char* what;
    std::function<bool(const QString&)> stopAt;
    QString told, startTold;
  } cases[] = {
      {"in the rename onto the backup",
       stepAt([&](const QString& step, const QString&, int journals) {
         return journals == 1 && step.startsWith("rename") && step.endsWith("> " + backup());
       }),
       left + "这时正在换上新的备份：" + files + " 可能不是同一次的数据（有的已换上，有的还没有）。" + kept + "会把它做完或撤销。",
       finishedMessage()},
      {"every file renamed, the stick's folder not yet written through", stepAt(renamedNotWrittenThrough),
       left + "新的备份已经换上，但磁盘还没有确认已写好：" + files + " 可能还没有都保存在那里。" + kept + "会把它做完或撤销。",
       finishedMessage()},
      {"the finish recorded", stepAt(finishRecorded),
       left + "新的备份已经换上，磁盘也确认已写好：" + files + " 都是这次备份的数据，只剩下收尾没有做完。" + kept +
           "会再查看它们并把收尾做完。",
       "上次的数据备份已经做完：" + files + " 都是那次备份的数据。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putBack(stick(), stickBefore);
    ASSERT_EQ(pair(), "older");
    ui::setDiskStallMsForTesting(kSilentMs);
    int ended = 0;
    app::setProgramEndForTesting([&] { ++ended; });
    bool stopped = false;
    platform::setStepHookForTesting([&](const QString& step) {
      if (!stopped && c.stopAt(step)) {
        stopped = true;
        disk_->stop();
      }
    });
    prompts_.clear();
    backupTo(backup());
    platform::setStepHookForTesting({});
    app::setProgramEndForTesting({});
    EXPECT_TRUE(stopped);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{c.told});
    EXPECT_EQ(ended, 0) << "the live data did not change: the program goes on";
    disk_->go();
    // The thread left behind goes no further than its next step.
    ASSERT_TRUE(jobsLeftBehindEnded()) << "the backup left behind did not end once the stick answered";
    ui::FormHost::unloadAll();
    settle();
    ui::setDiskStallMsForTesting(0);  // the start waits for the disk as a shop's does
    prompts_.clear();
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{c.startTold});
    EXPECT_EQ(pair(), "newer");
    EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
    EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
    for (const auto& [name, content] : app)
      if (!name.startsWith("sjbf")) EXPECT_EQ(bytes(file(name)), content) << name.toStdString();
  }
}

// A backup cut short between its renames, and a start while the stick hangs: it is told as not
// answering and treated as away, the journal kept; the start after it makes the pair whole.
TEST_P(FuseDiskTest, AStickThatDoesNotAnswerAtTheStartIsToldSoAndTreatedAsAway) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  backUpCutShort();
  if (HasFatalFailure()) return;
  ui::setDiskStallMsForTesting(kSilentMs);
  disk_->stop();
  prompts_.clear();
  QElapsedTimer took;
  took.start();
  app::prepareFiles();
  // Given up after the wait set here: only a start that waits for the stick (until it answers
  // again, or the program's own 20 s) or a frozen machine takes 15 s.
  EXPECT_LT(took.elapsed(), 15000);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.startsWith(
      "上次的数据备份没有做完程序就结束了。它的文件所在的文件夹 " + QDir::toNativeSeparators(stick()) +
      " 这次启动时 " + kSilentSeconds + " 秒没有响应"))
      << prompts_.asked[0].text.toStdString();
  EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::GuardedYesNo);
  EXPECT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
  disk_->go();
  ASSERT_TRUE(jobsLeftBehindEnded()) << "the look left behind did not end once the stick answered";
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{finishedMessage()});
  EXPECT_EQ(pair(), "newer");
}

// A name whose companion is longer than the stick takes (254 characters, the notes' copy 262,
// over the 255 UTF-16 units of FAT's and exFAT's names): refused first, saying which name and the
// limit, with nothing written on the stick and no journal left for a start to ask about.
TEST_P(FuseDiskTest, ANameWhoseCompanionIsTooLongForTheStickIsRefusedFirst) {
  const QString stem(250, QLatin1Char('a'));
  const auto before = snapshot(stick());
  prompts_.clear();
  backupTo(file("stick/" + stem + ".mdb"));
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"备份要在 " + QDir::toNativeSeparators(stick()) + " 写下的 " + stem +
                                 ".wvfesjk.mdb 文件名太长（有 262 个字符，这个磁盘上的文件名最多 255 个），请换一个短一些的文件名。没有写任何文件"});
  EXPECT_EQ(snapshot(stick()), before);
  EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
  ui::FormHost::unloadAll();
  settle();
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
  EXPECT_EQ(pair(), "older");
}

// The room on the stick counts what the backup removes first: the hidden copy an earlier backup
// to the same name left when it was cut short, which its mark names.
TEST_P(FuseDiskTest, TheRoomCountsTheLeftoverTheBackupRemovesFirst) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(QFile::encodeName(stick()).constData(), &fs), 0);
  if (fs.f_blocks == 0) GTEST_SKIP() << "the driver reports no size (statvfs: 0 blocks)";
  // A backup killed as its first copy on the stick is written through: the copy stays there,
  // named in the backup's mark.
  ASSERT_TRUE(killedWhere([&](const QString& s) { return s.startsWith("sync " + stick() + "/."); },
                          [&] { backupTo(backup()); }));
  const QStringList left = hiddenFiles(stick()).filter(".part");
  ASSERT_EQ(left.size(), 1) << hiddenFiles(stick()).join(' ').toStdString();
  const qint64 leftover = QFileInfo(stick() + "/" + left[0]).size();
  ASSERT_EQ(::statvfs(QFile::encodeName(stick()).constData(), &fs), 0);
  const qint64 cluster = qint64(fs.f_bsize);
  auto rounded = [&](qint64 size) { return (size + cluster - 1) / cluster * cluster; };
  auto pages = [](const QString& path) {
    auto d = db::Database::openExisting(path);
    return d->scalar("PRAGMA page_count").toLongLong() * d->scalar("PRAGMA page_size").toLongLong();
  };
  const qint64 needed = rounded(pages(live_)) + rounded(pages(file(data::kPreprintDb))) +
                        rounded(QFileInfo(backup()).size()) + rounded(QFileInfo(beside()).size());
  // Free without the leftover: half of it short of what the backup needs (filled a slice at a
  // time, the driver's free room asked again after each).
  auto freeRoom = [&] {
    EXPECT_EQ(::statvfs(QFile::encodeName(stick()).constData(), &fs), 0);
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
  };
  {
    QFile filler(file("stick/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    for (qint64 over; (over = freeRoom() - (needed - leftover / 2)) > 0;) {
      const QByteArray slice(int(std::min<qint64>(1 << 20, (over + cluster - 1) / cluster * cluster)), 'f');
      if (filler.write(slice) != slice.size() || !filler.flush()) break;
    }
  }
  ASSERT_GT(freeRoom() + leftover, needed);
  ASSERT_LT(freeRoom(), needed);
  prompts_.clear();
  backupTo(backup());
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  EXPECT_EQ(pair(), "newer");
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
}

// A backup cut short between its renames, a target taken by other bytes, then a start: the older
// pair kept stays under names the stick takes (a FAT driver that refuses names outside ASCII
// loses a file whose rename it refuses), and the message names only what is there.
TEST_P(FuseDiskTest, TheOlderPairKeptOnTheStickIsNamedWhereItIs) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  // Cut short as its second new file goes in, both old files renamed aside.
  backUpCutShort(renameNamed(4));
  if (HasFatalFailure()) return;
  QFile::remove(beside());
  put("stick/b.wvfesjk.mdb", "the shop's own notes");
  app::prepareFiles();
  ASSERT_EQ(prompts_.messages().size(), 1u);
  const QString told = prompts_.messages()[0];
  std::printf("told: %s\n", told.toUtf8().constData());
  const QStringList kept = QDir(stick()).entryList({"b.备份前-*.mdb", "b.before-*.mdb"}, QDir::Files, QDir::Name);
  ASSERT_EQ(kept.size(), 2) << told.toStdString();
  EXPECT_TRUE(kept[0].startsWith(GetParam() == FuseDisk::Kind::Fat32 ? "b.before-" : "b.备份前-"))
      << kept[0].toStdString();
  EXPECT_EQ(file("stick/" + kept[1]), app::besideBackup(file("stick/" + kept[0]), "wvfesjk.mdb"));
  EXPECT_EQ(dump(file("stick/" + kept[0])) + dump(file("stick/" + kept[1]), data::kPreprintDb), older_);
  EXPECT_TRUE(told.contains("备份前的数据还留在 " + QDir::toNativeSeparators(file("stick/" + kept[0])) + "、" +
                            QDir::toNativeSeparators(file("stick/" + kept[1])) + "。"))
      << told.toStdString();
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
}

// A shop's database of over 30 MB.
const QString& shopSizedDatabase(const QString& from) {
  static QTemporaryDir dir;
  static const QString path = dir.filePath(data::kMainDb);
  if (QFileInfo::exists(path)) return path;
  // A forked copy of this process that ended through exit() took the folder with it.
  QDir().mkpath(dir.path());
  QFile::copy(from, path);
  // Through the program's connection: the indexes on val() are built as the rows go in.
  db::Database::openExisting(path)->exec(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 160000) "
      "insert into ckb(shdxtbh, shdhm, khmc, hh, pm, sl, rq) "
      "select i, i, '客户' || (i % 997), 'A' || (i % 5000), hex(randomblob(40)), i % 50, "
      "'2026-' || (1 + i % 12) || '-' || (1 + i % 28) from n");
  return path;
}

// A shop's database of over 30 MB backed up to FAT32 sticks of 512-byte and of 4 KiB clusters:
// done, and the copy read back after the stick is mounted again is whole and holds the data.
// Puts a shop's database of over 30 MB in the place of the live file `live`, every form closed.
void putShopSizedDataInPlace(const QString& live) {
  ui::FormHost::unloadAll();
  settle();
  const QString big = shopSizedDatabase(live);
  for (const char* log : {"-wal", "-shm"}) QFile::remove(live + log);
  QFile::remove(live);
  ASSERT_TRUE(QFile::copy(big, live));
  ASSERT_GE(QFileInfo(live).size(), 30 << 20);
}

// Copies a file on a FAT32 stick in one stream (its driver reads a page asked here and there
// slowly, from the start of the file's chain each time), to be looked at on the local disk.
bool copyInOneStream(const QString& from, const QString& to) {
  QFile copy(from), local(to);
  return copy.open(QIODevice::ReadOnly) && local.open(QIODevice::WriteOnly) &&
         local.write(copy.readAll()) == copy.size();
}

TEST_F(BackupTest, AShopSizedBackupToAFat32StickReadsBackWholeAfterTheStickIsMountedAgain) {
  putShopSizedDataInPlace(live_);
  if (HasFatalFailure()) return;
  const QStringList data = dump(live_);
  for (const int clusterSectors : {1, 8}) {
    SCOPED_TRACE(clusterSectors * 512);
    const QString stick = file(QString("stick%1").arg(clusterSectors));
    QDir().mkpath(stick);
    FuseDisk disk(FuseDisk::Kind::Fat32, stick + ".img", stick, "100M", clusterSectors);
    if (const QString why = disk.make(); !why.isEmpty()) GTEST_SKIP() << "no FAT32 disk here: " << why.toStdString();
    prompts_.clear();
    QElapsedTimer took;
    took.start();
    backupTo(stick + "/shop.mdb");
    std::printf("backup of %.1f MB to the stick: %lld ms\n", double(QFileInfo(live_).size()) / (1 << 20),
                took.elapsed());
    ui::FormHost::unloadAll();
    settle();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
    disk.unmount();
    ASSERT_EQ(disk.mount(), "");
    // Read back in one stream and checked on the local disk.
    const QString readBack = file(QString("read-back%1.mdb").arg(clusterSectors));
    ASSERT_TRUE(copyInOneStream(stick + "/shop.mdb", readBack));
    disk.unmount();
    try {
      EXPECT_EQ(db::dbfile::integrityProblems(readBack), QStringList());
      EXPECT_TRUE(dump(readBack) == data) << "the copy holds other data";
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the copy cannot be read: " << e.what();
    }
  }
}

// A slow stick: 1 MiB a second through its driver, on every machine. The program reads a file in
// slices of 1 MiB, each a sign of life; the wait for a silent disk on such a stick is five times
// what a slice takes there, so that every slice comes well within it, and a shop-sized pair
// (over 30 MB) takes several times the wait to be read.
constexpr qint64 kSlowStickBytesPerSecond = 1 << 20;
constexpr qint64 kProgramsSlice = 1 << 20;  // what the program reads of a file at a time
constexpr int kSlowStickWaitMs = int(5 * 1000 * kProgramsSlice / kSlowStickBytesPerSecond);
static_assert((qint64(30) << 20) * 1000 / kSlowStickBytesPerSecond >= 2 * kSlowStickWaitMs,
              "a shop-sized file is read there in over twice the wait");

// The stick `disk` at `bytesPerSecond` while one lives; at full speed again afterwards.
class Slowed {
 public:
  Slowed(FuseDisk& disk, qint64 bytesPerSecond) : disk_(disk) { disk_.setSpeed(bytesPerSecond); }
  ~Slowed() { disk_.setSpeed(0); }
  Slowed(const Slowed&) = delete;
  Slowed& operator=(const Slowed&) = delete;

 private:
  FuseDisk& disk_;
};

// A FAT32 stick of a shop's size, of 4 KiB clusters as real sticks have.
class ShopSizedStickTest : public FuseStickTest {
 protected:
  std::unique_ptr<FuseDisk> newDisk() override {
    return std::make_unique<FuseDisk>(FuseDisk::Kind::Fat32, file("../stick.img"), stick(), "100M", 8);
  }
  // What the pair on the stick is, each file copied in one stream and looked at on the local disk.
  QString pairReadInOneStream() {
    QDir().mkpath(file("read-back"));
    const QString main = file("read-back/b.mdb"), companion = file("read-back/b.wvfesjk.mdb");
    QFile::remove(main);
    QFile::remove(companion);
    if (!copyInOneStream(backup(), main) || !copyInOneStream(beside(), companion)) return "not both there";
    return pairOf(main, companion);
  }
};

// A shop-sized backup over the older one, cut short right after its first rename (the new
// mqzosjk copy beside the old companion, the journal kept), and a start with the stick there that
// answers every read, but slowly: the whole of what the start reads and checks (each file of the
// new pair once) takes over twice the wait for a silent disk, every slice of it comes well within
// that wait, and the start finishes the backup and says so.
TEST_F(ShopSizedStickTest, APairLeftMixedOnASlowStickIsMadeWholeByTheNextStart) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  putShopSizedDataInPlace(live_);
  if (HasFatalFailure()) return;
  newer_ = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
  ASSERT_TRUE(killedWhere(secondRenameNamed(), [&] { backupTo(backup()); }));
  ASSERT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
  ASSERT_EQ(pairReadInOneStream(), "mixed");
  ui::setDiskStallMsForTesting(kSlowStickWaitMs);
  prompts_.clear();
  QElapsedTimer took;
  const qint64 before = disk_->bytesServed();
  {
    Slowed slow(*disk_, kSlowStickBytesPerSecond);
    took.start();
    app::prepareFiles();
  }
  const qint64 served = disk_->bytesServed() - before;
  std::printf("the start on the slow stick: %lld ms, %.1f MB read of it\n", took.elapsed(), double(served) / (1 << 20));
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{finishedMessage()});
  // The whole start read each file of the new pair once.
  const qint64 pairSize = QFileInfo(backup()).size() + QFileInfo(beside()).size();
  EXPECT_LE(served, pairSize * 3 / 2) << "read " << double(served) / double(pairSize) << " times the pair";
  EXPECT_GT(took.elapsed(), 2 * kSlowStickWaitMs) << "the start was too quick to show a wait outlasted";
  EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
  EXPECT_EQ(pairReadInOneStream(), "newer");
}

// A shop-sized backup over the older one, the stick pulled while its copy is read back (its
// driver killed, its mount point left an empty folder): the hidden copy it left on the stick
// stays named until the stick is back, and the start with the stick there knows it by the stamp
// in its header (the stick numbers its files anew), removes it and says so, with its size and
// the disk it was on (a disk image the system tells no kind of). The older pair is as it was.
TEST_F(ShopSizedStickTest, ACopyLeftOnAStickPulledDuringTheReadBackIsRemovedByTheStartWithTheStickBack) {
  putShopSizedDataInPlace(live_);
  if (HasFatalFailure()) return;
  const QString journal = file(data::kBackupJournal);
  const std::vector<db::dbfile::CopyPair> files = {{live_, backup()},
                                                   {file(data::kPreprintDb), beside()}};
  // The first copy written through; the first slice read back from it pulls the stick.
  std::atomic<bool> written{false}, pulled{false};
  platform::setStepHookForTesting([&](const QString& step) {
    if (step.startsWith("sync " + stick() + "/.b.mdb.")) written = true;
  });
  QString failed;
  try {
    (void)db::dbfile::copy(files, journal, [&](int, int) {
      if (!written || pulled) return;
      pulled = true;
      disk_->pull();
    });
  } catch (const db::dbfile::Error& e) {
    failed = e.text();
  }
  platform::setStepHookForTesting({});
  db::dbfile::forget(journal);  // as the form does once it has told the failure
  ASSERT_TRUE(pulled) << "the copy was never read back";
  EXPECT_TRUE(failed.contains("无法读回")) << failed.toStdString();
  ASSERT_EQ(disk_->mount(), "");
  const QStringList left = hiddenFiles(stick()).filter(QRegularExpression("^\\.b\\.mdb\\.[A-Za-z0-9]{6}\\.part$"));
  ASSERT_EQ(left.size(), 1) << hiddenFiles(stick()).join(' ').toStdString();
  const qint64 size = QFileInfo(stick() + "/" + left[0]).size();
  ASSERT_GE(size, 30 << 20);
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{QString("上次的数据备份没有做完，U盘或移动硬盘上留下的未完成副本（%1 MB）已删除（在 %2）。")
                                     .arg(qRound64(double(size) / (1 << 20)))
                                     .arg(QDir::toNativeSeparators(stick()))});
  EXPECT_EQ(hiddenFiles(stick()).join(' '), "");
  EXPECT_FALSE(QFileInfo::exists(db::dbfile::beganMark(journal)));
  EXPECT_EQ(pairReadInOneStream(), "older");
  // Told once.
  prompts_.clear();
  app::prepareFiles();
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
}

// A stick of a shop's size, FAT32 or exFAT, of 4 KiB clusters.
class FinishReadsTest : public ShopSizedStickTest, public ::testing::WithParamInterface<FuseDisk::Kind> {
 protected:
  std::unique_ptr<FuseDisk> newDisk() override {
    return std::make_unique<FuseDisk>(GetParam(), file("../stick.img"), stick(), "100M", 8);
  }
};

INSTANTIATE_TEST_SUITE_P(Disks, FinishReadsTest, ::testing::Values(FuseDisk::Kind::Fat32, FuseDisk::Kind::ExFat),
                         [](const auto& info) { return std::string(FuseDisk::name(info.param)); });

// A shop-sized backup over an older one of a shop's size, cut short at each place a start finds
// it (before its renames, between the first file's two renames, with the first file new and the
// second still old), finished by the next start's work as the start runs it: what the stick
// serves in all (each new file read once, the older ones by their samples) stays within one and a
// half times the new pair, the bar's reads count all of it (their total is what they read, and
// what the stick served), and the bar moves with what the stick serves, full only at the end.
TEST_P(FinishReadsTest, AFinishReadsEachFileOnceAndItsBarCountsEveryRead) {
  QElapsedTimer clock;
  clock.start();
  putShopSizedDataInPlace(live_);
  if (HasFatalFailure()) return;
  backupTo(backup());
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  // Said once done: a busy machine takes minutes over it, and a run on the X screen is ended after
  // minutes with nothing printed (scripts/under-x.sh).
  std::printf("the older backup on the stick: %lld ms\n", clock.elapsed());
  std::fflush(stdout);
  newer_ = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
  const struct {
    const char* where;
    std::function<bool(const QString&)> cut;
  } cuts[] = {
      {"before the renames", renameNamed(1)},
      {"between the first file's renames", renameNamed(2)},
      {"the first file new, the second still old", secondRenameNamed()},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.where);
    ui::FormHost::unloadAll();
    db::Database::open(data::kMainDb)->exec("insert into khb(gsmc) values('晚')");
    ui::FormHost::unloadAll();
    settle();
    older_ = newer_;
    newer_ = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
    // Cut short in a process that shows no window, so that the case runs on X too.
    ASSERT_TRUE(killedWhere(c.cut, [&] {
      (void)db::dbfile::copy({{live_, backup()}, {file(data::kPreprintDb), beside()}}, file(data::kBackupJournal),
                             {}, db::dbfile::newPairStamp());
    }));
    ASSERT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
    std::printf("%s: the new backup cut short there: %lld ms\n", c.where, clock.elapsed());
    std::fflush(stdout);
    // The stick taken out and put in again: the system keeps nothing of its files in memory.
    disk_->unmount();
    ASSERT_EQ(disk_->mount(), "");
    // The work as the start runs it, off the window's thread, with what its window shows, beside
    // what the stick has served meanwhile.
    struct Tick {
      qint64 served;
      ui::DiskWorkState state;
      double bar;
    };
    std::vector<Tick> ticks;
    ui::DiskProgress progress("上次的数据备份没有做完，正在把它做完或撤销...", ui::DiskProgress::Bar::ByFileRead);
    auto resumed = std::make_shared<db::dbfile::Resumed>();
    const QString journal = file(data::kBackupJournal);
    const qint64 before = disk_->bytesServed();
    ASSERT_GE(before, 0) << "the stick's count of what it served cannot be read";
    // A stick of a set speed, so that the bar and what the stick serves are seen side by side
    // a few dozen times, each look far quicker than a tenth of the pair takes.
    std::optional<Slowed> slow;
    slow.emplace(*disk_, 4 << 20);
    const ui::DiskWorkEnd end = ui::runOffWindow(
        [journal, folder = folder(), resumed](ui::DiskWork&) {
          *resumed = db::dbfile::resume(journal, app::backupPlaces(folder));
        },
        [&](const ui::DiskWorkState& state) {
          progress.update(state);
          ticks.push_back({disk_->bytesServed() - before, state, progress.fraction()});
        },
        60000);
    const qint64 served = disk_->bytesServed() - before;
    slow.reset();
    ASSERT_EQ(end.is, ui::DiskWorkEnd::Is::Done) << end.error.toStdString();
    EXPECT_EQ(resumed->outcome, db::dbfile::Resumed::Outcome::Finished);
    db::dbfile::forget(journal);  // as the start does once it has told it
    const qint64 pairSize = QFileInfo(backup()).size() + QFileInfo(beside()).size();
    ASSERT_GE(pairSize, 30 << 20);
    std::printf("%s: the stick served %.1f MB for a pair of %.1f MB (%.2fx); the bar counted %.1f MB\n", c.where,
                double(served) / (1 << 20), double(pairSize) / (1 << 20), double(served) / double(pairSize),
                ticks.empty() ? 0.0 : double(ticks.back().state.planned) / (1 << 20));
    EXPECT_LE(served, pairSize * 3 / 2) << "read " << double(served) / double(pairSize) << " times the pair";
    ASSERT_FALSE(ticks.empty());
    const ui::DiskWorkState& last = ticks.back().state;
    // The bar's total is what its reads came to, and what the stick served (its samples of the
    // older files, a few slices each, and a check's first pages aside).
    EXPECT_EQ(last.read, last.planned);
    EXPECT_LE(last.planned, served);
    EXPECT_GE(last.planned, served - served / 20) << "the bar counts " << last.planned << " of " << served;
    // Steadily: how far its reads are is how far what the stick has served is, within a tenth
    // (its reads' share full only once the stick has served nine tenths).
    double worst = 0;
    QString where;
    for (const Tick& t : ticks) {
      if (t.state.planned <= 0) continue;
      const double reads = double(t.state.read) / double(t.state.planned), stick = double(t.served) / double(served);
      if (std::abs(reads - stick) > worst) {
        worst = std::abs(reads - stick);
        where = QString("the reads %1 %, the stick %2 %").arg(qRound(100 * reads)).arg(qRound(100 * stick));
      }
    }
    std::printf("  the bar's reads and the stick at most %.1f points apart over %zu looks\n", 100 * worst, ticks.size());
    EXPECT_LE(worst, 0.1) << "the bar's reads and the stick apart: " << where.toStdString();
    std::vector<double> bar;
    for (const Tick& t : ticks) bar.push_back(t.bar);
    EXPECT_LT(*std::max_element(bar.begin(), bar.end()), 1.0) << "full while work remained";
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << "the bar went back";
    EXPECT_EQ(pairReadInOneStream(), "newer");
  }
}

}  // namespace

// A shop-sized backup over an older one of the same size, cut short between its renames (the
// first file's older copy renamed aside, its new one in place): the start that finishes it knows
// the older copy (".old") by its sample, as the backup recorded it, and reads it nowhere near
// whole; the bar of its work counts every file it reads and checks, goes only forward and is not
// full while work remains.
TEST_F(RemovableDiskTest, AFinishReadsOnlyWhatItMustAndItsBarCountsAllOfIt) {
  putShopSizedDataInPlace(live_);
  if (HasFatalFailure()) return;
  backupTo(backup());
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  ui::FormHost::unloadAll();
  db::Database::open(data::kMainDb)->exec("insert into khb(gsmc) values('晚')");
  ui::FormHost::unloadAll();
  settle();
  newer_ = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
  // Cut short in a process that shows no window, so that the case runs on X too.
  ASSERT_TRUE(killedWhere(secondRenameNamed(), [&] {
    (void)db::dbfile::copy({{live_, backup()}, {file(data::kPreprintDb), beside()}}, file(data::kBackupJournal), {},
                           db::dbfile::newPairStamp());
  }));
  const QStringList olds = hiddenFiles(stick()).filter(QRegularExpression("^\\.b\\.mdb\\.[A-Za-z0-9]{6}\\.old$"));
  ASSERT_EQ(olds.size(), 1) << hiddenFiles(stick()).join(' ').toStdString();
  const QString old = stick() + "/" + olds[0];
  const qint64 oldSize = QFileInfo(old).size();
  ASSERT_GE(oldSize, 30 << 20);
  // The work as the start runs it, off the window's thread, with what its window shows.
  std::map<QString, qint64> read;  // the most read whole of each file
  ui::DiskProgress progress("上次的数据备份没有做完，正在把它做完或撤销...", ui::DiskProgress::Bar::ByFileRead);
  std::vector<double> bar;
  auto resumed = std::make_shared<db::dbfile::Resumed>();
  const QString journal = file(data::kBackupJournal);
  const ui::DiskWorkEnd end = ui::runOffWindow(
      [journal, folder = folder(), resumed](ui::DiskWork&) {
        *resumed = db::dbfile::resume(journal, app::backupPlaces(folder));
      },
      [&](const ui::DiskWorkState& state) {
        if (!state.file.isEmpty()) read[state.file] = std::max(read[state.file], state.fileDone);
        progress.update(state);
        bar.push_back(progress.fraction());
      },
      60000);
  ASSERT_EQ(end.is, ui::DiskWorkEnd::Is::Done) << end.error.toStdString();
  EXPECT_EQ(resumed->outcome, db::dbfile::Resumed::Outcome::Finished);
  EXPECT_EQ(pair(), "newer");
  EXPECT_LT(read[old], 1 << 20) << "the older copy was read " << read[old] << " bytes of " << oldSize;
  ASSERT_FALSE(bar.empty());
  EXPECT_LT(*std::max_element(bar.begin(), bar.end()), 1.0) << "full while work remained";
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << "the bar went back";
  // Every read counted: the reads fill their share by the end.
  EXPECT_GE(bar.back(), 0.8);
}

// Names a USB stick refuses, or another computer cannot open, are refused before anything is
// written, with the reason.
TEST_F(BackupTest, NamesAStickRefusesAreRefusedWithTheReason) {
  QDir(folder()).mkdir("bk");
  const char* const refused = "含有 %1，U 盘等磁盘不接受文件名中的 \" * / : < > ? \\ | 这些字符";
  const struct {
    QString name, reason;
  } cases[] = {
      {"a:b.mdb", QString(refused).arg(':')},   {"a?.mdb", QString(refused).arg('?')},
      {"a*.mdb", QString(refused).arg('*')},    {"a<b>.mdb", QString(refused).arg('<')},
      {"a|b.mdb", QString(refused).arg('|')},   {"a\"b.mdb", QString(refused).arg('"')},
      {"a\\b.mdb", QString(refused).arg('\\')}, {"a\tb.mdb", "含有控制字符，U 盘等磁盘不接受"},
      {"shop.", "以点结尾，U 盘等磁盘和别的电脑不接受这样的文件名"},
      {"shop.mdb ", "以空格结尾，U 盘等磁盘和别的电脑不接受这样的文件名"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    prompts_.clear();
    backupTo(file("bk/" + c.name));
    EXPECT_EQ(prompts_.messages(),
              std::vector<QString>{"备份文件名 " + c.name + " " + c.reason + "，请换一个文件名"});
  }
  EXPECT_EQ(QDir(file("bk")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The window thread goes on while the copy is written through to the disk, and the bar and the
// button show each phase: full only once the last file is on the disk.
TEST_F(BackupTest, TheWindowAnswersWhileTheCopyIsWrittenAndTheBarShowsEachPhase) {
  db::Database::open(data::kPreprintDb);
  std::atomic<int> ticks{0};
  std::vector<std::pair<int, int>> ticksAtSync;  // ticks during the step, the bar at its start
  app::Sjbf& f = ui::form<app::Sjbf>();
  QProgressBar* bar = f.ctl<QProgressBar>("ProgressBar1");
  std::atomic<int> shown{0};
  QStringList captions;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
    shown = v;
    if (!captions.contains(f.text("Command3"))) captions << f.text("Command3");
  });
  platform::setStepHookForTesting([&](const QString& step) {
    // The backup's own (the journal's, in the application folder, goes after the message).
    if (!step.startsWith("sync ") || !step.contains("/slow")) return;
    // A slow stick: it answers once the window's thread has ticked twice meanwhile, or after ten
    // seconds (a window's thread that waits for the stick never ticks).
    const int at = ticks, bar = shown;
    QElapsedTimer slow;
    slow.start();
    while (ticks - at < 2 && slow.elapsed() < 10000) QThread::msleep(5);
    ticksAtSync.push_back({ticks - at, bar});
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(20);
  QDir(folder()).mkdir("slow");
  backupTo(file("slow/b.mdb"));
  platform::setStepHookForTesting({});
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据备份完成!!"});
  ASSERT_GE(ticksAtSync.size(), 2u);
  for (const auto& [ticked, value] : ticksAtSync) EXPECT_GE(ticked, 2) << "the window thread waited for the stick";
  for (const auto& [at, value] : ticksAtSync) EXPECT_LT(value, 10000) << "full before the last sync";
  EXPECT_GE(ticksAtSync.back().second, 8000);
  EXPECT_TRUE(captions.contains("正在写入磁盘...")) << captions.join(',').toStdString();
  EXPECT_EQ(bar->value(), 10000);
}

namespace {

// Asks for the close of the top-level window `window`, as the window manager does on X when its
// close button is clicked (WM_DELETE_WINDOW); from any thread.
void askToClose(WId window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = xcb_window_t(window);
  request.type = atom("WM_PROTOCOLS");
  request.data.data32[0] = atom("WM_DELETE_WINDOW");
  request.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
  xcb_flush(c);
}

}  // namespace

// The window manager asks for the close of the main window while a backup runs in its modal form
// (a window Qt's modality holds back, whose close it would drop): nothing closes while the backup
// runs or its outcome is told; the close is carried out after it.
TEST_F(BackupTest, ACloseAskedForDuringABackupIsCarriedOutAfterIt) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "the window manager's request to close a window: X platform only";
  struct MainWindow : QWidget {
    int closes = 0;
    void closeEvent(QCloseEvent* e) override {
      ++closes;
      e->accept();
    }
  } main;
  main.resize(200, 100);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  const WId id = main.winId();
  bool asked = false;
  platform::setStepHookForTesting([&](const QString& step) {
    if (asked || !step.startsWith("sync")) return;
    asked = true;
    askToClose(id);
    QThread::msleep(300);  // the window thread meanwhile goes on, the user's input held
  });
  StandingMessages messages;
  int closesWhileTold = -1;
  messages.shown = [&] { closesWhileTold = main.closes; };
  messages.file(file("b.mdb"));
  app::Sjbf& f = ui::form<app::Sjbf>();
  f.setWindowModality(Qt::ApplicationModal);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.ctl<QPushButton>("Command2")->click();
  f.ctl<QPushButton>("Command3")->click();
  platform::setStepHookForTesting({});
  EXPECT_TRUE(asked);
  EXPECT_EQ(messages.messages(), std::vector<QString>{"数据备份完成!!"});
  EXPECT_EQ(closesWhileTold, 0) << "closed while the backup ran or was told";
  EXPECT_TRUE(QTest::qWaitFor([&] { return main.closes > 0; }, 10000)) << "the close asked for was dropped";
  EXPECT_EQ(main.closes, 1);
}

// A start on a shop-sized pair left mixed on a slow stick, watched as a clerk sees it: once the
// start has worked on the pair for half a second, a window of its own says what it does, with a
// bar that moves with the bytes read, the file read and the disk's last sign of life; a close
// (`close`, given that window) is taken while the stick is still slow: the program ends, nothing
// is said, the journal and the pair stay as they were for the next start, which finishes the
// backup. The backup is cut short by a kill in a process that shows no window, so that the case
// runs on X too.
class SlowStartTest : public ShopSizedStickTest {
 protected:
  void startAndClose(const std::function<void(QWidget* progress)>& close) {
    putShopSizedDataInPlace(live_);
    if (HasFatalFailure()) return;
    newer_ = dump(live_) + dump(file(data::kPreprintDb), data::kPreprintDb);
    ASSERT_TRUE(killedWhere(secondRenameNamed(), [&] {
      (void)db::dbfile::copy({{live_, backup()}, {file(data::kPreprintDb), beside()}}, file(data::kBackupJournal),
                             {}, db::dbfile::newPairStamp());
    }));
    ASSERT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
    ASSERT_EQ(pairReadInOneStream(), "mixed");
    ui::setDiskStallMsForTesting(kSlowStickWaitMs);
    prompts_.clear();
    int ends = 0;
    app::setProgramEndForTesting([&] { ++ends; });
    struct Seen {
      qint64 shownAt = -1, closedAt = -1;
      int bar = 0;
      QString doing, reading, lastSign;
    } seen;
    QElapsedTimer took;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* window = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "diskProgress" && w->isVisible()) window = w;
      if (!window || seen.closedAt >= 0) return;
      if (seen.shownAt < 0) seen.shownAt = took.elapsed();
      seen.bar = std::max(seen.bar, window->findChild<QProgressBar*>("bar")->value());
      seen.doing = window->findChild<QLabel*>("doing")->text();
      seen.reading = window->findChild<QLabel*>("reading")->text();
      seen.lastSign = window->findChild<QLabel*>("lastSign")->text();
      // Closed once the bar has moved, as a clerk who gives up closes it.
      if (seen.bar == 0) return;
      seen.closedAt = took.elapsed();
      close(window);
    });
    qint64 ended;
    {
      Slowed slow(*disk_, kSlowStickBytesPerSecond);
      took.start();
      watch.start();
      app::prepareFiles();
      ended = took.elapsed();
      watch.stop();
    }
    app::setProgramEndForTesting({});
    std::printf("shown after %lld ms, closed after %lld ms, the start ended after %lld ms\n", seen.shownAt,
                seen.closedAt, ended);
    ASSERT_GE(seen.shownAt, 0) << "no window showed the start's work";
    // It shows after half a second (printed above); only a frozen window takes ten.
    EXPECT_LT(seen.shownAt, 10000) << "the window came late";
    EXPECT_EQ(seen.doing, "上次的数据备份没有做完，正在把它做完或撤销...");
    EXPECT_GT(seen.bar, 0);
    EXPECT_TRUE(seen.reading.startsWith("正在读取 " + QDir::toNativeSeparators(stick()) + "/"))
        << seen.reading.toStdString();
    EXPECT_TRUE(seen.reading.contains(" MB / ")) << seen.reading.toStdString();
    EXPECT_TRUE(seen.lastSign == "磁盘正在响应" || seen.lastSign.contains("秒没有响应")) << seen.lastSign.toStdString();
    ASSERT_GE(seen.closedAt, 0);
    // Taken at once, long before a silent disk would be given up.
    EXPECT_LT(ended - seen.closedAt, kSlowStickWaitMs);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
    EXPECT_TRUE(QFileInfo::exists(file(data::kBackupJournal)));
    // The work left goes no further than its next step, once the stick answers at full speed.
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::diskJobThreadsNotEnded() == 0; }, 120000));
    EXPECT_EQ(pairReadInOneStream(), "mixed");
    app::prepareFiles();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{finishedMessage()});
    EXPECT_FALSE(QFileInfo::exists(file(data::kBackupJournal)));
    EXPECT_EQ(pairReadInOneStream(), "newer");
  }
};

// The window of the start's work closed (on X, as the window manager asks).
TEST_F(SlowStartTest, AStartOnASlowStickShowsHowFarItIsAndTakesAClose) {
  startAndClose([](QWidget* progress) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) askToClose(progress->winId());
    else progress->close();
  });
}

// The main window closed meanwhile, as the window manager asks (on X only): the window of the
// work holds it back, and its close is the same.
TEST_F(SlowStartTest, AStartOnASlowStickTakesACloseOfTheMainWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "the window manager's request to close a window: X platform only";
  QWidget main;
  main.resize(200, 100);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  startAndClose([&](QWidget*) { askToClose(main.winId()); });
}

// A job left on a disk that does not answer does not keep the program from ending: its thread,
// still blocked, is joined by nothing, and the program's end (`ui::endOfMain`) ends the process at
// once, without the static destructors whose statics the thread may still read.
TEST_F(BackupTest, AJobLeftOnADeadDiskDoesNotKeepTheProgramFromEnding) {
  SKIP_WHERE_A_FORK_CANNOT_SHOW_WINDOWS();
  const pid_t child = testing_support::forkChild();
  ASSERT_GE(child, 0);
  if (child == 0) {
    drawNothingInThisFork();
    ui::setDiskStallMsForTesting(1000);
    platform::setStepHookForTesting([](const QString& step) {
      if (step.startsWith("sync"))
        for (;;) ::pause();  // a disk that never answers
    });
    backupTo(file("dead.mdb"));
    const bool told = prompts_.lastMessage().text.startsWith("数据备份失败：磁盘 1 秒没有响应");
    std::atexit([] { ::_exit(4); });  // the end that runs the static destructors
    std::exit(ui::endOfMain(told ? 0 : 3));
  }
  int status = 0;
  pid_t ended = 0;
  // A minute: the child's backup, its wait for the disk (1 s) and its end; only a program held by
  // the dead disk, or a frozen machine, takes longer.
  for (int waited = 0; waited < 1200 && ended == 0; ++waited) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) QThread::msleep(50);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the program did not end";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Work on the local disk that takes longer than the wait but goes on (a large file's integrity
// check; the private copy of a chosen file with SQLite's log beside it) gives signs of life as it
// goes, and is never taken for a disk that stopped answering: checks that take together twice the
// wait run to their end.
TEST_F(BackupTest, ALongCheckOrCopyOnTheLocalDiskIsNotTakenForADiskThatStoppedAnswering) {
  const QString big = file("big.mdb");
  // Said once made: the making and the checks take a busy machine minutes, and a run on the X
  // screen is ended after minutes with nothing printed (scripts/under-x.sh).
  QElapsedTimer making;
  making.start();
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(big).constData(), &raw), SQLITE_OK);
    const char* sql =
        "create table t(a, b, c); create index t_b on t(b); create index t_c on t(c);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300000) "
        "insert into t select i, hex(randomblob(24)), hex(randomblob(48)) from n;";
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  writeLeavingTheLogUnfolded(big, "update t set a = a + 1 where rowid <= 20000");
  ASSERT_GT(QFileInfo(big + "-wal").size(), 0);
  std::printf("a database of %lld bytes made: %lld ms\n", QFileInfo(big).size(), making.elapsed());
  std::fflush(stdout);
  const struct {
    const char* what;
    std::function<void()> work;
  } works[] = {
      // First: the check folds the log in.
      {"the private copy of a file with its log", [big] { db::Database::openToRead(big); }},
      {"the integrity check", [big] { EXPECT_TRUE(db::dbfile::integrityProblems(big).isEmpty()); }},
  };
  // A sign of life for every slice of the copy and every stretch of the check: at least one a
  // megabyte.
  for (const auto& w : works) {
    SCOPED_TRACE(w.what);
    int signs = 0;
    platform::watchThisThread({{}, [&signs] { ++signs; }, {}});
    w.work();
    platform::watchThisThread({});
    EXPECT_GE(signs, QFileInfo(big).size() >> 20);
  }
  // So checks run one after another until they have taken twice the wait (a wait of seconds, which
  // no stretch of a megabyte comes near but on a frozen machine) run to their end.
  constexpr int kWaitMs = 2000;
  // Owned by the job too: a job left would go on with them.
  auto checks = std::make_shared<std::atomic<int>>(0);
  auto took = std::make_shared<QElapsedTimer>();
  took->start();
  const ui::DiskWorkEnd end = ui::runOffWindow(
      [work = works[1].work, checks, took](ui::DiskWork&) {
        do {
          work();
          ++*checks;
        } while (took->elapsed() < 2 * kWaitMs);
      },
      {}, kWaitMs);
  EXPECT_EQ(int(end.is), int(ui::DiskWorkEnd::Is::Done)) << end.error.toStdString();
  std::printf("%d integrity checks of %lld bytes: %lld ms\n", int(*checks), QFileInfo(big).size(), took->elapsed());
}

// A restore from a file with SQLite's write-ahead log beside it reads the file as the program
// that wrote it left it (what the log holds counts), and writes nothing beside the chosen file.
TEST_F(BackupTest, ARestoreReadsAChosenFileWithItsLogAndWritesNothingBesideIt) {
  QDir(folder()).mkdir("pick");
  const QString chosen = file("pick/c.mdb");
  const struct {
    const char* what;
    const char* log;
    bool rowCounts;
  } cases[] = {{"a write-ahead log", "-wal", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : QDir(file("pick")).entryList(QDir::Files | QDir::Hidden))
      QFile::remove(file("pick/" + name));
    db::dbfile::copy(live_, chosen);  // a backup: one file with a rollback journal
    writeLeavingTheLogUnfolded(chosen, "update khb set lxr = 'written by the other program'");
    ASSERT_GT(QFileInfo(chosen + c.log).size(), 0);
    QFile::remove(chosen + "-shm");
    const auto before = snapshot(file("pick"));
    ui::FormHost::unloadAll();
    settle();
    prompts_.clear();
    restoreFrom(chosen);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据恢复完成!!"});
    EXPECT_EQ(dump(live_).join('\n').contains("written by the other program"), c.rowCounts);
    EXPECT_EQ(snapshot(file("pick")), before);
  }
}
