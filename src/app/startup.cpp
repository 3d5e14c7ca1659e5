#include "app/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QTranslator>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "app/artwork.h"
#include "app/backupfiles.h"
#include "app/helppage.h"
#include "app/mainwindow.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/dbfile.h"
#include "platform/db/start_mark.h"
#include "platform/filewrite.h"
#include "platform/folderlock.h"
#include "platform/starter.h"
#include "platform/ui/controls.h"
#include "platform/ui/diskjob.h"
#include "platform/ui/diskprogress.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "platform/ui/window_manager.h"
#include "data/files.h"
#include "notes/print_settling.h"
#include "shared/questions.h"

namespace app {

namespace {
std::function<void()>& programEnd() {
  static std::function<void()> end;
  return end;
}
}  // namespace

void endProgram() {
  if (programEnd()) return programEnd()();
  ui::FormHost::unloadAll();
  QCoreApplication::exit(0);
}

void setProgramEndForTesting(std::function<void()> end) { programEnd() = std::move(end); }

void setUpLook() {
  QFont font(ui::mapFontFamily(ui::kSong));
  font.setPointSize(9);
  QApplication::setFont(font);
  // Dates and numbers in Chinese (China) whatever the desktop's language.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  // Qt's own texts (the file dialogs' captions and buttons) in Chinese, where the translation is
  // installed; without it they stay in English.
  if (qApp->findChild<QTranslator*>(QStringLiteral("qtbase"))) return;
  auto* translator = new QTranslator(qApp);
  translator->setObjectName(QStringLiteral("qtbase"));
  if (translator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
}

void setUpWindowIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(logoPicture(size));
  QApplication::setWindowIcon(icon);
}

QStringList prepareDataFiles() {
  QStringList problems;
  for (const char* file : data::kDatabaseFiles) {
    try {
      db::Database::open(QString::fromUtf8(file));
    } catch (const db::DbError& e) {
      if (e.isDamage()) {
        problems << QStringLiteral("数据库文件 %1 已损坏（是空文件，或不是数据库），没有打开。%2")
                        .arg(QString::fromUtf8(file), ui::damageAdvice());
      } else {
        // The reason names the file already; it is said once.
        QString reason = QString::fromUtf8(e.what());
        const QString named = QStringLiteral("数据库文件 %1：").arg(QString::fromUtf8(file));
        if (reason.startsWith(named)) reason.remove(0, named.size());
        problems << QStringLiteral("数据库文件 %1 无法打开或创建：%2")
                        .arg(QString::fromUtf8(file), reason);
      }
    } catch (const std::exception& e) {
      problems << QStringLiteral("数据库文件 %1 无法打开或创建：%2")
                      .arg(QString::fromUtf8(file), QString::fromUtf8(e.what()));
    }
  }
  return problems;
}

namespace {

// The folder's lock this copy claimed (the process started's where it was started so).
std::unique_ptr<platform::FolderLock>& claimedFolder() {
  static std::unique_ptr<platform::FolderLock> lock;
  return lock;
}

// Why this user cannot write `folder` (FolderLock::Unwritable), as the user is told it.
QString whyNotWritable(const QString& folder, int error) {
  if (error == EROFS) return QStringLiteral("它所在的磁盘是只读的，不能写入");
  if (error == EACCES || error == EPERM) {
    struct stat itself {};
    const QString owner = ::stat(QFile::encodeName(folder).constData(), &itself) == 0
                              ? QStringLiteral("（这个文件夹属于用户 %1）").arg(platform::userName(itself.st_uid))
                              : QString();
    return QStringLiteral("当前用户 %1 没有写入这个文件夹的权限%2").arg(platform::userName(::getuid()), owner);
  }
  return platform::systemErrorText(error);
}

}  // namespace

bool claimApplicationFolder() {
  using State = platform::FolderLock::State;
  using Is = platform::FolderLock::Holder::Is;
  std::unique_ptr<platform::FolderLock>& lock = claimedFolder();
  const QString folder = platform::appFolder();
  if (lock && lock->folder() == folder && lock->state() == State::Held) return true;
  lock = std::make_unique<platform::FolderLock>(folder);
  // The copy that holds the folder brings its window to the front, where it is of this user;
  // only a window it says is on the screen is the user's to go on with. A copy that ended a
  // moment ago may hold the folder a moment longer (its process started sees its end within a
  // second): the lock is taken again, in turns, until the wait is over.
  const QDeadlineTimer deadline(kAskRunningCopyMs);
  platform::FolderLock::Holder holder;
  while (lock->state() == State::HeldByOther) {
    holder = platform::FolderLock::holder(folder, int(deadline.remainingTime()));
    if (holder.is == Is::ThisUsersWindow || holder.is == Is::OtherUser || deadline.hasExpired()) break;
    QThread::msleep(100);
    lock->retake();
  }
  const QString shown = QDir::toNativeSeparators(folder);
  switch (lock->state()) {
    case State::Held: return true;
    case State::HeldByOther:
      if (holder.is == Is::ThisUsersWindow) {
        ui::inform(QStringLiteral("青禾云杉账本已经在运行。\n同一个程序文件夹（%1）只能同时打开一个青禾云杉账本，"
                                  "请使用已经打开的窗口。")
                       .arg(shown),
                   kCaption, ui::Icon::Warning);
      } else if (holder.is == Is::OtherUser) {
        ui::inform(QStringLiteral("另一个用户（%1）的青禾云杉账本正在使用同一个程序文件夹（%2）。\n"
                                  "同一个程序文件夹只能同时打开一个青禾云杉账本，这次没有打开。"
                                  "请等那个用户关闭它之后再打开。")
                       .arg(platform::userName(holder.uid), shown),
                   kCaption, ui::Icon::Warning);
      } else {
        ui::inform(QStringLiteral("同一个程序文件夹（%1）的青禾云杉账本还没有结束，它没有应答（它可能刚刚启动，窗口还没有出来，"
                                  "或者正在等待不应答的 U 盘或移动硬盘）。\n"
                                  "同一个程序文件夹只能同时打开一个青禾云杉账本。请稍等一会儿再打开；"
                                  "如果一直这样，请检查 U 盘或移动硬盘，或者重新启动电脑。")
                       .arg(shown),
                   kCaption, ui::Icon::Warning);
      }
      break;
    case State::Unwritable:
      ui::inform(QStringLiteral("青禾云杉账本不能在程序文件夹（%1）中运行：%2。\n"
                                "程序的数据都保存在程序文件夹里，没有打开。请把程序放到可以写入的文件夹中再打开。")
                     .arg(shown, whyNotWritable(folder, lock->error())),
                 kCaption, ui::Icon::Warning);
      break;
    case State::Unavailable:
      ui::inform(QStringLiteral("青禾云杉账本不能在程序文件夹（%1）中运行：这个文件夹无法打开或锁定（%2），"
                                "无法保证只有一个青禾云杉账本在使用它，没有打开。")
                     .arg(shown, platform::systemErrorText(lock->error())),
                 kCaption, ui::Icon::Warning);
      break;
  }
  lock.reset();
  return false;
}

void answerNextStarts(QWidget* mainWindow) {
  const auto showWindow = [mainWindow = QPointer<QWidget>(mainWindow)] {
    if (!mainWindow) return false;
    if (mainWindow->isMinimized()) mainWindow->showNormal();
    QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainWindow.data();
    top->raise();
    top->activateWindow();
    return mainWindow->isVisible();
  };
  // Asked through the process started where it holds the folder; on the lock's own socket where
  // this copy, run directly, took the lock itself.
  platform::answerNextStarts(showWindow);
  if (const auto& lock = claimedFolder()) lock->answerAsks(showWindow);
}

QString fileList(const QStringList& paths, bool namesOnly) {
  QStringList shown;
  for (const QString& p : paths)
    shown << (namesOnly ? QFileInfo(p).fileName() : QDir::toNativeSeparators(p));
  return shown.join(QStringLiteral("、"));
}

namespace {

// Where a journal not to be acted on now is ("" when it could not be renamed).
QString setAsideText(const QString& aside) {
  return aside.isEmpty() ? QStringLiteral("这个记录文件无法改名，还在原处。")
                         : QStringLiteral("这个记录文件已改名为 %1 留下备查。").arg(QDir::toNativeSeparators(aside));
}

// What a target left as it is holds, said of it (%1).
QString whatItHolds(db::dbfile::Resumed::Left::Why why) {
  using W = db::dbfile::Resumed::Left::Why;
  switch (why) {
    case W::Other: return QStringLiteral("%1 已不是那次写下的文件，也不是原来的文件");
    case W::OtherWhereNoneWas: return QStringLiteral("%1 不是那次写下的文件（那次之前那里没有文件）");
    case W::NewUnfit: return QStringLiteral("%1 是那次写下的文件，但不是完好的本软件数据库");
    case W::OldCopyLost: return QStringLiteral("%1 原来的数据的副本已不在或已改变，无法把它换回");
  }
  return {};
}

// What the user is told of a backup or a restore that a start finished or undid: `job` its name,
// the files by their names alone or whole, and what each outcome means for them.
struct ResumedTexts {
  const char* job;
  bool namesOnly;
  const char* finished;  // %1 the files
  const char* undone;    // %1 the files
  const char* failed;    // %1 the files
  const char* unknown;   // what to do when the journal could not be used
  const char* before;    // the files as they were before it ("备份前")
  const char* dropped;   // cut short before its journal named its files
  const char* made;      // what its new files hold ("这次备份的数据")
};

// When a set that its journal keeps is taken up: at a start, or as a new backup or restore is
// about to begin (`newJob` its name).
struct Moment {
  QString newJob;  // "" at a start
  bool atStart() const { return newJob.isEmpty(); }
  QString now() const { return atStart() ? QStringLiteral("这次启动时") : QStringLiteral("现在"); }
};

// A set whose own job recorded its outcome, and the program ended while it told it (or before):
// what the job told, with its files as they are now.
QString toldByTheJob(const db::dbfile::Resumed& r, const ResumedTexts& t) {
  const bool finished = r.outcome == db::dbfile::Resumed::Outcome::Finished;
  const QString text = finished ? QStringLiteral("上次的%1已经做完").arg(QString::fromUtf8(t.job))
                                : QStringLiteral("上次的%1没有做成，已经撤销").arg(QString::fromUtf8(t.job));
  if (r.changedSince.isEmpty())
    return text + QStringLiteral("：") +
           QString::fromUtf8(finished ? t.finished : t.undone).arg(fileList(r.targets, t.namesOnly));
  return text + QStringLiteral("，但 %1 现在找不到或打不开，或已不是那时的样子，程序没有动它。")
                    .arg(fileList(r.changedSince, t.namesOnly));
}

QString toldWithoutNotes(const db::dbfile::Resumed& r, const QString& journal, const ResumedTexts& t,
                         const Moment& m);

// What the start tells of a set, with what went wrong on the way (a record not written, a file
// not removed).
QString told(const db::dbfile::Resumed& r, const QString& journal, const ResumedTexts& t,
             const Moment& m) {
  const QString text = toldWithoutNotes(r, journal, t, m);
  if (r.notes.isEmpty()) return text;
  return text + db::dbfile::notesText(r.notes);
}

QString toldWithoutNotes(const db::dbfile::Resumed& r, const QString& journal, const ResumedTexts& t,
                         const Moment& m) {
  using O = db::dbfile::Resumed::Outcome;
  if (r.byJob) return toldByTheJob(r, t);
  const QString files = fileList(r.targets, t.namesOnly);
  const QString cutShort = (r.unconfirmed ? QStringLiteral("上次的%1已换上文件，但磁盘没有确认已写好")
                            : m.atStart()  ? QStringLiteral("上次的%1没有做完程序就结束了")
                                           : QStringLiteral("上次的%1还没有做完"))
                               .arg(QString::fromUtf8(t.job));
  const QString aside = setAsideText(r.setAside);
  switch (r.outcome) {
    case O::None: return {};
    case O::Dropped: return QString::fromUtf8(t.dropped);
    case O::Finished:
      return cutShort + QStringLiteral("。%1已把它做完：").arg(m.now()) + QString::fromUtf8(t.finished).arg(files);
    case O::Undone:
      return cutShort + QStringLiteral("。%1已把它撤销：").arg(m.now()) + QString::fromUtf8(t.undone).arg(files);
    case O::Failed:
      return cutShort + QStringLiteral("，%1既不能做完也不能撤销（%2）。").arg(m.now(), r.why) +
             QString::fromUtf8(t.failed).arg(files);
    case O::Unreadable:
      return cutShort + QStringLiteral("，%1读不出它的记录文件 %2%3，无法知道它的两个文件是否属于同一次，"
                                       "程序没有动它们。")
                            .arg(m.now(), QDir::toNativeSeparators(journal),
                                 r.why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(r.why)) +
             aside + QString::fromUtf8(t.unknown);
    case O::Refused:
      return cutShort + QStringLiteral("，但它的记录文件 %1 写着不是本程序在那里写的文件（%2），"
                                       "程序没有动它写着的任何文件。")
                            .arg(QDir::toNativeSeparators(journal), r.why) +
             aside + QString::fromUtf8(t.unknown);
    case O::Away:
      if (!r.unreadable.isEmpty())
        return cutShort +
               QStringLiteral("。它的文件所在的文件夹 %1 在，但%2读不出 %3，%4 可能还不是完整的一对，程序没有动它们。")
                   .arg(QDir::toNativeSeparators(r.away), m.now(), r.unreadable, files) +
               (m.atStart() ? QStringLiteral("请让这个文件能读出后重新启动本程序，程序会把它做完或撤销。")
                            : QStringLiteral("这个文件能读出后，重新启动本程序或再开始%1时，程序会先把它做完或撤销。")
                                  .arg(m.newJob));
      return cutShort +
             QStringLiteral("。它的文件所在的文件夹 %1 %2，%3 可能还不是完整的一对，程序没有动它们%4。")
                 .arg(QDir::toNativeSeparators(r.away),
                      r.notAnswering
                          ? QStringLiteral("%1 %2 秒没有响应（U 盘或移动硬盘出了故障？）")
                                .arg(m.now())
                                .arg(ui::diskStallMs() / 1000)
                          : QStringLiteral("%1找不到或打不开（U 盘或移动硬盘没有接上？）").arg(m.now()),
                      files, r.notAnswering ? QStringLiteral("，也不再等它") : QString()) +
             (m.atStart() ? QStringLiteral("请接上这个磁盘后重新启动本程序，程序会把它做完或撤销。")
                          : QStringLiteral("接上这个磁盘后，重新启动本程序或再开始%1时，程序会先把它做完或撤销。")
                                .arg(m.newJob));
    case O::Untouched: {
      QStringList others = r.targets, left;
      for (const db::dbfile::Resumed::Left& l : r.untouched) {
        others.removeAll(l.target);
        left << QString(whatItHolds(l.why)).arg(fileList({l.target}, t.namesOnly));
      }
      QString text = cutShort + QStringLiteral("，%1没有能把它做完或撤销：").arg(m.now()) + left.join(QStringLiteral("；")) +
                     (left.size() > 1 ? QStringLiteral("，程序没有动它们。") : QStringLiteral("，程序没有动它。"));
      if (!others.isEmpty())
        text += QStringLiteral("%1 已是%2的样子。").arg(fileList(others, t.namesOnly), QString::fromUtf8(t.before));
      if (!r.keptCopies.isEmpty())
        text += QStringLiteral("%1的数据还留在 %2。").arg(QString::fromUtf8(t.before), fileList(r.keptCopies, false));
      if (!r.lostCopies.isEmpty())
        text += QStringLiteral("%1 %2的数据的副本已经不在了。").arg(fileList(r.lostCopies, t.namesOnly), QString::fromUtf8(t.before));
      // Whether the files belong together is a question only where there are two.
      return text + aside + (r.targets.size() > 1 ? QStringLiteral("%1 可能不是同一次的数据，").arg(files) : QString()) +
             QString::fromUtf8(t.unknown);
    }
  }
  return {};
}

// Asks whether the disk of a set that cannot be seen will come back (the default keeps its
// journal: for the next start, and the new job is not done); where it will not, the journal is
// set aside. Returns what the user is told of that ("" when the journal stays).
QString askWhetherItComesBack(const db::dbfile::Resumed& r, const QString& journal,
                              const ResumedTexts& t, const Moment& m) {
  // A disk that is there but whose file cannot be read is asked of as such.
  const bool there = !r.unreadable.isEmpty();
  const QString question =
      told(r, journal, t, m) +
      (there ? QStringLiteral("\n\n还要等这个文件能读出吗？\n") : QStringLiteral("\n\n这个磁盘还会接上吗？\n")) +
      (m.atStart() ? (there ? QStringLiteral("选“是”：保留这次的记录，能读出后启动本程序时再处理。\n"
                                             "选“否”：程序不再等它。")
                            : QStringLiteral("选“是”：保留这次的记录，接上后启动本程序时再处理。\n"
                                             "选“否”：这个磁盘不会再接上了，程序不再等它。"))
                   : (there ? QStringLiteral("选“是”：保留那次的记录，能读出后再处理，这次的%1不做。\n"
                                             "选“否”：程序不再等它，接着做这次的%1。")
                            : QStringLiteral("选“是”：保留那次的记录，接上后再处理，这次的%1不做。\n"
                                             "选“否”：这个磁盘不会再接上了，程序不再等它，接着做这次的%1。"))
                         .arg(m.newJob));
  if (questions::ask(questions::Question::WaitForDisk, QString::fromUtf8(kCaption), question)) return {};
  const QString aside = db::dbfile::giveUp(journal);
  // The copies of the old bytes are where the journal recorded them, on a disk that cannot be
  // looked at now: named as recorded, never as seen. Nothing removes them.
  const QString kept =
      r.keptCopies.isEmpty()
          ? QString()
          : QStringLiteral("记录文件写着%1的数据的副本是那个磁盘上的隐藏文件 %2；%3，程序现在无法查看它们是否还在，也不会删除它们。")
                .arg(QString::fromUtf8(t.before), fileList(r.keptCopies, false),
                     r.notAnswering ? QStringLiteral("磁盘没有响应")
                     : there        ? QStringLiteral("有文件读不出")
                                    : QStringLiteral("磁盘不在"));
  return (there ? QStringLiteral("上次的%1没有做完，程序不再等 %2 能读出。").arg(QString::fromUtf8(t.job), r.unreadable)
                : QStringLiteral("上次的%1没有做完，它的文件所在的文件夹 %2 不会再接上。")
                      .arg(QString::fromUtf8(t.job), QDir::toNativeSeparators(r.away))) +
         setAsideText(aside) + kept +
         QStringLiteral("%1 可能不是同一次的数据，").arg(fileList(r.targets, t.namesOnly)) +
         QString::fromUtf8(t.unknown);
}

const ResumedTexts kRestoreTexts{"数据恢复", true, "%1 都是恢复的数据。",
                                 "%1 都是恢复前的数据，需要时请重新恢复。",
                                 "%1 可能不是同一次的数据，请重新恢复数据。",
                                 "请查看 mqzosjk.mdb、wvfesjk.mdb 的数据，需要时请重新恢复数据。",
                                 "恢复前", "上次的数据恢复没有做完，数据没有改变", "恢复的数据"};
const ResumedTexts kBackupTexts{"数据备份", false, "%1 都是那次备份的数据。",
                                "%1 保持备份前的样子，请重新备份。", "请不要使用 %1，重新备份数据。",
                                "请重新备份数据。", "备份前", "上次的数据备份没有做完，备份没有改变",
                                "这次备份的数据"};

// What a start did with the hidden copies a cut-short job left (said where they held a
// megabyte or more: a copy begun a moment before a kill is not worth a word), and with a mark it
// could not use.
QString tidiedText(const db::dbfile::Resumed& r, const QString& journal, const ResumedTexts& t) {
  using Disk = platform::DiskIdentity::Kind;
  constexpr qint64 kWorthTelling = 1 << 20;
  QStringList lines;
  if (!r.markWhy.isEmpty())
    lines << db::dbfile::markSetAsideText(journal, r.markSetAside, r.markWhy, r.markForeign) + QStringLiteral("。");
  // Told by the disk each was on, as the system knows it; a new copy not yet in place (".part"),
  // or an older file kept aside until the new one was (".old").
  struct Place {
    Disk disk;
    bool older;
    qint64 size = 0;
    QStringList folders;
  };
  std::vector<Place> places;
  for (const db::dbfile::Resumed::Removed& copy : r.removedCopies) {
    const bool older = copy.path.endsWith(QLatin1String(".old"));
    auto p = std::find_if(places.begin(), places.end(),
                          [&](const Place& p) { return p.disk == copy.disk && p.older == older; });
    if (p == places.end()) p = places.insert(places.end(), Place{copy.disk, older, 0, {}});
    p->size += copy.size;
    const QString folder = QDir::toNativeSeparators(QFileInfo(copy.path).path());
    if (!p->folders.contains(folder)) p->folders << folder;
  }
  const auto megabytes = [](qint64 bytes) {
    return QStringLiteral("%1 MB").arg(qRound64(double(bytes) / double(1 << 20)));
  };
  const QString job = QString::fromUtf8(t.job);
  for (const Place& p : places) {
    if (p.size < kWorthTelling) continue;
    const QString disk = p.disk == Disk::Own     ? QStringLiteral("本机")
                         : p.disk == Disk::Stick ? QStringLiteral("U盘")
                         : p.disk == Disk::Drive ? QStringLiteral("移动硬盘")
                                                 : QStringLiteral("U盘或移动硬盘");
    lines << (p.older ? QStringLiteral("上次的%1换上新文件后，%2上留下的原来文件的隐藏副本（%3）已删除（在 %4）。")
                      : QStringLiteral("上次的%1没有做完，%2上留下的未完成副本（%3）已删除（在 %4）。"))
                 .arg(job, disk, megabytes(p.size), p.folders.join(QStringLiteral("、")));
  }
  return lines.join('\n');
}

// A start's work on a set that takes longer than this shows its window.
constexpr int kShowProgressAfterMs = 500;

// What a start finds of a cut-short set, looked at off the window thread: a disk that gives no
// sign of life (a step, a slice of a file read, a page SQLite read) for the disk's wait is told as
// not answering and left as away (the journal stays); one that answers, however slowly, is waited
// for. Work that lasts shows a window of its own with how far it is (ui::DiskProgressWindow);
// where the user closes it, the work is left where it is, as a kill leaves it, for the next
// start (`closed` set, nothing else said).
db::dbfile::Resumed resumeOffWindow(const QString& journal, const db::dbfile::Places& places, const ResumedTexts& t,
                                    bool* closed) {
  // Nothing was cut short: no journal (nor a link in its place) in the program's folder,
  // nor the mark of a restore begun before its journal was written.
  if (!QFileInfo::exists(journal) && !QFileInfo(journal).isSymLink() &&
      !QFileInfo::exists(db::dbfile::beganMark(journal)) && !QFileInfo(db::dbfile::beganMark(journal)).isSymLink())
    return {};
  auto found = std::make_shared<db::dbfile::Resumed>();
  // A close of any window of the program's that the work's window holds back (the main window's,
  // on X) is that window's close too.
  ui::HeldCloses heldCloses;
  const int keptBefore = ui::closeRequestsKept();
  ui::DiskProgress progress(QStringLiteral("上次的%1没有做完，正在把它做完或撤销...").arg(QString::fromUtf8(t.job)),
                            ui::DiskProgress::Bar::ByFileRead);
  std::unique_ptr<ui::DiskProgressWindow> window;
  QElapsedTimer took;
  took.start();
  const ui::DiskWorkEnd end = ui::runOffWindow(
      [journal, places, found](ui::DiskWork&) { *found = db::dbfile::resume(journal, places); },
      [&](const ui::DiskWorkState& state) {
        progress.update(state);
        if (!window && took.elapsed() >= kShowProgressAfterMs) {
          window = std::make_unique<ui::DiskProgressWindow>(QString::fromUtf8(kCaption));
          window->showProgress(progress);
          window->show();
        }
        if (window) window->showProgress(progress);
      },
      ui::diskStallMs(), [&] { return window && (window->closed() || ui::closeRequestsKept() > keptBefore); },
      [&] { return window && window->isVisible(); });
  window.reset();
  if (end.is == ui::DiskWorkEnd::Is::Closed) {
    *closed = true;
    return {};
  }
  if (end.is == ui::DiskWorkEnd::Is::Done) return *found;
  // Only the mark of a job's hidden copies, on a disk that does not answer: nothing else was
  // left, and they are looked for again later.
  if (!QFileInfo::exists(journal) && !QFileInfo(journal).isSymLink()) return {};
  db::dbfile::Resumed r;
  r.outcome = db::dbfile::Resumed::Outcome::Away;
  r.targets = db::dbfile::targetsNamed(journal);
  r.away = r.targets.isEmpty() ? QString() : QFileInfo(r.targets[0]).path();
  if (end.is == ui::DiskWorkEnd::Is::NotAnswering) {
    r.notAnswering = true;
  } else {
    r.outcome = db::dbfile::Resumed::Outcome::Failed;
    r.why = end.error;
  }
  return r;
}

struct CutShortJob {
  const char* journal;
  db::dbfile::Places (*places)(const QString& folder);  // what its journal may name
  const ResumedTexts& texts;
};
const CutShortJob kCutShortJobs[] = {
    {data::kRestoreJournal, restorePlaces, kRestoreTexts},
    {data::kBackupJournal, backupPlaces, kBackupTexts},
};

QString journalOf(const CutShortJob& job) {
  return platform::appFile(QString::fromLatin1(job.journal));
}

// Every journal kept, taken up at the moment `m`.
CutShortWork takeUp(const Moment& m) {
  using O = db::dbfile::Resumed::Outcome;
  CutShortWork work;
  QStringList messages;
  for (const CutShortJob& job : kCutShortJobs) {
    const QString journal = journalOf(job);
    const db::dbfile::Resumed r = resumeOffWindow(journal, job.places(platform::appFolder()), job.texts, &work.closed);
    // Closed by the user: the program ends, what is left stays for the next start.
    if (work.closed) return work;
    const QString tidied = tidiedText(r, journal, job.texts);
    if (!r.markWhy.isEmpty()) work.trouble = true;
    if (r.outcome == O::None) {
      // Nothing was cut short, but what was done on the way may need saying.
      if (!tidied.isEmpty()) messages << tidied;
      if (!r.notes.isEmpty()) messages << db::dbfile::notesText(r.notes).trimmed();
      continue;
    }
    if (!tidied.isEmpty()) messages << tidied;
    if (r.outcome == O::Away) {
      const QString gaveUp = askWhetherItComesBack(r, journal, job.texts, m);
      if (!gaveUp.isEmpty()) messages << gaveUp;
      work.trouble = true;
      continue;
    }
    messages << told(r, journal, job.texts, m);
    if (r.outcome == O::Finished || r.outcome == O::Undone || r.outcome == O::Dropped)
      work.told << journal;
    else work.trouble = true;
  }
  work.message = messages.join('\n');
  return work;
}

}  // namespace

CutShortWork resumeCutShortWork() { return takeUp(Moment{}); }

bool earlierWorkSettled(const QString& newJob) {
  bool kept = false;
  for (const CutShortJob& job : kCutShortJobs) kept = kept || QFileInfo(journalOf(job)).isFile();
  if (!kept) return true;
  const CutShortWork work = takeUp(Moment{newJob});
  if (work.closed) {
    endProgram();
    return false;
  }
  bool stays = false;
  for (const CutShortJob& job : kCutShortJobs)
    stays = stays || (QFileInfo(journalOf(job)).isFile() && !work.told.contains(journalOf(job)));
  // The question of a disk away says already that the new job is not done where it is kept.
  if (!work.message.isEmpty())
    ui::inform(work.message + (stays ? QStringLiteral("\n这次的%1没有做，没有动任何文件。").arg(newJob) : QString()),
               kCaption, work.trouble ? ui::Icon::Warning : ui::Icon::Information);
  endCutShortWork(work);
  return !stays;
}

QString leftOpenAfterFailure(const QString& journal) {
  using H = db::dbfile::TargetNow::Holds;
  const QStringList targets = db::dbfile::openTargets(journal);
  if (targets.isEmpty()) return {};
  const ResumedTexts* t = &kBackupTexts;
  for (const CutShortJob& job : kCutShortJobs)
    if (journalOf(job) == journal) t = &job.texts;
  // What each target holds now is looked at off the window thread, within the disk's wait.
  auto seen = std::make_shared<std::vector<db::dbfile::TargetNow>>();
  const ui::DiskWorkEnd end = ui::runOffWindow(
      [journal, seen](ui::DiskWork&) { *seen = db::dbfile::lookAtOpenTargets(journal); }, {},
      ui::diskStallMs());
  const bool looked = end.is == ui::DiskWorkEnd::Is::Done && !seen->empty();
  if (!looked) {
    seen->clear();
    for (const QString& target : targets) seen->push_back({target, H::Unseen});
  }
  const QString before = QString::fromUtf8(t->before);
  const QString made = QString::fromUtf8(t->made);
  auto said = [&](H holds, const QString& files) {
    switch (holds) {
      case H::New: return QStringLiteral("%1 已是%2").arg(files, made);
      case H::Old: return QStringLiteral("%1 还是%2的数据").arg(files, before);
      case H::NoneAsBefore: return QStringLiteral("%1 还是%2的样子（那里没有文件）").arg(files, before);
      case H::Other: return QStringLiteral("%1 已不是%2，也不是%3的数据").arg(files, made, before);
      case H::Aside: return QStringLiteral("%1 那里现在没有文件，%2的数据还在旁边的隐藏文件里").arg(files, before);
      case H::Gone: return QStringLiteral("%1 已经不在了").arg(files);
      case H::Unseen: break;
    }
    return end.is == ui::DiskWorkEnd::Is::NotAnswering
               ? QStringLiteral("%1 现在看不了（磁盘 %2 秒没有响应）").arg(files).arg(ui::diskStallMs() / 1000)
               : QStringLiteral("%1 现在看不到（U 盘或移动硬盘没有接上，或读不出？）").arg(files);
  };
  // The targets that hold the same told together, in the journal's order.
  std::vector<std::pair<H, QStringList>> groups;
  for (const db::dbfile::TargetNow& now : *seen) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == now.holds; });
    if (g == groups.end()) groups.push_back({now.holds, {now.target}});
    else g->second << now.target;
  }
  QStringList parts;
  bool unknown = false;
  for (const auto& [holds, files] : groups) {
    parts << said(holds, fileList(files, false));
    unknown = unknown || holds == H::Unseen;
  }
  // Whether the files belong together is said only where there are two, and only as far as
  // it is known.
  QString together;
  if (seen->size() > 1 && (unknown || groups.size() > 1))
    together = unknown ? QStringLiteral("，%1可能不是同一次的数据")
                             .arg(groups.size() > 1 ? fileList(targets, false) + ' ' : QStringLiteral("它们"))
                       : QStringLiteral("，它们不是同一次的数据");
  const QString folder = QFileInfo(targets[0]).absolutePath();
  return QStringLiteral("\n%1%2。程序保留着记录文件 %3：%4 能打开时"
                        "（U 盘或移动硬盘接上时）启动本程序，程序会把它做完或撤销。")
      .arg(parts.join(QStringLiteral("；")), together, QDir::toNativeSeparators(journal),
           QDir::toNativeSeparators(folder));
}

void endCutShortWork(const CutShortWork& work) {
  for (const QString& journal : work.told) db::dbfile::forget(journal);
}

void prepareFiles() {
  const CutShortWork work = resumeCutShortWork();
  if (work.closed) return endProgram();
  if (!work.message.isEmpty())
    ui::inform(work.message, kCaption, work.trouble ? ui::Icon::Warning : ui::Icon::Information);
  endCutShortWork(work);
  QStringList problems = prepareDataFiles();
  if (const QString help = installHelpPage(); !help.isEmpty()) problems << help;
  if (!problems.isEmpty()) ui::inform(problems.join('\n'), kCaption, ui::Icon::Warning);
  // The notes whose print the end of the program left unsettled: told once the print service
  // has answered for them, the window taking clicks meanwhile. What the message tells the clerk to
  // do to a paper is said again at the next start unless the message has been closed.
  notes::settlePrintsLeftOpen([](const notes::SettledPrints& prints) {
    if (!prints.message.isEmpty())
      ui::inform(prints.message, kCaption, prints.trouble ? ui::Icon::Warning : ui::Icon::Information);
  });
}

void finishStart() {
  setUpWindowIcon();
  prepareFiles();
}

void prepareApplication() {
  setUpLook();
  finishStart();
}

}  // namespace app
