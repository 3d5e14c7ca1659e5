#include "platform/db/pair_stamp.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <vector>

#include "platform/db/database.h"
#include "platform/filesteps.h"

namespace db::dbfile {

using Error = platform::FileError;

namespace {

const QString kTable = QStringLiteral("ledger_pair_stamp");

QString failed(const QString& path, const QString& why) {
  return QStringLiteral("无法读写 %1 的备份标记（%2）").arg(path, why);
}

}  // namespace

PairStamp newPairStamp() {
  const quint64 id = QRandomGenerator::system()->generate64();
  return {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
          QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'))};
}

void writePairStamp(const QString& path, const PairStamp& stamp) {
  try {
    auto file = Database::openExisting(path);
    file->exec(QStringLiteral("drop table if exists ") + kTable);
    file->exec(QStringLiteral("create table ") + kTable + QStringLiteral("(made text, id text)"));
    file->exec(QStringLiteral("insert into ") + kTable + QStringLiteral(" values(?, ?)"),
               {stamp.made, stamp.id});
  } catch (const DbError& e) {
    throw Error(failed(path, QString::fromUtf8(e.what())));
  }
}

std::optional<PairStamp> pairStampOf(const QString& path) {
  sqlite3* handle = nullptr;
  const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  const auto close = qScopeGuard([handle] { sqlite3_close_v2(handle); });
  if (opened != SQLITE_OK) throw Error(failed(path, QString::fromUtf8(sqlite3_errstr(opened))));
  sqlite3_busy_timeout(handle, 2000);
  sqlite3_stmt* read = nullptr;
  const QByteArray sql = QStringLiteral("select 1 from sqlite_master where type = 'table' and name = '%1'")
                             .arg(kTable)
                             .toUtf8();
  auto fail = [&](int rc) {
    sqlite3_finalize(read);
    return Error(failed(path, QString::fromUtf8(sqlite3_errstr(rc))));
  };
  int rc = sqlite3_prepare_v2(handle, sql.constData(), -1, &read, nullptr);
  if (rc != SQLITE_OK) throw fail(rc);
  rc = sqlite3_step(read);
  sqlite3_finalize(read);
  read = nullptr;
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) throw fail(rc);
  const QByteArray rows = QStringLiteral("select made, id from %1").arg(kTable).toUtf8();
  rc = sqlite3_prepare_v2(handle, rows.constData(), -1, &read, nullptr);
  if (rc != SQLITE_OK) throw fail(rc);
  std::vector<PairStamp> stamps;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    auto text = [&](int column) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(read, column));
      return t ? QString::fromUtf8(t) : QString();
    };
    stamps.push_back({text(0), text(1)});
  }
  if (rc != SQLITE_DONE) throw fail(rc);
  sqlite3_finalize(read);
  static const QRegularExpression made(
      QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"));
  static const QRegularExpression id(QStringLiteral("^[0-9a-f]{16}$"));
  if (stamps.size() != 1 || !made.match(stamps[0].made).hasMatch() ||
      !id.match(stamps[0].id).hasMatch())
    throw Error(failed(path, QStringLiteral("标记不是本程序写的样子")));
  return stamps[0];
}

std::optional<QString> notOnePair(const std::vector<StampedFile>& stamps) {
  bool same = true;
  for (const StampedFile& f : stamps) same = same && f.second == stamps.front().second;
  if (same) return std::nullopt;
  // Two backups of the same second are told apart by their ids.
  bool sameTime = true;
  for (const StampedFile& f : stamps)
    sameTime = sameTime && f.second && stamps.front().second && f.second->made == stamps.front().second->made;
  QStringList each;
  for (const auto& [path, stamp] : stamps)
    each << (stamp ? QStringLiteral("%1 是 %2 的备份%3")
                         .arg(QDir::toNativeSeparators(path), stamp->made,
                              sameTime ? QStringLiteral("（编号 %1）").arg(stamp->id) : QString())
                   : QStringLiteral("%1 没有备份的标记（是本程序较早的版本做的备份，或不是备份）")
                         .arg(QDir::toNativeSeparators(path)));
  return each.join(QStringLiteral("，"));
}

void removePairStamp(const QString& path) {
  try {
    Database::openExisting(path)->exec(QStringLiteral("drop table if exists ") + kTable);
  } catch (const DbError& e) {
    throw Error(failed(path, QString::fromUtf8(e.what())));
  }
}

}  // namespace db::dbfile
