// A test page through the system's default printer: the PDF print queue that ./test sets up
// (scripts/print-queue.sh), whose PDFs arrive in $LEDGER_PDF_OUT.
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "platform/print/cupsjob.h"
#include "platform/print/printer.h"
#include "platform/print/qtprinter.h"
#include "support/print_proxy.h"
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

// The titles of the jobs waiting in a queue, as the print system lists them.
QString jobsIn(const QString& queue) {
  QProcess p;
  p.start("lpq", {"-P", queue});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A stopped printer: a job ended by the program is asked about, and a job left unended (its
// drawing ended by an error) goes nowhere without a question, since nobody can answer it then.
TEST_F(PrintCupsTest, AStoppedPrinterIsAskedAboutOnlyWhenTheJobIsEnded) {
  const QString queue = qEnvironmentVariable("LEDGER_STOPPED_QUEUE");
  if (queue.isEmpty()) GTEST_SKIP() << "no stopped print queue (run the tests with ./test)";
  QStringList asked;
  print::setPrinterQuestion([&asked](const QString& text, const QString&) {
    asked << text;
    return false;
  });
  print::Destination stopped;
  stopped.queue = queue;
  // Job names of this run's own, as other tests may leave jobs waiting in the same queue.
  const QString tag = QString::number(QCoreApplication::applicationPid());
  {
    print::QtPrinter left("left-" + tag, stopped);
    left.printAt(1701, 1701, "送货单");
  }
  EXPECT_TRUE(asked.isEmpty()) << "asked from a job nobody ended: " << asked.join('|').toStdString();

  print::QtPrinter ended("ended-" + tag, stopped);
  ended.printAt(1701, 1701, "送货单");
  EXPECT_FALSE(ended.endDoc());
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(ended.lastError().contains("已停止")) << ended.lastError().toStdString();
  print::setPrinterQuestion(nullptr);
  const QString waiting = jobsIn(queue);
  EXPECT_FALSE(waiting.contains("left-" + tag) || waiting.contains("ended-" + tag))
      << "a job went to the stopped queue:\n" << waiting.toStdString();
}

// The request that carries a job's document, cut or its answer lost, through the tests' proxy in
// front of the scheduler (each step of a job reads the print server's address afresh): the job
// counts as handed over only where the service has the whole document, and a job without it is
// taken away. Where the service cannot be asked after, the job fails saying it may print.
TEST_F(PrintCupsTest, AJobCountsAsHandedOverOnlyWhenTheServiceHasTheWholeDocument) {
  const QString queue = qEnvironmentVariable("LEDGER_LETTER_QUEUE");
  if (queue.isEmpty()) GTEST_SKIP() << "no Letter print queue (run the tests with ./test)";
  using testing_support::DocumentFault;
  struct Case {
    const char* what;
    DocumentFault fault;
    bool handedOver, mayPrint;
    const char* said;  // in the error
  };
  const Case cases[] = {
      {"cut after 4 KB", {DocumentFault::cut, 4096}, false, false,
       "没有收到完整的打印内容（与打印服务的连接中断），不会打印出来"},
      {"its answer lost", {DocumentFault::lose}, true, false, ""},
      {"its answer lost, the service gone after", {DocumentFault::lose, 0, DocumentFault::refusing}, false, true,
       "打印服务没有应答（10 秒内没有回答），之后也问不到打印服务，无法确认打印机"},
  };
  const struct Restore {
    ~Restore() { qunsetenv("CUPS_SERVER"); }
  } restore;
  const QString tag = QString::number(QCoreApplication::applicationPid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::PrintProxy proxy(0, -1, c.fault);
    ASSERT_TRUE(proxy.ok());
    qputenv("CUPS_SERVER", proxy.server().toUtf8());
    print::Destination letter;
    letter.queue = queue;
    const QString job = QStringLiteral("handover-%1-%2").arg(tag).arg(&c - cases);
    print::QtPrinter printer(job, letter);
    printer.printAt(1701, 1701, "送货单");
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(printer.endDoc(), c.handedOver) << printer.lastError().toStdString();
    EXPECT_EQ(printer.mayPrintAnyway(), c.mayPrint);
    EXPECT_TRUE(printer.lastError().contains(c.said)) << printer.lastError().toStdString();
    EXPECT_EQ(proxy.failed(), 1) << "the request carrying the document failed";
    std::cout << "[ handed over ] " << c.what << ": told in " << took.elapsed() << " ms" << std::endl;
    if (!c.handedOver && !c.mayPrint) {
      EXPECT_FALSE(jobsIn(queue).contains(job)) << "a job without its document was left:\n" << jobsIn(queue).toStdString();
    }
  }
}

}  // namespace
