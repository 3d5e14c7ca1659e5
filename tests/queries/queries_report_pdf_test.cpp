// The statistics report printed on the system's default printer: with the PDF print queue that
// ./test sets up, the job comes out as one PDF of two pages holding the heading, the lines and the
// total line. Skipped where there is no such queue (LEDGER_PDF_OUT unset).
#include <QProcess>

#include "notes/note_test_support.h"
#include "queries/rkcx.h"
#include "support/pdf_queue.h"

namespace {

class ReportPdfTest : public note_testing::NoteFormTest {};

TEST_F(ReportPdfTest, AReportOfThirtyFiveLinesComesOutAsTwoPages) {
  const QStringList folders = testing_support::pdfQueueFolders();
  if (folders.isEmpty()) GTEST_SKIP() << "no PDF print queue (./test sets one up)";
  const QStringList before = testing_support::pdfsIn(folders);
  print::setPrinterFactory(nullptr);
  qunsetenv("LEDGER_PRINT_TO_PDF");
  for (int k = 1; k <= 35; ++k) {
    db_->exec("insert into rkb (shdhm, khmc, rq, hh, pm, gg, dw, sl, dj, je) values "
              "(?, '远山报表商行', '2026-03-05', 'A01', '螺丝', 'M6', '个', '2', '0.5', '1')",
              {QString("RQ%1").arg(7000 + k)});
  }
  queries::Rkcx& f = shown<queries::Rkcx>();
  f.setText("DTPicker1", "2026-03-01");
  f.setText("DTPicker2", "2026-03-31");
  f.setText("Text7", "远山");
  note_testing::click(f, "Command1");
  ASSERT_EQ(f.text("Text13"), "35");
  f.setText("Text7", "远山报表商行");
  prompts_.clear();
  note_testing::click(f, "Command16");
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"打印结束，按确定后退出"});

  const testing_support::ArrivedPdf pdf = testing_support::waitForPdf(before, "公司名称：远山报表商行");
  ASSERT_FALSE(pdf.file.isEmpty()) << "no PDF of the report arrived in "
                                   << folders.join(", ").toStdString();
  // The text of the Chinese items (the PDF's text map keeps those; its digits are not searched).
  for (const char* wanted : {"统计报表", "公司名称：远山报表商行", "开始日期：", "结束日期：",
                             "送货日期", "螺丝", "总计金额："}) {
    EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(wanted))) << wanted << " in "
                                                              << pdf.text.toStdString();
  }
  EXPECT_EQ(testing_support::pdfPages(pdf.file), 2);
}

}  // namespace
