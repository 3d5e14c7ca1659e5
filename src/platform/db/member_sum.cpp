#include "platform/db/member_sum.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/db/database.h"

namespace db {
namespace {

// The member rowids in rising order, asked about in mostly rising order: the place after the last
// one found is tried first.
class SortedRowids {
 public:
  explicit SortedRowids(std::vector<qint64> ids) : ids_(std::move(ids)) {
    if (!std::is_sorted(ids_.begin(), ids_.end())) std::sort(ids_.begin(), ids_.end());
  }
  size_t size() const { return ids_.size(); }
  qint64 at(size_t place) const { return ids_[place]; }
  // The place of rowid, or -1 when it is not a member.
  std::ptrdiff_t find(qint64 rowid) {
    size_t i = hint_;
    if (i >= ids_.size() || ids_[i] != rowid) {
      const auto it = std::lower_bound(ids_.begin(), ids_.end(), rowid);
      if (it == ids_.end() || *it != rowid) return -1;
      i = static_cast<size_t>(it - ids_.begin());
    }
    hint_ = i + 1;
    return static_cast<std::ptrdiff_t>(i);
  }

 private:
  std::vector<qint64> ids_;
  size_t hint_ = 0;
};

// The SQL function ledger_is_member(rowid) over a set of rowids, for as long as this lives.
class MemberFunction {
 public:
  MemberFunction(Database& db, SortedRowids& members) : db_(db) {
    sqlite3_create_function_v2(db_.handle(), kName, 1, SQLITE_UTF8, &members, &call, nullptr,
                               nullptr, nullptr);
  }
  ~MemberFunction() {
    sqlite3_create_function_v2(db_.handle(), kName, 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
  }
  static constexpr const char* kName = "ledger_is_member";

 private:
  static void call(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* members = static_cast<SortedRowids*>(sqlite3_user_data(context));
    sqlite3_result_int(context, members->find(sqlite3_value_int64(argv[0])) >= 0 ? 1 : 0);
  }
  Database& db_;
};

// Whether (nearly) every row of the table is a member.
bool nearlyWholeTable(const OpenedSource& s) {
  if (s.condition.isEmpty()) return true;
  const qint64 top = s.db->scalar("select max(rowid) from " + quoted(s.table)).toLongLong();
  return qint64(s.members->count()) * 10 >= top * 9;
}

}  // namespace

double sumOverMembers(const OpenedSource& s, const QString& expression) {
  if (!s.members) return 0;
  if (s.unchangedSinceOpen() && nearlyWholeTable(s)) {
    // No row of the file was written since open(): the members are exactly the rows the record
    // source returns now, and its own aggregate sums them. Only worth it where nearly every row
    // is a member: otherwise the membership test, answered from the rowid an index gives, spares
    // reading the rows that fail the rest of the condition.
    Statement statement(*s.db,
                        "select total(" + expression + ") from " + quoted(s.table) + s.where(),
                        s.params);
    statement.step();
    const double total = statement.real(0);
    statement.reset();
    return total;
  }
  const std::vector<qint64> ids = s.members->slice(0, s.members->count(), nullptr);
  if (ids.empty()) return 0;
  const QString from = " from " + quoted(s.table) + " where " +
                       (s.condition.isEmpty() ? QString() : "(" + s.condition + ") and ");
  SortedRowids members(ids);
  {
    // Usually every member still matches the condition: one aggregate over it says so and sums.
    MemberFunction isMember(*s.db, members);
    Statement statement(*s.db,
                        "select count(*), total(" + expression + ")" + from +
                            QString::fromLatin1(MemberFunction::kName) + "(rowid)",
                        s.params);
    statement.step();
    const qint64 counted = statement.int64(0);
    const double total = statement.real(1);
    statement.reset();
    if (counted == static_cast<qint64>(ids.size())) return total;
  }
  // Some members no longer match (added or changed since open()): the members that do are summed
  // from the condition's rows, the others read one by one.
  std::vector<double> values(members.size(), 0.0);
  std::vector<bool> seen(members.size(), false);
  {
    Statement statement(*s.db, "select rowid, (" + expression + ")" + from + "1", s.params);
    while (statement.step()) {
      const std::ptrdiff_t place = members.find(statement.int64(0));
      if (place < 0) continue;
      values[place] = statement.real(1);
      seen[place] = true;
    }
  }
  Statement one(*s.db, "select (" + expression + ") from " + quoted(s.table) + " where rowid = ?",
                {0});
  for (size_t i = 0; i < members.size(); ++i) {
    if (seen[i]) continue;
    one.rebind({members.at(i)});
    if (one.step()) {
      values[i] = one.real(0);
      one.reset();
    }
  }
  double total = 0;
  for (double value : values) total += value;
  return total;
}

}  // namespace db
