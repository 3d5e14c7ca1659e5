#include "notes/print_settling.h"

#include <QDir>
#include <QStringList>
#include <stdexcept>

#include "notes/job_follower.h"
#include "notes/note_store.h"
#include "notes/print_journal.h"
#include "platform/db/database.h"
#include "platform/print/cupsjob.h"
#include "shared/questions.h"

namespace notes {
namespace {

using print::JobNow;

// The note as the user is shown it: its customer and its lines.
QString noteInWords(const PrintRecord& r) {
  QStringList said{QStringLiteral("客户：%1").arg(r.note.header.customer)};
  int k = 0;
  for (const NoteLine& line : r.note.lines) {
    said << QStringLiteral("%1. %2 %3 %4 数量 %5%6")
                .arg(++k)
                .arg(line.hh, line.savedName(), line.savedSpecification(), line.qty, line.unit)
                .simplified();
  }
  return said.join(QLatin1Char('\n'));
}

// Whether the note came out, as the user says.
bool cameOut(const PrintRecord& r) {
  const QString name = r.printedName();
  return questions::ask(questions::Question::NoteCameOutAtStart, QStringLiteral("打印结果不明"),
                        QStringLiteral("上次程序结束时%1正在打印，问不到打印服务它是否打印出来了，请看打印机是否打印出了它。\n"
                                       "%2\n%1打印出来了吗？\n"
                                       "打印出来了按“是”，%3保存为已打印；没有打印出来按“否”，%3不保存。")
                            .arg(name, noteInWords(r), r.noteName));
}

// Why a job came to nothing, in the user's words.
QString droppedWhy(const PrintRecord& r, const JobNow& now) {
  const QString why = now.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(now.reason);
  switch (now.kind) {
    case JobNow::Canceled: return QStringLiteral("打印机 %1 取消了它%2").arg(r.queue, why);
    case JobNow::Aborted: return QStringLiteral("打印机 %1 出错%2").arg(r.queue, why);
    case JobNow::Empty: return QStringLiteral("打印机 %1 没有收到完整的打印内容").arg(r.queue);
    default: return QStringLiteral("打印服务里没有它的打印任务");
  }
}

class Settling {
 public:
  SettledPrints settle() {
    QString why;
    const std::vector<PrintRecord> records = PrintJournal::records(&why);
    if (!why.isEmpty()) {
      const QString aside = PrintJournal::setAside();
      told(QStringLiteral("%1，%2上次程序结束时正在打印的单据请查看是否已保存。")
               .arg(why, aside.isEmpty() ? QStringLiteral("新的打印记录无法写入；")
                                         : QStringLiteral("已改名为 %1 放在一边。").arg(QDir::toNativeSeparators(aside))),
           true);
    }
    for (const PrintRecord& r : records) {
      if (r.stage == PrintRecord::Stage::Booked) {
        followOn(r);
      } else {
        settleInDoubt(r);
      }
    }
    return result_;
  }

 private:
  SettledPrints result_;

  void told(const QString& text, bool trouble) {
    if (!result_.message.isEmpty()) result_.message += QLatin1Char('\n');
    result_.message += text;
    result_.trouble = result_.trouble || trouble;
  }

  void drop(const PrintRecord& r, const QString& text) {
    told(text, true);
    PrintJournal::remove(r.id);
  }

  // A booked note: told where its job came to nothing meanwhile, followed on while it runs.
  void followOn(const PrintRecord& r) {
    const JobNow now = r.job > 0 ? print::askJob(r.queue, r.job, false) : JobNow{JobNow::Completed, {}};
    switch (now.kind) {
      case JobNow::Completed:
      case JobNow::Unknown: PrintJournal::remove(r.id); return;
      case JobNow::Canceled:
      case JobNow::Aborted:
      case JobNow::Empty: drop(r, QStringLiteral("上次程序结束后，") + droppedJobText(r, now)); return;
      case JobNow::Waiting:
      case JobNow::Unasked: JobFollower::follow(r.id); return;
    }
  }

  void settleInDoubt(const PrintRecord& r) {
    const QString name = r.printedName();
    const StockEngine* engine = engineNamed(r.engine);
    std::shared_ptr<db::Database> db;
    try {
      db = db::Database::open(r.file);
      // Booked already: the end came between the save and its record.
      if (!NoteStore(*db, r.table).read(r.savedNumber(), r.numberColumn).lines.empty()) {
        told(QStringLiteral("上次打印的%1已保存。").arg(name), false);
        PrintJournal::markBooked(r.id);
        followOn(r);
        return;
      }
    } catch (const db::DbError& e) {
      // Kept for the next start: the books cannot be looked at now.
      told(QStringLiteral("上次打印的%1还没有保存，现在也无法保存：%2\n程序保留着它的记录，下次启动时再处理。")
               .arg(name, QString::fromUtf8(e.what())),
           true);
      return;
    }
    const JobNow now = r.job > 0 ? print::askJob(r.queue, r.job, true) : JobNow{};
    bool printed = now.kind == JobNow::Waiting || now.kind == JobNow::Completed;
    if (now.kind == JobNow::Unasked) {
      printed = cameOut(r);
      if (!printed) {
        drop(r, QStringLiteral("上次打印的%1没有保存，库存没有改变。如果打印机之后仍打印出%1，那张作废，请丢掉。")
                    .arg(name));
        return;
      }
    } else if (!printed) {
      drop(r, QStringLiteral("上次打印的%1没有打印出来（%2），没有保存，库存没有改变。").arg(name, droppedWhy(r, now)));
      return;
    }
    try {
      if (!engine) throw std::runtime_error("unknown stock engine " + r.engine.toStdString());
      bookNote(*db, r.table, *engine, r.plan, r.note);
    } catch (const std::runtime_error& e) {  // db::DbError, BookingRefused
      drop(r, QStringLiteral("上次打印的%1已打印，但没有保存成功：库存和单据都没有改变，这张打印的单据作废。\n%2")
                  .arg(name, QString::fromUtf8(e.what())));
      return;
    }
    told(QStringLiteral("上次打印的%1已打印出来，现已保存为已打印，库存已随之改变。").arg(name), false);
    if (now.kind == JobNow::Waiting || now.kind == JobNow::Unasked) {
      PrintJournal::markBooked(r.id);
      JobFollower::follow(r.id);
    } else {
      PrintJournal::remove(r.id);
    }
  }
};

}  // namespace

SettledPrints settlePrintsLeftOpen() { return Settling().settle(); }

}  // namespace notes
