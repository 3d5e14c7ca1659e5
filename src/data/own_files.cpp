#include "data/own_files.h"

#include <QDir>
#include <QFileInfo>

#include "data/files.h"
#include "platform/appfolder.h"
#include "platform/db/start_mark.h"
#include "platform/samefile.h"

namespace data {
namespace {

QString shown(const QString& path) {
  return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString whatItIs(const OwnFile& own) {
  switch (own.kind) {
    case OwnFile::Kind::Database: return QStringLiteral("本店正在使用的数据库文件");
    case OwnFile::Kind::DatabaseLog: return QStringLiteral("本店数据库 %1 的日志文件").arg(own.of);
    case OwnFile::Kind::Settings: return QStringLiteral("本程序的设置文件");
    case OwnFile::Kind::Journal: return QStringLiteral("本程序记录未做完的工作的文件");
    case OwnFile::Kind::Program: return QStringLiteral("本程序自身");
  }
  return {};
}

}  // namespace

std::vector<OwnFile> ownFiles() {
  std::vector<OwnFile> files;
  for (const char* name : kDatabaseFiles) {
    const QString db = QString::fromLatin1(name);
    files.push_back({OwnFile::Kind::Database, platform::appFile(db), {}});
    for (const char* log : {"-wal", "-shm", "-journal"})
      files.push_back({OwnFile::Kind::DatabaseLog, platform::appFile(db + QLatin1String(log)), db});
  }
  for (const char* name : kSettingsFiles)
    files.push_back({OwnFile::Kind::Settings, platform::appFile(QString::fromLatin1(name)), {}});
  for (const char* name : {kBackupJournal, kRestoreJournal}) {
    const QString journal = platform::appFile(QString::fromLatin1(name));
    files.push_back({OwnFile::Kind::Journal, journal, {}});
    files.push_back({OwnFile::Kind::Journal, db::dbfile::beganMark(journal), {}});
  }
  files.push_back({OwnFile::Kind::Journal, platform::appFile(QString::fromLatin1(kPrintJournal)), {}});
  files.push_back({OwnFile::Kind::Program, platform::programFile(), {}});
  return files;
}

std::optional<OwnFile> ownFileAt(const QString& path) {
  for (const OwnFile& own : ownFiles())
    if (platform::sameFile(path, own.path)) return own;
  return std::nullopt;
}

QString ownFileRefusal(const QString& path) {
  const std::optional<OwnFile> own = ownFileAt(path);
  if (!own) return {};
  const QString named = shown(path), ownPath = shown(own->path);
  if (named == ownPath) return QStringLiteral("%1 是%2").arg(named, whatItIs(*own));
  return QStringLiteral("%1 就是%2 %3").arg(named, whatItIs(*own), ownPath);
}

}  // namespace data
