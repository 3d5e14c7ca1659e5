#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/filewrite.h"
#include "platform/ini/inifile.h"
#include "support/test_support.h"

namespace {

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

// What may take a new file: a new name or a regular file one may write; everything else is
// refused with the reason.
TEST_F(FileWriteTest, TargetsThatMustNotBeReplacedAreRefused) {
  put("writable.xlsx", "old");
  put("readonly.xlsx", "old");
  QFile::setPermissions(file("readonly.xlsx"), QFile::ReadOwner | QFile::ReadGroup);
  ASSERT_TRUE(QDir(folder()).mkdir("folder"));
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
