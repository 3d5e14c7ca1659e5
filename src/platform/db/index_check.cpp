#include "platform/db/index_check.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <map>
#include <mutex>

#include "platform/db/database.h"

namespace db {
namespace {

// ledger_digest(rowid, values...): an aggregate that sums a 64-bit hash of each row's arguments
// (their types and bytes), so that two reads of the same rows give the same digest in any order.
struct Digest {
  quint64 sum = 0;
  static quint64 mix(quint64 h, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ULL;
    return h;
  }
  static void step(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* digest = static_cast<Digest*>(sqlite3_aggregate_context(context, sizeof(Digest)));
    if (!digest) return;
    quint64 h = 0xcbf29ce484222325ULL;
    for (int i = 0; i < argc; ++i) {
      const int type = sqlite3_value_type(argv[i]);
      h = mix(h, &type, sizeof type);
      if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
        h = mix(h, &v, sizeof v);
      } else if (type == SQLITE_FLOAT) {
        const double v = sqlite3_value_double(argv[i]);
        h = mix(h, &v, sizeof v);
      } else if (type != SQLITE_NULL) {
        const void* blob = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                               : sqlite3_value_blob(argv[i]);
        h = mix(h, blob, size_t(sqlite3_value_bytes(argv[i])));
      }
    }
    // A last scramble, so that rows differing in one byte do not differ by a small sum.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    digest->sum += h;
  }
  static void final(sqlite3_context* context) {
    auto* digest = static_cast<Digest*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, digest ? sqlite3_int64(digest->sum) : 0);
  }
};

// The file as the verdict on a table's indexes saw it: the connection's mark, and the main file's
// own change time and size (a write to it that did not go through SQLite).
struct VerdictMark {
  FileMark file;
  qint64 changedNs = -1, size = -1, inode = -1;
  bool operator==(const VerdictMark&) const = default;
};

VerdictMark verdictMarkOf(Database& db) {
  VerdictMark mark{markOf(db)};
  struct stat info {};
  if (::stat(QFile::encodeName(db.path()).constData(), &info) == 0) {
    mark.changedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    mark.size = info.st_size;
    mark.inode = qint64(info.st_ino);
  }
  return mark;
}

// Per connection and table: the mark at which every plain index of the table (those named) was
// last found to hold exactly the table's rows.
struct Verdict {
  VerdictMark at;
  QStringList plainIndexes;
};

class Verdicts {
 public:
  // Whether the indexes `answering` are among the plain ones found whole at `now`.
  bool holds(const std::shared_ptr<Database>& db, const QString& table, const VerdictMark& now,
             const QStringList& answering) {
    std::lock_guard lock(mutex_);
    const auto it = byConnection_.find(db.get());
    if (it == byConnection_.end() || it->second.owner.lock() != db) return false;
    const auto verdict = it->second.tables.constFind(table);
    if (verdict == it->second.tables.constEnd() || !(verdict->at == now)) return false;
    for (const QString& name : answering) {
      if (!verdict->plainIndexes.contains(name)) return false;
    }
    return true;
  }
  void keep(const std::shared_ptr<Database>& db, const QString& table, const Verdict& verdict) {
    std::lock_guard lock(mutex_);
    // Entries of connections closed since go first (a new one may have the same address).
    for (auto it = byConnection_.begin(); it != byConnection_.end();) {
      it = it->second.owner.expired() ? byConnection_.erase(it) : std::next(it);
    }
    Entry& entry = byConnection_[db.get()];
    if (entry.owner.lock() != db) entry = Entry{db, {}};
    entry.tables.insert(table, verdict);
  }

 private:
  struct Entry {
    std::weak_ptr<Database> owner;
    QHash<QString, Verdict> tables;
  };
  std::mutex mutex_;
  std::map<const Database*, Entry> byConnection_;
};

Verdicts& verdicts() {
  static Verdicts all;
  return all;
}

// The indexes of `table` on plain columns (no expression, no partial index), each with its
// columns.
std::vector<std::pair<QString, QStringList>> plainIndexes(Database& db, const QString& table) {
  std::vector<std::pair<QString, QStringList>> indexes;
  QStringList names;
  {
    Statement list(db, "PRAGMA index_list(" + quoted(table) + ")");
    while (list.step()) {
      if (list.int64(4) == 0) names << list.text(1);  // partial indexes left out
    }
  }
  for (const QString& name : names) {
    QStringList columns;
    bool plain = true;
    Statement info(db, "PRAGMA index_info(" + quoted(name) + ")");
    while (info.step()) {
      if (info.int64(1) < 0) plain = false;
      columns << quoted(info.text(2));
    }
    if (plain && !columns.isEmpty()) indexes.emplace_back(name, columns);
  }
  return indexes;
}

// Whether the indexes `answering` are on plain columns and every such index of the table holds
// exactly the table's rows now (from the kept verdict while the file is unchanged).
bool indexesAgree(const OpenedSource& s, const QStringList& answering) {
  Database& db = *s.db;
  if (verdicts().holds(s.db, s.table, verdictMarkOf(db), answering)) return true;
  Transaction read(db, Transaction::Read);
  const VerdictMark now = verdictMarkOf(db);
  const std::vector<std::pair<QString, QStringList>> indexes = plainIndexes(db, s.table);
  Verdict verdict{now, {}};
  for (const auto& index : indexes) verdict.plainIndexes << index.first;
  for (const QString& name : answering) {
    // An index on an expression is checked against the condition.
    if (!verdict.plainIndexes.contains(name)) return false;
  }
  sqlite3_create_function_v2(db.handle(), "ledger_digest", -1, SQLITE_UTF8, nullptr, nullptr,
                             &Digest::step, &Digest::final, nullptr);
  // One read of the table gives every index's digest; then each index is read by itself.
  QStringList fromTable;
  for (const auto& index : indexes) fromTable << "ledger_digest(rowid, " + index.second.join(", ") + ")";
  std::vector<qint64> expected;
  {
    Statement table(db, "select " + fromTable.join(", ") + " from " + quoted(s.table) + " not indexed");
    table.step();
    for (size_t i = 0; i < indexes.size(); ++i) expected.push_back(table.int64(int(i)));
    table.reset();
  }
  for (size_t i = 0; i < indexes.size(); ++i) {
    const qint64 found = db.scalar("select ledger_digest(rowid, " + indexes[i].second.join(", ") +
                                   ") from " + quoted(s.table) + " indexed by " +
                                   quoted(indexes[i].first))
                             .toLongLong();
    if (found != expected[i]) return false;
  }
  read.commit();
  verdicts().keep(s.db, s.table, verdict);
  return true;
}

}  // namespace

void checkIndexes(const OpenedSource& s) {
  if (!s.members || s.condition.isEmpty()) return;
  Database& db = *s.db;
  const QString where = s.where();
  const QString members = "select rowid from " + quoted(s.table) + where;
  static const QRegularExpression usingIndex(QStringLiteral(R"(USING (?:COVERING )?INDEX (\S+))"));
  QStringList answering;
  {
    Statement plan(db, "explain query plan " + members, s.params);
    while (plan.step()) {
      const QRegularExpressionMatch match = usingIndex.match(plan.text(plan.columnCount() - 1));
      if (match.hasMatch()) answering << match.captured(1);
    }
  }
  if (answering.isEmpty()) return;
  // While the file is as it was when the table's indexes were last found whole, the condition's
  // rows through them are all there is.
  if (indexesAgree(s, answering)) return;
  Transaction read(db, Transaction::Read);
  const qint64 stored =
      db.scalar("select count(*) from " + quoted(s.table) + " not indexed" + where, s.params)
          .toLongLong();
  // While no row was written since open() the members are what the index gave then; otherwise it
  // is asked again, in the same read as the table.
  const qint64 listed =
      s.unchangedSinceOpen()
          ? qint64(s.members->count())
          : db.scalar("select count(*) from (" + members + ")", s.params).toLongLong();
  read.commit();
  if (listed != stored) {
    throw DbError(QString("查询结果不完整：表 %1 的索引已损坏，按索引找到 %2 条记录，表中符合条件的有 %3 条。")
                      .arg(s.table)
                      .arg(listed)
                      .arg(stored)
                      .toStdString(),
                  SQLITE_CORRUPT);
  }
}

}  // namespace db
