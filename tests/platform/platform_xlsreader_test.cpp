// Reading a sheet of an .xls workbook written by a real spreadsheet writer (fixtures/).
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/workbook/xlsreader.h"
#include "support/test_support.h"

namespace {

QString fixture(const QString& name) {
  return QStringLiteral(LEDGER_TESTS_DIR "/platform/fixtures/") + name;
}

using Status = workbook::XlsSheet::Status;

TEST(XlsReaderTest, ReadsTheNamedSheetWithCellsAsText) {
  // The sheet is spelt "SHEET1" in the workbook and is not its first sheet.
  workbook::XlsSheet sheet = workbook::readXlsSheet(fixture("workbook.xls"), "sheet1");
  ASSERT_TRUE(sheet.ok()) << sheet.error.toStdString();
  EXPECT_EQ(sheet.name, "SHEET1");
  EXPECT_EQ(sheet.sheetNames, QStringList({"Notes", "SHEET1", "Empty"}));
  ASSERT_EQ(sheet.rows.size(), 4u);
  // The used range is as wide as its widest row; every row holds that many cells.
  for (const QStringList& row : sheet.rows) EXPECT_EQ(row.size(), 10);

  EXPECT_EQ(sheet.rows[0][0], "text");
  const QStringList& first = sheet.rows[1];
  EXPECT_EQ(first[0], QString::fromUtf8("青禾软件"));
  EXPECT_EQ(first[1], "42");
  EXPECT_EQ(first[2], "100");  // a whole number written as a float, no ".0"
  EXPECT_EQ(first[3], "3.25");
  EXPECT_EQ(first[4], "13800138000");  // no exponent
  EXPECT_EQ(first[5], "-7");
  EXPECT_EQ(first[6], "");
  EXPECT_EQ(first[7], "2024-03-05");
  const QStringList& second = sheet.rows[2];
  EXPECT_EQ(second[0], "a'b%c");
  EXPECT_EQ(second[1], "0");
  EXPECT_EQ(second[2], "0.1");
  EXPECT_EQ(second[3], "0.001");
  EXPECT_EQ(second[4], "123456789012345");
  EXPECT_EQ(second[5], "-0.5");
  EXPECT_EQ(second[7], "");
  EXPECT_EQ(sheet.rows[3][9], "edge");
  EXPECT_EQ(sheet.rows[3][0], "");
}

TEST(XlsReaderTest, WithoutANameReadsTheFirstSheet) {
  workbook::XlsSheet sheet = workbook::readXlsSheet(fixture("workbook.xls"));
  ASSERT_TRUE(sheet.ok());
  EXPECT_EQ(sheet.name, "Notes");
  ASSERT_EQ(sheet.rows.size(), 1u);
  EXPECT_EQ(sheet.rows[0], QStringList({"first sheet"}));

  workbook::XlsSheet empty = workbook::readXlsSheet(fixture("workbook.xls"), "empty");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.rows.empty());
}

TEST(XlsReaderTest, ReportsWhatIsMissingOrUnreadable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  workbook::XlsSheet missing = workbook::readXlsSheet(dir.filePath("khb.xls"), "sheet1");
  EXPECT_EQ(missing.status, Status::FileMissing);
  EXPECT_FALSE(missing.error.isEmpty());

  QFile text(dir.filePath("text.xls"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("gsmc,dh\n青禾软件,123\n");
  text.close();
  EXPECT_EQ(workbook::readXlsSheet(text.fileName(), "sheet1").status, Status::Unreadable);

  workbook::XlsSheet noSheet = workbook::readXlsSheet(fixture("workbook.xls"), "sheet2");
  EXPECT_EQ(noSheet.status, Status::SheetMissing);
  EXPECT_EQ(noSheet.sheetNames.size(), 3);
  EXPECT_TRUE(noSheet.rows.empty());
}

}  // namespace
