#include "platform/workbook/xlsxwriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

#include "platform/filewrite.h"
#include "platform/runtime_library.h"
#include "support/test_support.h"
#include "support/xlsx_sheet.h"

namespace {

using testing_support::readXlsxSheet;

workbook::Sheet sheetOf(const QStringList& captions, const std::vector<QStringList>& rows,
                        std::vector<std::pair<qint64, int>>* asked = nullptr) {
  workbook::Sheet s;
  s.captions = captions;
  s.rowCount = qint64(rows.size());
  s.rows = [rows, asked](qint64 from, int count) {
    if (asked) asked->push_back({from, count});
    return std::vector<QStringList>(rows.begin() + from, rows.begin() + from + count);
  };
  return s;
}

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void writeText(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(XlsxWriter, WritesCaptionsThenRowsInOrderEveryCellAsItsText) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.xlsx");
  // Texts that a number cell would change: leading zeros, trailing zeros, a unit after a number.
  std::vector<QStringList> rows = {{"0012", "螺丝", "1.50", "12.5元"},
                                   {"7", "", "1e3", "-0"},
                                   {"A01", "扳手 12寸", "0.10", ""}};
  for (int i = 0; i < 4500; ++i) rows.push_back({QString::number(i), "行", "", ""});
  std::vector<std::pair<qint64, int>> asked;
  const auto result =
      workbook::writeXlsx(path, sheetOf({"单号", "品名", "单价", "金额"}, rows, &asked));
  ASSERT_TRUE(result.ok) << result.error.toStdString();

  const auto back = readXlsxSheet(path);
  ASSERT_EQ(back.size(), rows.size() + 1);
  EXPECT_EQ(back[0], (QStringList{"单号", "品名", "单价", "金额"}));
  EXPECT_EQ(back[1], (QStringList{"0012", "螺丝", "1.50", "12.5元"}));
  EXPECT_EQ(back[2], (QStringList{"7", "", "1e3", "-0"}));
  EXPECT_EQ(back[3].value(2), "0.10");
  EXPECT_EQ(back.back().value(0), "4499");
  // The rows were asked for once each, in order, in batches.
  qint64 next = 0;
  for (const auto& [from, count] : asked) {
    EXPECT_EQ(from, next);
    next = from + count;
  }
  EXPECT_EQ(next, qint64(rows.size()));
  EXPECT_GT(asked.size(), 1u);
  // No number cells: every cell is a string.
  EXPECT_FALSE(testing_support::unzipMember(path, "xl/worksheets/sheet1.xml").contains("<v>"));
  EXPECT_EQ(entries(dir.path()), QStringList{"out.xlsx"});  // no temporary file left behind
}

TEST(XlsxWriter, AFailedSaveSaysWhyLeavesNoFileAndKeepsTheOldOne) {
  QTemporaryDir dir;
  writeText(dir.filePath("plain.txt"), "not a folder");
  writeText(dir.filePath("kept.xlsx"), "old workbook");
  QDir(dir.path()).mkdir("folder");
  struct Case {
    QString path;
    QString reasonContains;
  };
  const Case cases[] = {
      {dir.path(), "文件夹"},                           // the folder itself
      {dir.filePath("folder"), "文件夹"},               // another folder
      {dir.filePath("missing/out.xlsx"), "不存在"},     // a folder that is not there
      {dir.filePath("plain.txt/out.xlsx"), "不存在"},   // a file standing where a folder should
      {"", "文件名"},
  };
  for (const Case& c : cases) {
    const auto result = workbook::writeXlsx(c.path, sheetOf({"a"}, {{"1"}}));
    EXPECT_FALSE(result.ok) << c.path.toStdString();
    EXPECT_TRUE(result.error.contains(c.reasonContains)) << result.error.toStdString();
  }
  // A source that fails half-way: the old file stays as it was.
  workbook::Sheet failing = sheetOf({"a"}, {{"1"}});
  failing.rowCount = 5000;
  failing.rows = [](qint64 from, int count) {
    if (from > 0) throw std::runtime_error("database is locked");
    return std::vector<QStringList>(size_t(count), QStringList{"x"});
  };
  const auto result = workbook::writeXlsx(dir.filePath("kept.xlsx"), failing);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "database is locked");
  EXPECT_EQ(readBytes(dir.filePath("kept.xlsx")), "old workbook");
  // Without the writing library (opened at the first export): the same, naming what to install.
  platform::setLibraryMissingForTesting("libxlsxwriter.so.4", true);
  const auto unloaded = workbook::writeXlsx(dir.filePath("kept.xlsx"), sheetOf({"a"}, {{"1"}}));
  platform::setLibraryMissingForTesting("libxlsxwriter.so.4", false);
  EXPECT_FALSE(unloaded.ok);
  EXPECT_EQ(unloaded.error, "找不到程序库 libxlsxwriter.so.4（请安装软件包 libxlsxwriter4）");
  EXPECT_EQ(readBytes(dir.filePath("kept.xlsx")), "old workbook");
  QStringList left = entries(dir.path());
  left.sort();
  EXPECT_EQ(left, (QStringList{"folder", "kept.xlsx", "plain.txt"}));
}

// Only a new name or a regular file one may write takes the workbook; every refusal says why in
// Chinese and leaves what stands there as it was.
TEST(XlsxWriter, ATargetThatIsNoWritableRegularFileIsNeverReplaced) {
  QTemporaryDir dir;
  writeText(dir.filePath("readonly.xlsx"), "old workbook");
  QFile::setPermissions(dir.filePath("readonly.xlsx"), QFile::ReadOwner | QFile::ReadGroup);
  ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe.xlsx")).constData(), 0644), 0);
  struct Case {
    const char* what;
    QString path;
  };
  const Case cases[] = {
      {"read-only file", dir.filePath("readonly.xlsx")},
      {"not a regular file", dir.filePath("pipe.xlsx")},
      {"NUL in the path", dir.filePath("cut") + QChar(0) + "rest.xlsx"},
      {"name too long", dir.filePath(QString(250, QChar(u'货')) + ".xlsx")},
  };
  for (const Case& c : cases) {
    const auto result = workbook::writeXlsx(c.path, sheetOf({"a"}, {{"1"}}));
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_TRUE(result.error.contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")))
        << c.what << ": " << result.error.toStdString();
    QString words = result.error;
    words.remove(QDir::toNativeSeparators(c.path));
    EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]{4}")))
        << c.what << ": " << result.error.toStdString();
  }
  EXPECT_EQ(readBytes(dir.filePath("readonly.xlsx")), "old workbook");
  EXPECT_EQ(QFileInfo(dir.filePath("readonly.xlsx")).permissions() & QFile::WriteOwner, 0);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("pipe.xlsx")));
  EXPECT_FALSE(QFileInfo(dir.filePath("pipe.xlsx")).isFile());
  EXPECT_EQ(entries(dir.path()), QStringList{"readonly.xlsx"});  // the pipe is no file to list
}

TEST(XlsxWriter, AFullDiskFailsTheSaveWithoutAPartialFile) {
  QTemporaryDir dir;
  writeText(dir.filePath("kept.xlsx"), "old workbook");
  std::vector<QStringList> rows;
  // Texts that do not compress well, so that the workbook grows past the limit below.
  quint64 seed = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    rows.push_back({QString::number(i), QString::number(seed, 36) + QString::number(~seed, 36)});
  }
  // Files may grow to 64 kB only, as on a disk that is full. The program itself, not this test,
  // keeps the system's signal for a file beyond the limit from ending it.
  workbook::SaveResult result;
  {
    testing_support::FileSizeLimit limit(64 * 1024);
    result = workbook::writeXlsx(dir.filePath("kept.xlsx"), sheetOf({"a", "b"}, rows));
  }

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains("文件超过了系统允许的大小")) << result.error.toStdString();
  EXPECT_EQ(readBytes(dir.filePath("kept.xlsx")), "old workbook");
  EXPECT_EQ(entries(dir.path()), QStringList{"kept.xlsx"});
}

TEST(XlsxWriter, ASheetBeyondTheRowLimitIsRefusedBeforeAnythingIsRead) {
  EXPECT_EQ(workbook::sizeRefusal(workbook::kMaxRows - 1, 14), QString());
  EXPECT_FALSE(workbook::sizeRefusal(workbook::kMaxRows, 14).isEmpty());
  EXPECT_FALSE(workbook::sizeRefusal(1, workbook::kMaxColumns + 1).isEmpty());

  QTemporaryDir dir;
  workbook::Sheet huge;
  huge.captions = {"a"};
  huge.rowCount = workbook::kMaxRows;  // one more than fits below the caption row
  bool read = false;
  huge.rows = [&read](qint64, int) {
    read = true;
    return std::vector<QStringList>{};
  };
  const auto result = workbook::writeXlsx(dir.filePath("big.xlsx"), huge);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains("1048575")) << result.error.toStdString();
  EXPECT_FALSE(read);
  EXPECT_TRUE(entries(dir.path()).isEmpty());
}

}  // namespace

namespace {

// An export removes nothing but what it made: the user's hidden files and folders beside the
// target, even those of the program's own naming, stay as they are (a folder with a photo in it
// too), and the export leaves nothing of its own behind.
TEST(XlsxWriter, AnExportLeavesEveryOtherFileBesideItsTargetAsItIs) {
  QTemporaryDir dir;
  const QString path = dir.filePath("库存报表.xlsx");
  const QStringList files = {
      ".库存报表.xlsx.drafts.tmp",
      ".库存报表.xlsx.photos.tmp/photo.jpg",
      ".库存报表.xlsx.a1B2c3.tmp",
      ".库存报表.xlsx.Zz9Yy8.tmp/book.xlsx",
      ".库存报表.xlsx.Qq1Ww2",
      "库存报表.xlsx",
  };
  for (const QString& name : files) {
    QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
    writeText(dir.filePath(name), "the user's");
  }
  const timeval then[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  for (const QString& name : entries(dir.path()))
    ::utimes(QFile::encodeName(dir.filePath(name)).constData(), then);

  const auto result = workbook::writeXlsx(path, sheetOf({"单号"}, {{"1"}}));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  for (const QString& name : files) {
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    QFile f(dir.filePath(name));
    if (name != "库存报表.xlsx" && f.open(QIODevice::ReadOnly)) EXPECT_EQ(f.readAll(), "the user's") << name.toStdString();
  }
  QStringList there = entries(dir.path()), stays;
  for (const QString& name : files) stays << name.section('/', 0, 0);
  stays.sort();
  there.sort();
  EXPECT_EQ(there.join(' '), stays.join(' '));  // nothing of this export left behind
}

}  // namespace
