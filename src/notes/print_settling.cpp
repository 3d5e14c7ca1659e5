#include "notes/print_settling.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "data/tables.h"
#include "notes/job_follower.h"
#include "notes/note_numbering.h"
#include "notes/note_store.h"
#include "notes/paper_notice.h"
#include "notes/print_journal.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/numtext.h"
#include "platform/print/aside.h"
#include "platform/print/cupsjob.h"
#include "platform/print/pdfpaper.h"
#include "shared/questions.h"

namespace notes {
namespace {

using print::JobNow;

// How long the start waits for the service's answers about all its records: one answer's bound,
// and a little for the connection.
constexpr int kAnswersWithinMs = print::kAnswerWithinMs + 3000;
constexpr int kLookEveryMs = 20;

// The note as the user is shown it: its customer and its lines.
QString noteInWords(const Note& note) {
  QStringList said{QStringLiteral("客户：%1").arg(note.header.customer)};
  int k = 0;
  for (const NoteLine& line : note.lines) {
    said << QStringLiteral("%1. %2 %3 %4 数量 %5%6")
                .arg(++k)
                .arg(line.hh, line.savedName(), line.savedSpecification(), line.qty, line.unit)
                .simplified();
  }
  return said.join(QLatin1Char('\n'));
}

// The note as its rows in the books read back (NoteStore::read).
Note asSaved(const Note& note) {
  std::vector<QStringList> rows;
  for (const NoteLine& line : note.lines) {
    QStringList row;
    for (const QVariant& value : noteLineRow(note.header, line)) row << value.toString();
    rows.push_back(std::move(row));
  }
  return noteFromRows(data::noteLineColumns(), rows);
}

// Whether the rows read back under a record's number are its note: everything the rows hold is the
// same (both numbers, customer, date, payment, maker, and line for line the item, name,
// specification, unit, quantity, price, amount and remark), as the note's rows would be written.
// The state is left out: a note voided since is still this note.
bool sameNote(const Note& booked, const Note& recorded) {
  const Note saved = asSaved(recorded);
  const NoteHeader& b = booked.header;
  const NoteHeader& r = saved.header;
  if (std::tie(b.systemNumber, b.number, b.customer, b.date, b.payment, b.maker) !=
          std::tie(r.systemNumber, r.number, r.customer, r.date, r.payment, r.maker) ||
      booked.lines.size() != saved.lines.size()) {
    return false;
  }
  for (size_t k = 0; k < booked.lines.size(); ++k) {
    const NoteLine& x = booked.lines[k];
    const NoteLine& y = saved.lines[k];
    if (std::tie(x.hh, x.hiddenName, x.hiddenSpecification, x.unit, x.qty, x.price, x.amount, x.remark) !=
        std::tie(y.hh, y.hiddenName, y.hiddenSpecification, y.unit, y.qty, y.price, y.amount, y.remark)) {
      return false;
    }
  }
  return true;
}

// What the service's answer says of whether the paper came out, where it leaves that open; where
// the record's job could not be read (`jobLost`), that.
QString unknownWhy(const JobNow& now, bool jobLost = false) {
  if (jobLost) return QStringLiteral("打印记录文件里它的打印任务那一行读不出来，不知道它是否交给了打印服务、是否打印出来了");
  return now.kind == JobNow::Unknown ? QStringLiteral("打印服务里已经没有它的打印任务，不知道它是否打印出来了")
                                     : QStringLiteral("问不到打印服务它是否打印出来了");
}

// Why a job came to nothing, in the user's words.
QString droppedWhy(const PrintRecord& r, const JobNow& now) {
  const QString why = now.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(now.reason);
  switch (now.kind) {
    case JobNow::Canceled: return QStringLiteral("打印机 %1 取消了它%2").arg(r.queue, why);
    case JobNow::Aborted: return QStringLiteral("打印机 %1 出错%2").arg(r.queue, why);
    default: return QStringLiteral("打印机 %1 没有收到完整的打印内容").arg(r.queue);
  }
}

// Whether `path` may be the file of a print in place of a printer: a PDF directly in the
// program's prints folder (a record may have been written by anyone).
bool ownPrintFile(const QString& path) {
  if (path.isEmpty()) return true;
  const QFileInfo file(path);
  const QString prints = QDir::cleanPath(platform::appFile(QString::fromLatin1(platform::kPrintsFolder)));
  return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && file.path() == prints &&
         file.fileName().endsWith(QLatin1String(".pdf")) && !file.fileName().startsWith(QLatin1Char('.'));
}

// Whether the file a print in place of a printer went to is there, whole: it is written to a
// hidden file and renamed into place only whole, so that it is there only when the print ended.
bool printFileWritten(const QString& path) {
  const QFileInfo file(path);
  if (file.isSymLink() || !file.isFile()) return false;
  QFile in(path);
  return in.open(QIODevice::ReadOnly) && print::isWholePdf(in.readAll());
}

// Where the job of a note handed over waits (not printed yet): that, as the print itself tells it;
// empty where it printed.
QString stillWaiting(const PrintRecord& r, const JobNow& now) {
  return now.kind == JobNow::Waiting ? print::waitingText(r.queue, now) : QString();
}
bool cameToNothing(const JobNow& now) {
  return now.kind == JobNow::Canceled || now.kind == JobNow::Aborted || now.kind == JobNow::Empty;
}

// A note not booked yet, waiting for its job's answer.
struct InDoubt {
  PrintRecord record;
  std::shared_ptr<db::Database> db;
  Note otherNote;  // the note the books hold under its number, when another one
  std::unique_ptr<print::Aside> asking;
  std::shared_ptr<JobNow> now = std::make_shared<JobNow>();
  // Its job line was lost: the job is looked for by its document's name, the record's key, and
  // where it is found its queue and id.
  bool byDocument = false;
  struct Found {
    QString queue;
    int job = 0;
  };
  std::shared_ptr<Found> found = std::make_shared<Found>();
};

class Settling : public std::enable_shared_from_this<Settling> {
 public:
  explicit Settling(std::function<void(const SettledPrints&)> done) : done_(std::move(done)) {}

  void start() {
    QString why;
    std::vector<PrintRecord> records = PrintJournal::records(&why);
    // What the clerk was to do to a paper, in a message the end of the program left unseen: said
    // again first.
    const std::vector<PaperNotice> unseen = PrintJournal::notices();
    for (const PaperNotice& n : unseen) {
      told(QStringLiteral("上次程序结束时下面这条提示还没有看完，再说一遍：\n%1").arg(n.text), true);
      notices_ << n.id;
    }
    records = withoutForeign(std::move(records), why, unseen);
    for (const PrintRecord& r : records) {
      if (r.stage == PrintRecord::Stage::Booked) {
        JobFollower::follow(r.id);
      } else {
        lookAtTheBooks(r);
      }
    }
    // The jobs of all notes in doubt asked about at once.
    for (InDoubt& d : waiting_) {
      d.asking = std::make_unique<print::Aside>(
          [now = d.now, found = d.found, byDocument = d.byDocument, id = d.record.id, queue = d.record.queue,
           job = d.record.job](const print::Aside::Control& step) {
            *now = byDocument ? print::askJobByDocument(step, id, &found->queue, &found->job)
                              : print::askJob(step, queue, job, true);
          },
          print::kAnswerWithinMs);
    }
    if (waiting_.empty() || !QCoreApplication::instance()) {
      answered();
      return;
    }
    clock_.start();
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [self = shared_from_this(), timer] {
      if (!self->allAnswered() && self->clock_.elapsed() < kAnswersWithinMs) return;
      timer->stop();
      timer->deleteLater();
      self->answered();
    });
    timer->start(kLookEveryMs);
  }

 private:
  std::function<void(const SettledPrints&)> done_;
  SettledPrints result_;
  std::vector<InDoubt> waiting_;
  QElapsedTimer clock_;
  // The notices the message tells (print_journal.h), seen once it has been shown.
  QStringList notices_;

  void told(const QString& text, bool trouble) {
    if (!result_.message.isEmpty()) result_.message += QLatin1Char('\n');
    result_.message += text;
    result_.trouble = result_.trouble || trouble;
  }

  // Drops the note, told. Where `paper` (the text tells the clerk what to do with a paper), that
  // is kept with the record's removal until the message has been seen.
  void drop(const PrintRecord& r, const QString& text, bool paper = false) {
    told(text, true);
    if (!paper) {
      PrintJournal::remove(r.id);
      return;
    }
    PrintJournal::remove(r.id, text);
    notices_ << r.id;
  }

  // The note booked, told; where its paper bears another number, the clerk is told to change it,
  // and that is kept with the change until the message has been seen.
  void tellBooked(const PrintRecord& r, QString text, bool trouble = false) {
    if (!r.renumbered()) {
      PrintJournal::markBooked(r.id);
      told(text, trouble);
      return;
    }
    text += numberToChange(r);
    PrintJournal::markBooked(r.id, text);
    notices_ << r.id;
    told(text, trouble);
  }

  static QString numberToChange(const PrintRecord& r) {
    return QStringLiteral("请把打印出来的那张单上的单号改为 №%1。").arg(r.number());
  }

  // The note as it is named: where its paper bears another number, that one too.
  static QString nameOf(const PrintRecord& r) {
    return r.renumbered() ? QStringLiteral("%1（打印出来的那张单上的单号是 №%2）").arg(r.printedName(), r.paperNumber)
                          : r.printedName();
  }

  // Sets the journal aside, told, keeping `kept` (the program's own records read from it) in a new
  // one.
  void setAside(const QString& why, const std::vector<PrintRecord>& kept, const std::vector<PaperNotice>& notices) {
    const QString aside = PrintJournal::setAside(kept, notices);
    QStringList names;
    for (const PrintRecord& r : kept) names << r.printedName();
    const QString keptText =
        kept.empty() ? QStringLiteral("程序没有按它做任何事。")
                     : QStringLiteral("读得出来的本程序的单据（%1）照常处理，其余的程序没有按它做任何事。")
                           .arg(names.join(QStringLiteral("、")));
    told(QStringLiteral("%1，%2上次程序结束时正在打印的单据请查看是否已保存。")
             .arg(why, aside.isEmpty() ? QStringLiteral("新的打印记录无法写入；")
                                       : QStringLiteral("已改名为 %1 放在一边，%2").arg(QDir::toNativeSeparators(aside), keptText)),
         true);
  }

  // The records that name what a note kind of the program books into. Where any other is found,
  // or the journal could be read only in part (`why`), the file is set aside and the program's
  // own records read from it are kept anew, with the notices not yet seen.
  std::vector<PrintRecord> withoutForeign(std::vector<PrintRecord> records, QString why,
                                          const std::vector<PaperNotice>& notices) {
    std::vector<PrintRecord> own;
    QStringList foreign;
    for (PrintRecord& r : records) {
      if (isDeclaredTarget(r.target()) && engineNamed(r.engine) && ownPrintFile(r.printFile)) {
        own.push_back(std::move(r));
      } else {
        foreign << (ownPrintFile(r.printFile) ? QStringLiteral("%1（%2 的 %3）").arg(r.printedName(), r.file, r.table)
                                              : QStringLiteral("%1（打印文件 %2）").arg(r.printedName(), r.printFile));
      }
    }
    if (!foreign.isEmpty()) {
      if (!why.isEmpty()) why += QStringLiteral("，");
      why += QStringLiteral("打印记录文件 %1 里有不是本程序记下的单据：%2")
                 .arg(QDir::toNativeSeparators(PrintJournal::path()), foreign.join(QStringLiteral("、")));
    }
    if (!why.isEmpty()) setAside(why, own, notices);
    return own;
  }

  // A note in doubt: what the books hold under its number decides whether its job is asked about.
  void lookAtTheBooks(const PrintRecord& r) {
    const QString name = nameOf(r);
    InDoubt d;
    d.record = r;
    try {
      d.db = db::Database::open(r.file);
      const Note booked = NoteStore(*d.db, r.table).read(r.savedNumber(), r.numberColumn);
      if (!booked.lines.empty()) {
        if (sameNote(booked, r.note)) {
          // Booked already: the end came between the save and its record.
          tellBooked(r, QStringLiteral("上次打印的%1已保存。").arg(name));
          JobFollower::follow(r.id);
          return;
        }
        d.otherNote = booked;
      }
    } catch (const db::DbError& e) {
      // Kept for the next start: the books cannot be looked at now.
      told(QStringLiteral("上次打印的%1还没有保存，现在也无法保存：%2\n程序保留着它的记录，下次启动时再处理。")
               .arg(name, QString::fromUtf8(e.what())),
           true);
      return;
    }
    if (r.job <= 0 && !r.printFile.isEmpty()) {
      settlePrintFile(d);
      return;
    }
    if (r.job <= 0 && r.lineLost) {
      // A line of the damaged file after it may have named its job or its file: the service is
      // asked for a job whose document bears the record's key, and where it has none, the user.
      d.byDocument = true;
      waiting_.push_back(std::move(d));
      return;
    }
    if (r.job <= 0) {
      // The print service never named a job: nothing was sent to it.
      drop(r, QStringLiteral("上次打印的%1没有交给打印服务，没有打印出来，没有保存，库存没有改变。").arg(name));
      return;
    }
    waiting_.push_back(std::move(d));
  }

  // A note printed to a file in place of a printer came out when its file is there, whole.
  void settlePrintFile(InDoubt& d) {
    const PrintRecord& r = d.record;
    const QString name = nameOf(r);
    const QString shown = QDir::toNativeSeparators(r.printFile);
    if (!printFileWritten(r.printFile)) {
      drop(r, QStringLiteral("上次打印的%1没有打印到文件（%2 没有写成），没有保存，库存没有改变。").arg(name, shown));
      return;
    }
    if (!d.otherNote.lines.empty()) {
      settleUnderAnotherNumber(d, QStringLiteral("它已打印到文件 %1。").arg(shown));
      return;
    }
    book(d, name, [&](const QString& stock) {
      return QStringLiteral("上次打印的%1已打印到文件 %2，现已保存为已打印，%3。").arg(name, shown, stock);
    });
  }

  bool allAnswered() const {
    for (const InDoubt& d : waiting_) {
      if (!d.asking->ended()) return false;
    }
    return true;
  }

  void answered() {
    for (InDoubt& d : waiting_) {
      const bool ended = d.asking && d.asking->ended();
      d.asking.reset();  // one still asking is left to end on its own, with what it writes
      if (!ended) d.found = std::make_shared<InDoubt::Found>();
      settle(d, ended ? *d.now : JobNow{});
    }
    waiting_.clear();
    if (done_) done_(result_);
    // Shown and closed: what it told of papers is not said again.
    for (const QString& id : notices_) PrintJournal::seen(id);
  }

  void settle(InDoubt& d, JobNow now) {
    PrintRecord& r = d.record;
    const QString name = nameOf(r);
    if (d.byDocument && d.found->job > 0) {
      // Its job found again: noted, and settled by it.
      r.queue = d.found->queue;
      r.job = d.found->job;
      PrintJournal::noteJob(r.id, r.queue, r.job);
    } else if (d.byDocument) {
      now = JobNow{};  // nobody knows: asked, saying why
    }
    if (cameToNothing(now)) {
      drop(r, QStringLiteral("上次打印的%1没有打印出来（%2），没有保存，库存没有改变。").arg(name, droppedWhy(r, now)));
      return;
    }
    const QString waits = stillWaiting(r, now);
    if (!d.otherNote.lines.empty()) {
      settleUnderAnotherNumber(d, !waits.isEmpty() ? QStringLiteral("它已交给打印服务。%1").arg(waits)
                                  : now.kind == JobNow::Completed ? QStringLiteral("打印服务说它已交给打印机。")
                                                                  : unknownWhy(now, r.job <= 0) + QStringLiteral("。"),
                               now);
      return;
    }
    if (!waits.isEmpty()) {
      // The service holds it, as at the print: booked, and told where and why it waits. Its job is
      // followed on, and a printer that cancels it later is told then.
      book(d, name, [&](const QString& stock) {
        return QStringLiteral("上次打印的%1已交给打印服务，现已保存，%2。\n%3").arg(name, stock, waits);
      }, now);
      return;
    }
    if (now.kind != JobNow::Completed && !askedCameOut(r, now)) {
      drop(r, QStringLiteral("上次打印的%1没有保存，库存没有改变。%2").arg(name, voidPaperText(VoidPaper::MayStillComeOut, name, r.note)),
           true);
      return;
    }
    book(d, name, [&](const QString& stock) {
      return QStringLiteral("上次打印的%1已打印出来，现已保存为已打印，%2。").arg(name, stock);
    });
  }

  // The number of the note in doubt went to another note: the user says whether this one came
  // out (`known`: what the program knows of it), and it is booked under the next free number,
  // taken as its record is put, under the journal's lock (a form printing meanwhile takes
  // another). Where its job waits in the printer's queue (`job`), the user says whether it is
  // kept, and is told again where and why it waits.
  void settleUnderAnotherNumber(InDoubt& d, const QString& known, const JobNow& job = {}) {
    PrintRecord& r = d.record;
    const QString name = nameOf(r);
    const QString waits = stillWaiting(r, job);
    const auto cannotNow = [&](const std::exception& e) {
      told(QStringLiteral("上次打印的%1还没有保存，现在也无法保存：%2\n程序保留着它的记录，下次启动时再处理。")
               .arg(name, QString::fromUtf8(e.what())),
           true);
    };
    QString next;
    try {
      next = freeNumber(*d.db, r.table, r.numberColumn, r.savedNumber(), PrintJournal::numbersInDoubt(r.target()));
    } catch (const std::runtime_error& e) {  // db::DbError, NoFreeNumber
      cannotNow(e);
      return;
    }
    const bool yes = questions::ask(
        questions::Question::CameOutUnderAnotherNumber, QStringLiteral("打印结果不明"),
        QStringLiteral("上次程序结束时%1正在打印，它没有保存；账上的%1是另一张单据（%2），不是它。\n%3\n"
                       "上次打印的这张是：\n%4\n%5")
            .arg(name, QStringLiteral("客户：%1").arg(d.otherNote.header.customer), known, noteInWords(r.note),
                 (waits.isEmpty() ? QStringLiteral("请看打印机是否打印出了它。它打印出来了吗？\n"
                                                   "打印出来了按“是”，它换一个空着的单号保存（现在空着的是%1 №%2），"
                                                   "保存后会告诉您它的单号，请把那张纸上的单号改为它；没有打印出来按“否”，它不保存。")
                                  : QStringLiteral("要保存它吗？\n"
                                                   "保存按“是”，它换一个空着的单号保存（现在空着的是%1 №%2），"
                                                   "保存后会告诉您它的单号，请把打印出来的那张纸上的单号改为它；不保存按“否”，它不保存。"))
                     .arg(r.noteName, next)));
    if (!yes) {
      drop(r, QStringLiteral("上次打印的%1没有保存，库存没有改变（账上的%1是另一张单据）。%2")
                  .arg(name, voidPaperText(VoidPaper::MayStillComeOut, name, r.note)),
           true);
      return;
    }
    // The paper keeps the number it was printed with: the one told to be changed.
    if (r.paperNumber.isEmpty()) r.paperNumber = r.number();
    // The number told is checked again as the record takes it: one taken while the question was
    // up gives way to the next free one.
    QString why;
    try {
      why = PrintJournal::putUnderFreeNumber(r, [&](const QString&, const QStringList& inDoubt) {
        return freeNumber(*d.db, r.table, r.numberColumn, next, inDoubt);
      });
    } catch (const std::runtime_error& e) {  // db::DbError, NoFreeNumber
      cannotNow(e);
      return;
    }
    if (!why.isEmpty()) {
      // Booked under a number no record holds, a form printing now might take it too.
      told(QStringLiteral("上次打印的%1还没有保存，现在也无法保存：%2\n程序保留着它的记录，下次启动时再处理。").arg(name, why),
           true);
      return;
    }
    const QString taken = r.savedNumber() == next ? QString()
                          : QStringLiteral("（%1 №%2 刚被另一张单据用了）").arg(r.noteName, next);
    book(d, name, [&](const QString& stock) {
      const QString saved = QStringLiteral("上次打印的%1已保存为%2%3（账上的%1是另一张单据），%4。").arg(name, r.printedName(), taken, stock);
      return waits.isEmpty() ? saved : saved + QLatin1Char('\n') + waits + QLatin1Char('\n');
    }, job);
  }

  // Whether the note came out, as the user says, where nobody else can.
  static bool askedCameOut(const PrintRecord& r, const JobNow& now) {
    const QString name = nameOf(r);
    const bool jobLost = r.job <= 0;
    return questions::ask(questions::Question::NoteCameOutAtStart, QStringLiteral("打印结果不明"),
                          QStringLiteral("上次程序结束时%1正在打印，%2，请看打印机是否打印出了它。\n"
                                         "%3\n%1打印出来了吗？\n"
                                         "打印出来了按“是”，%4保存为已打印；没有打印出来按“否”，%4不保存。")
                              .arg(name, unknownWhy(now, jobLost), noteInWords(r.note), r.noteName));
  }

  // Books the note as the form would now: its stock planned again from its item numbers; where
  // that plan books otherwise than the one recorded at the print (a row replaced, an item gone or
  // added, a record naming another row), the user is told what changed and asked first. Its job
  // followed on where it may still come to nothing. Told as `said` puts it, given what became of
  // the stock in words; where it was not booked, told why.
  // Where its job waits in the printer's queue (`job`), nothing has printed yet; one held or on a
  // stopped printer is told as calling for the clerk's care.
  void book(InDoubt& d, const QString& name, const std::function<QString(const QString& stock)>& said,
            const JobNow& job = {}) {
    const PrintRecord& r = d.record;
    const bool waits = job.kind == JobNow::Waiting;
    const auto failed = [&](const QString& why) {
      drop(r, (waits ? QStringLiteral("上次打印的%1已交给打印服务，但没有保存成功：库存和单据都没有改变，%2\n%3")
                         .arg(name, voidPaperText(VoidPaper::MayStillComeOut, name, r.note), why)
                     : QStringLiteral("上次打印的%1已打印，但没有保存成功：库存和单据都没有改变，%2\n%3")
                         .arg(name, voidPaperText(VoidPaper::CameOut, name, r.note), why)),
           true);
    };
    const StockEngine* engine = engineNamed(r.engine);
    if (!engine) {
      failed(QStringLiteral("不认识的库存记法 %1").arg(r.engine));
      return;
    }
    StockPlan plan;
    try {
      // As the form was answered: an item it added is added again, one left out stays out.
      plan = engine->plan(*d.db, r.note, [&r](int line) {
        for (const StockStep& step : r.plan.steps) {
          if (step.line == line) return step.kind == StockStep::Added;
        }
        return false;
      });
      if (const StockStep* refusal = plan.refusal()) {
        failed(refusal->kind == StockStep::Refused        ? stockOutRefusal(refusal->line)
               : refusal->kind == StockStep::NoItemNumber ? noItemNumberRefusal(refusal->line)
                                                          : outOfRangeRefusal(refusal->line));
        return;
      }
      if (!sameBooking(plan, r.plan) && !askedStockAsNow(*d.db, r, plan)) {
        drop(r, QStringLiteral("上次打印的%1没有保存，库存没有改变（库存和打印时不一样了）。%2")
                    .arg(name, voidPaperText(VoidPaper::MayHaveComeOut, name, r.note)),
             true);
        return;
      }
      bookNote(*d.db, r.table, *engine, plan, r.note);
    } catch (const std::runtime_error& e) {  // db::DbError, BookingRefused
      failed(QString::fromUtf8(e.what()));
      return;
    }
    tellBooked(r, said(stockInWords(*engine, plan)),
               waits && (job.wait == JobNow::Held || job.wait == JobNow::PrinterStopped));
    JobFollower::follow(r.id);
  }

  // What booking `plan` did to the stock.
  static QString stockInWords(const StockEngine& engine, const StockPlan& plan) {
    QStringList missing;
    bool changed = false;
    for (const StockStep& step : plan.steps) {
      changed = changed || step.kind == StockStep::Booked || step.kind == StockStep::Added;
      if (step.kind == StockStep::Missing) missing << QString::number(step.line);
    }
    if (!engine.books()) return QStringLiteral("库存没有改变（这种单据不记库存）");
    if (!changed) return QStringLiteral("库存没有改变（单上的货号库存里都没有）");
    if (missing.isEmpty()) return QStringLiteral("库存已随之改变");
    return QStringLiteral("库存已随之改变（第%1行的货号库存里没有，没有记入）").arg(missing.join(QStringLiteral("、")));
  }

  // The inventory row a step books onto, in the user's words.
  static QString rowInWords(db::Database& db, const StockStep* step) {
    if (!step || step->kind == StockStep::Missing) return QStringLiteral("不改变库存");
    if (step->kind == StockStep::Added) return QStringLiteral("在库存里新加一行");
    if (step->addedBy >= 0) return QStringLiteral("记入本单新加的那一行");
    db::Statement row(db, QStringLiteral("select hh, pm from kcb where rowid = ?"), {step->rowid});
    if (!row.step()) return QStringLiteral("记入库存里已经不在的一行");
    return QStringLiteral("记入库存里货号 %1（%2）的那一行").arg(row.text(0).trimmed(), row.text(1));
  }

  // Where the plan made now books otherwise than the recorded one: the user is told line by line
  // and says whether the note is booked as it is planned now (guarded: 否 drops it).
  static bool askedStockAsNow(db::Database& db, const PrintRecord& r, const StockPlan& now) {
    const auto stepOf = [](const StockPlan& plan, int line) -> const StockStep* {
      for (const StockStep& step : plan.steps) {
        if (step.line == line) return &step;
      }
      return nullptr;
    };
    QStringList changes;
    for (int line = 1; line <= int(r.note.lines.size()); ++line) {
      const StockStep* then = stepOf(r.plan, line);
      const StockStep* ours = stepOf(now, line);
      StockPlan a, b;
      if (then) a.steps.push_back(*then);
      if (ours) b.steps.push_back(*ours);
      if (sameBooking(a, b)) continue;
      const QString was = rowInWords(db, then), is = rowInWords(db, ours);
      changes << QStringLiteral("第%1行（货号 %2）：打印时记下的是%3，现在按货号是%4。")
                     .arg(line)
                     .arg(r.note.lines[size_t(line - 1)].hh.trimmed(), was,
                          was == is ? is + QStringLiteral("，数量、金额或日期不同") : is);
    }
    const QString name = r.printedName();
    return questions::ask(questions::Question::StockChangedAtStart, QStringLiteral("库存和打印时不一样"),
                          QStringLiteral("上次打印的%1要保存，但它记下的库存改变和现在按单上的货号算出的不一样：\n%2\n"
                                         "按“是”，%1按现在算出的保存，库存照此改变；按“否”，%1不保存，库存没有改变，"
                                         "如果它已打印出来，那张作废。")
                              .arg(name, changes.join(QLatin1Char('\n'))));
  }
};

}  // namespace

void settlePrintsLeftOpen(std::function<void(const SettledPrints&)> done) {
  std::make_shared<Settling>(std::move(done))->start();
}

SettledPrints settlePrintsLeftOpen() {
  SettledPrints result;
  bool over = false;
  QEventLoop loop;
  settlePrintsLeftOpen([&](const SettledPrints& settled) {
    result = settled;
    over = true;
    loop.quit();
  });
  if (!over) loop.exec();
  return result;
}

}  // namespace notes
