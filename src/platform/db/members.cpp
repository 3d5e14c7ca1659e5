#include "platform/db/members.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "platform/db/database.h"

namespace db {

void damaged(const QString& table) {
  throw DbError(QString("数据库已损坏：表 %1 的记录读不全。").arg(table).toStdString(), SQLITE_CORRUPT);
}

namespace {

constexpr size_t kMaxAnchors = 8192;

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
    if (!contains(rowid)) return -1;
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

std::unique_ptr<Members> listedMembers(std::vector<qint64> rowids, bool byRowid) {
  return std::make_unique<ListMembers>(std::move(rowids), byRowid);
}

std::unique_ptr<Members> tableMembers(Database& db, const QString& table,
                                      std::optional<qint64> maxRowid) {
  return std::make_unique<KeysetMembers>(db, table, maxRowid);
}

}  // namespace db
