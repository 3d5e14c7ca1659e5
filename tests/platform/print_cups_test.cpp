// A test page through the system's default printer: the PDF print queue that ./test sets up
// (scripts/print-queue.sh), whose PDFs arrive in $LEDGER_PDF_OUT.
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "platform/print/cupsjob.h"
#include "platform/print/printer.h"
#include "support/test_support.h"

namespace {

QString withoutBlanks(QString s) { return s.remove(QRegularExpression("\\s")); }

class PrintCupsTest : public testing_support::AppFolderTest {};

TEST_F(PrintCupsTest, TestPageWithChineseTextArrivesFromTheDefaultPrinter) {
  const QString out = qEnvironmentVariable("LEDGER_PDF_OUT");
  if (out.isEmpty()) GTEST_SKIP() << "no PDF print queue (run the tests with ./test)";
  ASSERT_EQ(print::cupsDefaultQueue().queue, qEnvironmentVariable("LPDEST"))
      << "the print queue is not the default";
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils missing";
  qunsetenv("LEDGER_PRINT_TO_PDF");

  // The queue names each file after the job, so a unique job name finds this test's file.
  const QString job = QStringLiteral("ledger-testpage-%1-%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(QDateTime::currentMSecsSinceEpoch());
  auto printer = print::newJob(job);
  printer->setFontSize(20);
  printer->printAt(1701, 1701, "青禾云杉账本 测试页");
  printer->setFontSize(12);
  printer->printAt(1701, 2835, "送货单 No. 20240518");
  printer->line(1701, 3402, 9000, 3402);
  ASSERT_TRUE(printer->endDoc()) << printer->lastError().toStdString();
  EXPECT_FALSE(printer->failed());

  // Wait for the file, and for its text: the queue may still be writing it when it appears.
  QString text;
  QStringList found;
  const QDeadlineTimer deadline(90 * 1000);
  while (!deadline.hasExpired()) {
    found = QDir(out).entryList({"*" + job + "*.pdf"}, QDir::Files);
    if (!found.isEmpty()) {
      QProcess p;
      p.start(pdftotext, {QDir(out).filePath(found.first()), "-"});
      p.waitForFinished(30000);
      text = QString::fromUtf8(p.readAllStandardOutput());
      if (p.exitCode() == 0 && text.contains("送货单")) break;
    }
    QThread::msleep(200);
  }
  ASSERT_FALSE(found.isEmpty()) << "no PDF for job " << job.toStdString() << " in "
                                << out.toStdString();
  const QString compact = withoutBlanks(text);
  EXPECT_TRUE(compact.contains("青禾云杉账本测试页")) << text.toStdString();
  EXPECT_TRUE(compact.contains("送货单No.20240518")) << text.toStdString();
}

}  // namespace
