#include "platform/db/datasource.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "platform/numtext.h"

namespace db {
namespace {

constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();
constexpr size_t kMaxAnchors = 8192;

QString quoted(const QString& identifier) {
  return '"' + QString(identifier).replace('"', QLatin1String("\"\"")) + '"';
}

[[noreturn]] void fail(const QString& message) { throw DbError(message.toStdString()); }

// A column the table of an older or foreign file lacks.
[[noreturn]] void failNoColumn(const QString& column, const QString& table) {
  fail(QStringLiteral("数据表 %1 中没有字段 %2（数据库文件不是本软件这一版本的）").arg(table, column));
}

bool hasTextAffinity(const QString& declaredType) {
  const QString type = declaredType.toUpper();
  return type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT");
}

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
  // Whether indexOf() costs no query.
  virtual bool indexIsCheap() const = 0;
  // Whether the members were listed at open() (rather than found in the table when asked for).
  virtual bool listed() const = 0;
};

[[noreturn]] void damaged(const QString& table) {
  throw DbError(QString("数据库已损坏：表 %1 的记录读不全。").arg(table).toStdString(), SQLITE_CORRUPT);
}

// Members listed once at open(): record sources with a condition or an order. Without an order
// the list is kept in rowid order (`byRowid`), so that a row is found by a binary search and a row
// added through the data source takes its place by rowid; with an order, added rows go last.
class ListMembers : public Members {
 public:
  ListMembers(std::vector<qint64> rowids, bool byRowid)
      : ids_(std::move(rowids)), byRowid_(byRowid) {
    if (byRowid_) std::sort(ids_.begin(), ids_.end());
  }
  std::optional<qint64> first() override { return at(0); }
  std::optional<qint64> last() override { return at(static_cast<int>(ids_.size()) - 1); }
  std::optional<qint64> next(qint64 rowid, int index) override {
    if (index < 0) index = indexOf(rowid);
    return index < 0 ? std::nullopt : at(index + 1);
  }
  std::optional<qint64> previous(qint64 rowid, int index) override {
    if (index < 0) index = indexOf(rowid);
    return index < 0 ? std::nullopt : at(index - 1);
  }
  int count() override { return static_cast<int>(ids_.size()); }
  std::optional<int> cachedCount() const override { return static_cast<int>(ids_.size()); }
  std::optional<qint64> at(int index) override {
    if (index < 0 || index >= static_cast<int>(ids_.size())) return std::nullopt;
    return ids_[index];
  }
  int indexOf(qint64 rowid) override {
    const auto it = find(rowid);
    return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
  }
  bool contains(qint64 rowid) override { return find(rowid) != ids_.end(); }
  std::vector<qint64> slice(int from, int count, bool* last) override {
    const int size = static_cast<int>(ids_.size());
    if (last) *last = from < 0 || from >= size || qint64(from) + count >= size;
    if (from < 0 || count <= 0 || from >= size) return {};
    const auto begin = ids_.begin() + from;
    return {begin, begin + std::min<size_t>(count, ids_.end() - begin)};
  }
  void added(qint64 rowid) override {
    if (!byRowid_) {
      ids_.push_back(rowid);
      return;
    }
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), rowid);
    if (it == ids_.end() || *it != rowid) ids_.insert(it, rowid);  // a rowid used again
  }
  void changed(qint64) override {}
  void removed(qint64 rowid) override {
    const auto it = find(rowid);
    if (it != ids_.end()) ids_.erase(it);
  }
  bool indexIsCheap() const override { return true; }
  bool listed() const override { return true; }

 private:
  std::vector<qint64>::iterator find(qint64 rowid) {
    if (!byRowid_) return std::find(ids_.begin(), ids_.end(), rowid);
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), rowid);
    return it != ids_.end() && *it == rowid ? it : ids_.end();
  }

  std::vector<qint64> ids_;
  bool byRowid_;
};

// The members of a whole table in rowid order, found by keyset queries on the rowid when asked
// for. They are the rows with a rowid up to the largest at open() (the base rows, B) plus the
// rows this data source added above it (the kept rows, X; X and B never overlap). Counts and
// positions are computed when first needed and then kept; anchors (base index -> rowid)
// remembered on the way make later jumps short.
class KeysetMembers : public Members {
 public:
  KeysetMembers(Database& db, const QString& table, std::optional<qint64> maxRowid)
      : db_(db), table_(table), maxRowid_(maxRowid) {
    const QString where = " from " + quoted(table) + " where rowid between ? and ?";
    ascSql_ = "select rowid" + where + " order by rowid limit 1 offset ?";
    descSql_ = "select rowid" + where + " order by rowid desc limit 1 offset ?";
    countSql_ = "select count(*)" + where;
    wholeCountSql_ = "select count(*) from " + quoted(table);
    pageSql_ = "select rowid" + where + " order by rowid limit ?";
  }

  std::optional<qint64> first() override {
    return min(step(true, kMinRowid, top(), 0), firstKept());
  }
  std::optional<qint64> last() override {
    return max(step(false, kMinRowid, top(), 0), lastKept());
  }

  std::optional<qint64> next(qint64 rowid, int) override {
    const auto kept = kept_.upper_bound(rowid);
    return min(rowid == kMaxRowid ? std::nullopt : step(true, rowid + 1, top(), 0),
               kept == kept_.end() ? std::nullopt : std::optional<qint64>(*kept));
  }

  std::optional<qint64> previous(qint64 rowid, int) override {
    auto kept = kept_.lower_bound(rowid);
    std::optional<qint64> keptBefore;
    if (kept != kept_.begin()) keptBefore = *--kept;
    return max(
        rowid == kMinRowid ? std::nullopt : step(false, kMinRowid, std::min(rowid - 1, top()), 0),
        keptBefore);
  }

  int count() override { return baseCount() + static_cast<int>(kept_.size()); }

  std::optional<int> cachedCount() const override {
    if (!baseCount_) return std::nullopt;
    return *baseCount_ + static_cast<int>(kept_.size());
  }

  std::optional<qint64> at(int index) override {
    if (index < 0) return std::nullopt;
    // Kept rows among the base rows (rare) take their places first.
    int keptBefore = 0;
    for (qint64 x : kept_) {
      if (isAboveBase(x)) break;
      const int position = baseRowsBelow(x) + keptBefore;
      if (position == index) return x;
      if (position > index) break;
      ++keptBefore;
    }
    const int baseIndex = index - keptBefore;
    if (auto rowid = baseAt(baseIndex)) return rowid;
    // Past the base rows: the kept rows above them, in order.
    int highIndex = index - baseCount();
    for (qint64 x : kept_) {
      if (!isAboveBase(x)) {
        --highIndex;
        continue;
      }
      if (highIndex == 0) return x;
      if (highIndex < 0) break;
      --highIndex;
    }
    return std::nullopt;
  }

  int indexOf(qint64 rowid) override {
    const int keptBelow = static_cast<int>(std::distance(kept_.begin(), kept_.lower_bound(rowid)));
    if (kept_.count(rowid)) return baseRowsBelow(rowid) + keptBelow;
    if (!inBase(rowid)) return -1;
    return baseRowsBelow(rowid) + keptBelow;
  }

  bool contains(qint64 rowid) override { return kept_.count(rowid) || inBase(rowid); }

  std::vector<qint64> slice(int from, int count, bool* last) override {
    std::vector<qint64> rowids;
    if (last) *last = true;
    const std::optional<qint64> start = at(from);
    if (!start) return rowids;
    if (count <= 0) {
      if (last) *last = false;
      return rowids;
    }
    // One row more than asked for: whether the base rows go on is known from the statement's end,
    // never from a short page.
    std::vector<qint64> base;
    std::optional<qint64> nextBase;
    if (maxRowid_ && *start <= *maxRowid_) {
      Statement& page = statement(page_, pageSql_, {*start, *maxRowid_, count + 1});
      while (page.step()) {
        const qint64 rowid = page.int64(0);
        if (!base.empty() && rowid <= base.back()) damaged(table_);  // keys out of order
        base.push_back(rowid);
      }
      if (static_cast<int>(base.size()) > count) {
        nextBase = base.back();
        base.pop_back();
      } else {
        // The scan ended: no row may lie between where it stopped and the last rowid at open.
        // A key damaged into a larger one ends a scan early with every read succeeding.
        const qint64 seen = base.empty() ? *start - 1 : base.back();
        if (seen < *maxRowid_ && step(false, seen + 1, *maxRowid_, 0)) damaged(table_);
      }
    }
    auto kept = kept_.lower_bound(*start);
    auto b = base.begin();
    while (static_cast<int>(rowids.size()) < count && (b != base.end() || kept != kept_.end())) {
      if (kept == kept_.end() || (b != base.end() && *b < *kept)) {
        rowids.push_back(*b++);
      } else {
        rowids.push_back(*kept++);
      }
    }
    if (last) *last = !nextBase && b == base.end() && kept == kept_.end();
    // The last base row of the page, and the one after it, are where the next page starts looking.
    if (!base.empty() && !kept_.count(*start) && base.front() == *start) {
      const int keptBelow =
          static_cast<int>(std::distance(kept_.begin(), kept_.lower_bound(*start)));
      const int startBase = from - keptBelow;
      const auto used = std::find(base.begin(), base.end(), rowids.back());
      if (used != base.end()) remember(startBase + static_cast<int>(used - base.begin()), *used);
      if (nextBase) remember(startBase + static_cast<int>(base.size()), *nextBase);
    }
    return rowids;
  }

  void added(qint64 rowid) override {
    if (inBase(rowid)) {
      baseChanged(rowid, +1);  // a rowid below the largest at open() was used again
    } else {
      kept_.insert(rowid);
    }
  }

  void changed(qint64 rowid) override {
    const bool wasKept = kept_.count(rowid) > 0;
    const bool base = inBase(rowid);
    if (wasKept && base) {
      kept_.erase(rowid);
      baseChanged(rowid, +1);
    } else if (!wasKept && !base) {
      kept_.insert(rowid);
      baseChanged(rowid, -1);
    }
  }

  void removed(qint64 rowid) override {
    if (kept_.erase(rowid) == 0) baseChanged(rowid, -1);
  }
  bool indexIsCheap() const override { return false; }
  bool listed() const override { return false; }

 private:
  static std::optional<qint64> min(std::optional<qint64> a, std::optional<qint64> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
  }
  static std::optional<qint64> max(std::optional<qint64> a, std::optional<qint64> b) {
    if (!a) return b;
    if (!b) return a;
    return std::max(*a, *b);
  }

  qint64 top() const { return maxRowid_.value_or(kMinRowid); }
  bool isAboveBase(qint64 rowid) const { return !maxRowid_ || rowid > *maxRowid_; }
  std::optional<qint64> firstKept() const {
    return kept_.empty() ? std::nullopt : std::optional<qint64>(*kept_.begin());
  }
  std::optional<qint64> lastKept() const {
    return kept_.empty() ? std::nullopt : std::optional<qint64>(*kept_.rbegin());
  }

  Statement& statement(std::unique_ptr<Statement>& slot, const QString& sql,
                       const QVariantList& keys) {
    if (!slot) {
      slot = std::make_unique<Statement>(db_, sql, keys);
    } else {
      slot->rebind(keys);
    }
    return *slot;
  }

  // The base row `offset` rows on from the start of [low, high] (ascending) or from its end.
  std::optional<qint64> step(bool ascending, qint64 low, qint64 high, int offset) {
    if (!maxRowid_ || low > high) return std::nullopt;
    Statement& s = ascending ? statement(asc_, ascSql_, {low, high, offset})
                             : statement(desc_, descSql_, {low, high, offset});
    if (!s.step()) {
      // Nothing from the start of a range that holds a row, seen from its end: the scan was cut
      // short by a damaged page.
      if (ascending && offset == 0 && step(false, low, high, 0)) damaged(table_);
      return std::nullopt;
    }
    const qint64 rowid = s.int64(0);
    s.reset();
    return rowid;
  }

  int countBase(qint64 low, qint64 high) {
    if (!maxRowid_ || low > high) return 0;
    Statement& s = statement(count_, countSql_, {low, high});
    s.step();
    const int n = static_cast<int>(s.int64(0));
    s.reset();
    return n;
  }

  bool inBase(qint64 rowid) {
    return maxRowid_ && rowid <= *maxRowid_ && countBase(rowid, rowid) == 1;
  }

  int baseCount() {
    if (baseCount_) return *baseCount_;
    if (!maxRowid_) {
      baseCount_ = 0;
    } else {
      // The engine counts a table faster than a range of it.
      const int all = static_cast<int>(db_.scalar(wholeCountSql_).toLongLong());
      const int above =
          *maxRowid_ == kMaxRowid
              ? 0
              : static_cast<int>(db_.scalar(countSql_, {*maxRowid_ + 1, kMaxRowid}).toLongLong());
      baseCount_ = all - above;
    }
    return *baseCount_;
  }

  // The number of base rows with a smaller rowid than `rowid`: counted from the nearest known
  // place by rowid (an anchor below or above, the start, or the end once the count is known).
  int baseRowsBelow(qint64 rowid) {
    if (isAboveBase(rowid)) return baseCount();
    const auto above = std::lower_bound(anchors_.begin(), anchors_.end(), rowid,
                                        [](const auto& a, qint64 r) { return a.second < r; });
    if (above != anchors_.end() && above->second == rowid) return above->first;
    const auto distance = [](qint64 a, qint64 b) { return static_cast<double>(b) - a; };

    int belowIndex = -1;
    qint64 low = kMinRowid;
    double best = distance(0, rowid);  // rowids usually start at 1
    if (above != anchors_.begin()) {
      belowIndex = std::prev(above)->first;
      low = std::prev(above)->second + 1;
      best = distance(low, rowid);
    }
    enum class From { Below, Above, End } from = From::Below;
    if (above != anchors_.end() && distance(rowid, above->second) < best) {
      from = From::Above;
      best = distance(rowid, above->second);
    }
    if (baseCount_ && distance(rowid, *maxRowid_) < best) from = From::End;

    switch (from) {
      case From::Above:
        return above->first - countBase(rowid, above->second - 1);
      case From::End:
        return *baseCount_ - countBase(rowid, *maxRowid_);
      case From::Below:
      default:
        return belowIndex + 1 + countBase(low, rowid - 1);
    }
  }

  // The base row at base index `index`, walked to from the nearest known place by index.
  std::optional<qint64> baseAt(int index) {
    if (!maxRowid_ || index < 0 || (baseCount_ && index >= *baseCount_)) return std::nullopt;
    const auto above = std::lower_bound(anchors_.begin(), anchors_.end(), index,
                                        [](const auto& a, int i) { return a.first < i; });
    if (above != anchors_.end() && above->first == index) return above->second;

    // Forward from the anchor below (or the start) ...
    int belowIndex = -1;
    qint64 low = kMinRowid;
    if (above != anchors_.begin()) {
      belowIndex = std::prev(above)->first;
      low = std::prev(above)->second + 1;
    }
    // ... or backward from the anchor above (or the end, once the count is known).
    std::optional<int> aboveIndex;
    qint64 high = *maxRowid_;
    if (above != anchors_.end()) {
      aboveIndex = above->first;
      high = above->second - 1;
    } else if (baseCount_) {
      aboveIndex = *baseCount_;
    }
    std::optional<qint64> rowid;
    if (aboveIndex && *aboveIndex - index - 1 < index - belowIndex - 1) {
      rowid = step(false, kMinRowid, high, *aboveIndex - index - 1);
    } else {
      rowid = step(true, low, *maxRowid_, index - belowIndex - 1);
    }
    if (rowid) remember(index, *rowid);
    return rowid;
  }

  void remember(int index, qint64 rowid) {
    auto it = std::lower_bound(anchors_.begin(), anchors_.end(), index,
                               [](const auto& a, int i) { return a.first < i; });
    if (it != anchors_.end() && it->first == index) {
      it->second = rowid;
      return;
    }
    anchors_.insert(it, {index, rowid});
    if (anchors_.size() > kMaxAnchors) {
      // Keep every other anchor: the walks between them stay short.
      std::vector<std::pair<int, qint64>> kept;
      for (size_t i = 0; i < anchors_.size(); i += 2) kept.push_back(anchors_[i]);
      anchors_.swap(kept);
    }
  }

  // The base rows gained (+1) or lost (-1) the row `rowid`: indices from it on have moved.
  void baseChanged(qint64 rowid, int delta) {
    if (baseCount_) *baseCount_ += delta;
    const auto it = std::lower_bound(anchors_.begin(), anchors_.end(), rowid,
                                     [](const auto& a, qint64 r) { return a.second < r; });
    anchors_.erase(it, anchors_.end());
  }

  Database& db_;
  QString table_;
  std::optional<qint64> maxRowid_;  // none: the table had no rows at open()
  QString ascSql_, descSql_, countSql_, pageSql_;
  QString wholeCountSql_;
  std::unique_ptr<Statement> asc_, desc_, count_, page_;
  std::optional<int> baseCount_;
  std::vector<std::pair<int, qint64>> anchors_;  // base index -> rowid, both ascending
  std::set<qint64> kept_;
};

}  // namespace

// What the data source's file has seen: the commits of other connections (data_version) and the
// rows written through its own connection, by any data source sharing it (total changes). Equal
// readings mean that no row of the file was added, changed or deleted in between.
struct FileMark {
  qint64 otherCommits = -1;
  qint64 ownChanges = -1;
  bool operator==(const FileMark&) const = default;
};

FileMark markOf(Database& db) {
  return {db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
          static_cast<qint64>(sqlite3_total_changes64(db.handle()))};
}

struct DataSource::Impl {
  enum class State { Before, On, After };

  FileMark openedAt;  // the file as it was when the members were found
  Database* db = nullptr;
  QString table;

  QString condition;
  QString orderBy;
  QHash<QString, int> positions;  // lower-case column name -> position
  std::vector<bool> textAffinity;
  std::unique_ptr<Members> members;
  std::unique_ptr<Statement> readRow;
  QString shapeOf;  // the table whose columns were read, at this schema version
  qint64 schemaVersion = -1;
  State state = State::After;
  qint64 current = 0;
  int index = -1;  // position of the current member, -1 when not known yet
  std::vector<QVariant> row;

  void clear(State to) {
    state = to;
    current = 0;
    index = -1;
  }
  bool read(qint64 rowid);
  // A member that could not be read: removed elsewhere since open() and passed over, or, while no
  // row of the file was written since, damage (DbError, isDamage()).
  void gone(qint64 rowid);
  void toEnd(bool first);
  void step(bool forward);
};

DataSource::DataSource(const QString& fileName) : DataSource(Database::open(fileName)) {}

DataSource::DataSource(std::shared_ptr<Database> database)
    : db_(std::move(database)), d_(std::make_unique<Impl>()) {}

DataSource::~DataSource() = default;

void DataSource::setRecordSource(const QString& sql, const QVariantList& params) {
  static const QRegularExpression shape(
      R"(^\s*select\s*\*\s*from\s+(\[[^\]]+\]|"[^"]+"|\w+)(?:\s+where\s+(.+?))?)"
      R"((?:\s+order\s+by\s+(.+?))?\s*$)",
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
          QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch match = shape.match(sql);
  if (!match.hasMatch()) {
    fail(QString("record source \"%1\" is not \"select * from <table> [where ...] [order by ...]\"")
             .arg(sql));
  }
  QString table = match.captured(1);
  if (table.startsWith('[') || table.startsWith('"')) table = table.mid(1, table.size() - 2);
  sql_ = sql;
  params_ = params;
  table_ = table;
  d_->condition = match.captured(2).trimmed();
  d_->orderBy = match.captured(3).trimmed();
}

void DataSource::setRecordSource(const RecordSource& source) {
  if (source.table.isEmpty()) fail("record source without a table");
  sql_ = source.sql();
  params_ = source.params();
  table_ = source.table;
  d_->condition = source.condition();
  d_->orderBy = source.orderBy;
}

void DataSource::open() { openSumming(QString(), nullptr); }

double DataSource::openWithSum(const RecordSource& source, const QString& expression) {
  setRecordSource(source);
  double total = 0;
  openSumming(expression, &total);
  return total;
}

void DataSource::openSumming(const QString& expression, double* total) {
  if (sql_.isEmpty()) fail("data source opened without a record source");
  Database& db = *db_;
  // The table's columns are read again only when the file's tables changed since the last open()
  // on the same table (a note form reopens its lists after every note).
  const qint64 schema = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
  const bool reshape = !d_->readRow || d_->shapeOf != table_ || d_->schemaVersion != schema;
  if (reshape && !db.hasTable(table_)) fail(QStringLiteral("数据库文件 %1 中没有数据表 %2").arg(db.path(), table_));

  d_->members.reset();
  if (reshape) {
    d_->readRow.reset();
    d_->shapeOf.clear();
    columns_.clear();
    d_->positions.clear();
    d_->textAffinity.clear();
    {
      Statement info(db, "PRAGMA table_info(" + quoted(table_) + ")");
      while (info.step()) {
        d_->positions.insert(info.text(1).toLower(), static_cast<int>(columns_.size()));
        columns_ << info.text(1);
        d_->textAffinity.push_back(hasTextAffinity(info.text(2)));
      }
    }
    d_->readRow = std::make_unique<Statement>(
        db, "select * from " + quoted(table_) + " where rowid = ?", QVariantList{0});
    d_->shapeOf = table_;
    d_->schemaVersion = schema;
  }
  // Taken before the members are found: a change that slips in between shows at the next mark.
  d_->openedAt = markOf(db);
  d_->db = &db;
  d_->table = table_;

  if (!d_->condition.isEmpty() || !d_->orderBy.isEmpty()) {
    // One statement lists the members, through an index where the condition has one; opening,
    // the first row, the emptiness test, the count and every page then use this list.
    // The sum asked for is taken from the same rows as they are listed (as total() adds them).
    QString sql = "select rowid" + (total ? ", (" + expression + ")" : QString()) + " from " +
                  quoted(table_);
    if (!d_->condition.isEmpty()) sql += " where (" + d_->condition + ")";
    if (!d_->orderBy.isEmpty()) sql += " order by " + d_->orderBy + ", rowid";
    std::vector<qint64> rowids;
    double listedTotal = 0;
    Statement list(db, sql, params_);
    while (list.step()) {
      rowids.push_back(list.int64(0));
      if (total && !list.isNull(1)) listedTotal += list.real(1);
    }
    d_->members = std::make_unique<ListMembers>(std::move(rowids), d_->orderBy.isEmpty());
    if (total) *total = listedTotal;
  } else {
    // The whole table: nothing is read until it is needed, so that opening costs the same over
    // ten rows or a million.
    const QVariant max = db.scalar("select max(rowid) from " + quoted(table_));
    std::optional<qint64> maxRowid;
    if (!max.isNull()) maxRowid = max.toLongLong();
    d_->members = std::make_unique<KeysetMembers>(db, table_, maxRowid);
    if (total) *total = sum(expression);
  }
  moveFirst();
}

// --- moving -----------------------------------------------------------------------------------

namespace {

// Reads the row into `row` (left alone when the row is gone: false).
bool fetchRow(Statement& statement, qint64 rowid, std::vector<QVariant>& row) {
  statement.rebind({rowid});
  if (!statement.step()) return false;
  row.resize(statement.columnCount());
  for (int i = 0; i < statement.columnCount(); ++i) row[i] = statement.value(i);
  statement.reset();
  return true;
}

}  // namespace

bool DataSource::Impl::read(qint64 rowid) { return fetchRow(*readRow, rowid, row); }

void DataSource::Impl::gone(qint64 rowid) {
  if (markOf(*db) == openedAt) damaged(table);
  members->removed(rowid);
}

// Makes the first or the last member current; members found gone are passed over.
void DataSource::Impl::toEnd(bool first) {
  clear(State::After);
  while (auto rowid = first ? members->first() : members->last()) {
    if (read(*rowid)) {
      state = State::On;
      current = *rowid;
      if (first) {
        index = 0;
      } else if (auto count = members->cachedCount()) {
        index = *count - 1;
      }
      return;
    }
    gone(*rowid);
  }
}

// Moves one member on or back from the current one; past either end there is no current one.
void DataSource::Impl::step(bool forward) {
  if (index < 0 && members->indexIsCheap()) index = members->indexOf(current);
  while (auto rowid = forward ? members->next(current, index) : members->previous(current, index)) {
    if (read(*rowid)) {
      current = *rowid;
      if (index >= 0) index += forward ? 1 : -1;
      return;
    }
    gone(*rowid);
    if (!forward && index >= 0) --index;  // a member before the current one went away
  }
  clear(forward ? State::After : State::Before);
}

bool DataSource::eof() const {
  return d_->state == Impl::State::After || (d_->state == Impl::State::Before && isEmpty());
}

bool DataSource::bof() const {
  return d_->state == Impl::State::Before || (d_->state == Impl::State::After && isEmpty());
}

bool DataSource::isEmpty() const {
  if (!d_->members) return true;
  if (d_->state == Impl::State::On) return false;
  return !d_->members->first().has_value();
}

int DataSource::recordCount() const { return d_->members ? d_->members->count() : 0; }

void DataSource::moveFirst() {
  if (d_->members) d_->toEnd(true);
}

void DataSource::moveLast() {
  if (d_->members) d_->toEnd(false);
}

void DataSource::moveNext() {
  if (!d_->members || d_->state == Impl::State::After) return;
  if (d_->state == Impl::State::Before) {
    d_->toEnd(true);
  } else {
    d_->step(true);
  }
}

void DataSource::movePrevious() {
  if (!d_->members || d_->state == Impl::State::Before) return;
  if (d_->state == Impl::State::After) {
    d_->toEnd(false);
  } else {
    d_->step(false);
  }
}

int DataSource::position() const {
  if (d_->state != Impl::State::On) return -1;
  if (d_->index < 0) d_->index = d_->members->indexOf(d_->current);
  return d_->index;
}

bool DataSource::moveTo(int index) {
  if (!d_->members) return false;
  while (auto rowid = d_->members->at(index)) {
    if (d_->read(*rowid)) {
      d_->state = Impl::State::On;
      d_->current = *rowid;
      d_->index = index;
      return true;
    }
    d_->gone(*rowid);
    if (d_->state == Impl::State::On && d_->index > index) --d_->index;
  }
  return false;
}

bool DataSource::moveToRowid(qint64 rowid) {
  if (!d_->members || !d_->members->contains(rowid)) return false;
  if (!d_->read(rowid)) return false;
  d_->state = Impl::State::On;
  d_->current = rowid;
  d_->index = -1;
  return true;
}

qint64 DataSource::rowid() const { return d_->state == Impl::State::On ? d_->current : 0; }

// --- fields -----------------------------------------------------------------------------------

namespace {

QString textOf(const QVariant& value) {
  if (value.isNull()) return QString();
  if (value.typeId() == QMetaType::Double) return num::str(value.toDouble());
  return value.toString();
}

}  // namespace

QString DataSource::field(const QString& name) const {
  const auto it = d_->positions.constFind(name.toLower());
  if (it == d_->positions.constEnd()) failNoColumn(name, table_);
  return field(*it);
}

QString DataSource::field(int position) const {
  if (position < 0 || position >= columns_.size()) {
    fail(QString("no column %1 in table %2").arg(position).arg(table_));
  }
  if (d_->state != Impl::State::On) return QString();
  return textOf(d_->row[position]);
}

QVariant DataSource::value(const QString& name) const {
  const auto it = d_->positions.constFind(name.toLower());
  if (it == d_->positions.constEnd()) failNoColumn(name, table_);
  if (d_->state != Impl::State::On) return QVariant();
  return d_->row[*it];
}

// --- changes ----------------------------------------------------------------------------------

namespace {

// A number written to a text column is stored as its plain decimal text ("100", not "100.0").
QVariant storedValue(const QVariant& value, bool textColumn) {
  if (textColumn && !value.isNull() &&
      (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)) {
    return num::str(value.toDouble());
  }
  return value;
}

}  // namespace

void DataSource::update(const QHash<QString, QVariant>& values) {
  if (d_->state != Impl::State::On) fail(QString("no current record to change in %1").arg(table_));
  if (values.isEmpty()) return;
  QStringList assignments;
  QVariantList params;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    const auto position = d_->positions.constFind(it.key().toLower());
    if (position == d_->positions.constEnd()) {
      failNoColumn(it.key(), table_);
    }
    assignments << quoted(columns_[*position]) + " = ?";
    params << storedValue(it.value(), d_->textAffinity[*position]);
  }
  params << d_->current;
  db_->exec("UPDATE " + quoted(table_) + " SET " + assignments.join(", ") + " WHERE rowid = ?",
            params);
  if (db_->changes() == 0) {
    fail(QStringLiteral("数据表 %1 中的这条记录已经不在了（别处删除了它），请重新查询").arg(table_));
  }
  d_->members->changed(d_->current);
  d_->read(d_->current);
}

qint64 DataSource::addNew(const std::vector<std::pair<int, QVariant>>& values) {
  if (!d_->members) fail(QString("data source on %1 is not open").arg(table_));
  std::map<int, QVariant> byPosition;
  for (const auto& [position, value] : values) {
    if (position < 0 || position >= columns_.size()) {
      fail(QString("no column %1 in table %2").arg(position).arg(table_));
    }
    byPosition[position] = storedValue(value, d_->textAffinity[position]);
  }
  QString sql = "INSERT INTO " + quoted(table_);
  QVariantList params;
  if (byPosition.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    QStringList names;
    QStringList marks;
    for (const auto& [position, value] : byPosition) {
      names << quoted(columns_[position]);
      marks << "?";
      params << value;
    }
    sql += " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
  }
  db_->exec(sql, params);
  const qint64 rowid = db_->lastInsertRowid();
  d_->members->added(rowid);
  if (!d_->read(rowid)) {
    fail(QStringLiteral("刚加入数据表 %1 的记录读不出来").arg(table_));
  }
  d_->state = Impl::State::On;
  d_->current = rowid;
  d_->index = -1;
  return rowid;
}

qint64 DataSource::addNew(const QVariantList& valuesInColumnOrder) {
  std::vector<std::pair<int, QVariant>> values;
  for (int i = 0; i < valuesInColumnOrder.size(); ++i)
    values.emplace_back(i, valuesInColumnOrder[i]);
  return addNew(values);
}

void DataSource::deleteCurrent() {
  if (d_->state != Impl::State::On) fail(QString("no current record to delete in %1").arg(table_));
  if (d_->index < 0 && d_->members->indexIsCheap()) position();
  const qint64 removed = d_->current;
  const int index = d_->index;
  std::optional<qint64> next = d_->members->next(removed, index);
  db_->exec("DELETE FROM " + quoted(table_) + " WHERE rowid = ?", {removed});
  d_->members->removed(removed);
  // The member that followed takes the deleted one's place.
  while (next) {
    if (d_->read(*next)) {
      d_->current = *next;
      d_->index = index;
      return;
    }
    d_->gone(*next);
    next = index >= 0 ? d_->members->at(index) : d_->members->next(removed, -1);
  }
  d_->clear(Impl::State::After);
}

std::vector<DataSource::Row> DataSource::rows(int from, int count) const {
  std::vector<int> every(size_t(columns_.size()));
  for (size_t i = 0; i < every.size(); ++i) every[i] = int(i);
  return rows(from, count, every);
}

std::vector<DataSource::Row> DataSource::rows(int from, int count,
                                              const std::vector<int>& positions) const {
  return page(from, count, positions).rows;
}

DataSource::Page DataSource::page(int from, int count) const {
  std::vector<int> every(size_t(columns_.size()));
  for (size_t i = 0; i < every.size(); ++i) every[i] = int(i);
  return page(from, count, every);
}

DataSource::Page DataSource::page(int from, int count, const std::vector<int>& positions) const {
  Page result;
  result.last = true;
  if (!d_->members) return result;
  QString select = QStringLiteral("select rowid");
  for (int p : positions) {
    if (p < 0 || p >= columns_.size()) {
      fail(QString("no column %1 in table %2").arg(p).arg(table_));
    }
    select += ", " + quoted(columns_[p]);
  }
  select += " from " + quoted(table_) + " where rowid ";
  // The members and their rows in one read: a member the read does not find was not removed
  // in between.
  Transaction read(*db_, Transaction::Read);
  const std::vector<qint64> ids = d_->members->slice(from, count, &result.last);
  if (ids.empty()) return result;
  std::vector<qint64> sorted = ids;
  const bool inRowidOrder = std::is_sorted(sorted.begin(), sorted.end());
  if (!inRowidOrder) std::sort(sorted.begin(), sorted.end());

  // The rows found, in rowid order; members removed meanwhile elsewhere are not among them.
  std::vector<Row> found;
  found.reserve(sorted.size());
  const int width = int(positions.size());
  auto take = [&](Statement& statement, size_t& next) {
    qint64 previous = kMinRowid;
    while (statement.step()) {
      const qint64 rowid = statement.int64(0);
      if (rowid <= previous && previous != kMinRowid) damaged(table_);  // keys out of order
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
    Statement range(*db_, select + "between ? and ? order by rowid",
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
      Statement lookup(*db_, sql, set);
      take(lookup, next);
    }
  }
  if (found.size() < sorted.size()) missing(sorted, found);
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

void DataSource::missing(const std::vector<qint64>& members, const std::vector<Row>& found) const {
  // Members found in the table in this same read cannot have been removed: a member the read
  // passed over is damage, and so is one listed at open() while the file is as it was then.
  const bool removable = d_->members->listed() && markOf(*db_) != d_->openedAt;
  Statement one(*db_, "select 1 from " + quoted(table_) + " where rowid = ?", {0});
  size_t f = 0;
  for (qint64 rowid : members) {
    if (f < found.size() && found[f].rowid == rowid) {
      ++f;
      continue;
    }
    one.rebind({rowid});
    const bool there = one.step();
    if (there) one.reset();
    if (there || !removable) damaged(table_);
  }
}

std::vector<DataSource::Row> DataSource::rows(int from, int count, const QStringList& columns) const {
  std::vector<int> positions;
  for (const QString& column : columns) {
    const auto it = d_->positions.constFind(column.toLower());
    if (it == d_->positions.constEnd()) failNoColumn(column, table_);
    positions.push_back(*it);
  }
  return rows(from, count, positions);
}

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

}  // namespace

bool DataSource::nearlyWholeTable() const {
  if (d_->condition.isEmpty()) return true;
  const qint64 top = db_->scalar("select max(rowid) from " + quoted(table_)).toLongLong();
  return qint64(d_->members->count()) * 10 >= top * 9;
}

double DataSource::sum(const QString& expression) const {
  if (!d_->members) return 0;
  const QVariantList params = d_->condition.isEmpty() ? QVariantList() : params_;
  if (markOf(*db_) == d_->openedAt && nearlyWholeTable()) {
    // No row of the file was written since open(): the members are exactly the rows the record
    // source returns now, and its own aggregate sums them. Only worth it where nearly every row
    // is a member: otherwise the membership test, answered from the rowid an index gives, spares
    // reading the rows that fail the rest of the condition.
    Statement statement(*db_,
                        "select total(" + expression + ") from " + quoted(table_) +
                            (d_->condition.isEmpty() ? QString() : " where (" + d_->condition + ")"),
                        params);
    statement.step();
    const double total = statement.real(0);
    statement.reset();
    return total;
  }
  const std::vector<qint64> ids = d_->members->slice(0, d_->members->count(), nullptr);
  if (ids.empty()) return 0;
  const QString from = " from " + quoted(table_) + " where " +
                       (d_->condition.isEmpty() ? QString() : "(" + d_->condition + ") and ");
  SortedRowids members(ids);
  {
    // Usually every member still matches the condition: one aggregate over it says so and sums.
    MemberFunction isMember(*db_, members);
    Statement statement(*db_,
                        "select count(*), total(" + expression + ")" + from +
                            QString::fromLatin1(MemberFunction::kName) + "(rowid)",
                        params);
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
    Statement statement(*db_, "select rowid, (" + expression + ")" + from + "1", params);
    while (statement.step()) {
      const std::ptrdiff_t place = members.find(statement.int64(0));
      if (place < 0) continue;
      values[place] = statement.real(1);
      seen[place] = true;
    }
  }
  Statement one(*db_, "select (" + expression + ") from " + quoted(table_) + " where rowid = ?",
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

}  // namespace

bool DataSource::indexesAgree(const QStringList& answering) const {
  Database& db = *db_;
  if (verdicts().holds(db_, table_, verdictMarkOf(db), answering)) return true;
  Transaction read(db, Transaction::Read);
  const VerdictMark now = verdictMarkOf(db);
  const std::vector<std::pair<QString, QStringList>> indexes = plainIndexes(db, table_);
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
    Statement table(db, "select " + fromTable.join(", ") + " from " + quoted(table_) + " not indexed");
    table.step();
    for (size_t i = 0; i < indexes.size(); ++i) expected.push_back(table.int64(int(i)));
    table.reset();
  }
  for (size_t i = 0; i < indexes.size(); ++i) {
    const qint64 found = db.scalar("select ledger_digest(rowid, " + indexes[i].second.join(", ") +
                                   ") from " + quoted(table_) + " indexed by " +
                                   quoted(indexes[i].first))
                             .toLongLong();
    if (found != expected[i]) return false;
  }
  read.commit();
  verdicts().keep(db_, table_, verdict);
  return true;
}

void DataSource::checkIndexes() const {
  if (!d_->members || d_->condition.isEmpty()) return;
  Database& db = *db_;
  const QString where = " where (" + d_->condition + ")";
  const QString members = "select rowid from " + quoted(table_) + where;
  static const QRegularExpression usingIndex(QStringLiteral(R"(USING (?:COVERING )?INDEX (\S+))"));
  QStringList answering;
  {
    Statement plan(db, "explain query plan " + members, params_);
    while (plan.step()) {
      const QRegularExpressionMatch match = usingIndex.match(plan.text(plan.columnCount() - 1));
      if (match.hasMatch()) answering << match.captured(1);
    }
  }
  if (answering.isEmpty()) return;
  // While the file is as it was when the table's indexes were last found whole, the condition's
  // rows through them are all there is.
  if (indexesAgree(answering)) return;
  Transaction read(db, Transaction::Read);
  const qint64 stored =
      db.scalar("select count(*) from " + quoted(table_) + " not indexed" + where, params_)
          .toLongLong();
  // While no row was written since open() the members are what the index gave then; otherwise it
  // is asked again, in the same read as the table.
  const qint64 listed =
      markOf(db) == d_->openedAt
          ? qint64(d_->members->count())
          : db.scalar("select count(*) from (" + members + ")", params_).toLongLong();
  read.commit();
  if (listed != stored) {
    throw DbError(QString("查询结果不完整：表 %1 的索引已损坏，按索引找到 %2 条记录，表中符合条件的有 %3 条。")
                      .arg(table_)
                      .arg(listed)
                      .arg(stored)
                      .toStdString(),
                  SQLITE_CORRUPT);
  }
}

qint64 DataSource::addNewFromBoxes(const QStringList& texts) {
  std::vector<std::pair<int, QVariant>> row;
  for (int i = 0; i < texts.size() && i < columns_.size(); ++i)
    if (!texts[i].isEmpty()) row.emplace_back(i, texts[i]);
  return addNew(row);
}

}  // namespace db
