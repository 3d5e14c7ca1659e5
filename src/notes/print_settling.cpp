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
#include <stdexcept>

#include "notes/job_follower.h"
#include "notes/note_numbering.h"
#include "notes/note_store.h"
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

// Whether the rows read back under a record's number are its note: the same customer, and line
// for line the same item, name, quantity and amount.
bool sameNote(const Note& booked, const Note& recorded) {
  if (booked.header.customer != recorded.header.customer || booked.lines.size() != recorded.lines.size()) return false;
  for (size_t k = 0; k < booked.lines.size(); ++k) {
    const NoteLine& b = booked.lines[k];
    const NoteLine& r = recorded.lines[k];
    if (b.hh != r.hh || b.hiddenName != r.savedName() || num::val(b.qty) != num::val(r.qty) ||
        num::val(b.amount) != num::val(r.amount)) {
      return false;
    }
  }
  return true;
}

// What the service's answer says of whether the paper came out, where it leaves that open.
QString unknownWhy(const JobNow& now) {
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

bool cameOutForSure(const JobNow& now) { return now.kind == JobNow::Waiting || now.kind == JobNow::Completed; }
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
};

class Settling : public std::enable_shared_from_this<Settling> {
 public:
  explicit Settling(std::function<void(const SettledPrints&)> done) : done_(std::move(done)) {}

  void start() {
    QString why;
    std::vector<PrintRecord> records = PrintJournal::records(&why);
    records = withoutForeign(std::move(records), why);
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
          [now = d.now, queue = d.record.queue, job = d.record.job](const print::Aside::Control& step) {
            *now = print::askJob(step, queue, job, true);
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

  void told(const QString& text, bool trouble) {
    if (!result_.message.isEmpty()) result_.message += QLatin1Char('\n');
    result_.message += text;
    result_.trouble = result_.trouble || trouble;
  }

  void drop(const PrintRecord& r, const QString& text) {
    told(text, true);
    PrintJournal::remove(r.id);
  }

  // Sets the journal aside, told, keeping `kept` (the program's own records read from it) in a new
  // one.
  void setAside(const QString& why, const std::vector<PrintRecord>& kept) {
    const QString aside = PrintJournal::setAside(kept);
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
  // own records read from it are kept anew.
  std::vector<PrintRecord> withoutForeign(std::vector<PrintRecord> records, QString why) {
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
    if (!why.isEmpty()) setAside(why, own);
    return own;
  }

  // A note in doubt: what the books hold under its number decides whether its job is asked about.
  void lookAtTheBooks(const PrintRecord& r) {
    const QString name = r.printedName();
    InDoubt d;
    d.record = r;
    try {
      d.db = db::Database::open(r.file);
      const Note booked = NoteStore(*d.db, r.table).read(r.savedNumber(), r.numberColumn);
      if (!booked.lines.empty()) {
        if (sameNote(booked, r.note)) {
          // Booked already: the end came between the save and its record.
          told(QStringLiteral("上次打印的%1已保存。").arg(name), false);
          PrintJournal::markBooked(r.id);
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
    const QString name = r.printedName();
    const QString shown = QDir::toNativeSeparators(r.printFile);
    if (!printFileWritten(r.printFile)) {
      drop(r, QStringLiteral("上次打印的%1没有打印到文件（%2 没有写成），没有保存，库存没有改变。").arg(name, shown));
      return;
    }
    if (!d.otherNote.lines.empty()) {
      settleUnderAnotherNumber(d, QStringLiteral("它已打印到文件 %1。").arg(shown));
      return;
    }
    if (book(d, name)) {
      told(QStringLiteral("上次打印的%1已打印到文件 %2，现已保存为已打印，库存已随之改变。").arg(name, shown), false);
    }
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
      d.asking.reset();  // one still asking is left to end on its own
      settle(d, ended ? *d.now : JobNow{});
    }
    waiting_.clear();
    if (done_) done_(result_);
  }

  void settle(InDoubt& d, const JobNow& now) {
    PrintRecord& r = d.record;
    const QString name = r.printedName();
    if (cameToNothing(now)) {
      drop(r, QStringLiteral("上次打印的%1没有打印出来（%2），没有保存，库存没有改变。").arg(name, droppedWhy(r, now)));
      return;
    }
    if (!d.otherNote.lines.empty()) {
      settleUnderAnotherNumber(d, cameOutForSure(now) ? QStringLiteral("打印服务说它已交给打印机。")
                                                      : unknownWhy(now) + QStringLiteral("。"));
      return;
    }
    if (!cameOutForSure(now) && !askedCameOut(r, now)) {
      drop(r, QStringLiteral("上次打印的%1没有保存，库存没有改变。如果打印机之后仍打印出%1，那张作废，请丢掉。").arg(name));
      return;
    }
    if (book(d, name)) told(QStringLiteral("上次打印的%1已打印出来，现已保存为已打印，库存已随之改变。").arg(name), false);
  }

  // The number of the note in doubt went to another note: the user says whether this one came
  // out (`known`: what the program knows of it), and it is booked under the next free number.
  void settleUnderAnotherNumber(InDoubt& d, const QString& known) {
    PrintRecord& r = d.record;
    const QString name = r.printedName();
    QString next;
    try {
      next = nextFreeNumber(*d.db, r);
    } catch (const db::DbError& e) {
      told(QStringLiteral("上次打印的%1还没有保存，现在也无法保存：%2\n程序保留着它的记录，下次启动时再处理。")
               .arg(name, QString::fromUtf8(e.what())),
           true);
      return;
    }
    const bool yes = questions::ask(
        questions::Question::CameOutUnderAnotherNumber, QStringLiteral("打印结果不明"),
        QStringLiteral("上次程序结束时%1正在打印，它没有保存；账上的%1是另一张单据（%2），不是它。\n%3\n"
                       "上次打印的这张是：\n%4\n请看打印机是否打印出了它。它打印出来了吗？\n"
                       "打印出来了按“是”，它保存为%5 №%6，请把那张纸上的单号改为 №%6；没有打印出来按“否”，它不保存。")
            .arg(name, QStringLiteral("客户：%1").arg(d.otherNote.header.customer), known, noteInWords(r.note),
                 r.noteName, next));
    if (!yes) {
      drop(r, QStringLiteral("上次打印的%1没有保存，库存没有改变（账上的%1是另一张单据）。如果打印机之后仍打印出客户为%2的%1，那张作废，请丢掉。")
                  .arg(name, r.note.header.customer));
      return;
    }
    r.renumber(next);
    const QString now_ = r.printedName();
    if (const QString why = PrintJournal::put(r); !why.isEmpty()) told(why, true);
    if (book(d, name)) {
      told(QStringLiteral("上次打印的%1已保存为%2（账上的%1是另一张单据），库存已随之改变。请把打印出来的那张单上的单号改为 №%3。")
               .arg(name, now_, r.number()),
           false);
    }
  }

  // The number past the last saved one and past every other note in doubt for the same rows.
  static QString nextFreeNumber(db::Database& db, const PrintRecord& r) {
    // The table and column are the note kind's own (checked against print_targets.h).
    const QVariant last = db.scalar(QStringLiteral("select %1 from %2 order by rowid desc limit 1").arg(r.numberColumn, r.table));
    return numberPast(NextNoteNumber(last.toString()), PrintJournal::numbersInDoubt(r.target()));
  }

  // Whether the note came out, as the user says, where nobody else can.
  static bool askedCameOut(const PrintRecord& r, const JobNow& now) {
    const QString name = r.printedName();
    return questions::ask(questions::Question::NoteCameOutAtStart, QStringLiteral("打印结果不明"),
                          QStringLiteral("上次程序结束时%1正在打印，%2，请看打印机是否打印出了它。\n"
                                         "%3\n%1打印出来了吗？\n"
                                         "打印出来了按“是”，%4保存为已打印；没有打印出来按“否”，%4不保存。")
                              .arg(name, unknownWhy(now), noteInWords(r.note), r.noteName));
  }

  // Books the note as the form would have; its job followed on where it may still come to
  // nothing. False (told) where the booking failed.
  bool book(InDoubt& d, const QString& name) {
    const PrintRecord& r = d.record;
    try {
      const StockEngine* engine = engineNamed(r.engine);
      if (!engine) throw std::runtime_error("unknown stock engine " + r.engine.toStdString());
      bookNote(*d.db, r.table, *engine, r.plan, r.note);
    } catch (const std::runtime_error& e) {  // db::DbError, BookingRefused
      drop(r, QStringLiteral("上次打印的%1已打印，但没有保存成功：库存和单据都没有改变，这张打印的单据作废。\n%2")
                  .arg(name, QString::fromUtf8(e.what())));
      return false;
    }
    PrintJournal::markBooked(r.id);
    JobFollower::follow(r.id);
    return true;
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
