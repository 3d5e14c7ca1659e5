// A delivery note whose print the end of the program left unsettled, and a job the printer
// cancels long after taking it. The note is printed on a real print queue behind the tests' proxy
// (support/print_proxy.h), which loses the answer to the request that carries the note and then
// refuses every connection (the note form asks whether the note came out) or goes silent (the form
// waits for the answer); the program is killed at that question or during that wait, each in a
// process of its own (this program started again for that one case, as a power cut would end it).
// Then a start, with the print service back or not: the note is booked and told, or dropped and
// told, and its number is never offered again once booked. A printer that cancels the job 8 s
// after taking it is told as soon as that is known, while the program runs, or at the next start
// when the program ended before. Needs ./test's print queues.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <unistd.h>

#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/job_follower.h"
#include "notes/print_journal.h"
#include "notes/print_settling.h"
#include "platform/appfolder.h"
#include "platform/print/qtprinter.h"
#include "support/print_proxy.h"

using namespace note_testing;
using namespace testing_support;

namespace {

constexpr char kCaseVariable[] = "LEDGER_LEFT_OPEN_CASE";
constexpr char kFolderVariable[] = "LEDGER_LEFT_OPEN_FOLDER";
const QString kCameOut = QStringLiteral("打印出来了吗");

struct Case {
  const char* name;
  const char* queueVariable;       // where the note goes
  DocumentFault::After afterLoss;  // refusing: killed at the question; silent: during the wait
  bool serviceAtStart;             // whether the start can ask the print service
  ui::Answer cameOut;              // the user's answer at the start, where asked
  bool booked;
  const char* told;  // in what the start says ({n} the note's number, {queue} its queue)
};

const Case kCases[] = {
    {"killed at the question, the note printed", "LEDGER_LETTER_QUEUE", DocumentFault::refusing, true,
     ui::Answer::No, true, "上次打印的送货单 №{n}已打印出来，现已保存为已打印，库存已随之改变。"},
    {"killed during the wait, the note printed", "LEDGER_LETTER_QUEUE", DocumentFault::silent, true,
     ui::Answer::No, true, "上次打印的送货单 №{n}已打印出来，现已保存为已打印，库存已随之改变。"},
    {"killed at the question, the printer canceled the note", "LEDGER_CANCELING_QUEUE",
     DocumentFault::refusing, true, ui::Answer::Yes, false,
     "上次打印的送货单 №{n}没有打印出来（打印机 {queue} 取消了它"},
    {"killed at the question, the service gone at the start, the note came out", "LEDGER_LETTER_QUEUE",
     DocumentFault::refusing, false, ui::Answer::Yes, true,
     "上次打印的送货单 №{n}已打印出来，现已保存为已打印，库存已随之改变。"},
    {"killed at the question, the service gone at the start, the note did not come out",
     "LEDGER_LETTER_QUEUE", DocumentFault::refusing, false, ui::Answer::No, false,
     "上次打印的送货单 №{n}没有保存，库存没有改变。如果打印机之后仍打印出送货单 №{n}（客户：星河五金，第一项：A01 螺丝），那张作废，请丢掉。"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool haveQueues() {
  return !qEnvironmentVariableIsEmpty("LEDGER_LETTER_QUEUE") &&
         !qEnvironmentVariableIsEmpty("LEDGER_CANCELING_QUEUE") &&
         !qEnvironmentVariableIsEmpty("LEDGER_LATE_CANCELING_QUEUE");
}

// The prompts of a program killed at the question whether the note came out: it ends there, as a
// power cut would end it. Every other question is answered yes.
class KilledAtTheQuestion : public ui::ScriptedPrompts {
 public:
  ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                     ui::Answer defaultButton) override {
    if (text.contains(kCameOut)) ::kill(::getpid(), SIGKILL);
    ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
    return ui::Answer::Yes;
  }
};

class PrintLeftOpenTest : public NoteFormTest {
 protected:
  // This program started again to print one note in the application folder of this test, on
  // `queue`, through `server` ("": the scheduler itself).
  void startChild(QProcess& child, const QString& test, const QString& caseName, const QString& queue,
                  const QString& server) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kCaseVariable, caseName);
    env.insert(kFolderVariable, folder());
    env.insert("LPDEST", queue);
    env.remove("PRINTER");
    if (!server.isEmpty()) env.insert("CUPS_SERVER", server);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PrintLeftOpenTest." + test});
  }
  // In the child: a delivery note of 12 × A01 printed on the real default printer, in the
  // parent's application folder. Its number.
  QString printNote() {
    platform::setAppFolder(qEnvironmentVariable(kFolderVariable));
    jobs_.alsoPrintOn([](const QString& name) {
      return std::make_unique<print::QtPrinter>(name, print::defaultDestination());
    });
    return printTwelveOfA01(shown<notes::Stjyx2>());
  }
  int rowsOf(const QString& number) { return scalar("select count(*) from ckb where shdxtbh = ?", {number}).toInt(); }
  // The number the delivery note form offers now.
  QString offered() {
    notes::Stjyx2& f = shown<notes::Stjyx2>();
    const QString number = f.text("Text42");
    f.unload();
    return number;
  }
};

class KilledAmidAPrint : public PrintLeftOpenTest, public testing::WithParamInterface<Case> {};

TEST_P(KilledAmidAPrint, AStartSettlesTheNote) {
  if (!haveQueues()) GTEST_SKIP() << "no print queues (./test sets them up)";
  const Case& c = GetParam();
  const QString queue = qEnvironmentVariable(c.queueVariable);
  auto proxy = std::make_unique<PrintProxy>(0, -1, DocumentFault{DocumentFault::lose, 0, c.afterLoss});
  ASSERT_TRUE(proxy->ok());
  QProcess child;
  startChild(child, "OneKilledPrint", c.name, queue, proxy->server());
  if (c.afterLoss == DocumentFault::silent) {
    // Killed while it waits for the lost answer, once the record names the job.
    QElapsedTimer waited;
    waited.start();
    auto named = [] {
      const auto records = notes::PrintJournal::records();
      return !records.empty() && records.front().job > 0;
    };
    while (!(proxy->failed() == 1 && named()) && waited.elapsed() < 60000 && child.state() != QProcess::NotRunning) {
      QThread::msleep(50);
    }
    ASSERT_TRUE(named()) << "the record names no job";
    child.kill();
  }
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString out = QString::fromUtf8(child.readAll());
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "not killed:\n" << out.toStdString();
  proxy.reset();

  // What the kill left: the note on record with its job, not in the books.
  const auto records = notes::PrintJournal::records();
  ASSERT_EQ(records.size(), 1u) << out.toStdString();
  const QString number = records.front().number();
  EXPECT_EQ(records.front().stage, notes::PrintRecord::Stage::InDoubt);
  EXPECT_GT(records.front().job, 0);
  EXPECT_EQ(rowsOf(number), 0);
  // A note that printed is settled once its job has ended: one still printing is told as printing.
  if (c.booked && c.serviceAtStart) {
    QElapsedTimer waited;
    waited.start();
    while (print::askJob(records.front().queue, records.front().job, false).kind == print::JobNow::Waiting &&
           waited.elapsed() < 60000) {
      QThread::msleep(200);
    }
  }

  // The start.
  const QByteArray server = qgetenv("CUPS_SERVER");
  if (!c.serviceAtStart) qputenv("CUPS_SERVER", QFile::encodeName(folder() + "/no-print-service.sock"));
  prompts_.answer(c.cameOut);
  const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
  if (server.isNull()) qunsetenv("CUPS_SERVER"); else qputenv("CUPS_SERVER", server);
  const QString told = QString(c.told).replace("{n}", number).replace("{queue}", queue);
  EXPECT_TRUE(settled.message.contains(told)) << settled.message.toStdString();
  const std::vector<QString> asked = prompts_.messages();
  if (c.serviceAtStart) {
    EXPECT_TRUE(asked.empty()) << asked.front().toStdString();
  } else {
    // The note shown, and the user asked.
    ASSERT_EQ(asked.size(), 1u);
    for (const QString& shown : {QString("送货单 №%1打印出来了吗？").arg(number), QString("客户：星河五金"),
                                 QString("1. A01 螺丝 M6 数量 12个")}) {
      EXPECT_TRUE(asked.front().contains(shown)) << asked.front().toStdString();
    }
  }
  EXPECT_EQ(rowsOf(number), c.booked ? 1 : 0);
  EXPECT_EQ(stockOf("A01"), c.booked ? "88" : "100");

  // Settled once: a second start finds nothing more to do, and a booked number is not offered again.
  EXPECT_EQ(notes::settlePrintsLeftOpen().message, "");
  EXPECT_EQ(rowsOf(number), c.booked ? 1 : 0);
  EXPECT_EQ(offered(), QString::number(number.toInt() + (c.booked ? 1 : 0)));
}

INSTANTIATE_TEST_SUITE_P(EachKill, KilledAmidAPrint, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           QString name = QString(info.param.name).replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
                           return name.toStdString();
                         });

// The child of a case above: killed at the question, or by the test during the wait.
TEST_F(PrintLeftOpenTest, OneKilledPrint) {
  if (qEnvironmentVariableIsEmpty(kCaseVariable)) GTEST_SKIP() << "runs as a case of KilledAmidAPrint";
  KilledAtTheQuestion killedThere;
  printNote();
  // Killed before this.
  testing_support::settle();
  FAIL() << "the program was not killed";
}

// The job the printer cancels 8 s after taking it: told as soon as that is known, naming the note
// and 重打, while the note stays booked.
TEST_F(PrintLeftOpenTest, AJobCanceledEightSecondsLaterIsToldAtOnce) {
  if (!haveQueues()) GTEST_SKIP() << "no print queues (./test sets them up)";
  const QString queue = qEnvironmentVariable("LEDGER_LATE_CANCELING_QUEUE");
  const QByteArray lpdest = qgetenv("LPDEST");
  qputenv("LPDEST", queue.toUtf8());
  qputenv(kFolderVariable, QFile::encodeName(folder()));
  prompts_.answer(ui::Answer::Yes);
  const QString number = printNote();
  qputenv("LPDEST", lpdest);
  EXPECT_EQ(rowsOf(number), 1) << "booked as printed";
  const QString canceled = QString("打印机 %1 取消了送货单 №%2的打印内容").arg(queue, number);
  auto told = [&] {
    for (const QString& m : prompts_.messages())
      if (m.contains(canceled) && m.contains("重打")) return true;
    return false;
  };
  EXPECT_FALSE(told()) << "told before the printer canceled it";
  QElapsedTimer waited;
  waited.start();
  while (!told() && waited.elapsed() < 90000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QThread::msleep(20);
  }
  EXPECT_TRUE(told()) << prompts_.messages().back().toStdString();
  EXPECT_TRUE(notes::PrintJournal::records().empty()) << "its record kept after it was told";
  EXPECT_EQ(rowsOf(number), 1);
}

// The same job when the program ended before the printer canceled it: the record stays, and the
// next start hands it to the follower, which tells it.
TEST_F(PrintLeftOpenTest, AJobCanceledAfterTheProgramEndedIsToldAtTheNextStart) {
  if (!haveQueues()) GTEST_SKIP() << "no print queues (./test sets them up)";
  const QString queue = qEnvironmentVariable("LEDGER_LATE_CANCELING_QUEUE");
  QProcess child;
  startChild(child, "OnePrintThenTheEnd", "ended", queue, "");
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString out = QString::fromUtf8(child.readAll());
  ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
  auto records = notes::PrintJournal::records();
  ASSERT_EQ(records.size(), 1u) << out.toStdString();
  const notes::PrintRecord record = records.front();
  EXPECT_EQ(record.stage, notes::PrintRecord::Stage::Booked);
  EXPECT_EQ(rowsOf(record.number()), 1);
  // Until the printer canceled it.
  QElapsedTimer waited;
  waited.start();
  while (print::askJob(queue, record.job, false).kind != print::JobNow::Canceled && waited.elapsed() < 90000) {
    QThread::msleep(500);
  }
  // The start follows the booked note's job without waiting for it; the follower tells.
  EXPECT_EQ(notes::settlePrintsLeftOpen().message, "");
  const QString canceled = QString("打印机 %1 取消了送货单 №%2的打印内容").arg(queue, record.number());
  auto told = [&] {
    for (const QString& m : prompts_.messages())
      if (m.contains(canceled) && m.contains("重打")) return true;
    return false;
  };
  waited.restart();
  while (!told() && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(told()) << (prompts_.messages().empty() ? std::string() : prompts_.messages().back().toStdString());
  EXPECT_TRUE(notes::PrintJournal::records().empty());
  EXPECT_EQ(rowsOf(record.number()), 1);
}

// Its child: the note printed, then the program ends before the printer cancels the job.
TEST_F(PrintLeftOpenTest, OnePrintThenTheEnd) {
  if (qEnvironmentVariableIsEmpty(kCaseVariable)) GTEST_SKIP() << "runs as a case of AJobCanceledAfterTheProgramEnded…";
  prompts_.answer(ui::Answer::Yes);
  printNote();
}

}  // namespace
