/*
 * Settles whether a path the user names would land on a file the program keeps for itself, and
 * words the refusal. ownFileRefusal asks ownFileAt, which tries three things in turn: the fixed
 * names listed by ownFiles, then the folder and name the path resolves to, then, for a file with
 * more than one hard link, the entries of the prints and application folders. ofOwnNaming
 * recognises the names that are built rather than fixed. Nothing is remembered between calls, so
 * an answer holds only for the disk as it was at that moment.
 */
#include "data/own_files.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/files.h"
#include "platform/appfolder.h"
#include "platform/db/start_mark.h"
#include "platform/filewrite.h"
#include "platform/folderlock.h"
#include "platform/samefile.h"

namespace data {
namespace {

// Makes the path absolute and tidy but does not follow links, so a link and its target still read
// differently here. ownFileRefusal depends on that to choose its wording.
QString shown(const QString& path) {
  return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString printsFolder() { return platform::appFile(QString::fromLatin1(platform::kPrintsFolder)); }

// Each text is a predicate that ownFileRefusal puts after 是 or 就是, so it carries no subject. The
// log and temporary kinds also need `of` filled in, or the sentence has a gap.
QString whatItIs(const OwnFile& own) {
  switch (own.kind) {
    case OwnFile::Kind::Database: return QStringLiteral("本店正在使用的数据库文件");
    case OwnFile::Kind::DatabaseLog: return QStringLiteral("本店数据库 %1 的日志文件").arg(own.of);
    case OwnFile::Kind::Settings: return QStringLiteral("本程序的设置文件");
    case OwnFile::Kind::Journal: return QStringLiteral("本程序记录未做完的工作的文件");
    case OwnFile::Kind::Lock: return QStringLiteral("本程序防止同时运行两份的锁文件");
    case OwnFile::Kind::HelpPage: return QStringLiteral("本程序的帮助页");
    case OwnFile::Kind::Prints: return QStringLiteral("本程序保存打印文件的文件夹");
    case OwnFile::Kind::Print: return QStringLiteral("本程序保存打印文件的文件夹 %1 中的文件").arg(shown(printsFolder()));
    case OwnFile::Kind::KeptCopy: return QStringLiteral("数据恢复时留下的原数据副本");
    case OwnFile::Kind::Temporary: return QStringLiteral("本程序写 %1 时用的临时文件").arg(own.of);
    case OwnFile::Kind::Program: return QStringLiteral("本程序自身");
  }
  return {};
}

using platform::foldedName;

// What `name` of the application folder is, where it is of the program's own naming there (its
// letters folded where the folder's disk folds them): a journal set aside, a restore's kept
// copy, a hidden copy of a write to a file of fixed name there (TempBeside's naming).
std::optional<OwnFile> ofOwnNaming(const QString& name, bool foldCase) {
  const QString as = foldCase ? foldedName(name) : name;
  const QString path = platform::appFile(name);
  for (const char* journal : {kBackupJournal, kRestoreJournal, kPrintJournal}) {
    const QString stem = QString::fromLatin1(journal) + QLatin1Char('.');
    // The stem ends in the dot and something must follow it, so a journal's plain name does not
    // match here; ownFiles lists that one.
    if (as.size() > stem.size() && as.left(stem.size()) == (foldCase ? stem.toCaseFolded() : stem)) return OwnFile{OwnFile::Kind::Journal, path, {}};
  }
  for (const char* db : {kMainDb, kPreprintDb})
    if (isKeptCopyName(as, QString::fromLatin1(db))) return OwnFile{OwnFile::Kind::KeptCopy, path, {}};
  // Folded, the name's suffix is in small letters as the naming writes it.
  const std::optional<QString> target = platform::TempBeside::targetNamed(as);
  if (!target) return std::nullopt;
  // The program and its starter may live in another folder. A hidden copy here is matched only
  // against own files whose folder is the application folder, and `of` then takes the name of the
  // file being written, for the message.
  const QString app = QDir::cleanPath(platform::appFolder());
  for (const OwnFile& own : ownFiles()) {
    const QFileInfo info(own.path);
    if (QDir::cleanPath(info.absolutePath()) == app && !info.fileName().isEmpty() &&
        (foldCase ? foldedName(platform::TempBeside::keptName(info.fileName()))
                  : platform::TempBeside::keptName(info.fileName())) == *target)
      return OwnFile{OwnFile::Kind::Temporary, path, info.fileName()};
  }
  return std::nullopt;
}

}  // namespace

std::vector<OwnFile> ownFiles() {
  std::vector<OwnFile> files;
  for (const char* name : kDatabaseFiles) {
    const QString db = QString::fromLatin1(name);
    files.push_back({OwnFile::Kind::Database, platform::appFile(db), {}});
    // SQLite appends these endings to the whole file name, extension included: mqzosjk.mdb gives
    // mqzosjk.mdb-wal, mqzosjk.mdb-shm and mqzosjk.mdb-journal.
    for (const char* log : {"-wal", "-shm", "-journal"})
      files.push_back({OwnFile::Kind::DatabaseLog, platform::appFile(db + QLatin1String(log)), db});
  }
  for (const char* name : kSettingsFiles)
    files.push_back({OwnFile::Kind::Settings, platform::appFile(QString::fromLatin1(name)), {}});
  // These two journals each bring a second file, the mark that their job began; the print journal
  // is added below without one.
  for (const char* name : {kBackupJournal, kRestoreJournal}) {
    const QString journal = platform::appFile(QString::fromLatin1(name));
    files.push_back({OwnFile::Kind::Journal, journal, {}});
    files.push_back({OwnFile::Kind::Journal, db::dbfile::beganMark(journal), {}});
  }
  files.push_back({OwnFile::Kind::Journal, platform::appFile(QString::fromLatin1(kPrintJournal)), {}});
  files.push_back({OwnFile::Kind::Lock, platform::appFile(QString::fromLatin1(platform::kLockFileName)), {}});
  files.push_back({OwnFile::Kind::HelpPage, platform::appFile(QString::fromLatin1(kHelpPage)), {}});
  files.push_back({OwnFile::Kind::Program, platform::programFile(), {}});
  // The starter can be the program file itself, which is then listed once.
  if (platform::starterFile() != platform::programFile())
    files.push_back({OwnFile::Kind::Program, platform::starterFile(), {}});
  return files;
}

bool isKeptCopyName(const QString& name, const QString& holds) {
  QString stem = holds;
  if (stem.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive)) stem.chop(4);
  // The stem is escaped so that its characters match literally, and the pattern must cover the
  // whole name. For mqzosjk.mdb the stem is mqzosjk, then come eight digits, six digits and
  // perhaps a counter such as -2. Digits are only counted, so 99999999-999999 passes as a date and
  // time.
  const QRegularExpression dated(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(stem) + QStringLiteral("-[0-9]{8}-[0-9]{6}(-[0-9]{1,6})?\\.mdb")));
  return dated.match(name).hasMatch();
}

std::optional<OwnFile> ownFileAt(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  // The fixed names go first, so that a database or settings file is reported as such before its
  // folder is looked at.
  for (const OwnFile& own : ownFiles())
    if (platform::sameFile(path, own.path)) return own;
  // The file a write would make or replace, by its folder and name.
  const QFileInfo at(platform::resolvedPath(path));
  const QString app = platform::appFolder(), prints = printsFolder();
  if (platform::sameFile(path, prints)) return OwnFile{OwnFile::Kind::Prints, prints, {}};
  // The direct parent is what is compared: whatever name is put straight into prints/ counts,
  // there or not, while a file in a subfolder of it does not match here.
  if (platform::sameFile(at.path(), prints))
    return OwnFile{OwnFile::Kind::Print, QDir(prints).filePath(at.fileName()), {}};
  // A name that is not the program's own does not end the search, since the file may still be a
  // hard link to one that is.
  if (platform::sameFile(at.path(), app))
    if (std::optional<OwnFile> own = ofOwnNaming(at.fileName(), platform::foldsCase(at.path()))) return own;
  // Another name of one of them elsewhere (a hard link).
  struct stat st {};
  // Only an existing regular file with at least two links can have another name elsewhere. Testing
  // that first spares the usual save from listing both folders.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2)
    return std::nullopt;
  // Hidden entries are asked for because the temporary copies of a write are hidden and would
  // otherwise be left out of the listing.
  constexpr QDir::Filters kFiles = QDir::Files | QDir::Hidden | QDir::System;
  for (const QString& name : QDir(prints).entryList(kFiles))
    if (platform::sameFile(path, QDir(prints).filePath(name)))
      return OwnFile{OwnFile::Kind::Print, QDir(prints).filePath(name), {}};
  // The name is tested before the disk, so a stranger's file in the application folder is not
  // taken for an own one even when the path is a link to it.
  for (const QString& name : QDir(app).entryList(kFiles))
    if (std::optional<OwnFile> own = ofOwnNaming(name, false); own && platform::sameFile(path, own->path)) return own;
  return std::nullopt;
}

QString ownFileRefusal(const QString& path) {
  const std::optional<OwnFile> own = ownFileAt(path);
  if (!own) return {};
  const QString named = shown(path), ownPath = shown(own->path);
  // Compared as text, since ownFileAt has already found the files to be the same. Only where the
  // two spellings differ does the message add the own file's path.
  if (named == ownPath) return QStringLiteral("%1 是%2").arg(named, whatItIs(*own));
  return QStringLiteral("%1 就是%2 %3").arg(named, whatItIs(*own), ownPath);
}

}  // namespace data
