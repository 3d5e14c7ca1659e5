#include "app/dbcopyform.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>

#include "app/backupfiles.h"
#include "app/startup.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/file_journal.h"
#include "platform/ui/diskjob.h"
#include "platform/ui/diskprogress.h"
#include "platform/ui/prompts.h"
#include "data/files.h"

namespace app {

namespace {
constexpr int kSteps = 10000;

// What a job left as not answering left, by how far it went with its set (`reached`): said after
// the disk's silence. `live`: the set is the live files (a restore), the program's own folder
// the disk that went silent.
QString leftText(db::dbfile::Reached reached, const QStringList& changed, bool live, const QString& journal) {
  using R = db::dbfile::Reached;
  if (reached == R::NotNamed)
    return QStringLiteral("正在使用的数据没有改变；这次备份或恢复如果留下了没有做完的文件，"
                          "下次启动本程序时会把它做完或撤销。");
  const QString files = fileList(changed, live);
  const QString kept = QStringLiteral("程序保留着记录文件 %1，").arg(QDir::toNativeSeparators(journal));
  QString where;
  switch (reached) {
    case R::NotNamed:
    case R::Named:
      where = live ? QStringLiteral("恢复的数据已准备好，正要换上：%1 还没有改变。")
                   : QStringLiteral("新的备份已写好，还没有换上：%1 没有改变。");
      break;
    case R::Renaming:
      where = (live ? QStringLiteral("这时正在换上恢复的数据：") : QStringLiteral("这时正在换上新的备份：")) +
              QStringLiteral("%1 可能不是同一次的数据（有的已换上，有的还没有）。");
      break;
    case R::Renamed:
      where = (live ? QStringLiteral("恢复的数据已经换上，") : QStringLiteral("新的备份已经换上，")) +
              QStringLiteral("但磁盘还没有确认已写好：%1 可能还没有都保存在那里。");
      break;
    case R::OnDisk:
      where = live ? QStringLiteral("恢复的数据已经换上，磁盘也确认已写好：%1 都是恢复的数据，只剩下收尾没有做完。")
                   : QStringLiteral("新的备份已经换上，磁盘也确认已写好：%1 都是这次备份的数据，只剩下收尾没有做完。");
      break;
  }
  where = where.arg(files);
  // What the next start does with it: finishes or undoes the set; or, where it is on the disk,
  // looks at it and finishes what was left.
  const QString next = reached == R::OnDisk ? QStringLiteral("会再查看它们并把收尾做完")
                                            : QStringLiteral("会把它做完或撤销");
  if (!live)
    return QStringLiteral("正在使用的数据没有改变。") + where + kept +
           QStringLiteral("%1 能打开时（U 盘或移动硬盘接上时）启动本程序，程序%2。")
               .arg(QDir::toNativeSeparators(QFileInfo(changed.value(0)).absolutePath()), next);
  // The live files: the program ends, so that nothing is written into them before the next start
  // has looked at them (it knows them by what the journal recorded).
  return where + kept + QStringLiteral("下次启动本程序时") + next +
         (reached == R::OnDisk ? QStringLiteral("。") : QStringLiteral("，使它们成为完整的一对。")) +
         QStringLiteral("为了在那之前不往这些文件里写入任何数据，程序现在结束，请在磁盘恢复正常后重新启动本程序。");
}
}  // namespace

const QString& DbCopyForm::fileFilter() {
  static const QString filter =
      QStringLiteral("文本文件(*.mdb);;Txt文件(*.Txt *.txt);;ALL File(*)");
  return filter;
}

DbCopyForm::DbCopyForm() = default;

QString DbCopyForm::livePath() { return platform::appFile(QString::fromLatin1(data::kMainDb)); }

QString DbCopyForm::livePreprintPath() {
  return platform::appFile(QString::fromLatin1(data::kPreprintDb));
}

QString DbCopyForm::preprintBeside(const QString& backup) {
  return besideBackup(backup, QString::fromLatin1(data::kPreprintDb));
}

void DbCopyForm::setFixedPath(const QString& field) {
  setText("Label3", livePath());
  setText(field, text("Label3"));
}

QProgressBar* DbCopyForm::bar() const { return ctl<QProgressBar>("ProgressBar1"); }

void DbCopyForm::showProgress(int done, int total) {
  QProgressBar* b = bar();
  if (!b) return;
  b->setValue(total > 0 ? int(qint64(done) * kSteps / total) : kSteps);
  b->repaint();
}

void DbCopyForm::refuse(const QString& text) {
  ui::inform(text, QString::fromUtf8(kTitle), ui::Icon::Warning);
}

void DbCopyForm::runCopy(const QString& busy, const QString& idle, const QString& done,
                         const QString& failed, const char* journal, const Changed& changed,
                         const CopyWork& work) {
  const QString journalPath = platform::appFile(QString::fromLatin1(journal));
  // A close of a window asked for meanwhile is carried out once the outcome has been told.
  const ui::HeldCloses heldCloses;
  if (QProgressBar* b = bar()) {
    b->setRange(0, kSteps);
    b->setValue(0);
  }
  setText("Command3", busy);
  control("Command3")->repaint();
  // What the work says of itself, from its thread: whether it refused, and what it adds to `done`.
  struct Said {
    bool refused = false;
    QString added;
  };
  auto said = std::make_shared<Said>();
  // The form may go meanwhile (unloaded by the program): the outcome is told all the same.
  const QPointer<DbCopyForm> form(this);
  ui::DiskProgress progress(busy, ui::DiskProgress::Bar::ByOwnProgress);
  const ui::DiskWorkEnd end = ui::runOffWindow(
      [work, journalPath, said](ui::DiskWork& job) {
        try {
          said->added = work(journalPath, [&job](int d, int t) { job.progress(d, t); });
        } catch (const Refusal&) {
          said->refused = true;
          throw;
        }
      },
      [&](const ui::DiskWorkState& state) {
        if (!form) return;
        progress.update(state);
        showProgress(int(kSteps * progress.fraction()), kSteps);
        setText("Command3", progress.doing());
      },
      ui::diskStallMs());
  if (end.is == ui::DiskWorkEnd::Is::Done) {
    if (form) {
      showProgress(kSteps, kSteps);
      setText("Command3", idle);
    }
    ui::prompts().message(done + said->added, QString::fromUtf8(kTitle), ui::Icon::None,
                          ui::Buttons::Ok);
  } else {
    if (form) {
      if (QProgressBar* b = bar()) b->setValue(0);
      setText("Command3", idle);
    }
    // A thread left behind is not asked what it said; the steps it began tell how far it went.
    if (end.is == ui::DiskWorkEnd::Is::NotAnswering) {
      const db::dbfile::Reached reached = db::dbfile::reached(end.steps, journalPath);
      ui::inform(failed + QStringLiteral("磁盘 %1 秒没有响应（U 盘或移动硬盘被拔下，或出了故障？），程序已不再等它。")
                              .arg(ui::diskStallMs() / 1000) +
                     leftText(reached, changed.files, changed.live, journalPath),
                 QString::fromUtf8(kTitle), ui::Icon::Warning);
      // The journal stays for the next start; where it names the live files, that start comes
      // before anything is written into them.
      if (changed.live && reached != db::dbfile::Reached::NotNamed) endProgram();
      return;
    }
    if (said->refused) {
      if (form) tellRefusal(end.error);
      else refuse(end.error);
    } else {
      ui::inform(failed + end.error + leftOpenAfterFailure(journalPath), QString::fromUtf8(kTitle),
                 ui::Icon::Warning);
    }
  }
  db::dbfile::forget(journalPath);
}

}  // namespace app
