#pragma once
// The members of a data source: the rows its last open() found, in their order, each known by
// its rowid. Either listed once at open() (a record source with a condition or an order: 8 bytes
// a member), or, for a whole table, found by keyset queries on the rowid when asked for, so that
// opening and moving to the last row cost the same over ten rows or a million.
#include <QString>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class Database;

constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();

// The members of a data source in their order, each known by its rowid.
class Members {
 public:
  virtual ~Members() = default;
  virtual std::optional<qint64> first() = 0;
  virtual std::optional<qint64> last() = 0;
  // The member after / before the member `rowid`, whose index is `index` (-1 when unknown).
  virtual std::optional<qint64> next(qint64 rowid, int index) = 0;
  virtual std::optional<qint64> previous(qint64 rowid, int index) = 0;
  virtual int count() = 0;
  virtual std::optional<int> cachedCount() const = 0;
  virtual std::optional<qint64> at(int index) = 0;
  virtual int indexOf(qint64 rowid) = 0;  // -1 when not a member
  virtual bool contains(qint64 rowid) = 0;
  // Up to `count` members from index `from`, in order; `last` tells whether no member follows
  // them. Throws DbError (isDamage()) where the table's pages contradict themselves.
  virtual std::vector<qint64> slice(int from, int count, bool* last) = 0;
  // Changes made through the data source itself.
  virtual void added(qint64 rowid) = 0;
  virtual void changed(qint64 rowid) = 0;
  virtual void removed(qint64 rowid) = 0;  // deleted, or found gone
  // Whether the members were listed at open() (rather than found in the table when asked for);
  // then indexOf() costs no query.
  virtual bool listed() const = 0;
};


// Members listed at open(), in the order the record source gave them (sorted by rowid when
// `byRowid`).
std::unique_ptr<Members> listedMembers(std::vector<qint64> rowids, bool byRowid);
// The rows of a whole table up to `maxRowid` (its largest rowid at open(); none when it had no
// rows), and those added through the data source above it.
std::unique_ptr<Members> tableMembers(Database& db, const QString& table,
                                      std::optional<qint64> maxRowid);

// A table whose rows cannot all be read, found while reading them: damage (DbError, isDamage()).
[[noreturn]] void damaged(const QString& table);

}  // namespace db
