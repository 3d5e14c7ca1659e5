#include "platform/db/member_pages.h"

#include <QHash>
#include <algorithm>

#include "platform/db/database.h"

namespace db {
namespace {

// Members (in rowid order) a read of their rows did not find: damage unless removed elsewhere.
void missing(const OpenedSource& s, const std::vector<qint64>& members,
             const std::vector<Row>& found) {
  // Members found in the table in this same read cannot have been removed: a member the read
  // passed over is damage, and so is one listed at open() while the file is as it was then.
  const bool removable = s.members->listed() && !s.unchangedSinceOpen();
  Statement one(*s.db, "select 1 from " + quoted(s.table) + " where rowid = ?", {0});
  size_t f = 0;
  for (qint64 rowid : members) {
    if (f < found.size() && found[f].rowid == rowid) {
      ++f;
      continue;
    }
    one.rebind({rowid});
    const bool there = one.step();
    if (there) one.reset();
    if (there || !removable) damaged(s.table);
  }
}

}  // namespace

Page readPage(const OpenedSource& s, int from, int count, const QStringList& columns) {
  Page result;
  result.last = true;
  if (!s.members) return result;
  QString select = QStringLiteral("select rowid");
  for (const QString& column : columns) select += ", " + quoted(column);
  select += " from " + quoted(s.table) + " where rowid ";
  // The members and their rows in one read: a member the read does not find was not removed
  // in between.
  Transaction read(*s.db, Transaction::Read);
  const std::vector<qint64> ids = s.members->slice(from, count, &result.last);
  if (ids.empty()) return result;
  std::vector<qint64> sorted = ids;
  const bool inRowidOrder = std::is_sorted(sorted.begin(), sorted.end());
  if (!inRowidOrder) std::sort(sorted.begin(), sorted.end());

  // The rows found, in rowid order; members removed meanwhile elsewhere are not among them.
  std::vector<Row> found;
  found.reserve(sorted.size());
  const int width = int(columns.size());
  auto take = [&](Statement& statement, size_t& next) {
    qint64 previous = kMinRowid;
    while (statement.step()) {
      const qint64 rowid = statement.int64(0);
      if (rowid <= previous && previous != kMinRowid) damaged(s.table);  // keys out of order
      previous = rowid;
      while (next < sorted.size() && sorted[next] < rowid) ++next;
      if (next == sorted.size() || sorted[next] != rowid) continue;  // between members
      Row row;
      row.rowid = rowid;
      row.fields.reserve(width);
      for (int i = 1; i <= width; ++i) row.fields << statement.text(i);
      found.push_back(std::move(row));
    }
  };
  size_t next = 0;
  if (sorted.back() - sorted.front() < qint64(sorted.size()) * 8) {
    // Members close together: one range, the rows between them passed over.
    Statement range(*s.db, select + "between ? and ? order by rowid",
                    {sorted.front(), sorted.back()});
    take(range, next);
  } else {
    // Members far apart: sets of rowids, each looked up.
    constexpr int kSet = 64;
    QString marks;
    for (int i = 0; i < kSet; ++i) marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    const QString sql = select + "in (" + marks + ") order by rowid";
    for (size_t at = 0; at < sorted.size(); at += kSet) {
      QVariantList set;
      for (size_t i = at; i < at + kSet; ++i) set << (i < sorted.size() ? QVariant(sorted[i]) : QVariant());
      Statement lookup(*s.db, sql, set);
      take(lookup, next);
    }
  }
  if (found.size() < sorted.size()) missing(s, sorted, found);
  read.commit();
  if (inRowidOrder) {
    result.rows = std::move(found);
    return result;
  }
  QHash<qint64, size_t> place;
  for (size_t i = 0; i < found.size(); ++i) place.insert(found[i].rowid, i);
  result.rows.reserve(found.size());
  for (qint64 rowid : ids) {
    const auto it = place.constFind(rowid);
    if (it != place.constEnd()) result.rows.push_back(std::move(found[*it]));
  }
  return result;
}

}  // namespace db
