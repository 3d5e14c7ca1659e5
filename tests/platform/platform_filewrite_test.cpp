#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <functional>
#include <mutex>

#include "app/helppage.h"
#include "notes/print_journal.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"
#include "platform/ini/inifile.h"
#include "platform/workbook/xlsxwriter.h"
#include "support/test_support.h"

// The disk as a test sets it, for every flush of the test program (found before the system's
// fsync): while `gFoldersFailToSync` is set, a folder's flush fails with EIO.
// Every flush that succeeds is recorded: the file's device and number, or "folder" and its path.
namespace {
std::atomic<bool> gFoldersFailToSync{false};
std::mutex gFlushedLock;
QStringList gFlushed;
}  // namespace
extern "C" int fsync(int fd) {
  static const auto system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (gFoldersFailToSync && known && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  const int rc = system(fd);
  if (rc == 0 && known) {
    const std::lock_guard<std::mutex> hold(gFlushedLock);
    gFlushed << (S_ISDIR(st.st_mode) ? "folder " + QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd))
                                     : QStringLiteral("file %1:%2").arg(st.st_dev).arg(st.st_ino));
  }
  return rc;
}

namespace {

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// The process's umask set for a scope.
class Umask {
 public:
  explicit Umask(mode_t mask) : was_(::umask(mask)) {}
  ~Umask() { ::umask(was_); }

 private:
  mode_t was_;
};

class FileWriteTest : public testing_support::AppFolderTest {};

// A write that fails part way (the disk full) leaves the old file byte for byte, no temporary
// file beside it, and says so: the settings file and any whole-file replacement alike.
TEST_F(FileWriteTest, AWriteCutShortKeepsTheOldFileAndFails) {
  const QByteArray old = "[MyApp]\ngs4text41=青禾云杉账本\ngs4text35=570\ngs4text39=0\n";
  const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
      {"settings", [&] {
         return ini::write("tjyx8.ini", "MyApp",
                           ini::Entries{{"gs4text36", QString(400, QChar(u'货'))},
                                        {"gs4text35", "114"}});
       }},
      {"whole file", [&] {
         return platform::replaceFile(file("tjyx8.ini"), QByteArray(4096, 'x')).isEmpty();
       }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    put("tjyx8.ini", old);
    bool written = true;
    {
      testing_support::FileSizeLimit limit(200);
      written = write();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(contents("tjyx8.ini"), old);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"tjyx8.ini"});
  }
  EXPECT_EQ(platform::replaceFile(file("x"), QByteArray(4096, 'x')).isEmpty(), true);
  {
    testing_support::FileSizeLimit limit(200);
    EXPECT_EQ(platform::replaceFile(file("x"), QByteArray(4096, 'y')),
              QStringLiteral("文件超过了系统允许的大小"));
  }
}

// Two targets whose names begin alike (far beyond 32 characters) never share a hidden name; a
// name too long to be kept whole is kept as its beginning and a digest of the whole, which differ
// between two such names and fit every disk.
TEST_F(FileWriteTest, HiddenNamesOfTwoTargetsNeverMeet) {
  const QString alike = "shop-data-backup-before-year-end-closing-2026-12-store";
  const QString longer = QString(70, QChar(u'备')) + "-store";
  for (const QString& stem : {alike, longer}) {
    SCOPED_TRACE(stem.toStdString());
    const QString a = platform::TempBeside::nameLike(file(stem + "1.mdb"), ".part");
    const QString b = platform::TempBeside::nameLike(file(stem + "2.mdb"), ".part");
    EXPECT_NE(a, b);
    EXPECT_LE(QFile::encodeName(a + "-journal").size(), 255);
    EXPECT_EQ(platform::TempBeside::targetNamed(a), platform::TempBeside::keptName(stem + "1.mdb"));
  }
  EXPECT_EQ(platform::TempBeside::keptName(alike + "1.mdb"), alike + "1.mdb");
}

// A new file has no name until it is put in place: while it is written, and after it was given
// up, the folder holds nothing of it; put in place only where nothing is, it leaves a file that
// came meanwhile as it is.
TEST_F(FileWriteTest, ANewFileHasNoNameUntilItIsPutInPlace) {
  const QStringList before = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  {
    platform::NewFile file(this->file("new.ini"));
    ASSERT_EQ(file.error(), 0);
    if (!file.unnamed()) GTEST_SKIP() << "the test folder's disk makes no unnamed file";
    ASSERT_TRUE(platform::writeAll(file.fd(), "mine"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
  }
  EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
  platform::NewFile file(this->file("new.ini"));
  ASSERT_TRUE(platform::writeAll(file.fd(), "mine"));
  put("new.ini", "came meanwhile");
  EXPECT_EQ(file.putInPlace(false), EEXIST);
  EXPECT_EQ(contents("new.ini"), "came meanwhile");
  EXPECT_EQ(file.putInPlace(true), 0);
  EXPECT_EQ(contents("new.ini"), "mine");
  EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), before.size() + 1);
}

TEST_F(FileWriteTest, AReplacedFileKeepsItsPermissions) {
  put("s.ini", "[MyApp]\nk=old\n");
  QFile::setPermissions(file("s.ini"), QFile::ReadOwner | QFile::WriteOwner);
  ASSERT_TRUE(ini::write("s.ini", "MyApp", "k", "new"));
  EXPECT_EQ(contents("s.ini"), "[MyApp]\nk=new\n");
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(file("s.ini")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file the program makes new gets what an ordinary program's new file gets, 0666 less the
// user's umask (a folder 0777 less it), whatever writes it: the settings, a whole file (journals,
// marks, prints), a byte copy (a backup's copies, a restore's dated copies), the export, a
// database and the logs SQLite keeps beside it, the help page. A file replaced keeps its own.
TEST_F(FileWriteTest, NewFilesGetTheUmasksPermissionsAndReplacedFilesKeepTheirOwn) {
  workbook::Sheet sheet;
  sheet.captions = {"a"};
  sheet.rowCount = 1;
  sheet.rows = [](qint64, int) { return std::vector<QStringList>{{"1"}}; };
  put("source", "bytes");
  const struct {
    const char* what;
    std::function<bool(const QString& path)> write;
    bool replaces;
  } writers[] = {
      {"settings", [](const QString& p) { return ini::write(p, "MyApp", "k", "v"); }, true},
      {"whole file", [](const QString& p) { return platform::replaceFile(p, "x").isEmpty(); }, true},
      {"byte copy",
       [&](const QString& p) {
         platform::copyFileBytes(file("source"), p);
         return true;
       },
       true},
      {"export", [&](const QString& p) { return workbook::writeXlsx(p, sheet).ok; }, true},
      {"database",
       [](const QString& p) {
         auto db = db::Database::open(p);
         db->exec("CREATE TABLE t(a)");
         // SQLite's log beside it takes the database's permissions.
         return modeOf(p + "-wal") == modeOf(p);
       },
       false},
      {"help page",
       [](const QString& p) {
         platform::setAppFolder(QFileInfo(p).absolutePath());
         return QFileInfo(p).fileName() == "help.html" && app::installHelpPage().isEmpty();
       },
       false},
  };
  for (const mode_t mask : {mode_t(077), mode_t(022), mode_t(002)}) {
    const Umask umask(mask);
    const QString in = file(QStringLiteral("u%1").arg(mask, 3, 8, QChar('0')));
    ASSERT_TRUE(QDir().mkdir(in));
    for (const auto& w : writers) {
      SCOPED_TRACE(std::string(w.what) + QStringLiteral(" under umask %1").arg(mask, 3, 8, QChar('0')).toStdString());
      const QString made = in + (QString(w.what) == "help page" ? "/help.html" : "/new-" + QString(w.what));
      ASSERT_TRUE(w.write(made));
      EXPECT_EQ(modeOf(made), 0666 & ~mask);
      if (!w.replaces) continue;
      const QString kept = in + "/kept-" + QString(w.what);
      QFile(kept).open(QIODevice::WriteOnly);
      ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
      ASSERT_TRUE(w.write(kept));
      EXPECT_EQ(modeOf(kept), 0640u);
    }
    const QString folders = in + "/a/b";
    EXPECT_EQ(platform::makeFolder(folders).failed, platform::FolderMade::Failed::Nothing);
    EXPECT_EQ(modeOf(in + "/a"), 0777 & ~mask);
    EXPECT_EQ(modeOf(folders), 0777 & ~mask);
  }
}

// The help page is written to the disk, and then its name: a power cut once it is there leaves
// it whole. One that is there (the shop's own) is kept.
TEST_F(FileWriteTest, TheHelpPageIsWrittenToTheDisk) {
  {
    const std::lock_guard<std::mutex> hold(gFlushedLock);
    gFlushed.clear();
  }
  ASSERT_EQ(app::installHelpPage(), "");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file("help.html")).constData(), &st), 0);
  const std::lock_guard<std::mutex> hold(gFlushedLock);
  EXPECT_EQ(gFlushed, QStringList({QStringLiteral("file %1:%2").arg(st.st_dev).arg(st.st_ino),
                                   "folder " + QFileInfo(folder()).canonicalFilePath()}));
  put("help.html", "<html>our page</html>");
  EXPECT_EQ(app::installHelpPage(), "");
  EXPECT_EQ(contents("help.html"), "<html>our page</html>");
}

// A folder made is on the disk before anything goes into it: each level made is written into its
// parent at once. Where the disk does not confirm that, it is told as a folder made that may not
// stay, never as one that could not be made; one already there is taken as it is, or refused
// where a new one is asked for.
TEST_F(FileWriteTest, AFolderMadeIsWrittenIntoItsParent) {
  std::mutex lock;
  QStringList steps;
  platform::setStepHookForTesting([&](const QString& step) {
    const std::lock_guard<std::mutex> hold(lock);
    steps << step;
  });
  const QString top = QFileInfo(folder()).canonicalFilePath();
  EXPECT_EQ(platform::makeFolder(top + "/a/b").failed, platform::FolderMade::Failed::Nothing);
  EXPECT_EQ(steps, QStringList({"make folder " + top + "/a", "sync folder " + top,
                                "make folder " + top + "/a/b", "sync folder " + top + "/a"}));
  steps.clear();
  EXPECT_EQ(platform::makeFolder(top + "/a/b").failed, platform::FolderMade::Failed::Nothing);
  EXPECT_EQ(steps, QStringList());
  const platform::FolderMade taken = platform::makeFolder(top + "/a/b", true);
  EXPECT_EQ(taken.failed, platform::FolderMade::Failed::Make);
  EXPECT_EQ(taken.error, EEXIST);

  gFoldersFailToSync = true;
  const platform::FolderMade unconfirmed = platform::makeFolder(top + "/c");
  gFoldersFailToSync = false;
  platform::setStepHookForTesting({});
  EXPECT_EQ(unconfirmed.failed, platform::FolderMade::Failed::SyncParent);
  EXPECT_TRUE(unconfirmed.there());
  EXPECT_EQ(unconfirmed.text(), "文件夹 " + top + "/c 已新建，但磁盘没有确认已写好（磁盘读写出错），断电后它可能会不见");
  EXPECT_TRUE(QFileInfo(top + "/c").isDir());
}

// A write whose new file took its name, where only the disk did not confirm its folder, says so:
// the settings file holds the new values and is not told as unwritten; the export is told as
// written. A failure before that leaves the file as it was.
TEST_F(FileWriteTest, AFileInPlaceWhoseFolderTheDiskDidNotConfirmIsToldAsWritten) {
  put("s.ini", "[MyApp]\nk=old\n");
  gFoldersFailToSync = true;
  QString why;
  bool held = false;
  const bool settings = ini::write("s.ini", "MyApp", ini::Entries{{"k", "new"}}, &why, &held);
  workbook::Sheet sheet;
  sheet.captions = {"a"};
  sheet.rowCount = 1;
  sheet.rows = [](qint64, int) { return std::vector<QStringList>{{"1"}}; };
  const workbook::SaveResult exported = workbook::writeXlsx(file("e.xlsx"), sheet);
  gFoldersFailToSync = false;
  EXPECT_FALSE(settings);
  EXPECT_TRUE(held);
  EXPECT_EQ(why, "设置已写进设置文件 s.ini，但磁盘没有确认已保存（磁盘读写出错），断电后可能要重新设置");
  EXPECT_EQ(contents("s.ini"), "[MyApp]\nk=new\n");
  EXPECT_FALSE(exported.ok);
  EXPECT_TRUE(exported.written);
  EXPECT_EQ(exported.error, "工作簿已写好，但磁盘没有确认已保存（磁盘读写出错），断电后它可能会不见。");
  EXPECT_TRUE(QFileInfo(file("e.xlsx")).isFile());

  // The print record made new: written, and told as written.
  notes::PrintRecord record;
  record.id = "r1";
  gFoldersFailToSync = true;
  const QString recorded = notes::PrintJournal::put(record);
  gFoldersFailToSync = false;
  EXPECT_TRUE(recorded.startsWith("打印记录文件 " + notes::PrintJournal::path() + " 已写好，但磁盘没有确认它已保存（"))
      << recorded.toStdString();
  EXPECT_TRUE(QFileInfo(notes::PrintJournal::path()).isFile());

  testing_support::FileSizeLimit limit(4);
  EXPECT_FALSE(ini::write("s.ini", "MyApp", ini::Entries{{"k", "newer"}}, &why, &held));
  EXPECT_FALSE(held);
  EXPECT_EQ(why, "写不进设置文件 s.ini（文件超过了系统允许的大小）");
  EXPECT_EQ(contents("s.ini"), "[MyApp]\nk=new\n");
}

// What may take a new file: a new name or a regular file one may write; everything else is
// refused with the reason.
TEST_F(FileWriteTest, TargetsThatMustNotBeReplacedAreRefused) {
  put("writable.xlsx", "old");
  put("readonly.xlsx", "old");
  QFile::setPermissions(file("readonly.xlsx"), QFile::ReadOwner | QFile::ReadGroup);
  ASSERT_TRUE(QDir(folder()).mkdir("folder"));
  ASSERT_TRUE(QFile::link(file("writable.xlsx"), file("link.xlsx")));
  ASSERT_TRUE(QFile::link(file("nothing.xlsx"), file("dangling.xlsx")));
  struct Case {
    const char* what;
    QString path;
    const char* refusal;  // a part of the reason, or "" for none
  };
  const Case cases[] = {
      {"new file", file("new.xlsx"), ""},
      {"writable file", file("writable.xlsx"), ""},
      {"Chinese name", file("出库查询.xlsx"), ""},
      {"read-only file", file("readonly.xlsx"), "只读"},
      {"folder", file("folder"), "文件夹"},
      {"device", "/dev/full", "不是普通文件"},
      {"link to a file", file("link.xlsx"), "是一个链接"},
      {"link to nothing", file("dangling.xlsx"), "是一个链接"},
      {"NUL in the name", file("a") + QChar(0) + "b.xlsx", "空字符"},
      {"name too long", file(QString(256, 'n') + ".xlsx"), "文件名太长"},
      {"Chinese name too long", file(QString(86, QChar(u'货')) + ".xlsx"), "文件名太长"},
  };
  for (const Case& c : cases) {
    const QString refusal = platform::targetRefusal(c.path);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, QString()) << c.what;
    } else {
      EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << c.what << ": "
                                                                  << refusal.toStdString();
    }
  }
}

// A name's length against what its disk takes, whatever the driver reports: FAT, exFAT and NTFS
// take 255 UTF-16 units (the kernel's vfat and exfat drivers report 1530, room for the widest
// character set, which the disk itself never takes); other disks take the reported bytes.
TEST_F(FileWriteTest, NamesAreMeasuredAgainstWhatTheDiskTakes) {
  struct Case {
    const char* what;
    platform::NameLimitLookup disk;
    QString name;
    const char* refusal;  // a part of the reason, or "" for none
  };
  const QString ascii255 = QString(251, 'n') + ".mdb", ascii256 = QString(252, 'n') + ".mdb";
  const QString han255 = QString(251, QChar(u'货')) + ".mdb";  // 255 units, 757 bytes
  const Case cases[] = {
      {"vfat reporting 1530: 255 units", {"vfat", 0, 1530}, ascii255, ""},
      {"vfat reporting 1530: 256 units", {"vfat", 0, 1530}, ascii256, "最多 255 个"},
      {"vfat reporting 1530: 255 Chinese units", {"vfat", 0, 1530}, han255, ""},
      {"msdos by its magic number alone", {"", 0x4d44, 1530}, ascii256, "最多 255 个"},
      {"exfat reporting 1530", {"exfat", 0, 1530}, ascii256, "最多 255 个"},
      {"exFAT through FUSE over a block device", {"fuseblk", 0, 255}, ascii256, "最多 255 个"},
      {"NTFS", {"ntfs3", 0, 255}, han255, ""},
      {"ext4: bytes", {"ext4", 0xef53, 255}, han255, "最多 255 个字节"},
      {"ext4: 255 bytes", {"ext4", 0xef53, 255}, ascii255, ""},
  };
  for (const Case& c : cases) {
    platform::setNameLimitLookupForTesting([&](const QString&) { return c.disk; });
    const QString refusal = platform::nameLengthRefusal(folder(), c.name);
    platform::setNameLimitLookupForTesting({});
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, QString()) << c.what;
    } else {
      EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << c.what << ": " << refusal.toStdString();
    }
  }
}

}  // namespace
