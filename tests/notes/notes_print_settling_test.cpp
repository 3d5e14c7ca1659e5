// What a start does with the records of prints left unsettled (notes/print_settling.h) that a
// kill cannot make on its own: records written here as the program writes them, then the start.
// A job the service no longer knows, or whose service cannot be asked, is asked about; a record
// whose job was never made is dropped and told; a number in doubt stays with its note, and a note
// found under its number is compared by what it holds; records that name what no note kind books
// into, and journals that cannot be read, are set aside and kept; booked records hold no start.
// The cases that ask a real print service need ./test's print queues and skip themselves
// without them.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <dlfcn.h>
#include <unistd.h>

#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/job_follower.h"
#include "notes/stockin/rkddy.h"
#include "notes/note_store.h"
#include "notes/paper_notice.h"
#include "notes/print_journal.h"
#include "notes/print_on_record.h"
#include "notes/print_settling.h"
#include "notes/stock_engine.h"
#include "platform/appfolder.h"
#include "platform/numtext.h"
#include "platform/print/cupsjob.h"
#include "support/print_proxy.h"

using namespace note_testing;
using namespace testing_support;

namespace {

// CUPS_SERVER set for as long as it lives.
class ServiceAt {
 public:
  explicit ServiceAt(const QString& server) : was_(qgetenv("CUPS_SERVER")) {
    qputenv("CUPS_SERVER", QFile::encodeName(server));
  }
  ~ServiceAt() {
    if (was_.isNull()) qunsetenv("CUPS_SERVER");
    else qputenv("CUPS_SERVER", was_);
  }

 private:
  QByteArray was_;
};

const QString kJournal = QString::fromLatin1(data::kPrintJournal);

// The program ended (SIGKILL) right after the record file's Nth sync where this is N: this
// program's own fdatasync is found before the system's.
int gEndAtJournalSync = 0;

}  // namespace

extern "C" int fdatasync(int fd) {
  static const auto system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  const int result = system(fd);
  if (gEndAtJournalSync > 0) {
    char target[4096] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QFile::decodeName(QByteArray(target, int(n))).endsWith("/" + kJournal) && --gEndAtJournalSync == 0) {
      ::kill(::getpid(), SIGKILL);
    }
  }
  return result;
}

namespace {

// A void paper is named by what the note has: its customer where it has one, its first line's item
// number and name where they are filled in, each cut to 60 characters; nothing where it has
// neither.
TEST(VoidPaper, IsNamedByWhatTheNoteHas) {
  const auto note = [](const QString& customer, const QString& hh, const QString& name) {
    notes::Note n;
    n.header.customer = customer;
    if (!hh.isNull() || !name.isNull()) {
      notes::NoteLine line;
      line.hh = hh;
      line.nameAndSpecification = name;
      n.lines.push_back(line);
    }
    return n;
  };
  const QString longName(17000, u'张');
  const struct {
    notes::Note note;
    QString marks;
  } cases[] = {
      {note("张三", "A01", "螺丝"), "（客户：张三，第一项：A01 螺丝）"},
      {note("", " A01 ", "螺丝"), "（第一项：A01 螺丝）"},
      {note("张三", "", "手写件"), "（客户：张三，第一项：手写件）"},
      {note("张三", {}, {}), "（客户：张三）"},
      {note(" ", "", ""), ""},
      {note(longName, "A01", longName), "（客户：" + longName.left(59) + "…，第一项：A01 " + longName.left(59) + "…）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marks.left(40).toStdString());
    EXPECT_EQ(notes::voidPaperText(notes::VoidPaper::MayStillComeOut, "送货单 №1", c.note),
              "如果打印机之后仍打印出送货单 №1" + c.marks + "，那张作废，请丢掉。");
    EXPECT_EQ(notes::voidPaperText(notes::VoidPaper::MayHaveComeOut, "送货单 №1", c.note),
              "如果它已打印出来，那张" + c.marks + "作废，请丢掉。");
    EXPECT_EQ(notes::voidPaperText(notes::VoidPaper::CameOut, "送货单 №1", c.note), "这张打印的单据" + c.marks + "作废。");
  }
}

class PrintSettlingTest : public NoteFormTest {
 protected:
  // A delivery note of `qty` × `hh` (0.5 each) for `customer`, under `number`.
  notes::Note deliveryNote(const QString& number, const QString& customer, const QString& hh, int qty) {
    notes::Note note;
    note.header.systemNumber = note.header.number = number;
    note.header.customer = customer;
    note.header.date = QStringLiteral("2026-12-14");
    note.header.state = QStringLiteral("已打印");
    notes::NoteLine line;
    line.hh = hh;
    line.nameAndSpecification = scalar("select pm from kcb where hh = ?", {hh});
    line.unit = scalar("select dw from kcb where hh = ?", {hh});
    line.qty = QString::number(qty);
    line.price = QStringLiteral("0.5");
    line.amount = num::str(qty * 0.5);
    note.lines.push_back(line);
    return note;
  }
  // The record a delivery note form of format two writes before its print.
  notes::PrintRecord record(const notes::Note& note, int job = 0, const QString& queue = {}) {
    notes::PrintRecord r = deliveryRecord(note, notes::stockOut().plan(*db_, note, [](int) { return false; }));
    r.queue = queue;
    r.job = job;
    return r;
  }
  // The record a stock-in note form writes before its print.
  notes::PrintRecord stockInRecord(const notes::Note& note, int job, const QString& queue) {
    notes::PrintRecord r = record(note, job, queue);
    r.noteName = QStringLiteral("入库单");
    r.table = QStringLiteral("rkb");
    r.engine = QStringLiteral("stock-in");
    r.note.header.state = QStringLiteral("入库");
    r.plan = notes::stockIn().plan(*db_, r.note, [](int) { return false; });
    r.queue = queue;
    r.job = job;
    return r;
  }
  void put(const notes::PrintRecord& r) { ASSERT_EQ(notes::PrintJournal::put(r), ""); }
  void book(const notes::Note& note) {
    notes::bookNote(*db_, QStringLiteral("ckb"), notes::stockOut(),
                    notes::stockOut().plan(*db_, note, [](int) { return false; }), note);
  }
  int rowsOf(const QString& number) { return scalar("select count(*) from ckb where shdxtbh = ?", {number}).toInt(); }
  QString customerOf(const QString& number) { return scalar("select khmc from ckb where shdxtbh = ?", {number}); }
  // The number the delivery note form offers now.
  QString offered() {
    notes::Stjyx2& f = shown<notes::Stjyx2>();
    const QString number = f.text("Text42");
    f.unload();
    return number;
  }
  // The files set aside beside the journal.
  QStringList setAside() {
    return QDir(folder()).entryList({kJournal + ".*.bad"}, QDir::Files | QDir::Hidden, QDir::Name);
  }
  static bool haveQueues() { return !qEnvironmentVariableIsEmpty("LEDGER_LETTER_QUEUE"); }
  // A page for the print service, one a printer prints to its end: a file of this test's folder.
  QString pagePdf() {
    const QString path = file("page.pdf");
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(100, 100, "送货单");
    return path;
  }
  // The page handed to `queue` with lp and its `options`: the job's id (0: lp named none).
  int lpJob(const QString& queue, const QStringList& options = {}) {
    QProcess lp;
    lp.start("lp", QStringList{"-d", queue} + options + QStringList{pagePdf()});
    lp.waitForFinished(30000);
    const QRegularExpressionMatch id = QRegularExpression("-(\\d+) ").match(QString::fromUtf8(lp.readAllStandardOutput()));
    return id.hasMatch() ? id.captured(1).toInt() : 0;
  }
};

// What the print service cannot say is asked: a job it no longer knows (its history cleared) like
// one of a service out of reach. The note is shown and the answer decides.
TEST_F(PrintSettlingTest, AJobTheServiceNoLongerKnowsIsAskedAbout) {
  if (!haveQueues()) GTEST_SKIP() << "no print queues (./test sets them up)";
  const QString queue = qEnvironmentVariable("LEDGER_LETTER_QUEUE");
  for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
    SCOPED_TRACE(answer == ui::Answer::Yes ? "came out" : "did not come out");
    const QString number = answer == ui::Answer::Yes ? "36" : "37";
    // A job number the service has never had: it answers "not found".
    ASSERT_EQ(print::askJob(queue, 987654, false).kind, print::JobNow::Unknown);
    put(record(deliveryNote(number, "星河五金", "A01", 4), 987654, queue));
    prompts_.clear();
    prompts_.answer(answer);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    ASSERT_EQ(prompts_.messages().size(), 1u) << settled.message.toStdString();
    const QString asked = prompts_.messages().front();
    for (const QString& shown : {QString("打印服务里已经没有它的打印任务"), QString("送货单 №%1打印出来了吗？").arg(number),
                                 QString("客户：星河五金"), QString("1. A01 螺丝 数量 4个")}) {
      EXPECT_TRUE(asked.contains(shown)) << asked.toStdString();
    }
    EXPECT_EQ(rowsOf(number), answer == ui::Answer::Yes ? 1 : 0);
    EXPECT_TRUE(settled.message.contains(answer == ui::Answer::Yes ? "已打印出来，现已保存" : "没有保存，库存没有改变"))
        << settled.message.toStdString();
    // 否: the number is offered again, so the paper that may still come out is named by what tells
    // it from the next note's.
    if (answer == ui::Answer::No) {
      EXPECT_EQ(settled.message, QString("上次打印的送货单 №%1没有保存，库存没有改变。如果打印机之后仍打印出送货单 №%1"
                                         "（客户：星河五金，第一项：A01 螺丝），那张作废，请丢掉。")
                                     .arg(number));
    }
  }
  EXPECT_EQ(stockOf("A01"), "96");
}

// A record whose job the service never named: nothing went out. Dropped and told as such with the
// service up, never asked as if the service could not be reached.
TEST_F(PrintSettlingTest, ARecordWithoutAJobIsDroppedAndToldNotAsked) {
  put(record(deliveryNote("36", "星河五金", "A01", 4)));
  prompts_.answer(ui::Answer::Yes);
  const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
  EXPECT_TRUE(prompts_.messages().empty()) << prompts_.messages().front().toStdString();
  EXPECT_TRUE(settled.message.contains("上次打印的送货单 №36没有交给打印服务，没有打印出来")) << settled.message.toStdString();
  EXPECT_EQ(rowsOf("36"), 0);
  EXPECT_EQ(stockOf("A01"), "100");
  EXPECT_TRUE(notes::PrintJournal::records().empty());
}

// №36 in doubt: the form offers 37. Where №36 in the books is another note (the record kept from
// an earlier start, the number given away meanwhile), the start books nothing under 36: it tells
// that №36 is another note, shows this one and asks; 是 books it under the next free number, told
// for the paper to be marked; 否 drops it.
TEST_F(PrintSettlingTest, ANumberInDoubtStaysWithItsNoteAndAnotherNoteUnderItIsNotTakenForIt) {
  for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
    SCOPED_TRACE(answer == ui::Answer::Yes ? "came out" : "did not come out");
    const QString number = QString::number(scalar("select max(val(shdxtbh)) from ckb").toInt() + 1);
    const QString next = QString::number(number.toInt() + 1);
    put(record(deliveryNote(number, "星河五金", "A01", 4), 12, "nowhere"));
    EXPECT_EQ(offered(), next) << "the number in doubt offered again";

    // The number given to another note.
    book(deliveryNote(number, "青禾电器", "B7", 3));
    const QString stockBefore = stockOf("A01");
    ServiceAt away(folder() + "/no-print-service.sock");
    prompts_.clear();
    prompts_.answer(answer);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    ASSERT_EQ(prompts_.messages().size(), 1u) << settled.message.toStdString();
    const QString asked = prompts_.messages().front();
    for (const QString& shown : {QString("账上的送货单 №%1是另一张单据（客户：青禾电器）").arg(number), QString("客户：星河五金"),
                                 QString("1. A01 螺丝 数量 4个"), QString("现在空着的是送货单 №%1").arg(next)}) {
      EXPECT_TRUE(asked.contains(shown)) << asked.toStdString();
    }
    EXPECT_EQ(rowsOf(number), 1);
    EXPECT_EQ(customerOf(number), "青禾电器");
    if (answer == ui::Answer::Yes) {
      EXPECT_TRUE(settled.message.contains(QString("已保存为送货单 №%1").arg(next)) &&
                  settled.message.contains(QString("单号改为 №%1").arg(next)))
          << settled.message.toStdString();
      EXPECT_EQ(customerOf(next), "星河五金");
      EXPECT_EQ(stockOf("A01"), QString::number(stockBefore.toInt() - 4));
      EXPECT_EQ(offered(), QString::number(next.toInt() + 1));
    } else {
      EXPECT_TRUE(settled.message.contains("没有保存，库存没有改变")) << settled.message.toStdString();
      EXPECT_EQ(rowsOf(next), 0);
      EXPECT_EQ(stockOf("A01"), stockBefore);
    }
    EXPECT_EQ(notes::settlePrintsLeftOpen().message, "") << "settled twice";
    testing_support::settle();
  }
}

// The number the start tells is taken only as its 是 books the note, under the journal's lock: where
// a form booked a note under it while the question was up, the note goes under the next free number,
// and that is the number told.
TEST_F(PrintSettlingTest, ANumberToldAtTheStartAndTakenWhileItAsksGivesWay) {
  const QString number = QString::number(scalar("select max(val(shdxtbh)) from ckb").toInt() + 1);
  const QString told = QString::number(number.toInt() + 1), next = QString::number(number.toInt() + 2);
  put(record(deliveryNote(number, "星河五金", "A01", 4), 12, "nowhere"));
  book(deliveryNote(number, "青禾电器", "B7", 3));
  // While the question is up, a form prints a note under the number it tells.
  struct FormMeanwhile : ui::ScriptedPrompts {
    std::function<void()> meanwhile;
    ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                       ui::Answer byDefault) override {
      if (meanwhile) std::exchange(meanwhile, nullptr)();
      return ui::ScriptedPrompts::message(text, title, icon, buttons, byDefault);
    }
  };
  notes::SettledPrints settled;
  {
    FormMeanwhile prompts;
    prompts.meanwhile = [&] { book(deliveryNote(told, "青山建材", "B7", 1)); };
    prompts.answer(ui::Answer::Yes);
    ServiceAt away(folder() + "/no-print-service.sock");
    settled = notes::settlePrintsLeftOpen();
    EXPECT_EQ(prompts.messages().size(), 1u) << settled.message.toStdString();
    EXPECT_TRUE(!prompts.messages().empty() && prompts.messages().front().contains(QString("现在空着的是送货单 №%1").arg(told)));
  }
  ui::setPrompts(&prompts_);
  EXPECT_EQ(customerOf(told), "青山建材");
  EXPECT_EQ(rowsOf(told), 1);
  EXPECT_EQ(customerOf(next), "星河五金");
  EXPECT_TRUE(settled.message.contains(QString("已保存为送货单 №%1（送货单 №%2 刚被另一张单据用了）").arg(next, told)) &&
              settled.message.contains(QString("单号改为 №%1").arg(next)))
      << settled.message.toStdString();
  testing_support::settle();
}

// The note itself already in the books under its number (the end came between the save and its
// record): settled without a question, booked once, told.
TEST_F(PrintSettlingTest, ANoteAlreadyInTheBooksWithTheSameRowsIsBookedOnce) {
  const notes::Note note = deliveryNote("36", "星河五金", "A01", 4);
  put(record(note, 0));
  book(note);
  const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_TRUE(settled.message.contains("上次打印的送货单 №36已保存。")) << settled.message.toStdString();
  EXPECT_EQ(rowsOf("36"), 1);
  EXPECT_EQ(stockOf("A01"), "96");
  EXPECT_EQ(notes::settlePrintsLeftOpen().message, "");
}

// A note is known by everything it holds: rows under its number that differ in any of it (the date,
// a price with the same amount, a line's remark, specification or unit, the maker, the payment, the
// shown number) are another note. Nothing is told as saved: the number is told as another note's
// and the user asked.
TEST_F(PrintSettlingTest, RowsThatDifferInAnythingTheNoteHoldsAreAnotherNote) {
  using Change = std::function<void(notes::Note&)>;
  const std::pair<const char*, Change> changes[] = {
      {"date", [](notes::Note& n) { n.header.date = QStringLiteral("2026-12-13"); }},
      {"price", [](notes::Note& n) { n.lines[0].price = QStringLiteral("0.50"); }},
      {"line remark", [](notes::Note& n) { n.lines[0].remark = QStringLiteral("加急"); }},
      {"specification", [](notes::Note& n) {
         n.lines[0].hiddenSpecification = QStringLiteral("M8");
         n.lines[0].nameAndSpecification = QStringLiteral("螺丝M8");
       }},
      {"unit", [](notes::Note& n) { n.lines[0].unit = QStringLiteral("盒"); }},
      {"maker", [](notes::Note& n) { n.header.maker = QStringLiteral("李四"); }},
      {"payment", [](notes::Note& n) { n.header.payment = QStringLiteral("月结"); }},
      {"shown number", [](notes::Note& n) { n.header.number = QStringLiteral("A-7"); }},
  };
  ServiceAt away(folder() + "/no-print-service.sock");
  int number = 60;
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const QString at = QString::number(++number);
    notes::Note printed = deliveryNote(at, "星河五金", "A01", 4);
    printed.header.maker = QStringLiteral("张三");
    printed.header.payment = QStringLiteral("现付");
    printed.lines[0].hiddenName = QStringLiteral("螺丝");
    printed.lines[0].hiddenSpecification = QStringLiteral("M6");
    printed.lines[0].nameAndSpecification = QStringLiteral("螺丝M6");
    notes::Note other = printed;
    change(other);
    book(other);
    put(record(printed, 12, "nowhere"));
    prompts_.clear();
    prompts_.answer(ui::Answer::No);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    EXPECT_FALSE(settled.message.contains("已保存。")) << settled.message.toStdString();
    ASSERT_EQ(prompts_.messages().size(), 1u) << settled.message.toStdString();
    EXPECT_TRUE(prompts_.messages().front().contains(QString("账上的送货单 №%1是另一张单据").arg(at)))
        << prompts_.messages().front().toStdString();
    EXPECT_EQ(rowsOf(at), 1);
  }
  // The same in everything it holds: told as saved, booked once.
  const notes::Note same = deliveryNote("70", "星河五金", "A01", 4);
  book(same);
  put(record(same, 12, "nowhere"));
  prompts_.clear();
  const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
  EXPECT_TRUE(settled.message.contains("上次打印的送货单 №70已保存。")) << settled.message.toStdString();
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_EQ(rowsOf("70"), 1);
}

// A number is checked as the print puts its record, not when the form loaded: where the number the
// form shows was taken meanwhile (a start's note booked under it, or a record in doubt put under it),
// the note goes out, is shown and is booked under the next free number, and every number names one
// note.
TEST_F(PrintSettlingTest, ANumberTakenAfterTheFormLoadedGivesWayAtThePrint) {
  addCatalogue();
  for (const bool booked : {true, false}) {
    SCOPED_TRACE(booked ? "a note booked under it" : "a record in doubt under it");
    notes::Stjyx2& f = shown<notes::Stjyx2>();
    const QString offered = f.text("Text42");
    const QString next = QString::number(offered.toInt() + 1);
    const notes::Note other = deliveryNote(offered, "青禾电器", "B7", 3);
    if (booked) book(other);
    else put(record(other, 12, "nowhere"));
    EXPECT_EQ(printTwelveOfA01(f), offered);
    EXPECT_EQ(rowsOf(offered), booked ? 1 : 0);
    if (booked) EXPECT_EQ(customerOf(offered), "青禾电器");
    EXPECT_EQ(customerOf(next), "星河五金");
    const std::vector<QString> printed = lastJob().texts();
    EXPECT_NE(std::find(printed.begin(), printed.end(), next), printed.end()) << "printed without its new number";
    EXPECT_EQ(std::find(printed.begin(), printed.end(), offered), printed.end()) << "printed under the taken number";
    EXPECT_EQ(f.text("Text42"), QString::number(next.toInt() + 1));
    EXPECT_TRUE(prompts_.lastMessage().text.contains(
        QString("送货单 №%1刚被另一张单据用了，这张送货单用的是下一个空着的单号 №%2").arg(offered, next)))
        << prompts_.lastMessage().text.toStdString();
    f.unload();
  }
}

// The start books what the note says: its stock is planned again from its item numbers. A record
// whose plan books otherwise (another item's row, a row replaced since by one with a new rowid, an
// item gone) is told line by line and asked about, guarded, before anything is booked: 是 books the
// note's own item as it stands now, 否 books nothing. What is told of the stock is so.
TEST_F(PrintSettlingTest, TheStartBooksWhatTheNoteSaysAndAsksWhereItsRecordedStockDiffers) {
  ServiceAt away(folder() + "/no-print-service.sock");
  const auto replaced = [this](const QString& hh) {
    db_->exec("insert into kcb select * from kcb where hh = ?", {hh});
    db_->exec("delete from kcb where rowid = (select min(rowid) from kcb where hh = ?)", {hh});
  };
  struct Case {
    const char* what;
    bool stockIn;
    std::function<void(notes::PrintRecord&)> before;  // after the record's plan was made
    const char* told;                                 // in the question
    int a01After;                                     // A01's stock after 是 (before: 100, or 96)
  };
  const Case cases[] = {
      {"a plan naming another item's row", false,
       [this](notes::PrintRecord& r) { r.plan.steps[0].rowid = scalar("select rowid from kcb where hh = 'B7'").toLongLong(); },
       "打印时记下的是记入库存里货号 B7（垫片）的那一行，现在按货号是记入库存里货号 A01（螺丝）的那一行", -4},
      {"a stock-out row replaced", false, [&](notes::PrintRecord&) { replaced("A01"); },
       "打印时记下的是记入库存里已经不在的一行，现在按货号是记入库存里货号 A01（螺丝）的那一行", -4},
      {"a stock-in row replaced", true, [&](notes::PrintRecord&) { replaced("A01"); },
       "打印时记下的是记入库存里已经不在的一行，现在按货号是记入库存里货号 A01（螺丝）的那一行", 4},
      {"an item gone", false, [this](notes::PrintRecord&) { db_->exec("delete from kcb where hh = 'A01'"); },
       "打印时记下的是记入库存里已经不在的一行，现在按货号是不改变库存", 0},
  };
  int number = 80;
  for (const Case& c : cases) {
    for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
      SCOPED_TRACE(std::string(c.what) + (answer == ui::Answer::Yes ? ", 是" : ", 否"));
      db_->exec("delete from kcb");
      addItem({"A01", "螺丝", "M6", "个", "100", "0.5", "常用", "LS"});
      addItem({"B7", "垫片", "Φ8", "片", "20", "0.1", "薄", "DP"});
      const QString at = QString::number(++number);
      const notes::Note note = deliveryNote(at, "星河五金", "A01", 4);
      notes::PrintRecord r = c.stockIn ? stockInRecord(note, 12, "nowhere") : record(note, 12, "nowhere");
      c.before(r);
      put(r);
      prompts_.clear();
      prompts_.answer(ui::Answer::Yes).answer(answer);  // it came out; then the stock
      const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
      ASSERT_EQ(prompts_.messages().size(), 2u) << settled.message.toStdString();
      const ui::ScriptedPrompts::Asked asked = prompts_.lastMessage();
      EXPECT_EQ(asked.buttons, ui::Buttons::GuardedYesNo);
      EXPECT_TRUE(asked.text.contains(QString("第1行（货号 A01）：") + c.told)) << asked.text.toStdString();
      const QString table = c.stockIn ? "rkb" : "ckb";
      const int rows = scalar(QString("select count(*) from %1 where shdxtbh = ?").arg(table), {at}).toInt();
      EXPECT_EQ(stockOf("B7"), "20");
      if (answer == ui::Answer::Yes) {
        EXPECT_EQ(rows, 1);
        if (c.a01After) {
          EXPECT_EQ(stockOf("A01"), QString::number(100 + c.a01After));
          EXPECT_TRUE(settled.message.contains("库存已随之改变")) << settled.message.toStdString();
        } else {
          EXPECT_FALSE(settled.message.contains("库存已随之改变")) << settled.message.toStdString();
          EXPECT_TRUE(settled.message.contains("库存没有改变")) << settled.message.toStdString();
        }
      } else {
        EXPECT_EQ(rows, 0);
        if (c.a01After) EXPECT_EQ(stockOf("A01"), "100");
        EXPECT_TRUE(settled.message.contains("没有保存，库存没有改变")) << settled.message.toStdString();
        EXPECT_FALSE(settled.message.contains("库存已随之改变")) << settled.message.toStdString();
      }
      EXPECT_FALSE(notes::PrintJournal::numbersInDoubt(r.target()).contains(at)) << "left in doubt";
      testing_support::settle();
    }
  }
}

// A note whose kind keeps no stock (the half-page stock-in note) booked at the start is told as
// saved with the stock as it is, never as having changed it.
TEST_F(PrintSettlingTest, ANoteThatKeepsNoStockIsNeverToldAsHavingChangedIt) {
  ServiceAt away(folder() + "/no-print-service.sock");
  const notes::NoteKind kind = notes::Rkddy::configuration();
  notes::PrintRecord r = record(deliveryNote("90", "星河五金", "A01", 4), 12, "nowhere");
  r.setTarget(notes::printTarget(kind, kind.print));
  r.plan = {};
  put(r);
  prompts_.answer(ui::Answer::Yes);
  const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
  EXPECT_TRUE(settled.message.contains("上次打印的入库单 №90已打印出来，现已保存为已打印，库存没有改变"))
      << settled.message.toStdString();
  EXPECT_FALSE(settled.message.contains("库存已随之改变")) << settled.message.toStdString();
  EXPECT_EQ(scalar("select count(*) from rkb where shdhm = '90'"), "1");
  EXPECT_EQ(stockOf("A01"), "100");
  testing_support::settle();
}

// A record is read as input from anyone: one naming rows a delivery note never goes into, or a
// file elsewhere, is set aside with its journal and told once; nothing is made, opened for
// writing or booked, and the program's own records in the same journal are settled.
TEST_F(PrintSettlingTest, ARecordNamingWhatNoNoteKindBooksIntoIsSetAsideAndNothingIsMade) {
  const QString elsewhere = QDir(folder()).absoluteFilePath("../elsewhere/mqzosjk.mdb");
  QDir().mkpath(QFileInfo(elsewhere).absolutePath());
  struct Case {
    const char* name;
    const char* file;  // "": the file elsewhere
    const char* table;
    const char* column;
    const char* engine;
  };
  const Case cases[] = {
      {"a delivery note into the stock-in rows", "mqzosjk.mdb", "rkb", "shdxtbh", "stock-out"},
      {"a delivery note into the customers", "mqzosjk.mdb", "khb", "shdxtbh", "stock-out"},
      {"a file outside the application folder", "", "ckb", "shdxtbh", "stock-out"},
      {"a number column of another kind", "mqzosjk.mdb", "ckb", "shdhm", "stock-out"},
      {"an engine of no kind", "mqzosjk.mdb", "ckb", "shdxtbh", "stock-sideways"},
  };
  int setAsideBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString rkbBefore = scalar("select count(*) from rkb"), khbBefore = scalar("select count(*) from khb");
    notes::PrintRecord foreign = record(deliveryNote("40", "星河五金", "A01", 4));
    foreign.file = *c.file ? QString(c.file) : elsewhere;
    foreign.table = c.table;
    foreign.numberColumn = c.column;
    foreign.engine = c.engine;
    put(foreign);
    const notes::PrintRecord own = record(deliveryNote("41", "星河五金", "A02", 2));
    put(own);
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    EXPECT_TRUE(prompts_.messages().empty()) << prompts_.messages().front().toStdString();
    EXPECT_EQ(settled.message.count("不是本程序记下的单据"), 1) << settled.message.toStdString();
    EXPECT_TRUE(settled.message.contains("送货单 №40")) << settled.message.toStdString();
    // Nothing made or booked for it.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(stockOf("A01"), "100");
    EXPECT_EQ(scalar("select count(*) from rkb"), rkbBefore);
    EXPECT_EQ(scalar("select count(*) from khb"), khbBefore);
    EXPECT_EQ(rowsOf("40"), 0);
    // The journal kept aside, under a name of its own; the own record settled (never handed over).
    const QStringList aside = setAside();
    ASSERT_EQ(aside.size(), setAsideBefore + 1) << aside.join(' ').toStdString();
    setAsideBefore = aside.size();
    EXPECT_TRUE(settled.message.contains("上次打印的送货单 №41没有交给打印服务")) << settled.message.toStdString();
    EXPECT_TRUE(notes::PrintJournal::records().empty());
    EXPECT_EQ(notes::settlePrintsLeftOpen().message, "") << "told twice";
  }
}

// A note printed to a file in place of a printer: its record names the file before it is written,
// and the file appears only whole. A start books the note where the file is there whole, drops it
// where it is not (told as such, never as not handed to the print service), and sets aside a
// record naming a file outside the prints folder.
TEST_F(PrintSettlingTest, ANotePrintedToAFileIsSettledByTheFile) {
  QByteArray pdf;
  {
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    QPainter painter(&writer);
    painter.drawText(100, 100, "送货单 №36");
  }
  const QString prints = platform::appFile(QString::fromLatin1(platform::kPrintsFolder));
  ASSERT_TRUE(QDir().mkpath(prints));
  struct Case {
    const char* name;
    const char* file;     // in the prints folder ("../" for one beside it)
    int bytes;            // of the PDF written there: -1 none, else the first so many (0: all)
    const char* told;     // what the start says
    int rows;             // the note's rows booked
  };
  const Case cases[] = {
      {"the file there whole", "20261214-101010-001-送货单.pdf", 0, "已打印到文件", 1},
      {"no file", "20261214-101010-002-送货单.pdf", -1, "没有打印到文件", 0},
      {"a file cut short", "20261214-101010-003-送货单.pdf", 200, "没有打印到文件", 0},
      {"a file outside the prints folder", "../20261214-101010-004-送货单.pdf", 0, "不是本程序记下的单据", 0},
  };
  int number = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString n = QString::number(++number);
    const QString path = QDir::cleanPath(prints + "/" + c.file);
    if (c.bytes >= 0) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes == 0 ? pdf : pdf.left(c.bytes));
    }
    notes::PrintRecord r = record(deliveryNote(n, "星河五金", "A01", 2));
    r.printFile = path;
    put(r);
    prompts_.clear();
    prompts_.answer(ui::Answer::No);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    EXPECT_TRUE(prompts_.messages().empty()) << prompts_.messages().front().toStdString();
    EXPECT_TRUE(settled.message.contains(c.told)) << settled.message.toStdString();
    EXPECT_FALSE(settled.message.contains("没有交给打印服务")) << settled.message.toStdString();
    EXPECT_EQ(rowsOf(n), c.rows);
    EXPECT_TRUE(notes::PrintJournal::records().empty());
  }
  EXPECT_EQ(stockOf("A01"), "98");
}

// The journal is a file of the program's own: a link put in its place (to a file elsewhere that
// holds no record, say) is never written through; the start sets the link aside, told, and the
// file it points to stays as it was.
TEST_F(PrintSettlingTest, ALinkInThePlaceOfTheJournalIsNeverWrittenThrough) {
  const QString elsewhere = QDir(folder()).absoluteFilePath("../elsewhere.txt");
  {
    QFile f(elsewhere);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(elsewhere, file(kJournal)));
  notes::PrintRecord r = record(deliveryNote("36", "星河五金", "A01", 4));
  EXPECT_NE(notes::PrintJournal::put(r), "");
  const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
  EXPECT_TRUE(settled.message.contains("已改名为")) << settled.message.toStdString();
  EXPECT_EQ(QFileInfo(elsewhere).size(), 0);
  put(r);
  EXPECT_FALSE(QFileInfo(file(kJournal)).isSymLink());
  EXPECT_EQ(QFileInfo(elsewhere).size(), 0);
  QFile::remove(elsewhere);
}

// A print left midway (an exception between the record and its end) leaves its record for the
// next start: the paper may be out.
TEST_F(PrintSettlingTest, APrintLeftMidwayKeepsItsRecord) {
  const notes::Note note = deliveryNote("36", "星河五金", "A01", 4);
  {
    notes::PrintOnRecord left(record(note).target(), note, notes::stockOut().plan(*db_, note, [](int) { return false; }),
                              [](const QString& number, const QStringList&) { return number; });
    ASSERT_TRUE(left.made());
  }
  EXPECT_EQ(notes::PrintJournal::records().size(), 1u);
}

// Every journal that cannot be read is kept aside, each under a name of its own.
TEST_F(PrintSettlingTest, TwoUnreadableJournalsInTurnAreBothKept) {
  const QByteArray first = "{ not a journal", second = QByteArray("\x01\x02 second", 9);
  for (const QByteArray& bytes : {first, second}) {
    AppFolderTest::put(kJournal, bytes);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    EXPECT_TRUE(settled.message.contains("读不出来")) << settled.message.toStdString();
  }
  const QStringList aside = setAside();
  ASSERT_EQ(aside.size(), 2) << aside.join(' ').toStdString();
  const QByteArrayList kept{contents(aside[0]), contents(aside[1])};
  EXPECT_TRUE(kept.contains(first) && kept.contains(second));
  EXPECT_FALSE(QFileInfo::exists(file(kJournal)));
}

// The journal is a log: a record put, then its changes; a line cut short at its end (the program
// ended amid a write) is left out, and changes after it are read as written.
TEST_F(PrintSettlingTest, TheJournalReadsItsChangesInTurnAndLeavesOutALineCutShort) {
  notes::PrintRecord a = record(deliveryNote("36", "星河五金", "A01", 4)), b = record(deliveryNote("37", "青禾电器", "A02", 1));
  put(a);
  put(b);
  EXPECT_EQ(notes::PrintJournal::noteJob(a.id, "queue-a", 7), "");
  EXPECT_EQ(notes::PrintJournal::markBooked(b.id), "");
  QFile journal(file(kJournal));
  ASSERT_TRUE(journal.open(QIODevice::Append));
  journal.write("{\"change\":\"remo");
  journal.close();
  auto records = notes::PrintJournal::records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].job, 7);
  EXPECT_EQ(records[0].queue, "queue-a");
  EXPECT_EQ(records[0].stage, notes::PrintRecord::Stage::InDoubt);
  EXPECT_EQ(records[1].stage, notes::PrintRecord::Stage::Booked);
  EXPECT_EQ(records[1].note.lines.at(0).hh, "A02");
  EXPECT_EQ(notes::PrintJournal::remove(a.id), "");
  records = notes::PrintJournal::records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, b.id);
  EXPECT_EQ(notes::PrintJournal::remove(b.id), "");
  EXPECT_TRUE(notes::PrintJournal::records().empty());
  // Lines are only ever added: the bytes that held lines stay as they were, in a journal that
  // holds no record too.
  const QByteArray before = contents(kJournal);
  const QByteArray lines = before.left(before.lastIndexOf('\n') + 1);
  put(a);
  const QByteArray after = contents(kJournal);
  EXPECT_TRUE(after.startsWith(lines));
  EXPECT_GT(after.lastIndexOf('\n'), lines.size());
  records = notes::PrintJournal::records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, a.id);
  EXPECT_EQ(records[0].stage, notes::PrintRecord::Stage::InDoubt);
}

// A line that ends in a line feed and is not the program's is no write cut short: the journal is
// set aside, told, and what could be read of it is kept: its numbers stay taken, and its records
// are settled.
TEST_F(PrintSettlingTest, AWholeLineThatDoesNotParseIsToldAndWhatWasReadIsKept) {
  struct Case {
    const char* name;
    QByteArray from, to;  // in the last line
  };
  const Case cases[] = {
      {"a byte that is no UTF-8", "青禾电器", "\xff禾电器"},
      {"broken JSON", "\"lines\":[", "\"lines\":[["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file(kJournal));
    const notes::PrintRecord a = record(deliveryNote("36", "星河五金", "A01", 4));
    put(a);
    put(record(deliveryNote("37", "青禾电器", "A02", 1)));
    QByteArray bytes = contents(kJournal);
    const qsizetype last = bytes.lastIndexOf('\n', bytes.lastIndexOf('\n') - 1) + 1;
    ASSERT_TRUE(bytes.indexOf(c.from, last) > 0);
    bytes.replace(bytes.indexOf(c.from, last), c.from.size(), c.to);
    AppFolderTest::put(kJournal, bytes);
    EXPECT_EQ(notes::PrintJournal::numbersInDoubt(a.target()), QStringList{"36"});
    EXPECT_NE(notes::PrintJournal::put(record(deliveryNote("38", "星河五金", "A01", 1))), "");
    prompts_.clear();
    prompts_.answer(ui::Answer::No);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    // The line lost after its record may have been its job: asked, never told as not handed over.
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.messages().front().contains("送货单 №36打印出来了吗")) << prompts_.messages().front().toStdString();
    for (const QString& said : {QString("打印记录文件 %1 有1行读不出来").arg(QDir::toNativeSeparators(file(kJournal))),
                                QString("已改名为"), QString("读得出来的本程序的单据（送货单 №36）照常处理"),
                                QString("上次打印的送货单 №36没有保存，库存没有改变")}) {
      EXPECT_TRUE(settled.message.contains(said)) << settled.message.toStdString();
    }
    const QStringList aside = setAside();
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_EQ(contents(aside.last()), bytes);
    QFile::remove(file(aside.last()));
    EXPECT_TRUE(notes::PrintJournal::records().empty());
    EXPECT_EQ(notes::settlePrintsLeftOpen().message, "") << "told twice";
  }
}

// A record whose job line cannot be read, in a damaged file, may have gone out: its note is shown
// and the user asked, never told as not handed over; 是 books it, and its number is not offered
// again. Only a whole file says a record without a job was never handed over.
TEST_F(PrintSettlingTest, ARecordWhoseJobLineCannotBeReadIsAskedAbout) {
  struct Case {
    const char* name;
    std::function<void(QByteArray& bytes, qsizetype jobLine)> damage;
  };
  const Case cases[] = {
      {"a bad byte in the job line", [](QByteArray& bytes, qsizetype at) { bytes[bytes.indexOf("queue-a", at)] = '\xff'; }},
      {"4096 zeros before the job line", [](QByteArray& bytes, qsizetype at) { bytes.insert(at, QByteArray(4096, '\0')); }},
      {"a line cut short glued to the job line",
       [](QByteArray& bytes, qsizetype at) { bytes.insert(at, QByteArray("{\"change\":\"booked\",\"id\":\"")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file(kJournal));
    const QString number = QString::number(scalar("select max(val(shdxtbh)) from ckb").toInt() + 1);
    const notes::PrintRecord r = record(deliveryNote(number, "星河五金", "A01", 2));
    put(r);
    ASSERT_EQ(notes::PrintJournal::noteJob(r.id, "queue-a", 7), "");
    QByteArray bytes = contents(kJournal);
    const qsizetype jobLine = bytes.indexOf("{\"change\":\"job\"");
    ASSERT_GT(jobLine, 0);
    c.damage(bytes, jobLine);
    AppFolderTest::put(kJournal, bytes);
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    EXPECT_FALSE(settled.message.contains("没有交给打印服务")) << settled.message.toStdString();
    ASSERT_EQ(prompts_.messages().size(), 1u) << settled.message.toStdString();
    const QString asked = prompts_.messages().front();
    for (const QString& shown : {QString("打印任务那一行读不出来"), QString("送货单 №%1打印出来了吗？").arg(number),
                                 QString("客户：星河五金"), QString("1. A01 螺丝 数量 2个")}) {
      EXPECT_TRUE(asked.contains(shown)) << asked.toStdString();
    }
    EXPECT_TRUE(settled.message.contains(QString("上次打印的送货单 №%1已打印出来，现已保存为已打印").arg(number)))
        << settled.message.toStdString();
    EXPECT_EQ(rowsOf(number), 1);
    EXPECT_EQ(offered(), QString::number(number.toInt() + 1));
    for (const QString& aside : setAside()) QFile::remove(file(aside));
    testing_support::settle();
  }
}

// A printer that looks, as the note's document ends, whether it goes under the key of the one
// record kept.
class NamedByItsRecord : public print::RecordingPrinter {
 public:
  static inline bool named = false;
  bool endDoc() override {
    const auto records = notes::PrintJournal::records();
    named = records.size() == 1 && !documentName().isEmpty() && documentName() == records.front().id;
    return RecordingPrinter::endDoc();
  }
};

// A note form's print sends its document under its record's key: what finds its job again.
TEST_F(PrintSettlingTest, ANotesDocumentGoesUnderItsRecordsKey) {
  jobs_.alsoPrintOn([](const QString&) { return std::make_unique<NamedByItsRecord>(); });
  prompts_.answer(ui::Answer::Yes);
  printTwelveOfA01(shown<notes::Stjyx2>());
  EXPECT_TRUE(NamedByItsRecord::named);
}

// The same where the service still keeps the job: its document went under the record's key, and
// the job found by it settles the note, with no question: printed is booked, canceled dropped.
TEST_F(PrintSettlingTest, ARecordWhoseJobLineCannotBeReadIsSettledByTheJobItsDocumentNames) {
  if (!haveQueues() || qEnvironmentVariableIsEmpty("LEDGER_CANCELING_QUEUE")) GTEST_SKIP() << "no print queues (./test sets them up)";
  const QString pdf = pagePdf();
  struct Case {
    const char* queueVariable;
    print::JobNow::Kind ends;
    bool booked;
    const char* told;
  };
  const Case cases[] = {
      {"LEDGER_LETTER_QUEUE", print::JobNow::Completed, true, "已打印出来，现已保存为已打印"},
      {"LEDGER_CANCELING_QUEUE", print::JobNow::Canceled, false, "没有打印出来（打印机 {queue} 取消了它"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queueVariable);
    const QString queue = qEnvironmentVariable(c.queueVariable);
    QFile::remove(file(kJournal));
    const QString number = QString::number(scalar("select max(val(shdxtbh)) from ckb").toInt() + 1);
    const notes::PrintRecord r = record(deliveryNote(number, "星河五金", "A01", 2));
    put(r);
    print::PrintService service;
    const print::HandOver handed = service.submit(queue, pdf, "送货单", {}, {}, r.id);
    ASSERT_EQ(handed.kind, print::HandOver::Taken) << handed.why.toStdString();
    ASSERT_EQ(notes::PrintJournal::noteJob(r.id, queue, handed.job), "");
    QElapsedTimer waited;
    waited.start();
    // The job's end is waited for: one still waiting or printing is told as such, not as printed.
    const auto ended = [&] { return print::askJob(queue, handed.job, false).kind == c.ends; };
    while (!ended() && waited.elapsed() < 60000) QThread::msleep(200);
    ASSERT_TRUE(ended());
    QByteArray bytes = contents(kJournal);
    const qsizetype jobLine = bytes.indexOf("{\"change\":\"job\"");
    ASSERT_GT(jobLine, 0);
    bytes[bytes.indexOf("\"job\":", jobLine + 12)] = '\xff';
    AppFolderTest::put(kJournal, bytes);
    prompts_.clear();
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    EXPECT_TRUE(prompts_.messages().empty()) << prompts_.messages().front().toStdString();
    EXPECT_TRUE(settled.message.contains(QString("上次打印的送货单 №%1").arg(number) + QString(c.told).replace("{queue}", queue)))
        << settled.message.toStdString();
    EXPECT_EQ(rowsOf(number), c.booked ? 1 : 0);
    for (const QString& aside : setAside()) QFile::remove(file(aside));
    testing_support::settle();
  }
}

// A printer whose document's end takes the journal away and leaves a folder in its place: every
// write to the print's record after the hand-over fails.
class JournalGoneAtTheHandOver : public print::RecordingPrinter {
 public:
  bool endDoc() override {
    const QString journal = notes::PrintJournal::path();
    QFile::remove(journal);
    QDir().mkpath(journal);
    return RecordingPrinter::endDoc();
  }
};

// A write to the record that fails after the hand-over does not stop the print (the note is
// booked) and is told beside the outcome.
TEST_F(PrintSettlingTest, AJournalWriteThatFailsAfterTheHandOverIsToldBesideTheOutcome) {
  jobs_.alsoPrintOn([](const QString&) { return std::make_unique<JournalGoneAtTheHandOver>(); });
  prompts_.answer(ui::Answer::Yes);
  const QString number = printTwelveOfA01(shown<notes::Stjyx2>());
  EXPECT_EQ(rowsOf(number), 1);
  EXPECT_EQ(stockOf("A01"), "88");
  const QString told = prompts_.messages().back();
  EXPECT_TRUE(told.contains("送货单已保存") && told.contains(QString("打印记录文件 %1 读不出来").arg(QDir::toNativeSeparators(notes::PrintJournal::path()))))
      << told.toStdString();
  QDir(notes::PrintJournal::path()).removeRecursively();
}

// Booked records are followed, not waited for: with the service slow to answer, the start
// returns at once and the window takes a click; each job the printer canceled is told once the
// service answers.
TEST_F(PrintSettlingTest, BookedRecordsHoldNoStartAndAreToldOnceTheServiceAnswers) {
  if (!haveQueues() || qEnvironmentVariableIsEmpty("LEDGER_CANCELING_QUEUE")) GTEST_SKIP() << "no print queues (./test sets them up)";
  const QString queue = qEnvironmentVariable("LEDGER_CANCELING_QUEUE");
  // Three notes booked, whose jobs the printer canceled after the program ended.
  QStringList numbers;
  for (int k = 0; k < 3; ++k) {
    const int job = lpJob(queue);
    ASSERT_GT(job, 0);
    QElapsedTimer waited;
    waited.start();
    while (print::askJob(queue, job, false).kind != print::JobNow::Canceled && waited.elapsed() < 60000) QThread::msleep(200);
    const QString number = QString::number(50 + k);
    notes::PrintRecord r = record(deliveryNote(number, "星河五金", "A01", 1), job, queue);
    r.stage = notes::PrintRecord::Stage::Booked;
    put(r);
    numbers << number;
  }
  // Each answer held back 6 s: the start of old waited for all three in turn.
  PrintProxy slow(6000, -1);
  ASSERT_TRUE(slow.ok());
  QPushButton button("点我");
  bool clicked = false;
  QObject::connect(&button, &QPushButton::clicked, [&clicked] { clicked = true; });
  button.show();
  ServiceAt at(slow.server());
  QElapsedTimer took;
  took.start();
  EXPECT_EQ(notes::settlePrintsLeftOpen().message, "");
  QMetaObject::invokeMethod(&button, [&button] { button.click(); }, Qt::QueuedConnection);
  while (!clicked && took.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_LT(took.elapsed(), 5000) << "the window waited for the print service";
  auto toldOf = [&](const QString& number) {
    int n = 0;
    for (const QString& m : prompts_.messages()) n += m.contains(QString("取消了送货单 №%1的打印内容").arg(number));
    return n;
  };
  QElapsedTimer waited;
  waited.start();
  while (!(toldOf("50") && toldOf("51") && toldOf("52")) && waited.elapsed() < 90000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  for (const QString& number : numbers) EXPECT_EQ(toldOf(number), 1) << number.toStdString();
  EXPECT_TRUE(notes::PrintJournal::records().empty());
}

// A job the print service holds, waiting in the printer's queue (held there, or its printer stopped),
// was handed over as at the print: the start books its note, told as waiting in that printer's
// queue with the service's reason (the same words as the print's), never as printed; where the
// number went to another note, the question and the booking say it waits too. Its job is then
// followed as a print's: canceled later, that is told naming the note and 重打.
TEST_F(PrintSettlingTest, AJobThatWaitsInTheQueueIsBookedAsWaitingAndItsLaterCancelIsTold) {
  if (!haveQueues() || qEnvironmentVariableIsEmpty("LEDGER_STOPPED_QUEUE")) GTEST_SKIP() << "no print queues (./test sets them up)";
  struct Case {
    const char* name;
    const char* queueVariable;
    QStringList lpOptions;
    bool numberTaken;  // the books hold another note under its number
    const char* waits;  // {queue} the printer
  };
  const Case cases[] = {
      {"held", "LEDGER_LETTER_QUEUE", {"-H", "hold"}, false,
       "打印内容在打印机 {queue} 的队列中被暂缓打印（job-hold-until-specified，暂缓到 indefinite）：它在队列中等待，放行后才会打印出来。"},
      {"its printer stopped", "LEDGER_STOPPED_QUEUE", {}, false,
       "打印机 {queue} 已停止（卡纸，等待处理）：打印内容在它的队列中等待，打印机恢复后会打印出来。"},
      {"held, its number taken", "LEDGER_LETTER_QUEUE", {"-H", "hold"}, true,
       "打印内容在打印机 {queue} 的队列中被暂缓打印（job-hold-until-specified，暂缓到 indefinite）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString queue = qEnvironmentVariable(c.queueVariable);
    const QString waits = QString(c.waits).replace("{queue}", queue);
    const int job = lpJob(queue, c.lpOptions);
    ASSERT_GT(job, 0);
    // Taken away whatever the test finds: the queues are the run's.
    const auto cancel = [job] {
      QProcess p;
      p.start("cancel", {QString::number(job)});
      p.waitForFinished(30000);
    };
    const struct CancelAtTheEnd {
      std::function<void()> cancel;
      ~CancelAtTheEnd() { cancel(); }
    } cancelAtTheEnd{cancel};
    ASSERT_EQ(print::askJob(queue, job, false).kind, print::JobNow::Waiting);

    const QString number = QString::number(scalar("select max(val(shdxtbh)) from ckb").toInt() + 1);
    const QString next = QString::number(number.toInt() + 1);
    const notes::PrintRecord r = record(deliveryNote(number, "星河五金", "A01", 2), job, queue);
    put(r);
    if (c.numberTaken) book(deliveryNote(number, "青禾电器", "B7", 3));
    const QString booked = c.numberTaken ? next : number;
    const QString stockBefore = stockOf("A01");
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
    if (c.numberTaken) {
      ASSERT_EQ(prompts_.messages().size(), 1u) << settled.message.toStdString();
      const QString asked = prompts_.messages().front();
      EXPECT_TRUE(asked.contains(waits) && asked.contains("要保存它吗")) << asked.toStdString();
      EXPECT_FALSE(asked.contains("打印出来了吗") || asked.contains("已交给打印机")) << asked.toStdString();
      EXPECT_TRUE(settled.message.contains(QString("已保存为送货单 №%1").arg(next)) && settled.message.contains(waits))
          << settled.message.toStdString();
    } else {
      EXPECT_TRUE(prompts_.messages().empty()) << prompts_.messages().front().toStdString();
      EXPECT_TRUE(settled.message.contains(QString("上次打印的送货单 №%1已交给打印服务，现已保存，库存已随之改变。\n%2").arg(number, waits)))
          << settled.message.toStdString();
    }
    EXPECT_FALSE(settled.message.contains("已打印出来")) << settled.message.toStdString();
    EXPECT_TRUE(settled.trouble);
    EXPECT_EQ(customerOf(booked), "星河五金");
    EXPECT_EQ(stockOf("A01"), QString::number(stockBefore.toInt() - 2));
    EXPECT_TRUE(notes::JobFollower::following(r.id)) << "its job not followed";

    // Canceled at the service: told as at the print, once.
    prompts_.clear();
    cancel();
    EXPECT_EQ(toldCanceled(queue, booked), 1)
        << (prompts_.messages().empty() ? std::string() : prompts_.messages().back().toStdString());
    EXPECT_TRUE(notes::PrintJournal::records().empty());
    EXPECT_EQ(customerOf(booked), "星河五金") << "the booked note is kept";
    testing_support::settle();
  }
}

// What the clerk is to do to a paper is said until its message has been seen. A start (or a note
// form's print) in a child process in this test's folder, ended where the case says: right after
// the record file's first or second sync, while the message that tells it is up (a kill, as a
// power cut), or not at all (the message closed). The next start says it again where it was not
// seen, and nothing where it was.
constexpr char kEndVariable[] = "LEDGER_SETTLING_END";
constexpr char kFolderVariable[] = "LEDGER_SETTLING_FOLDER";
constexpr char kAnswerVariable[] = "LEDGER_SETTLING_ANSWER";

struct PaperCase {
  const char* name;
  const char* end;  // "sync1", "sync2", "shown" or "seen"
  bool form;        // the note form's print (else a start's settling)
  ui::Answer answer;  // to whether the note came out
  // What the next start says ("" nothing); {n} the number in doubt, {next} the one after.
  const char* toldAgain;
};

const PaperCase kPaperCases[] = {
    {"renumbered, ended as its renumbered record is synced", "sync1", false, ui::Answer::Yes,
     "（打印出来的那张单上的单号是 №{n}）已打印出来，现已保存为已打印，库存已随之改变。请把打印出来的那张单上的单号改为 №{next}。"},
    {"renumbered, ended as it is booked", "sync2", false, ui::Answer::Yes,
     "上次打印的送货单 №{n}已保存为送货单 №{next}（账上的送货单 №{n}是另一张单据），库存已随之改变。请把打印出来的那张单上的单号改为 №{next}。"},
    {"renumbered, ended while its message is up", "shown", false, ui::Answer::Yes,
     "上次打印的送货单 №{n}已保存为送货单 №{next}（账上的送货单 №{n}是另一张单据），库存已随之改变。请把打印出来的那张单上的单号改为 №{next}。"},
    {"renumbered, its message seen", "seen", false, ui::Answer::Yes, ""},
    {"dropped at the start, ended while its message is up", "shown", false, ui::Answer::No,
     "如果打印机之后仍打印出送货单 №{n}（客户：星河五金，第一项：A01 螺丝），那张作废，请丢掉。"},
    {"dropped at the start, its message seen", "seen", false, ui::Answer::No, ""},
    {"dropped by the form, ended while its message is up", "shown", true, ui::Answer::No,
     "打印没有完成，送货单没有保存，库存没有改变。\n如果打印机之后仍打印出送货单 №{n}（客户：星河五金，第一项：A01 螺丝），那张作废，请丢掉。"},
    {"dropped by the form, its message seen", "seen", true, ui::Answer::No, ""},
};

void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class PaperToldUntilSeen : public PrintSettlingTest, public testing::WithParamInterface<PaperCase> {};

TEST_P(PaperToldUntilSeen, AtTheNextStart) {
  const PaperCase& c = GetParam();
  QString number = "36";
  if (!c.form) {
    // №36 in doubt, and in the books another note: the start asks, with the service out of reach.
    put(record(deliveryNote(number, "星河五金", "A01", 4), 12, "nowhere"));
    book(deliveryNote(number, "青禾电器", "B7", 3));
  }
  const QString next = QString::number(number.toInt() + 1);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kEndVariable, c.name);
  env.insert(kFolderVariable, folder());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PrintSettlingTest.OneEndedRun"});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString out = QString::fromUtf8(child.readAll());
  if (QByteArray(c.end) == "seen") {
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
  } else {
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "not ended:\n" << out.toStdString();
  }
  // What the end left in the books: the renumbered note once it is booked.
  const bool bookedBefore = !c.form && c.answer == ui::Answer::Yes && QByteArray(c.end) != "sync1";
  EXPECT_EQ(rowsOf(next), bookedBefore ? 1 : 0);

  // The next start; where it asks again (the renumbered record in doubt), the note came out.
  ServiceAt away(folder() + "/no-print-service.sock");
  prompts_.answer(ui::Answer::Yes);
  const notes::SettledPrints settled = notes::settlePrintsLeftOpen();
  const QString told = QString(c.toldAgain).replace("{n}", number).replace("{next}", next);
  if (told.isEmpty()) {
    EXPECT_EQ(settled.message, "") << "said again after it was seen";
  } else {
    EXPECT_TRUE(settled.message.contains(told)) << settled.message.toStdString();
    if (QByteArray(c.end) == "sync1") {
      // Asked again, the paper's number named.
      ASSERT_EQ(prompts_.messages().size(), 1u);
      EXPECT_TRUE(prompts_.messages().front().contains(QString("打印出来的那张单上的单号是 №%1").arg(number)))
          << prompts_.messages().front().toStdString();
    }
    // Seen now: a start after says nothing.
    EXPECT_EQ(notes::settlePrintsLeftOpen().message, "") << "said again after it was seen";
  }
  EXPECT_EQ(customerOf(next), c.answer == ui::Answer::Yes ? "星河五金" : "");
  EXPECT_EQ(rowsOf(next), c.answer == ui::Answer::Yes ? 1 : 0);
  EXPECT_TRUE(notes::PrintJournal::notices().empty());
  testing_support::settle();
}

INSTANTIATE_TEST_SUITE_P(EachEnd, PaperToldUntilSeen, testing::ValuesIn(kPaperCases),
                         [](const testing::TestParamInfo<PaperCase>& info) {
                           QString name = QString(info.param.name).replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
                           return name.toStdString();
                         });

// The prompts of a run ended while the message that tells what to do with a paper is up.
class EndedAtThePaper : public ui::ScriptedPrompts {
 public:
  bool endThere = false;
  ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                     ui::Answer byDefault) override {
    if (endThere && buttons == ui::Buttons::Ok && (text.contains("请丢掉") || text.contains("单号改为"))) {
      ::kill(::getpid(), SIGKILL);
    }
    return ScriptedPrompts::message(text, title, icon, buttons, byDefault);
  }
};

// The child of a case above.
TEST_F(PrintSettlingTest, OneEndedRun) {
  if (qEnvironmentVariableIsEmpty(kEndVariable)) GTEST_SKIP() << "runs as a case of PaperToldUntilSeen";
  const PaperCase& c = *std::find_if(std::begin(kPaperCases), std::end(kPaperCases), [](const PaperCase& k) {
    return qEnvironmentVariable(kEndVariable) == QString::fromUtf8(k.name);
  });
  platform::setAppFolder(qEnvironmentVariable(kFolderVariable));
  const QByteArray end = c.end;
  gEndAtJournalSync = end == "sync1" ? 1 : end == "sync2" ? 2 : 0;
  EndedAtThePaper prompts;
  prompts.endThere = end == "shown";
  ui::setPrompts(&prompts);
  if (c.form) {
    // A print the service could not confirm: whether it came out is asked.
    prompts.answer(ui::Answer::Yes);  // 是否确认打印？
    prompts.answer(c.answer);
    failPrints(true, "打印服务没有应答（10 秒内没有回答），无法确认打印机 P 是否收到了打印内容");
    printTwelveOfA01(shown<notes::Stjyx2>());
  } else {
    ServiceAt away(qEnvironmentVariable(kFolderVariable) + "/no-print-service.sock");
    prompts.answer(c.answer);
    bool over = false;
    notes::settlePrintsLeftOpen([&](const notes::SettledPrints& settled) {
      ui::inform(settled.message, "松石账房");
      over = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!over && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(over);
  }
  ui::setPrompts(&prompts_);
  EXPECT_NE(end, "shown") << "not ended at the message";
  EXPECT_NE(end.left(4), "sync") << "not ended at the sync";
}

}  // namespace
