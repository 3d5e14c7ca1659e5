// A delivery note printed on the printer the desktop's settings name, as a shop sets them: the
// user's options choosing another paper of a queue (a size of the user's own among them, and one
// the printer cannot take), a queue whose own default paper is a size of its own, an
// options file that names a queue without making it the default, a stopped queue, one that
// rejects jobs, one that holds every job, one whose default orientation is landscape, one whose printer fails or cancels the
// job, the print service out of reach, slow, or no longer answering, and the request that carries
// the note cut or its answer lost. Each case is measured on the paper that comes out (or told why
// none did), and the window is watched while it prints.
//
// The print system reads the user's home folder and the print server's address once per process
// and keeps them, so each case runs in a process of its own: this program started again for that
// one case, with the case's home folder and variables. Needs ./test's print queues.
#include <QDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "platform/appfolder.h"
#include "platform/print/qtprinter.h"
#include "support/paper_queues.h"
#include "support/pause_watch.h"
#include "support/print_proxy.h"

using namespace note_testing;
using namespace testing_support;

namespace {

constexpr char kCaseVariable[] = "LEDGER_PRINTER_CASE";
const QString kTitle = QStringLiteral("设置送货单");
const QString kPrintAsked = QStringLiteral("是否确认打印？");
const QString kNotPrinted = QStringLiteral("打印没有完成，送货单没有保存，库存没有改变。\n");

struct Case {
  const char* name;
  // In each text, {letter}, {stopped} and the like stand for the run's queues, {number} for the
  // note's number.
  const char* userOptions;    // ~/.cups/lpoptions of the case's home folder ("": none)
  const char* systemOptions;  // lpoptions of the system's options folder ("": none)
  const char* lpdest;         // nullptr: LPDEST unset
  // The print server's address: the run's scheduler, a socket that does not exist, a server
  // that takes the connection and never answers (a print server that hangs), or the scheduler
  // behind a proxy that holds each answer back (proxyDelayMs) and passes none on after
  // proxyAnswers of them (-1: all).
  enum Service { up, gone, silent, proxied } service;
  // To the question asked after the print's own, when one is: whether to send the job to a
  // stopped printer, or whether the note came out.
  ui::Answer laterAnswer;
  // What comes of it: the paper on the Letter queue (generic driver: 12 points unprintable at
  // every edge), "file" for an A4 PDF in prints/, or "" for nothing printed.
  const char* paper;
  const char* queue;  // where it comes out, or waits
  const char* told;   // after the print question, in order ({file}: the PDF written)
  bool saved;
  int proxyDelayMs = 0;
  int proxyAnswers = -1;
  DocumentFault proxyDocument = {};  // what the proxy does to the request carrying the note
  const char* asked = "";  // whether the note came out, asked after the print's own question
  int silences = 1;        // how many answers at the most are waited for in vain, each for 10 s
  // Whether the note came out is asked in the real message box, an Enter pressed 0.15 s after
  // it shows (it stays up), Alt with the answer's letter after its first second.
  bool askedOnScreen = false;
};

const char kNotAnswering[] = "打印服务没有应答（10 秒内没有回答），打印内容没有送出";
const char kCameOutAsked[] =
    "打印服务没有应答（10 秒内没有回答），之后也问不到打印服务，无法确认打印机 {letter} 是否收到了打印内容，"
    "请看它是否打印出来。\n送货单 №{number}打印出来了吗？\n"
    "打印出来了按“是”，送货单保存为已打印；没有打印出来按“否”，送货单不保存，留在单上。";
const char kVoidIfItComesOut[] = "如果打印机之后仍打印出送货单 №{number}（客户：星河五金，第一项：A01 螺丝），那张作废，请丢掉。";

const Case kCases[] = {
    {"the user's A4 on the Letter queue", "Default {letter} PageSize=A4\n", "", nullptr, Case::up,
     ui::Answer::No, "A4", "{letter}", "", true},
    {"the user's Legal on the Letter queue", "Default {letter} PageSize=Legal\n", "", nullptr,
     Case::up, ui::Answer::No, "Legal", "{letter}", "", true},
    {"the user's Legal as media on the Letter queue", "Default {letter} media=Legal\n", "",
     nullptr, Case::up, ui::Answer::No, "Legal", "{letter}", "", true},
    {"the user's Legal on an instance of the Letter queue", "Default {letter}/shop PageSize=Legal\n",
     "", nullptr, Case::up, ui::Answer::No, "Legal", "{letter}", "", true},
    {"a Dest line without Default, LPDEST naming its queue", "Dest {letter} PageSize=A4\n", "",
     "{letter}", Case::up, ui::Answer::No, "A4", "{letter}", "", true},
    {"a Dest line without Default, the default from the system's options",
     "Dest {letter} PageSize=Legal\n", "Default {letter}\n", nullptr, Case::up, ui::Answer::No,
     "Legal", "{letter}", "", true},
    {"a Dest line without Default, no default anywhere", "Dest {letter} PageSize=A4\n", "",
     nullptr, Case::up, ui::Answer::No, "", "",
     "系统中有打印机，但找不到默认打印机，请在系统的打印机设置中选定一台（No default destination.）",
     false},
    {"a stopped queue, the job not sent", "", "", "{stopped}", Case::up, ui::Answer::No, "", "{stopped}",
     "打印机 {stopped} 已停止（卡纸，等待处理），打印内容没有送出", false},
    {"a stopped queue, the job sent to wait", "", "", "{stopped}", Case::up, ui::Answer::Yes,
     "Letter", "{stopped}", "", true},
    // A queue that holds every job until it is released (its default hold until "indefinite"):
    // the note, booked, waits there, told as held, never as on its way to the paper; its job is
    // followed on, and a cancel at the queue told later.
    {"a queue that holds every job", "", "", "{held}", Case::up, ui::Answer::No, "", "{held}",
     "打印内容在打印机 {held} 的队列中被暂缓打印（job-hold-until-specified，暂缓到 indefinite）："
     "它在队列中等待，放行后才会打印出来。送货单已保存。",
     true},
    {"a queue that rejects jobs", "", "", "{rejecting}", Case::up, ui::Answer::No, "", "{rejecting}",
     "打印机 {rejecting} 未能接收打印文档："
     "打印机现在不接受打印任务（已被设为拒绝接收），请在打印机设置中让它接受任务（停用，等待维修）",
     false},
    {"the print service out of reach", "", "", "{letter}", Case::gone, ui::Answer::No, "file", "",
     "打印服务没有运行或连接不上，打印内容已保存为文件：\n{file}", true},
    {"the print service not answering", "", "", "{letter}", Case::silent, ui::Answer::No, "", "",
     kNotAnswering, false},
    {"the user's size of their own on a printer of any size", "Default {custom} PageSize=Custom.241x140mm\n",
     "", nullptr, Case::up, ui::Answer::No, "241x140mm", "{custom}", "", true},
    {"a desktop's custom media on a printer of any size",
     "Default {custom} media=custom_241x140mm_241x140mm\n", "", nullptr, Case::up, ui::Answer::No,
     "241x140mm", "{custom}", "", true},
    // The queue's own default paper a size of one's own, as the system's printer settings set it
    // (nothing in the user's settings), in millimetres and in inches.
    {"a queue whose own default paper is 241 x 140 mm of its own", "", "", "{custom241}", Case::up,
     ui::Answer::No, "241x140mm", "{custom241}", "", true},
    {"a queue whose own default paper is 9.5 x 5.5 in of its own", "", "", "{custom95}", Case::up,
     ui::Answer::No, "9.5x5.5in", "{custom95}", "", true},
    // A paper the printer cannot take: its default paper, and the user told of both.
    {"a size of the user's own beyond the printer's largest", "Default {custom} PageSize=Custom.400x140mm\n",
     "", nullptr, Case::up, ui::Answer::No, "Letter", "{custom}",
     "打印机 {custom} 不能使用设定的纸张 400 × 140 毫米，打印内容打印在了它的默认纸张 Letter（215.9 × 279.4 毫米）上。"
     "送货单已保存。",
     true},
    {"a size of the user's own on a printer that takes none", "Default {letter} PageSize=Custom.241x140mm\n",
     "", nullptr, Case::up, ui::Answer::No, "Letter", "{letter}",
     "打印机 {letter} 不能使用设定的纸张 241 × 140 毫米，打印内容打印在了它的默认纸张 Letter（215.9 × 279.4 毫米）上。"
     "送货单已保存。",
     true},
    {"a queue whose default orientation is landscape", "", "", "{landscape}", Case::up, ui::Answer::No,
     "Letter", "{landscape}", "", true},
    {"a printer that fails the job after taking it", "", "", "{failing}", Case::up, ui::Answer::No, "",
     "{failing}",
     "打印机 {failing} 已停止（打印头过热（测试的打印机））：打印内容在它的队列中等待，打印机恢复后会打印出来。"
     "送货单已保存。",
     true},
    {"a print server that answers after 3.5 s", "", "", "{letter}", Case::proxied, ui::Answer::No,
     "Letter", "{letter}", "", true, 3500},
    {"a print server that stops answering after the first answer", "", "", "{letter}", Case::proxied,
     ui::Answer::No, "", "", kNotAnswering, false, 0, 1},
    {"a print server that stops answering before the job", "", "", "{letter}", Case::proxied,
     ui::Answer::No, "", "", kNotAnswering, false, 0, 3},
    // A printer whose backend cancels the job it took (CUPS's "cancel job"): told with its reason;
    // the note, saved, is printed again with 重打.
    {"a printer that cancels the job after taking it", "", "", "{canceling}", Case::up, ui::Answer::No, "",
     "{canceling}",
     "打印机 {canceling} 取消了这份打印内容（纸张用完，取消打印（测试的打印机）），没有打印出来，"
     "请检查打印机后重新打印。送货单已保存，可以用重打再打印。",
     true},
    // The request that carries the note, cut: the job without it is taken away, nothing saved.
    {"the note's request cut after 4 KB", "", "", "{letter}", Case::proxied, ui::Answer::No, "", "{letter}",
     "打印机 {letter} 没有收到完整的打印内容（与打印服务的连接中断），不会打印出来", false, 0, -1,
     {DocumentFault::cut, 4096}, "", 0},
    // Cut, and the service gone after: the note cannot print, and nobody is asked (a Yes, pressed
    // at once, would book it); its job stays without it.
    {"the note's request cut after 4 KB, the service gone", "", "", "{letter}", Case::proxied, ui::Answer::Yes, "",
     "{letter}",
     "打印机 {letter} 没有收到完整的打印内容（与打印服务的连接中断），不会打印出来；之后也连不上打印服务，"
     "没能取消这份打印任务\n如果打印机之后仍打印出送货单 №{number}（客户：星河五金，第一项：A01 螺丝），那张作废，请丢掉。",
     false, 0, -1, {DocumentFault::cut, 4096, DocumentFault::refusing}, "", 0},
    // The job gets the note late, after it was found without it: the cancel refused, the job,
    // asked again, prints it, and it is saved.
    {"the note taken late, its job's cancel refused", "", "", "{letter}", Case::proxied, ui::Answer::No, "Letter",
     "{letter}", "", true, 0, -1, {DocumentFault::late}},
    // Its answer lost: the job, asked about afresh, has the note; it is saved as printed.
    {"the note's answer lost, the job asked about", "", "", "{letter}", Case::proxied, ui::Answer::No,
     "Letter", "{letter}", "", true, 0, -1, {DocumentFault::lose}},
    // Its answer lost, and the service gone or hanging after: the user says whether it came out.
    {"the note's answer lost, the service gone, the note came out", "", "", "{letter}", Case::proxied,
     ui::Answer::Yes, "Letter", "{letter}", "", true, 0, -1,
     {DocumentFault::lose, 0, DocumentFault::refusing}, kCameOutAsked, 1, true},
    {"the note's answer lost, the service gone, the note did not come out", "", "", "{letter}",
     Case::proxied, ui::Answer::No, "Letter", "{letter}", kVoidIfItComesOut, false, 0, -1,
     {DocumentFault::lose, 0, DocumentFault::refusing}, kCameOutAsked},
    {"a print server that stops answering once it has the note", "", "", "{letter}", Case::proxied,
     ui::Answer::No, "Letter", "{letter}", kVoidIfItComesOut, false, 0, -1,
     {DocumentFault::lose, 0, DocumentFault::silent}, kCameOutAsked, 2},
};

QString withQueues(QString text) {
  return text.replace("{letter}", qEnvironmentVariable("LEDGER_LETTER_QUEUE"))
      .replace("{custom}", qEnvironmentVariable("LEDGER_CUSTOM_QUEUE"))
      .replace("{custom241}", qEnvironmentVariable("LEDGER_CUSTOM241_QUEUE"))
      .replace("{custom95}", qEnvironmentVariable("LEDGER_CUSTOM95_QUEUE"))
      .replace("{landscape}", qEnvironmentVariable("LEDGER_LANDSCAPE_QUEUE"))
      .replace("{failing}", qEnvironmentVariable("LEDGER_FAILING_QUEUE"))
      .replace("{canceling}", qEnvironmentVariable("LEDGER_CANCELING_QUEUE"))
      .replace("{stopped}", qEnvironmentVariable("LEDGER_STOPPED_QUEUE"))
      .replace("{rejecting}", qEnvironmentVariable("LEDGER_REJECTING_QUEUE"))
      .replace("{held}", qEnvironmentVariable("LEDGER_HELD_QUEUE"));
}

bool haveQueues() {
  return !qEnvironmentVariableIsEmpty("LEDGER_PDF_OUT") &&
         !qEnvironmentVariableIsEmpty("LEDGER_STOPPED_QUEUE") &&
         !qEnvironmentVariableIsEmpty("LEDGER_REJECTING_QUEUE") && !qEnvironmentVariableIsEmpty("LEDGER_HELD_QUEUE") &&
         !qEnvironmentVariableIsEmpty("LEDGER_FAILING_QUEUE") &&
         !qEnvironmentVariableIsEmpty("LEDGER_CANCELING_QUEUE") &&
         !qEnvironmentVariableIsEmpty("LEDGER_CUSTOM241_QUEUE") && !qEnvironmentVariableIsEmpty("LEDGER_CUSTOM95_QUEUE");
}

// The generic driver's papers, 12 points unprintable at every edge; the printer of any size's
// own sizes (scripts/custom-size.ppd: printable from 5 mm left, 4 mm top, 6 mm right, 3 mm
// bottom), and its Letter, 18 points in from every edge.
PaperQueue letterDriverQueue(const QString& queue, const QString& paper) {
  const QString folder = QDir(qEnvironmentVariable("LEDGER_PDF_OUT")).filePath(queue);
  const QMarginsF own(5 * kPointsPerMm, 4 * kPointsPerMm, 6 * kPointsPerMm, 3 * kPointsPerMm);
  if (paper == "241x140mm") {
    return {queue + " on " + paper, queue, {241 * kPointsPerMm, 140 * kPointsPerMm}, own, folder, false};
  }
  if (paper == "9.5x5.5in") return {queue + " on " + paper, queue, {9.5 * 72, 5.5 * 72}, own, folder, false};
  const QSizeF size = paper == "A4" ? QSizeF(595, 842) : paper == "Legal" ? QSizeF(612, 1008) : QSizeF(612, 792);
  const double in = queue == qEnvironmentVariable("LEDGER_CUSTOM_QUEUE") ? 18 : 12;
  return {queue + " on " + paper, queue, size, {in, in, in, in}, folder, false};
}

// A print command sent to the scheduler itself, not to the case's print server (which may be gone).
void toScheduler(QProcess& command) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("CUPS_SERVER");
  command.setProcessEnvironment(env);
}

QStringList queuedJobs(const QString& queue) {
  QProcess lpstat;
  toScheduler(lpstat);
  lpstat.start("lpstat", {"-o", queue});
  lpstat.waitForFinished(30000);
  return QString::fromUtf8(lpstat.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The ids of the jobs `queuedJobs` lists.
QStringList jobIds(const QStringList& jobs) {
  QStringList ids;
  for (const QString& line : jobs) ids << line.section(' ', 0, 0);
  return ids;
}

// How many of the jobs in `queue` now were not there `before` (a job of an earlier case that
// ends meanwhile is not counted either way).
int newJobs(const QString& queue, const QStringList& before) {
  int n = 0;
  for (const QString& id : jobIds(queuedJobs(queue))) n += !before.contains(id);
  return n;
}

// Every job of `queue` taken away: a job left standing would be counted by the next case, or by
// the run beside this one on the same queue.
void cancelAll(const QString& queue) {
  QProcess cancel;
  toScheduler(cancel);
  cancel.start("cancel", {"-a", queue});
  cancel.waitForFinished(30000);
}

// Whether the stopped queue, holding one job more than `jobsBefore`, was started again.
bool startedAgain(const QString& queue, int jobsBefore) {
  EXPECT_EQ(int(queuedJobs(queue).size()), jobsBefore + 1) << "the job waits in its queue";
  return QProcess::execute("cupsenable", {queue}) == 0;
}

class PrinterSettingsTest : public NoteFormTest {};

// Each case in a process of its own (see the top of this file).
TEST_F(PrinterSettingsTest, EachDesktopSettingPrintsAsTheDesktopSays) {
  if (!haveQueues()) GTEST_SKIP() << "no print queues (./test sets them up)";
  // LEDGER_PRINTER_CASES, when set, runs only the cases whose names hold it.
  const QString only = qEnvironmentVariable("LEDGER_PRINTER_CASES");
  for (const Case& c : kCases) {
    if (!QString(c.name).contains(only)) continue;
    SCOPED_TRACE(c.name);
    QTemporaryDir place;
    ASSERT_TRUE(QDir().mkpath(place.filePath("home/.cups")) && QDir().mkpath(place.filePath("system")));
    auto write = [](const QString& path, const QString& text) {
      QFile f(path);
      return text.isEmpty() || (f.open(QIODevice::WriteOnly) && f.write(withQueues(text).toUtf8()) >= 0);
    };
    ASSERT_TRUE(write(place.filePath("home/.cups/lpoptions"), c.userOptions));
    ASSERT_TRUE(write(place.filePath("system/lpoptions"), c.systemOptions));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kCaseVariable, c.name);
    env.insert("HOME", place.filePath("home"));
    env.insert("CUPS_SERVERROOT", place.filePath("system"));  // the system's options file
    env.insert("LC_MESSAGES", "C");  // the print system's own words in English
    env.remove("PRINTER");
    if (c.lpdest) env.insert("LPDEST", withQueues(c.lpdest)); else env.remove("LPDEST");
    if (c.service == Case::gone) env.insert("CUPS_SERVER", place.filePath("no-print-service.sock"));
    // A socket that listens and is never read: the system takes the connections, nothing answers.
    struct Silent {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      ~Silent() { close(fd); }
    } silent;
    std::unique_ptr<PrintProxy> proxy;
    if (c.service == Case::proxied) {
      proxy = std::make_unique<PrintProxy>(c.proxyDelayMs, c.proxyAnswers, c.proxyDocument);
      ASSERT_TRUE(proxy->ok());
      env.insert("CUPS_SERVER", proxy->server());
    }
    if (c.service == Case::silent) {
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t size = sizeof at;
      ASSERT_TRUE(bind(silent.fd, reinterpret_cast<sockaddr*>(&at), size) == 0 && listen(silent.fd, 16) == 0 &&
                  getsockname(silent.fd, reinterpret_cast<sockaddr*>(&at), &size) == 0);
      env.insert("CUPS_SERVER", QString("127.0.0.1:%1").arg(ntohs(at.sin_port)));
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PrinterSettingsTest.OneCaseInAProcessOfItsOwn"});
    ASSERT_TRUE(child.waitForFinished(240000));
    // How long the print took is judged in the child (the print alone, not the process's start).
    if (proxy) std::cout << "[ proxy ] " << c.name << ": " << proxy->answered() << " answers passed on" << std::endl;
    if (c.proxyDocument.kind != DocumentFault::none) {
      EXPECT_EQ(proxy->failed(), 1) << "the request carrying the note failed once";
    }
    if (QString(c.queue) == "{failing}") {
      // The job waits in the stopped queue: taken away, and the queue started again.
      QProcess::execute("cancel", {"-a", withQueues(c.queue)});
      QProcess::execute("cupsenable", {withQueues(c.queue)});
    }
    // A job the held queue still holds (the case failed before it canceled it) taken away.
    if (QString(c.queue) == "{held}") cancelAll(withQueues(c.queue));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    for (const QString& line : out.split('\n')) {
      if (line.startsWith("[ on paper ]") || line.startsWith("[ told ]") || line.startsWith("[ window ]"))
        std::cout << line.toStdString() << std::endl;
    }
  }
}

TEST_F(PrinterSettingsTest, OneCaseInAProcessOfItsOwn) {
  const QString name = qEnvironmentVariable(kCaseVariable);
  if (name.isEmpty()) GTEST_SKIP() << "runs as a case of EachDesktopSettingPrintsAsTheDesktopSays";
  const Case* found = nullptr;
  for (const Case& c : kCases) {
    if (name == c.name) found = &c;
  }
  ASSERT_TRUE(found) << name.toStdString();
  const Case& c = *found;
  const QString paper = c.paper;
  const QString queue = withQueues(c.queue);
  if (!c.saved && paper.isEmpty() && QString(c.told).contains("找不到默认打印机")) {
    // The print server's own default would be found first.
    QProcess lpstat;
    lpstat.start("lpstat", {"-d"});
    lpstat.waitForFinished(30000);
    if (!lpstat.readAllStandardOutput().startsWith("no system default"))
      GTEST_SKIP() << "the print server has a default printer of its own";
  }
  const PaperQueue q = letterDriverQueue(queue, paper);
  const QStringList before = queue.isEmpty() ? QStringList() : paperFilesIn(q);
  const QStringList jobIdsBefore = queue.isEmpty() ? QStringList() : jobIds(queuedJobs(queue));
  const int jobsBefore = int(jobIdsBefore.size());

  // The note printed on the recording printer and on the default printer as the system finds it.
  QSizeF laidOut;
  jobs_.alsoPrintOn([&laidOut](const QString&) {
    auto real = std::make_unique<print::QtPrinter>(kTitle, print::defaultDestination());
    laidOut = real->printableArea();
    return real;
  });
  // Asked on screen: the question in the real message box, the keys sent to it.
  struct OnScreen : ui::ScriptedPrompts {
    ui::ScriptedPrompts& scripted;
    QStringList answeredBy;  // keys that answered it before its first second was over
    explicit OnScreen(ui::ScriptedPrompts& s) : scripted(s) {}
    ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                       ui::Answer defaultButton) override {
      if (!text.contains("打印出来了吗")) return scripted.message(text, title, icon, buttons, defaultButton);
      scripted.asked.push_back({Asked::Message, text, title, icon, buttons, defaultButton});
      const ui::Answer wanted = scripted.answers.empty() ? defaultButton : scripted.answers.front();
      if (!scripted.answers.empty()) scripted.answers.pop_front();
      QObject question;  // its timers go with it
      QTimer::singleShot(150, &question, [this] {
        if (QWidget* box = QApplication::activeModalWidget()) {
          QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
          if (QApplication::activeModalWidget() != box) answeredBy << "Enter at 0.15 s";
        }
      });
      QTimer press;
      QObject::connect(&press, &QTimer::timeout, &question, [wanted] {
        if (QWidget* box = QApplication::activeModalWidget()) {
          QTest::keyClick(box->focusWidget() ? box->focusWidget() : box,
                          wanted == ui::Answer::Yes ? Qt::Key_Y : Qt::Key_N, Qt::AltModifier);
        }
      });
      QTimer::singleShot(1500, &question, [&press] { press.start(500); });
      return ui::QtPrompts().message(text, title, icon, buttons, defaultButton);
    }
  };
  std::optional<OnScreen> onScreen;
  if (c.askedOnScreen) onScreen.emplace(prompts_);
  notes::Stjyx2& f = ui::form<notes::Stjyx2>();
  f.show();
  f.setText("Text29", "星河");
  click(f, "Command5");
  pickInto(f, "Command1", "A01");
  f.setText("Text9", "12");
  click(f, "Option3");
  prompts_.answer(ui::Answer::Yes).answer(c.laterAnswer);
  const QString number = f.text("Text42");
  // The window's thread answers while the note prints: a timer of it goes on firing.
  PauseWatch still;
  QElapsedTimer printing;
  printing.start();
  click(f, "Command16");
  still.stop();
  const qint64 longestStill = still.longest();
  std::cout << "[ window ] " << c.name << ": printed in " << printing.elapsed() << " ms, the window still at most "
            << longestStill << " ms" << std::endl;
  // A print service that stops answering fails the print after the silences the case has, each
  // waited for kAnswerWithinMs: within one more such wait of them (a wait too many, or libcups's
  // own minute for an answer, crosses it).
  const bool silences = c.service == Case::silent || c.proxyAnswers >= 0 || c.proxyDocument.kind != DocumentFault::none;
  if (silences) {
    EXPECT_LT(printing.elapsed(), (c.silences + 1) * qint64(print::kAnswerWithinMs));
  }
  // A print service asked on the window's thread would hold it for a whole answer: the proxy's
  // delay, or a silence. Drawing the note (its fonts loaded the first time) holds the window a
  // moment, longer on a busy machine, but not that long.
  const qint64 wholeAnswer =
      std::max<qint64>(c.service == Case::proxied ? c.proxyDelayMs : 0,
                       silences && c.silences > 0 ? print::kAnswerWithinMs : 0);
  if (wholeAnswer > 0) {
    EXPECT_LT(longestStill, wholeAnswer) << "the window's thread waited for the print service";
  }
  const std::vector<print::PrintOp> ops = lastJob().ops;

  // What the user was asked and told.
  std::vector<QString> told = prompts_.messages();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), kPrintAsked);
  told.erase(told.begin());
  const QStringList written = QDir(platform::appFile("prints")).entryList({"*.pdf"});
  const QString file = written.isEmpty() ? QString() : QDir(platform::appFile("prints")).filePath(written.first());
  std::vector<QString> expected;
  if (QString(c.queue) == "{stopped}") {
    expected.push_back(withQueues("打印机 {stopped} 已停止（卡纸，等待处理），现在不会打印。\n"
                                  "是否仍把打印内容送进它的队列，等打印机恢复后再打印？"));
  }
  if (*c.asked) expected.push_back(withQueues(c.asked).replace("{number}", number));
  if (*c.told) {
    expected.push_back((c.saved ? QString() : kNotPrinted) +
                       withQueues(c.told).replace("{file}", QDir::toNativeSeparators(file)).replace("{number}", number));
  }
  const QString separator = QStringLiteral("\n---\n");
  const QString toldText = QStringList(told.begin(), told.end()).join(separator);
  const QString expectedText = QStringList(expected.begin(), expected.end()).join(separator);
  if (c.proxyAnswers >= 0) {
    EXPECT_TRUE(toldText.startsWith(expectedText)) << toldText.toStdString();
  } else {
    EXPECT_EQ(toldText.toStdString(), expectedText.toStdString());
  }
  for (QString t : told) std::cout << "[ told ] " << c.name << ": " << t.replace('\n', "\\n").toStdString() << std::endl;
  if (onScreen) {
    EXPECT_TRUE(onScreen->answeredBy.isEmpty()) << onScreen->answeredBy.join(", ").toStdString();
    for (const ui::ScriptedPrompts::Asked& a : prompts_.asked) {
      if (a.text.contains("打印出来了吗")) {
        EXPECT_EQ(a.buttons, ui::Buttons::GuardedYesNo);
      }
    }
  }
  EXPECT_EQ(count("ckb") > 1, c.saved) << "the note saved";
  EXPECT_EQ(stockOf("A01"), c.saved ? "88" : "100");
  EXPECT_EQ(written.size(), paper == "file" ? 1 : 0) << "files in prints/";

  constexpr double kTolerance = 0.05 * kPointsPerMm;
  if (paper == "file") {
    const PdfMarks marks = pdfMarks(file, 1);
    ASSERT_TRUE(marks.read) << file.toStdString();
    EXPECT_NEAR(marks.page.width(), 595.28, 0.5);  // A4, all of it printable
    EXPECT_NEAR(marks.page.height(), 841.89, 0.5);
    const Placement placed = placement(ops, marks, kTolerance, {}, marks.page);
    EXPECT_TRUE(placed.wrong.isEmpty()) << placed.wrong.join("\n").toStdString();
    std::cout << "[ on paper ] " << c.name << ": laid out " << laidOut.width() / 20 / kPointsPerMm
              << " x " << laidOut.height() / 20 / kPointsPerMm << " mm printable; " << placed.checked
              << " items, largest deviation " << placed.largest / kPointsPerMm << " mm" << std::endl;
  } else if (paper.isEmpty()) {
    // Nothing was handed to the queue (a job without its note taken away), or (a note saved) its
    // job waits there, or was dropped.
    // A job whose note was cut, the service gone after, stays without it: taken away here.
    const bool standing = c.proxyDocument.kind == DocumentFault::cut && c.proxyDocument.after != DocumentFault::answering;
    const int jobs = queue.isEmpty() ? 0 : newJobs(queue, jobIdsBefore);
    const bool waits = c.saved && (QString(c.queue) == "{failing}" || QString(c.queue) == "{held}");
    EXPECT_EQ(jobs, (waits ? 1 : 0) + (standing ? 1 : 0));
    if (standing) cancelAll(queue);
    if (QString(c.queue) == "{held}" && jobs == 1) {
      // The held job is followed on as long as the program runs: canceled at the queue, that is
      // told, naming the note and 重打, and the note stays booked.
      QStringList held = jobIds(queuedJobs(queue));
      for (const QString& id : jobIdsBefore) held.removeAll(id);
      ASSERT_EQ(held.size(), 1);
      QProcess cancel;
      toScheduler(cancel);
      cancel.start("cancel", {held.front()});
      ASSERT_TRUE(cancel.waitForFinished(30000) && cancel.exitCode() == 0) << held.front().toStdString();
      EXPECT_EQ(toldCanceled(queue, number), 1) << prompts_.messages().back().toStdString();
      EXPECT_EQ(stockOf("A01"), "88") << "the note stays booked";
      EXPECT_TRUE(notes::PrintJournal::records().empty()) << "its record kept after it was told";
    }
    if (jobs == 0) std::cout << "[ on paper ] " << c.name << ": nothing printed" << std::endl;
  } else if (queue == qEnvironmentVariable("LEDGER_STOPPED_QUEUE") && !startedAgain(queue, jobsBefore)) {
    // Where the queue cannot be started again (no right to), the waiting job is taken away.
    cancelAll(queue);
    std::cout << "[ on paper ] " << c.name << ": the job waits in " << queue.toStdString() << std::endl;
  } else {
    // The job comes out on the paper laid out (a stopped queue once started again, and stopped
    // once more for the next case).
    struct StopAgain {
      QString queue;
      ~StopAgain() {
        if (queue == qEnvironmentVariable("LEDGER_STOPPED_QUEUE"))
          QProcess::execute("cupsdisable", {"-r", "卡纸，等待处理", queue});
      }
    } stopAgain{queue};
    EXPECT_NEAR(laidOut.width(), q.printable().width(), 1);
    EXPECT_NEAR(laidOut.height(), q.printable().height(), 1);
    const QString pdf = waitForPaper(q, before, kTitle);
    ASSERT_FALSE(pdf.isEmpty()) << "no file of the note came out of " << queue.toStdString();
    keepPdf(pdf, QString("settings-%1").arg(&c - kCases));
    const OnPaper on = measureOnPaper(q, pdf, ops, kTolerance);
    tellLargestDeviation(QString::fromUtf8(c.name) + QString(", laid out %1 x %2 mm printable")
                                                         .arg(laidOut.width() / 20 / kPointsPerMm, 0, 'f', 1)
                                                         .arg(laidOut.height() / 20 / kPointsPerMm, 0, 'f', 1),
                         q, on);
    ASSERT_EQ(on.sheets.size(), 1u) << pdf.toStdString();
    EXPECT_NEAR(on.sheets[0].width(), q.paper.width(), 0.01);
    EXPECT_NEAR(on.sheets[0].height(), q.paper.height(), 0.01);
    EXPECT_GT(on.placed.checked, 20);
    EXPECT_TRUE(on.placed.wrong.isEmpty()) << pdf.toStdString() << "\n" << on.placed.wrong.join("\n").toStdString();
  }
}

}  // namespace
