#include "app/backupfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "data/files.h"
#include "data/own_files.h"
#include "platform/filewrite.h"

namespace app {
namespace {

// A database file's name without its ".mdb".
QString stemOf(const QString& name) {
  QString stem = name;
  if (stem.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive)) stem.chop(4);
  return stem;
}

// The two files that change together, in the order their journal names them.
const QString& mainDb() {
  static const QString name = QString::fromLatin1(data::kMainDb);
  return name;
}
const QString& preprintDb() {
  static const QString name = QString::fromLatin1(data::kPreprintDb);
  return name;
}

}  // namespace

QString besideBackup(const QString& named, const QString& holds) {
  const QFileInfo info(named);
  return info.path() + '/' + stemOf(info.fileName()) + '.' + stemOf(holds) +
         QStringLiteral(".mdb");
}

QString newDatedCopy(const QString& folder, const QString& holds) {
  const QString stem =
      stemOf(holds) + '-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QDir dir(folder);
  QString path = dir.filePath(stem + QStringLiteral(".mdb"));
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = dir.filePath(QStringLiteral("%1-%2.mdb").arg(stem).arg(n));
  return path;
}

namespace {

// The mark of an older pair's names: Chinese where the disk takes such a name, otherwise ASCII
// (a FAT driver that refuses every name outside ASCII, and loses the file whose rename it
// refuses).
const QString kOlder = QStringLiteral(".备份前-");
const QString kOlderAscii = QStringLiteral(".before-");

}  // namespace

namespace {

QStringList olderPairMarked(const QString& backup, const QDateTime& began, int n, const QString& mark) {
  const QFileInfo info(backup);
  const QString main = info.path() + '/' + stemOf(info.fileName()) + mark +
                       began.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                       (n > 1 ? '-' + QString::number(n) : QString()) + QStringLiteral(".mdb");
  return {main, besideBackup(main, preprintDb())};
}

}  // namespace

QStringList olderPair(const QString& backup, const QDateTime& began, int n) {
  const QString folder = QFileInfo(backup).path();
  return olderPairMarked(backup, began, n, platform::takesName(folder, kOlder.mid(1)) ? kOlder : kOlderAscii);
}

QString olderPairBeside(const QString& backup) {
  const QFileInfo info(backup);
  const QRegularExpression older(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(stemOf(info.fileName())) + "(" + QRegularExpression::escape(kOlder) + "|" +
      QRegularExpression::escape(kOlderAscii) + QStringLiteral(")[0-9]{8}-[0-9]{6}(-[0-9]{1,2})?\\.mdb")));
  QStringList names = QDir(info.path()).entryList(QDir::Files, QDir::Name);
  names.removeIf([&](const QString& name) { return !older.match(name).hasMatch(); });
  // The newest first: by the time in the name.
  auto timeOf = [&](const QString& name) { return name.mid(older.match(name).capturedEnd(1)); };
  std::sort(names.begin(), names.end(),
            [&](const QString& a, const QString& b) { return timeOf(a) < timeOf(b); });
  for (auto name = names.crbegin(); name != names.crend(); ++name) {
    const QString main = info.dir().filePath(*name);
    if (QFileInfo(besideBackup(main, preprintDb())).isFile()) return main;
  }
  return {};
}

QStringList namesOfBackup(const QString& backup, const QDateTime& now) {
  const QString beside = besideBackup(backup, preprintDb());
  QStringList names;
  for (const QString& file : {backup, beside})
    names << QFileInfo(file).fileName()
          << platform::TempBeside::nameLike(file, QStringLiteral(".part"))
          << platform::TempBeside::nameLike(file, QStringLiteral(".old"));
  // Either mark, as the disk may take (asked of it only when a pair is kept).
  for (const QString& mark : {kOlder, kOlderAscii})
    for (const QString& older : olderPairMarked(backup, now, 1, mark)) names << QFileInfo(older).fileName();
  return names;
}

db::dbfile::Places backupPlaces(const QString& folder) {
  db::dbfile::Places places;
  // The first target is the file the user named; the notes' copy is beside it, named after it.
  places.files.push_back({mainDb(), {}, {}, {}});
  places.files.push_back(
      {preprintDb(), {}, [](const QString& first) { return besideBackup(first, preprintDb()); }, {}});
  const QString clean = QDir::cleanPath(folder);
  for (const char* file : data::kDatabaseFiles)
    places.neverTargets << clean + '/' + QString::fromLatin1(file);
  places.olderPair = olderPair;
  return places;
}

db::dbfile::Places restorePlaces(const QString& folder) {
  db::dbfile::Places places;
  const QString clean = QDir::cleanPath(folder);
  for (const QString& holds : {mainDb(), preprintDb()}) {
    // newDatedCopy's names.
    places.files.push_back({holds, clean + '/' + holds, {}, [holds](const QString& name) {
                              return data::isKeptCopyName(name, holds);
                            }});
  }
  return places;
}

}  // namespace app
