#include "platform/db/dbfile.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/filewrite.h"

namespace db::dbfile {
namespace {

// Why a file operation just failed, in Chinese: the system's reason for the errno it left.
QString failure(const QFileDevice& file) {
  const int error = errno;
  return error != 0 ? platform::systemErrorText(error) : file.errorString();
}

// One raw connection to a file that must exist already (nothing is created).
class Connection {
 public:
  explicit Connection(const QString& path) {
    if (!QFileInfo(path).isFile()) throw Error(QStringLiteral("文件不存在：%1").arg(path));
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
      const QString why = failureReason(db_ ? sqlite3_extended_errcode(db_) : rc, db_);
      sqlite3_close(db_);
      db_ = nullptr;
      throw Error(QStringLiteral("无法打开数据库文件 %1（%2）").arg(path, why));
    }
    sqlite3_busy_timeout(db_, 5000);
    prepareConnection(db_);
  }
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_; }
  // Why the last call failed; `systemError` is the errno it left.
  QString error(int systemError = 0) const {
    return failureReason(sqlite3_extended_errcode(db_), db_, systemError);
  }

  void exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const int systemError = errno;
      sqlite3_free(message);
      throw Error(error(systemError));
    }
  }

  // The first column of every row of `sql` as text.
  QStringList column(const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
      throw Error(error());
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw Error(error(errno));
    return out;
  }

  void close() {
    if (db_ && sqlite3_close(db_) != SQLITE_OK) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::function<void()>& stepHook() {
  static std::function<void()> hook;
  return hook;
}

// Called before every change on disk that a backup or a restore makes.
void step() {
  if (stepHook()) stepHook()();
}

QString reasonOf(const std::error_code& ec) { return platform::systemErrorText(ec.value()); }

// Renames `from` onto `to`, replacing it at once. Throws Error.
void renameOnto(const QString& from, const QString& to) {
  step();
  std::error_code ec;
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                          ec);
  if (ec) throw Error(QStringLiteral("无法写入 %1（%2）").arg(to, reasonOf(ec)));
}

// The file's identity on its disk, 0 when it is not there.
qulonglong inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

// A new empty file beside `target` to write the copy into, locked while this process writes it;
// removed again unless kept.
class TempBeside {
 public:
  explicit TempBeside(const QString& target)
      : lock_(QFileInfo(target).absoluteFilePath(), QStringLiteral(".part")) {
    step();
    if (lock_.path().isEmpty())
      throw Error(QStringLiteral("无法写入 %1（%2）")
                      .arg(QFileInfo(target).absolutePath(), platform::systemErrorText(lock_.error())));
    path_ = lock_.path();
  }
  ~TempBeside() {
    if (path_.isEmpty()) return;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path_ + suffix);
  }
  TempBeside(const TempBeside&) = delete;
  TempBeside& operator=(const TempBeside&) = delete;
  const QString& path() const { return path_; }
  // The file stays where it is (a journal names it).
  void keep() { path_.clear(); }

  // Gives the temporary file the permissions of `target` (or those of an ordinary new file),
  // as it is private to its owner while written.
  void takePermissionsOf(const QString& target) const {
    QFileInfo existing(target);
    QFile::setPermissions(path_, existing.exists()
                                     ? existing.permissions()
                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
  }

  // Renames the temporary file onto `target` (replacing it at once) and lets it go.
  void renameTo(const QString& target) {
    takePermissionsOf(target);
    renameOnto(path_, target);
    path_.clear();
  }

 private:
  platform::TempBeside lock_;
  QString path_;
};

// Copies every page of `from` into `to` with the online backup, a slice of pages per step.
void backup(Connection& from, Connection& to, const Progress& progress) {
  sqlite3_backup* job = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
  if (!job) throw Error(to.error());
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

// Copies `source` into the temporary file and leaves it a standalone file (no write-ahead log).
void copyInto(const QString& source, const TempBeside& temp, const Progress& progress) {
  Connection from(source);
  Connection to(temp.path());
  backup(from, to, progress);
  to.exec("PRAGMA journal_mode=DELETE");
  from.close();
  to.close();
}

// Makes sure no journal or write-ahead log of `live` is pending, so that renaming another file
// onto it cannot mix the two: opening the file settles a journal left behind, and closing the
// last connection folds the log back into it. Throws when other connections still hold it.
void settle(const QString& live) {
  auto pending = [&] {
    return QFileInfo::exists(live + "-journal") || QFileInfo::exists(live + "-wal");
  };
  if (!QFileInfo::exists(live) || !pending()) return;
  {
    Connection c(live);
    c.column(QStringLiteral("PRAGMA schema_version"));
  }
  if (pending()) throw Error(QStringLiteral("数据库正在使用中，请关闭其他窗口后再试"));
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

// One file of a set that changes together, as the set's journal names it.
struct Entry {
  QString staged;           // the new file, complete, beside its target
  QString target;           // the file it replaces
  QString kept;             // the target's old bytes ("" when there was no target)
  qulonglong inode = 0;     // the staged file's identity, which the target has once replaced
  bool keptForGood = false; // the kept copy stays once the set is in place (a restore's dated copy)
};

bool installed(const Entry& e) { return e.inode != 0 && inodeOf(e.target) == e.inode; }
bool staged(const Entry& e) { return e.inode != 0 && inodeOf(e.staged) == e.inode; }

void syncFoldersOf(const std::vector<Entry>& entries) {
  QSet<QString> folders;
  for (const Entry& e : entries) folders.insert(QFileInfo(e.target).absolutePath());
  for (const QString& f : folders) platform::syncFolder(f);
}

void writeJournal(const QString& journal, const std::vector<Entry>& entries) {
  QJsonArray files;
  for (const Entry& e : entries)
    files.append(QJsonObject{{"staged", e.staged},
                             {"target", e.target},
                             {"kept", e.kept},
                             {"inode", QString::number(e.inode)},
                             {"keptForGood", e.keptForGood}});
  step();
  const QString why = platform::replaceFile(
      journal, QJsonDocument(QJsonObject{{"ledgerFilesChangingTogether", files}}).toJson());
  if (!why.isEmpty()) throw Error(QStringLiteral("无法写入 %1（%2）").arg(journal, why));
  platform::syncFolder(QFileInfo(journal).absolutePath());
}

// False when `journal` is no journal this program wrote.
bool readJournal(const QString& journal, std::vector<Entry>* entries) {
  QFile f(journal);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QJsonValue files = QJsonDocument::fromJson(f.readAll()).object().value("ledgerFilesChangingTogether");
  if (!files.isArray() || files.toArray().isEmpty()) return false;
  for (const QJsonValue& v : files.toArray()) {
    const QJsonObject o = v.toObject();
    Entry e{o.value("staged").toString(), o.value("target").toString(), o.value("kept").toString(),
            o.value("inode").toString().toULongLong(), o.value("keptForGood").toBool()};
    if (e.staged.isEmpty() || e.target.isEmpty() || e.inode == 0) return false;
    entries->push_back(e);
  }
  return true;
}

void dropJournal(const QString& journal) {
  if (journal.isEmpty()) return;
  step();
  QFile::remove(journal);
  platform::syncFolder(QFileInfo(journal).absolutePath());
}

void removeStep(const QString& path) {
  if (!QFileInfo::exists(path)) return;
  step();
  QFile::remove(path);
}

// Every target already replaced gets its old bytes back (or goes, when there was none); the
// staged files not yet in place and the kept copies go. Throws Error when a target cannot be
// given back (the journal then stays, for the next start to try again).
void undo(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    if (!installed(e)) continue;
    if (e.kept.isEmpty()) {
      step();
      if (!QFile::remove(e.target))
        throw Error(QStringLiteral("无法删除 %1").arg(QDir::toNativeSeparators(e.target)));
    } else {
      if (!QFileInfo::exists(e.kept))
        throw Error(QStringLiteral("找不到原来文件的副本 %1").arg(QDir::toNativeSeparators(e.kept)));
      copyBytes(e.kept, e.target);
    }
  }
  syncFoldersOf(entries);
  for (const Entry& e : entries) removeStep(e.staged);
  for (const Entry& e : entries)
    if (!e.kept.isEmpty()) removeStep(e.kept);
}

// Puts every staged file in place, then lets the kept copies that were only for the undo go.
void finish(const std::vector<Entry>& entries) {
  for (const Entry& e : entries)
    if (staged(e)) renameOnto(e.staged, e.target);
  syncFoldersOf(entries);
  for (const Entry& e : entries)
    if (!e.kept.isEmpty() && !e.keptForGood) removeStep(e.kept);
}

// Replaces every target by its staged file as one step: the journal names them all before the
// first rename and goes after the last, so that a start after a kill finishes or undoes the set
// (`resume`). `named` runs once the journal holds the staged files. A rename that fails undoes
// what was done and throws Error.
void install(const QString& journal, const std::vector<Entry>& entries,
             const std::function<void()>& named) {
  if (!journal.isEmpty()) writeJournal(journal, entries);
  named();
  try {
    finish(entries);
  } catch (const Error& failed) {
    try {
      undo(entries);
    } catch (const Error& again) {
      throw Error(failed.text() + QStringLiteral("；") + again.text());
    }
    dropJournal(journal);
    throw;
  }
  dropJournal(journal);
}

}  // namespace

bool samePath(const QString& a, const QString& b) {
  QFileInfo fa(a), fb(b);
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

namespace {

// Writes the bytes of `source` into `out` (written for `target`). Throws Error.
void writeBytes(const QString& source, QFile& out, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("无法读取 %1（%2）").arg(source, failure(in)));
  QByteArray chunk;
  while (!(chunk = in.read(1 << 20)).isEmpty())
    if (out.write(chunk) != chunk.size())
      throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, failure(out)));
  if (in.error() != QFileDevice::NoError)
    throw Error(QStringLiteral("无法读取 %1（%2）").arg(source, failure(in)));
  if (!out.flush()) throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, failure(out)));
}

// A copy of the bytes of `target` under a name of its own beside it, kept aside until the
// files replacing it are in place. Returns its path. Throws Error.
QString keepAside(const QString& target) {
  platform::TempBeside kept(target, QStringLiteral(".old"));
  step();
  if (kept.path().isEmpty())
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, platform::systemErrorText(kept.error())));
  QFile out;
  try {
    if (!out.open(kept.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
      throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, failure(out)));
    writeBytes(target, out, target);
  } catch (...) {
    QFile::remove(kept.path());
    throw;
  }
  return kept.path();
}

}  // namespace

void copyBytes(const QString& source, const QString& target) {
  if (samePath(source, target)) throw Error(QStringLiteral("源文件与目标文件相同"));
  if (!QFileInfo(source).isFile()) throw Error(QStringLiteral("无法读取 %1（文件不存在）").arg(source));
  TempBeside temp(target);
  QFile out(temp.path());
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, failure(out)));
  writeBytes(source, out, target);
  out.close();
  temp.renameTo(target);
}

void copy(const QString& source, const QString& target, const Progress& progress) {
  copy(std::vector<CopyPair>{{source, target}}, QString(), progress);
}

void copy(const std::vector<CopyPair>& files, const QString& journal, const Progress& progress) {
  for (const CopyPair& f : files) {
    if (!QFileInfo(f.source).isFile()) throw Error(QStringLiteral("文件不存在：%1").arg(f.source));
    if (samePath(f.source, f.target)) throw Error(QStringLiteral("源文件与目标文件相同"));
    if (QFileInfo(f.target).isDir()) throw Error(QStringLiteral("%1 是一个文件夹").arg(f.target));
  }
  // What an earlier write of these files that was cut short left beside them goes first.
  for (const CopyPair& f : files) {
    const QFileInfo target(f.target);
    platform::removeLeftovers(target.absolutePath(), {target.fileName()},
                              {QStringLiteral(".part"), QStringLiteral(".old")});
  }
  std::vector<std::unique_ptr<TempBeside>> temps;
  QStringList sources;
  for (const CopyPair& f : files) sources << f.source;
  SharedProgress shared(sources, progress);
  for (size_t i = 0; i < files.size(); ++i) {
    temps.push_back(std::make_unique<TempBeside>(files[i].target));
    copyInto(files[i].source, *temps.back(), shared.part(int(i)));
  }
  if (files.size() == 1 && journal.isEmpty()) return temps[0]->renameTo(files[0].target);
  // Each target there was is kept until the new set is in place, so that a set cut short can be
  // undone.
  std::vector<Entry> entries;
  std::vector<QString> keptCopies;
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      const QString target = QFileInfo(files[i].target).absoluteFilePath();
      temps[i]->takePermissionsOf(target);
      Entry e{temps[i]->path(), target, {}, inodeOf(temps[i]->path()), false};
      if (QFileInfo::exists(target)) {
        e.kept = keepAside(target);
        keptCopies.push_back(e.kept);
      }
      entries.push_back(e);
    }
  } catch (...) {
    for (const QString& k : keptCopies) QFile::remove(k);
    throw;
  }
  install(journal, entries, [&] {
    for (auto& t : temps) t->keep();
  });
}

bool isProgramDatabase(const QString& path, const QString& fileName, QString* why) {
  auto refuse = [&](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  const auto& tables = db::tablesOf(fileName);
  if (tables.empty()) return refuse(QStringLiteral("未知的数据库：%1").arg(fileName));
  try {
    Connection c(path);
    for (const db::TableDef& t : tables) {
      QString literal = QString(t.name).replace('\'', QStringLiteral("''"));
      QStringList have =
          c.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(literal));
      if (have.isEmpty()) return refuse(QStringLiteral("缺少数据表 %1").arg(t.name));
      QSet<QString> names;
      for (const QString& n : have) names.insert(n.toLower());
      for (const QString& col : t.columns)
        if (!names.contains(col.toLower()))
          return refuse(QStringLiteral("数据表 %1 缺少字段 %2").arg(t.name, col));
    }
  } catch (const Error& e) {
    // A file that is no database at all: the caller's "not a database of this program" says it.
    return refuse(e.text() == knownFailureReason(SQLITE_NOTADB, nullptr, 0)
                      ? QStringLiteral("它不是数据库文件，或已损坏")
                      : e.text());
  }
  if (why) why->clear();
  return true;
}

void replace(const QString& chosen, const QString& live, const QString& fileName,
             const QString& keepAs, const Progress& progress) {
  replace(std::vector<Replacement>{{chosen, live, fileName, keepAs}}, QString(), progress);
}

void replace(const std::vector<Replacement>& files, const QString& journal,
             const Progress& progress) {
  QString why;
  for (const Replacement& f : files) {
    if (samePath(f.chosen, f.live)) throw Error(QStringLiteral("所选文件就是正在使用的数据库"));
    if (!isProgramDatabase(f.chosen, f.fileName, &why))
      throw Error(QStringLiteral("所选文件不是本软件的数据库（%1）").arg(why));
  }
  std::vector<std::unique_ptr<TempBeside>> temps;
  QStringList sources;
  for (const Replacement& f : files) sources << f.chosen;
  SharedProgress shared(sources, progress);
  for (size_t i = 0; i < files.size(); ++i) {
    const Replacement& f = files[i];
    temps.push_back(std::make_unique<TempBeside>(f.live));
    copyInto(f.chosen, *temps.back(), shared.part(int(i)));
    // What was copied is checked again, in case the chosen file changed or was damaged.
    if (!isProgramDatabase(temps.back()->path(), f.fileName, &why))
      throw Error(QStringLiteral("所选文件不是本软件的数据库（%1）").arg(why));
    if (!integrityProblems(temps.back()->path()).isEmpty())
      throw Error(QStringLiteral("所选数据库已损坏"));
  }
  for (const Replacement& f : files) settle(f.live);
  // With no journal or log pending a file alone holds the data, so its bytes are the whole of
  // it; a byte copy also keeps a damaged database, the very file a restore is meant to replace,
  // where the online backup would refuse to read it.
  std::vector<Entry> entries;
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      const QString live = QFileInfo(files[i].live).absoluteFilePath();
      Entry e{temps[i]->path(), live, {}, inodeOf(temps[i]->path()), true};
      temps[i]->takePermissionsOf(live);
      if (QFileInfo::exists(live)) {
        e.kept = QFileInfo(files[i].keepAs).absoluteFilePath();
        copyBytes(live, e.kept);
      }
      entries.push_back(e);
    }
  } catch (...) {
    for (const Entry& e : entries)
      if (!e.kept.isEmpty()) QFile::remove(e.kept);
    throw;
  }
  install(journal, entries, [&] {
    for (auto& t : temps) t->keep();
  });
}

Resumed resume(const QString& journal) {
  Resumed r;
  if (!QFileInfo::exists(journal)) return r;
  std::vector<Entry> entries;
  if (!readJournal(journal, &entries)) {
    r.outcome = Resumed::Outcome::Failed;
    r.why = QStringLiteral("无法读取 %1").arg(QDir::toNativeSeparators(journal));
    return r;
  }
  for (const Entry& e : entries) r.targets << e.target;
  bool forward = true;
  for (const Entry& e : entries) forward = forward && (installed(e) || staged(e));
  if (forward) {
    try {
      finish(entries);
      dropJournal(journal);
      r.outcome = Resumed::Outcome::Finished;
      return r;
    } catch (const Error&) {
      // Taken back below.
    }
  }
  try {
    undo(entries);
    dropJournal(journal);
    r.outcome = Resumed::Outcome::Undone;
  } catch (const Error& e) {
    r.outcome = Resumed::Outcome::Failed;
    r.why = e.text();
  }
  return r;
}

void setStepHookForTesting(std::function<void()> hook) { stepHook() = std::move(hook); }

QStringList integrityProblems(const QString& path) {
  Connection c(path);
  QStringList rows;
  try {
    rows = c.column(QStringLiteral("PRAGMA integrity_check"));
  } catch (const Error& e) {
    throw Error(QStringLiteral("无法读取数据库 %1（%2）").arg(path, e.text()));
  }
  if (rows == QStringList{QStringLiteral("ok")}) return {};
  return rows;
}

void vacuum(const QString& path) {
  Connection c(path);
  // The copy VACUUM makes builds every index afresh from its table; REINDEX makes sure of it.
  c.exec("VACUUM");
  c.exec("REINDEX");
}

}  // namespace db::dbfile
