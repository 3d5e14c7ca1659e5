#include "platform/db/dbfile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/start_mark.h"
#include "platform/db/still_file.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"
#include "platform/samefile.h"

namespace db::dbfile {

using platform::inodeOf;
using platform::step;
using platform::takePermissionsOf;

namespace {

// The reason of a database failure as a whole-file operation words it: the reason alone where
// it needs no file's name or system error, otherwise the whole text.
QString reasonOf(const DbError& e) {
  const int primary = e.code() & 0xff;
  if (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR) {
    const QString known = knownFailureReason(e.code());
    if (!known.isEmpty()) return known;
  }
  return QString::fromUtf8(e.what());
}

// An existing database file for a whole-file operation. Throws Error.
std::shared_ptr<Database> openFile(const QString& path) {
  if (!QFileInfo(path).isFile()) throw Error(QStringLiteral("文件不存在：%1").arg(path));
  try {
    return Database::openExisting(path);
  } catch (const DbError& e) {
    throw Error(QString::fromUtf8(e.what()));
  }
}

// SQLite's files beside a database: its write-ahead log and that log's index, its rollback
// journal.
const char* const kLogs[] = {"-wal", "-shm", "-journal"};

// A new empty file beside `target` to write the copy into, locked while this process writes it;
// removed again, with SQLite's files beside it, unless kept. Throws Error.
// With `at`, the copy is made at exactly that path (named by the set's mark before).
std::unique_ptr<platform::TempBeside> newCopyBeside(const QString& target, const QString& at = {}) {
  auto temp = at.isEmpty() ? std::make_unique<platform::TempBeside>(target, QStringLiteral(".part"))
                           : platform::TempBeside::at(at);
  // It goes also when the work is stopped at this step.
  QStringList logs;
  for (const char* suffix : kLogs) logs << QString::fromLatin1(suffix);
  if (!temp->path().isEmpty()) temp->removeAtEnd(logs);
  step(QStringLiteral("make ") + temp->path());
  if (temp->path().isEmpty())
    throw Error(QStringLiteral("无法写入 %1（%2）")
                    .arg(QFileInfo(target).absolutePath(),
                         platform::makeFailureText(QFileInfo(target).absolutePath(), temp->error())));
  return temp;
}

// A copy's share of its progress taken on the local disk (the online backup); the rest is its
// stream to the target's disk and its reading back.
constexpr double kLocalShare = 0.5;
constexpr int kPhaseScale = 1000000;

// Copies every page of `from` into `to` with the online backup, a slice of pages per step.
void backup(Database& from, Database& to, const Progress& progress) {
  sqlite3_backup* job = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
  if (!job) throw Error(failureReason(sqlite3_extended_errcode(to.handle()), to.handle()));
  int pagesPerStep = 64;
  int waits = 0;
  int rc;
  int systemError = 0;
  do {
    rc = sqlite3_backup_step(job, pagesPerStep);
    systemError = errno;
    int total = sqlite3_backup_pagecount(job);
    if (progress) progress(total - sqlite3_backup_remaining(job), total);
    // About two hundred steps for the whole file, so that the progress moves evenly.
    pagesPerStep = std::max(64, total / 200);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (++waits > 250) break;  // about five seconds
      sqlite3_sleep(20);
    }
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(job);
  if (rc != SQLITE_DONE) {
    throw Error(QStringLiteral("无法复制数据库（%1）").arg(failureReason(rc, to.handle(), systemError)));
  }
}

// Marks the header of a database file being copied (its first bytes, at least 20) as that of one
// with a rollback journal: the file, and the online backup of it, name a write-ahead log where the
// source has one, and SQLite would make that log and its index beside the copy at its next read (a
// disk that refuses them, a USB stick's, fails the copy).
void markRollbackJournal(QByteArray& header) {
  if (header.size() < 20 || (header[18] != 2 && header[19] != 2)) return;
  header[18] = 1;
  header[19] = 1;
}

// The same in the database file `path`, open to write as `fd`, just written by the online backup.
// Throws Error.
void markRollbackJournal(int fd, const QString& path) {
  QByteArray header(20, '\0');
  bool ok = ::pread(fd, header.data(), 20, 0) == 20;
  const QByteArray read = header;
  markRollbackJournal(header);
  if (ok && header != read) ok = ::pwrite(fd, header.constData() + 18, 2, 18) == 2;
  if (!ok)
    throw Error(QStringLiteral("无法复制数据库（%1：%2）").arg(path, platform::systemErrorText(errno)));
}

// A new empty file a copy is made into: the path SQLite opens it by (that of its descriptor where
// it has no name), its descriptor, open to write, and what a failure calls it where that path
// would tell the user nothing.
struct CopyFile {
  QString path;
  int fd;
  QString shown = {};
};

// Copies the database `from` into the temporary file and leaves it a file that stands alone: a
// database with a rollback journal, complete without any file beside it, which SQLite reads
// without making anything beside it. With `stamp` (a file with a name), the copy carries it from
// the moment its header is written (the header's place holds zeros until the online backup ends):
// the sign its job's mark records for it; `carried` then takes the stamp the copy carried before
// (that of `from`).
void copyInto(const std::shared_ptr<Database>& from, const CopyFile& temp, const Progress& progress,
              const std::optional<PairStamp>& stamp = {}, std::optional<PairStamp>* carried = nullptr) {
  try {
    auto to = Database::openCopyTarget(temp.path);
    // A temporary copy, written through to its disk, and read, only once complete: SQLite keeps
    // no journal of it and does not wait for the disk.
    to->scalar(QStringLiteral("PRAGMA journal_mode=OFF"));
    to->exec(QStringLiteral("PRAGMA synchronous=OFF"));
    backup(*from, *to, progress);
  } catch (const DbError& e) {
    QString reason = reasonOf(e);
    if (!temp.shown.isEmpty()) reason.replace(temp.path, temp.shown);
    throw Error(QStringLiteral("无法复制数据库（%1）").arg(reason));
  }
  if (carried) *carried = pairStampOf(temp.path);
  if (stamp) writePairStamp(temp.path, *stamp);
  markRollbackJournal(temp.fd, temp.shown.isEmpty() ? temp.path : temp.shown);
}

// The database file `path` as a source of a copy, opened to read.
std::shared_ptr<Database> sourceOf(const QString& path, bool readOnly) {
  try {
    return readOnly ? Database::openToRead(path) : Database::openExisting(path);
  } catch (const DbError& e) {
    throw Error(QStringLiteral("无法复制数据库（%1）").arg(reasonOf(e)));
  }
}

// The size of the copy of the database `path`: its pages as they stand, its log folded in.
qint64 databaseSize(const QString& path) {
  try {
    auto d = Database::openExisting(path);
    return d->scalar(QStringLiteral("PRAGMA page_count")).toLongLong() *
           d->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
  } catch (const DbError&) {
    return QFileInfo(path).size();  // the copy says what is wrong with it
  }
}

using platform::sizeText;

// The free room of the disk of `folder`, in bytes, and its cluster; none where its driver
// reports no size.
struct Room {
  qint64 free = -1, cluster = 4096;
};
Room roomOf(const QString& folder) {
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0 || fs.f_blocks == 0) return {};
  return {qint64(fs.f_bavail) * qint64(fs.f_frsize), qint64(std::max<unsigned long>(fs.f_bsize, 512))};
}

qint64 rounded(qint64 size, qint64 cluster) { return (size + cluster - 1) / cluster * cluster; }

// Refuses a copy whose disk has no room for it before anything is written: each target's folder
// must hold the new copies (at most their sources and logs) beside the old files, which stay
// where they are (renamed aside) until the new ones are in place (what an earlier copy to the
// same files left, and its mark names, is removed before this looks). Throws Error saying how
// much is needed and how much is free.
void refuseWithoutRoom(const std::vector<CopyPair>& files) {
  struct Disk {
    QString folder;
    Room room;
    qint64 newPair = 0;
    bool oldPair = false;
  };
  std::vector<Disk> disks;
  for (const CopyPair& f : files) {
    const QString folder = QFileInfo(f.target).absolutePath();
    auto disk = std::find_if(disks.begin(), disks.end(), [&](const Disk& d) { return d.folder == folder; });
    if (disk == disks.end()) {
      // A disk that tells nothing of its size (a driver that reports none) is told by the copy.
      const Room room = roomOf(folder);
      if (room.free < 0) return;
      disks.push_back({folder, room});
      disk = disks.end() - 1;
    }
    disk->newPair += rounded(databaseSize(f.source), disk->room.cluster);
    disk->oldPair = disk->oldPair || QFileInfo(f.target).isFile();
  }
  for (const Disk& d : disks) {
    if (d.newPair <= d.room.free) continue;
    throw Error(QStringLiteral("%1 所在的磁盘空间不足：需要约 %2（新的备份%3），只有 %4 可用。"
                               "请换一个空间足够的磁盘，或删去那里不用的文件后再试，没有写任何文件")
                    .arg(QDir::toNativeSeparators(d.folder), sizeText(d.newPair),
                         d.oldPair ? QStringLiteral("；原来的备份留在原处，换好之后才删去") : QString(),
                         sizeText(d.room.free)));
  }
}

// Where the consistent copies of `files` are taken before they go to their disks: beside the
// first source (the live files' folder), or the system's temporary folder where that takes no
// file or has no room for them. With `take`, each folder with room is offered in turn the copy,
// which it makes there, and that is the folder where it returns true (false: that folder's disk
// does not make it). Throws Error, saying the room needed and free, where neither has room, or
// that neither disk makes an unnamed file where neither took the copy.
QStringList localFolders(const std::vector<CopyPair>& files) {
  return {QFileInfo(files[0].source).absolutePath(), QDir::tempPath()};
}
QString localFolderFor(const std::vector<CopyPair>& files, const std::function<bool(const QString&)>& take = {}) {
  qint64 needed = 0;
  for (const CopyPair& f : files) needed += databaseSize(f.source);
  const QString beside = localFolders(files).first();
  const qint64 wanted = needed + needed / 16 + (1 << 20);  // its clusters and SQLite's journal
  QStringList shortOf, noUnnamed;
  int besideError = 0;
  for (const QString& folder : localFolders(files)) {
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
      if (folder == beside) besideError = errno;
      continue;
    }
    const Room room = roomOf(folder);
    if (room.free >= 0 && room.free < wanted) {
      shortOf << QStringLiteral("%1 所在的磁盘只有 %2 可用").arg(QDir::toNativeSeparators(folder), sizeText(room.free));
      continue;
    }
    if (!take || take(folder)) return folder;
    noUnnamed << QDir::toNativeSeparators(folder);
  }
  if (!noUnnamed.isEmpty() && shortOf.isEmpty())
    throw Error(QStringLiteral("无法在本机的磁盘上做数据库的临时副本：%1 所在的磁盘不支持不留痕迹的临时文件"
                               "（U 盘等磁盘），没有写任何文件")
                    .arg(noUnnamed.join(QStringLiteral("、"))));
  if (!shortOf.isEmpty())
    throw Error(QStringLiteral("磁盘空间不足：备份先要在本机的磁盘上做一份数据库的临时副本，需要约 %1，%2。"
                               "请删去那里不用的文件后再试，没有写任何文件")
                    .arg(sizeText(wanted), shortOf.join(QStringLiteral("，"))));
  throw Error(QStringLiteral("无法写入 %1（%2），也无法写入系统的临时文件夹，没有写任何文件")
                  .arg(QDir::toNativeSeparators(beside), platform::systemErrorText(besideError ? besideError : EACCES)));
}

// A consistent copy of `source`, one of `files`, that no record names: a file with no name, in
// the first local folder (`localFolderFor`) whose disk makes one. None is made on a disk that
// makes no unnamed file: a hidden file there would be left by a kill, and named by nothing.
// Throws Error.
std::unique_ptr<platform::NewFile> unnamedLocalCopy(const std::vector<CopyPair>& files, const QString& source) {
  std::unique_ptr<platform::NewFile> made;
  (void)localFolderFor(files, [&](const QString& folder) {
    auto file = std::make_unique<platform::NewFile>(QDir(folder).filePath(QFileInfo(source).fileName()),
                                                    platform::NewFile::Unnamed::Only);
    if (file->error() == EOPNOTSUPP) return false;
    if (file->error() != 0)
      throw Error(QStringLiteral("无法写入 %1（%2）")
                      .arg(QDir::toNativeSeparators(folder), platform::makeFailureText(folder, file->error())));
    made = std::move(file);
    return true;
  });
  step(QStringLiteral("make ") + made->openablePath());
  return made;
}

bool logPending(const QString& file) {
  return QFileInfo::exists(file + "-journal") || QFileInfo::exists(file + "-wal");
}

// Makes sure no journal or write-ahead log of `live` is pending, so that renaming another file
// onto it cannot mix the two: opening the file settles a journal left behind, and closing the
// last connection folds the log back into it. Throws when other connections still hold it.
void settle(const QString& live) {
  if (!QFileInfo::exists(live) || !logPending(live)) return;
  try {
    Database::openExisting(live)->scalar(QStringLiteral("PRAGMA schema_version"));
  } catch (const DbError& e) {
    throw Error(QString::fromUtf8(e.what()));
  }
  if (logPending(live)) throw Error(QStringLiteral("数据库正在使用中，请关闭其他窗口后再试"));
}

// A backup's target may have SQLite's files beside it, left by a program that had it open and
// ended: what its log holds belongs to the file being replaced, and is folded into it before it
// is kept aside; nothing of SQLite's stays beside it, to be read over the new file. Throws Error
// (nothing changed) when the log cannot be folded in.
void clearLogsOf(const QString& target) {
  try {
    settle(target);
  } catch (const Error& e) {
    throw Error(QStringLiteral("无法写入 %1（它旁边的数据库日志无法并入它：%2）").arg(target, e.text()));
  }
  for (const char* suffix : kLogs) {
    const QString log = target + suffix;
    if (!QFileInfo::exists(log)) continue;
    step(QStringLiteral("remove ") + log);
    if (!QFile::remove(log))
      throw Error(QStringLiteral("无法删除 %1（%2 旁边的数据库日志）").arg(log, target));
  }
}

// A copy reads back as the file itself only with no log of SQLite's beside it. Throws Error.
void confirmAlone(const QString& target) {
  if (logPending(target))
    throw Error(QStringLiteral("%1 旁边出现了数据库日志（另一个程序正在使用它？），备份的数据可能不完整")
                    .arg(target));
}

// One progress over several copies, each weighted by its source's size.
class SharedProgress {
 public:
  SharedProgress(const QStringList& sources, Progress progress) : progress_(std::move(progress)) {
    for (const QString& s : sources) {
      weights_.push_back(std::max<qint64>(1, QFileInfo(s).size()));
      whole_ += weights_.back();
    }
  }
  // The progress of copy `i`, reported as a share of the whole.
  Progress part(int i) const {
    if (!progress_) return {};
    qint64 before = 0;
    for (int k = 0; k < i; ++k) before += weights_[size_t(k)];
    const qint64 weight = weights_[size_t(i)];
    return [this, before, weight](int done, int total) {
      const double share = total > 0 ? double(done) / total : 1.0;
      progress_(int(kScale * (double(before) + share * double(weight)) / double(whole_)), kScale);
    };
  }

 private:
  static constexpr int kScale = 1000000;
  Progress progress_;
  std::vector<qint64> weights_;
  qint64 whole_ = 0;
};

// The whole path of a file as a journal names it.
QString wholePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Why the open database `file` is no database of the program's file `fileName` (a table or a
// column missing, or no database at all): "" when it is one.
QString shapeRefusal(Database& file, const QString& fileName) {
  try {
    for (const db::TableDef& t : db::tablesOf(fileName)) {
      const QStringList have = file.columns(t.name);
      if (have.isEmpty()) return QStringLiteral("缺少数据表 %1").arg(t.name);
      QSet<QString> names;
      for (const QString& n : have) names.insert(n.toLower());
      for (const QString& col : t.columns)
        if (!names.contains(col.toLower())) return QStringLiteral("数据表 %1 缺少字段 %2").arg(t.name, col);
    }
  } catch (const DbError& e) {
    return e.isDamage() ? QStringLiteral("它不是数据库文件，或已损坏") : reasonOf(e);
  }
  return {};
}

// A file the program cannot take as its file `fileName` before it is opened: why not ("" when it
// may be opened).
QString refusedBeforeOpening(const QString& path, const QString& fileName) {
  if (db::tablesOf(fileName).empty()) return QStringLiteral("未知的数据库：%1").arg(fileName);
  if (!QFileInfo(path).isFile()) return QStringLiteral("文件不存在：%1").arg(path);
  return {};
}

// Opens the file `path` to read as it is (nothing written beside it or in it, on whatever disk it
// is); none, with why not, where it is no database. A file that is no database at all is told so
// by the caller's "not a database of this program".
std::shared_ptr<Database> openAsItIs(const QString& path, QString* why) {
  try {
    return Database::openToRead(path);
  } catch (const DbError& e) {
    *why = e.isDamage() ? QStringLiteral("它不是数据库文件，或已损坏") : reasonOf(e);
    return nullptr;
  }
}

// The rows of SQLite's integrity check of the open database `file` (of the file `path`): none
// when it is sound. Throws Error when it cannot be read.
QStringList problemsOf(Database& file, const QString& path) {
  QStringList rows;
  try {
    Statement check(file, QStringLiteral("PRAGMA integrity_check"));
    while (check.step()) rows << check.text(0);
  } catch (const DbError& e) {
    throw Error(QStringLiteral("无法读取数据库 %1（%2）").arg(path, reasonOf(e)));
  }
  if (rows == QStringList{QStringLiteral("ok")}) return {};
  return rows;
}

// Why the copy `path` of the program's file `fileName` may not be put in place (none when it
// may): it is not a database of that file's shape, or it is damaged. It only reads the file,
// whatever it holds (one connection that writes nothing in it or beside it), so that a start may
// check a file before it knows what the file holds, as it reads it whole the once
// (`file_journal.h`'s resume): the connection is opened first (a FUSE driver lets go of the
// system's memory of a file at each open), then the file read through in slices, each a sign of
// life (what it holds taken as it is read, where the caller keeps its looks), and the check reads
// its pages from memory.
WhyNot unfit(const QString& path, const QString& fileName) {
  QString why = refusedBeforeOpening(path, fileName);
  std::shared_ptr<Database> file;
  if (why.isEmpty()) file = openAsItIs(path, &why);
  if (file) {
    platform::readThrough(path);
    why = shapeRefusal(*file, fileName);
  }
  if (!why.isEmpty()) return QStringLiteral("不是本软件的数据库（%1）").arg(why);
  try {
    if (!problemsOf(*file, path).isEmpty()) return QStringLiteral("已损坏");
  } catch (const Error& e) {
    return e.text();
  }
  return std::nullopt;
}

// Looks once more, as a job ends (in any way), for what its hidden copies left (`tidyTemporaries`).
class TidyAtEnd {
 public:
  explicit TidyAtEnd(QString journal) : journal_(std::move(journal)) {}
  ~TidyAtEnd() {
    try {
      (void)tidyTemporaries(journal_);
    } catch (const Error&) {
      // The job's watch stopped it at a step: its mark names the copies for the next start.
    }
  }
  TidyAtEnd(const TidyAtEnd&) = delete;
  TidyAtEnd& operator=(const TidyAtEnd&) = delete;

 private:
  QString journal_;
};

// What the targets of a copy that are there hold, read on a thread of its own from when it is
// made: their samples (`platform::Found::sampled`), not their whole bytes, which on a stick would
// cost as much as writing the new pair. The journal records the sample as what the old file
// holds, and a start that finds the set cut short knows the old file again by it. That is safe:
// - the set never copies or rewrites an old file: it renames it aside and, to undo, renames the
//   very same file back; a sample decides only whether the file found is that file;
// - every backup the program writes carries a stamp of its own (the time and a random id) in
//   its database header, which the sample reads, and SQLite changes the header (the change
//   counter, and the page count where the file grows) at every write it commits into a copy
//   (kept with a rollback journal): another backup, or the old one written since by whatever
//   opened it, is never taken for the old bytes, and is left as it is and named;
// - the new file is known by its whole hash first, so that it is never taken for the old one.
// Only bytes changed outside the sampled slices by other means than SQLite, the size kept, pass
// for the old file: it is then that file, with what was done to it.
class OldFiles {
 public:
  explicit OldFiles(const std::vector<CopyPair>& files) : found_(files.size()) {
    for (size_t i = 0; i < files.size(); ++i) paths_ << wholePath(files[i].target);
    reading_ = std::thread([this] {
      for (qsizetype i = 0; i < paths_.size(); ++i) found_[size_t(i)] = platform::lookAtSample(paths_[i]);
    });
  }
  ~OldFiles() {
    if (reading_.joinable()) reading_.join();
  }
  OldFiles(const OldFiles&) = delete;
  OldFiles& operator=(const OldFiles&) = delete;
  // What the `i`th target holds; none when there is none. Throws Error when it cannot be read.
  std::optional<platform::Content> held(size_t i) {
    if (reading_.joinable()) reading_.join();
    const platform::Found& found = found_[i];
    if (found.is == platform::Found::Is::Nothing) return std::nullopt;
    if (found.is == platform::Found::Is::File && found.sampled.size >= 0) return found.sampled;
    throw Error(QStringLiteral("无法读取原来的备份 %1（%2），没有换任何文件")
                    .arg(QDir::toNativeSeparators(paths_[qsizetype(i)]),
                         found.is == platform::Found::Is::File ? QStringLiteral("它不是普通文件")
                                                               : platform::systemErrorText(found.error ? found.error : EIO)));
  }

 private:
  QStringList paths_;
  std::vector<platform::Found> found_;
  std::thread reading_;
};

// The bytes of the database file `path`, kept still by `still`, as its copy holds them: marked as
// a file that stands alone, and stamped with `stamp` where there is one. They are read once; the
// read that keeps them still ends as soon as they are all taken (the copy is then checked against
// what they were, not against the file), so that a stick that hangs afterwards keeps no read open
// on the live file.
platform::ByteSource standingAlone(std::unique_ptr<StillFile> still, const QString& path,
                                   const std::optional<PairStamp>& stamp) {
  const qint64 size = still->size();
  auto held = std::make_shared<std::unique_ptr<StillFile>>(std::move(still));
  return {path, size, [held, path, stamp](const std::function<bool(const QByteArray&)>& slice) {
            if (!*held) {
              errno = EIO;  // read once only
              return false;
            }
            bool first = true;
            const bool read = (*held)->read([&](const QByteArray& bytes) {
              if (!first) return slice(bytes);
              first = false;
              QByteArray header = bytes;
              markRollbackJournal(header);
              if (stamp) stampHeader(header, *stamp, path);
              return slice(header);
            });
            const int error = errno;
            held->reset();
            errno = error;
            return read;
          }};
}

}  // namespace

void copyBytes(const QString& source, const QString& target) {
  if (platform::sameFile(source, target)) throw Error(QStringLiteral("源文件与目标文件相同"));
  if (!QFileInfo(source).isFile()) throw Error(QStringLiteral("无法读取 %1（文件不存在）").arg(source));
  platform::copyFileBytes(source, target);
}

void copy(const QString& source, const QString& target, const Progress& progress) {
  (void)copy(std::vector<CopyPair>{{source, target}}, QString(), progress);
}

QStringList copy(const std::vector<CopyPair>& files, const QString& journal, const Progress& progress,
                 const std::optional<PairStamp>& given) {
  // A copy its mark names carries a stamp of its job's from its first bytes: the sign the start
  // knows it by.
  const std::optional<PairStamp> stamp = given || journal.isEmpty() ? given : newPairStamp();
  refuseWhileOpen(journal);
  for (const CopyPair& f : files) {
    if (!QFileInfo(f.source).isFile()) throw Error(QStringLiteral("文件不存在：%1").arg(f.source));
    if (platform::sameFile(f.source, f.target)) throw Error(QStringLiteral("源文件与目标文件相同"));
    if (QFileInfo(f.target).isDir()) throw Error(QStringLiteral("%1 是一个文件夹").arg(f.target));
  }
  // What an earlier job's mark still names of its hidden copies (where their disk was away) goes
  // first, before the room is counted; nothing else is removed.
  QStringList told = tidyEarlier(journal);
  refuseWithoutRoom(files);
  // Where a consistent copy is taken on the local disk, if one is (`localFolderFor`), once it is
  // known that one is.
  QString local;
  // Every hidden copy this job may make is named before it is made, so that whatever a kill, a
  // pulled disk or a hang leaves of them is removed later; and what is left of them is looked
  // for once more as the job ends.
  const TidyAtEnd tidy(journal);
  // Each copy beside a target, and the name its old file is kept under until the new pair is
  // in place, chosen now and named in the mark before either is made.
  QStringList parts, olds;
  for (const CopyPair& f : files) {
    parts << platform::TempBeside::unusedPath(wholePath(f.target), QStringLiteral(".part"));
    olds << platform::TempBeside::unusedPath(wholePath(f.target), QStringLiteral(".old"));
  }
  if (!journal.isEmpty()) {
    std::vector<Entry> planned;
    for (const CopyPair& f : files)
      planned.push_back({{}, wholePath(f.target), {}, 0, false, QFileInfo(f.source).fileName(), {}, {}});
    // Each copy beside a target carries the backup's stamp from its first bytes; the old file
    // renamed to its hidden name is signed by what it holds once that is read.
    std::vector<HiddenCopy> hidden;
    for (const QString& part : parts) hidden.push_back({part, stampSign(*stamp)});
    for (const QString& old : olds) hidden.push_back({old, {}});
    told += begin(journal, planned, hidden);
  }
  // The old files a new pair replaces are kept (renamed aside) until it is in place: what they
  // hold is read meanwhile, on a thread of its own, while the new copies are made. A log of
  // SQLite's beside one is folded into it first.
  for (const CopyPair& f : files) clearLogsOf(wholePath(f.target));
  OldFiles old(files);
  QStringList sources;
  for (const CopyPair& f : files) sources << f.source;
  SharedProgress shared(sources, progress);
  // Each file goes to its target's disk as one stream, in order, with nothing of SQLite's beside
  // it (a USB stick's FAT driver damages a file written page by page beside its journal), and is
  // read back from that disk before it counts as written. It is streamed straight from the file
  // itself while a read keeps its bytes still (`StillFile`), marked as a file that stands alone and
  // stamped as it goes; where no such read can be had, a consistent copy is first taken page by
  // page on the local disk, marked and stamped there.
  std::vector<std::unique_ptr<platform::TempBeside>> temps;
  std::vector<platform::Content> made;
  const bool alone = files.size() == 1 && journal.isEmpty();
  std::unique_ptr<platform::NewFile> unnamed;
  for (size_t i = 0; i < files.size(); ++i) {
    const Progress part = shared.part(int(i));
    auto phase = [part](double from, double to) {
      return [part, from, to](qint64 done, qint64 total) {
        if (!part) return;
        const double share = total > 0 ? double(done) / double(total) : 1.0;
        part(int(kPhaseScale * (from + (to - from) * share)), kPhaseScale);
      };
    };
    const std::shared_ptr<Database> source = sourceOf(files[i].source, false);
    std::unique_ptr<StillFile> still = StillFile::of(source);
    const bool fromTheFile = bool(still);
    std::unique_ptr<platform::TempBeside> consistent;
    std::unique_ptr<platform::NewFile> unnamedConsistent;
    platform::ByteSource bytes;
    if (still) {
      bytes = standingAlone(std::move(still), files[i].source, stamp);
    } else if (journal.isEmpty()) {
      // No record names what this job makes: its consistent copy has no name at all, so that a
      // kill while it stands leaves nothing of it.
      unnamedConsistent = unnamedLocalCopy(files, files[i].source);
      const QString shown = QStringLiteral("%1 的临时副本").arg(QDir::toNativeSeparators(files[i].source));
      const auto backupPhase = phase(0, kLocalShare);
      copyInto(source, {unnamedConsistent->openablePath(), unnamedConsistent->fd(), shown},
               [backupPhase](int done, int total) { backupPhase(done, total); });
      bytes = platform::descriptorSource(unnamedConsistent->fd(), shown);
    } else {
      if (local.isEmpty()) local = localFolderFor(files);
      const QString copyOf = QDir(local).filePath(QFileInfo(files[i].source).fileName());
      // Named in the job's mark, with the backup's stamp, which it carries from its first bytes on
      // any disk.
      const QString at = platform::TempBeside::unusedPath(copyOf, QStringLiteral(".part"));
      nameHiddenCopy(journal, at, stampSign(*stamp));
      consistent = newCopyBeside(copyOf, at);
      const auto backupPhase = phase(0, kLocalShare);
      copyInto(source, {consistent->path(), consistent->fd()},
               [backupPhase](int done, int total) { backupPhase(done, total); }, stamp);
      bytes = platform::fileSource(consistent->path());
    }
    // A copy that no record names (one file, no journal) has no name until it is whole, where
    // its disk allows it; one a record names is made at the name the record holds.
    int fd = -1;
    QString path;
    if (alone) {
      unnamed = std::make_unique<platform::NewFile>(wholePath(files[i].target));
      step(QStringLiteral("make ") + unnamed->openablePath());
      if (unnamed->error() != 0)
        throw Error(QStringLiteral("无法写入 %1（%2）")
                        .arg(QFileInfo(files[i].target).absolutePath(),
                             platform::makeFailureText(QFileInfo(files[i].target).absolutePath(), unnamed->error())));
      fd = unnamed->fd();
      path = unnamed->openablePath();
    } else {
      temps.push_back(newCopyBeside(wholePath(files[i].target), journal.isEmpty() ? QString() : parts[qsizetype(i)]));
      fd = temps.back()->fd();
      path = temps.back()->path();
    }
    // Its permissions go to the disk with its bytes.
    takePermissionsOf(wholePath(files[i].target), path);
    try {
      made.push_back(platform::streamInto(bytes, fd, path, wholePath(files[i].target),
                                          phase(fromTheFile ? 0 : kLocalShare, 1)));
    } catch (const Error& e) {
      throw Error(e.text() + QStringLiteral("，没有换任何文件"));
    }
  }
  if (alone) {
    step(QStringLiteral("rename ") + unnamed->openablePath() + QStringLiteral(" > ") + wholePath(files[0].target));
    if (const int error = unnamed->putInPlace(true); error != 0)
      throw Error(QStringLiteral("无法写入 %1（%2）").arg(files[0].target, platform::systemErrorText(error)));
    const QString folder = QFileInfo(wholePath(files[0].target)).path();
    if (!platform::syncFolderStep(folder))
      throw Error(QStringLiteral("%1 已写好并换上，但它所在的磁盘没有确认文件夹已写好（%2），它可能还没有保存在那里")
                      .arg(QDir::toNativeSeparators(files[0].target), platform::systemErrorText(errno)));
    confirmAlone(files[0].target);
    return {};
  }
  // Each target there was is kept (renamed aside, under a name the journal records first) until
  // the new set is in place, so that a set cut short can be undone.
  std::vector<Entry> entries;
  for (size_t i = 0; i < files.size(); ++i) {
    const QString target = wholePath(files[i].target);
    Entry e{temps[i]->path(), target, {}, inodeOf(temps[i]->path()), false,
            QFileInfo(files[i].source).fileName(), made[i], {}};
    if (const std::optional<platform::Content> held = old.held(i)) {
      e.kept = olds[qsizetype(i)];
      e.old = *held;
      if (!journal.isEmpty()) signHiddenCopy(journal, e.kept, sampleSign(*held));
    }
    entries.push_back(e);
  }
  const QStringList notes = install(journal, entries, [&] {
    for (auto& t : temps) t->keep();
  });
  for (const Entry& e : entries) confirmAlone(e.target);
  return told + notes;
}

bool isProgramDatabase(const QString& path, const QString& fileName, QString* why) {
  QString refused = refusedBeforeOpening(path, fileName);
  if (refused.isEmpty())
    if (const auto file = openAsItIs(path, &refused)) refused = shapeRefusal(*file, fileName);
  if (why) *why = refused;
  return refused.isEmpty();
}

void replace(const QString& chosen, const QString& live, const QString& fileName,
             const QString& keepAs, const Progress& progress) {
  (void)replace(std::vector<Replacement>{{chosen, live, fileName, keepAs}}, QString(), progress);
}

QStringList replace(const std::vector<Replacement>& files, const QString& journal,
                    const Progress& progress) {
  refuseWhileOpen(journal);
  QString why;
  for (const Replacement& f : files) {
    if (platform::sameFile(f.chosen, f.live)) throw Error(QStringLiteral("所选文件就是正在使用的数据库"));
    if (!isProgramDatabase(f.chosen, f.fileName, &why))
      throw Error(QStringLiteral("所选文件不是本软件的数据库（%1）").arg(why));
  }
  const TidyAtEnd tidy(journal);
  // Each copy carries a stamp of this job's from the moment its header is written, on any disk
  // (one that numbers its files anew at each mount too): the sign its mark records, until the
  // copy holds what it is to hold and is signed by that.
  const PairStamp ours = newPairStamp();
  QStringList parts, told;
  for (const Replacement& f : files) parts << platform::TempBeside::unusedPath(wholePath(f.live), QStringLiteral(".part"));
  if (!journal.isEmpty()) {
    std::vector<Entry> planned;
    for (const Replacement& f : files)
      planned.push_back({{}, wholePath(f.live), wholePath(f.keepAs), 0, true, f.fileName, {}, {}});
    std::vector<HiddenCopy> hidden;
    for (const QString& part : parts) hidden.push_back({part, stampSign(ours)});
    told = begin(journal, planned, hidden);
  }
  std::vector<std::unique_ptr<platform::TempBeside>> temps;
  QStringList sources;
  for (const Replacement& f : files) sources << f.chosen;
  SharedProgress shared(sources, progress);
  // Files of two backups are no pair: the stamp each copy carried, as copied.
  std::vector<StampedFile> stamps;
  QStringList identities;
  for (size_t i = 0; i < files.size(); ++i) {
    const Replacement& f = files[i];
    temps.push_back(newCopyBeside(wholePath(f.live), journal.isEmpty() ? QString() : parts[qsizetype(i)]));
    // Known by its identity too, on a disk that keeps it.
    if (!journal.isEmpty()) {
      identities << identitySign(parts[qsizetype(i)]);
      if (!identities.back().isEmpty())
        signHiddenCopy(journal, parts[qsizetype(i)], identities.back() + QLatin1Char(' ') + stampSign(ours));
    }
    stamps.push_back({f.chosen, std::nullopt});
    copyInto(sourceOf(f.chosen, true), {temps.back()->path(), temps.back()->fd()}, shared.part(int(i)), ours,
             &stamps.back().second);
    // What was copied is checked again, in case the chosen file changed or was damaged.
    if (const WhyNot why = unfit(temps.back()->path(), f.fileName))
      throw Error(QStringLiteral("所选文件") + *why);
  }
  if (const auto mixed = notOnePair(stamps))
    throw Error(QStringLiteral("所选的文件不是同一次备份的（%1），没有恢复").arg(*mixed));
  // What is put in place carries no stamp: each copy is signed first by what it will hold then,
  // and by its stamp until it holds that.
  for (size_t i = 0; i < temps.size(); ++i) {
    if (!journal.isEmpty())
      signHiddenCopy(journal, parts[qsizetype(i)],
                     QStringList{identities[qsizetype(i)], stampSign(ours), unstampedSign(temps[i]->path())}
                         .filter(QRegularExpression("."))
                         .join(' '));
    removePairStamp(temps[i]->path());
  }
  for (const Replacement& f : files) settle(f.live);
  // With no journal or log pending a file alone holds the data, so its bytes are the whole of
  // it; a byte copy also keeps a damaged database, the very file a restore is meant to replace,
  // where the online backup would refuse to read it.
  std::vector<Entry> entries;
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      const QString live = wholePath(files[i].live);
      Entry e{temps[i]->path(), live, {}, inodeOf(temps[i]->path()), true, files[i].fileName, {}, {}};
      takePermissionsOf(live, temps[i]->path());
      if (QFileInfo::exists(live)) {
        e.kept = wholePath(files[i].keepAs);
        e.old = platform::copyFileBytes(live, e.kept);
      }
      entries.push_back(e);
    }
  } catch (...) {
    for (const Entry& e : entries)
      if (!e.kept.isEmpty()) QFile::remove(e.kept);
    throw;
  }
  return told + install(journal, entries, [&] {
    for (auto& t : temps) t->keep();
  });
}

Resumed resume(const QString& journal, const Places& places) {
  return resume(journal, places, unfit);
}

QStringList integrityProblems(const QString& path) {
  auto file = openFile(path);
  // Read through in slices first, each a sign of life, once the connection holds the file open (a
  // FUSE driver lets go of the system's memory of a file each time it is opened): the check then
  // reads its pages here and there from memory, not one by one from a slow disk (a FAT driver
  // over a USB stick walks the file's chain from its start for each page asked).
  platform::readThrough(path);
  return problemsOf(*file, path);
}

void vacuum(const QString& path) {
  auto file = openFile(path);
  try {
    // The copy VACUUM makes builds every index afresh from its table; REINDEX makes sure of it.
    file->exec(QStringLiteral("VACUUM"));
    file->exec(QStringLiteral("REINDEX"));
  } catch (const DbError& e) {
    throw Error(reasonOf(e));
  }
}

}  // namespace db::dbfile
