/*
 * Works out and books what a note does to the inventory table kcb. plan() only reads: it turns the
 * note's lines into steps, carrying the stock forward in memory because nothing is written yet.
 * book() then runs through the Booked and Added steps, reads each existing row again and
 * calculates from what it finds, so changes made since the plan are kept. numberAddedRows has to
 * run before book() if new rows are to get another system number, and sameBooking tells whether
 * two plans would book the same.
 */
#include "notes/stock_engine.h"

#include <QHash>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "data/tables.h"
#include "platform/db/database.h"
#include "platform/numtext.h"

namespace notes {
namespace {

// An item number without its surrounding blanks, as trim() of the database leaves it: the
// number the inventory is searched by and a new inventory row is stored with.
QString itemKey(const QString& itemNumber) {
  qsizetype begin = 0, end = itemNumber.size();
  while (begin < end && itemNumber[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && itemNumber[end - 1] == QLatin1Char(' ')) --end;
  return itemNumber.mid(begin, end - begin);
}

// The first inventory row of an item number as written, blanks around it on either side aside
// (through the index on trim(hh)).
struct Found {
  qint64 rowid = 0;
  double stock = 0, value = 0;
};
// When several rows carry the same number, the lowest rowid wins, so repeated lookups settle on
// the same row. An empty result means that the item is not in the inventory.
std::optional<Found> findItem(db::Database& db, const QString& itemNumber) {
  db::Statement find(
      db,
      QStringLiteral("select rowid, sl, je from kcb where trim(hh) = ? order by rowid limit 1"),
      {itemKey(itemNumber)});
  if (!find.step()) return std::nullopt;
  Found found{find.int64(0), num::val(find.text(1)), num::val(find.text(2))};
  find.reset();
  return found;
}

// An inventory row's stock and stock value as they stand now.
Found readRow(db::Database& db, qint64 rowid) {
  db::Statement read(db, QStringLiteral("select rowid, sl, je from kcb where rowid = ?"), {rowid});
  if (!read.step()) return {rowid, 0, 0};
  Found found{read.int64(0), num::val(read.text(1)), num::val(read.text(2))};
  read.reset();
  return found;
}

// Adds a kcb row from its values in column order.
const QString& insertSql() {
  static const QString sql = [] {
    const QStringList& columns = data::tableDef(QStringLiteral("kcb"))->columns;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("insert into kcb (%1) values (%2)")
        .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  }();
  return sql;
}

// A number as it will be written as text and read back: plain decimal text.
double asWritten(double value) { return num::val(num::str(value)); }

// Rejects infinities and NaN, which an overflowing sum or product leaves behind.
bool finite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The stock as book() reads it inside the transaction no longer allows the line.
[[noreturn]] void refuseBooking(const QString& why) { throw BookingRefused(why.toStdString()); }

class StockOut : public StockEngine {
 public:
  // Lines are taken in order against the stock the earlier ones leave. With 10 in stock and two
  // lines of 6 for one item, the first leaves 4 and the second is refused; without the running map
  // both would see 10. A Missing line is passed over, but a Refused or OutOfRange step ends the
  // plan and is its last step.
  StockPlan plan(db::Database& db, const Note& note, const AskToAdd& askToAdd) const override {
    StockPlan plan;
    QHash<qint64, double> running;  // stock per inventory row as the earlier lines leave it
    for (size_t k = 0; k < note.lines.size(); ++k) {
      const NoteLine& line = note.lines[k];
      StockStep step;
      step.line = int(k) + 1;
      const std::optional<Found> found = findItem(db, line.hh);
      if (!found) {
        // The item stays out of the inventory whatever the answer.
        if (askToAdd) askToAdd(step.line);
        step.kind = StockStep::Missing;
        plan.steps.push_back(step);
        continue;
      }
      step.rowid = found->rowid;
      step.stock = running.contains(step.rowid) ? running.value(step.rowid) : found->stock;
      const double quantity = num::val(line.qty);
      // Taking out exactly what is there is allowed and leaves 0.
      if (step.stock < quantity) {
        step.kind = StockStep::Refused;
        plan.steps.push_back(step);
        break;
      }
      step.kind = StockStep::Booked;
      step.quantity = quantity;
      step.price = num::val(line.price);
      step.newStock = asWritten(step.stock - quantity);
      // The remaining stock is valued anew at this line's price; the stored value plays no part.
      // With 10 in stock, 4 going out at 2.5 leave 6 worth 15.
      step.newValue = step.newStock * step.price;
      if (!finite({step.newStock, step.newValue})) {
        step.kind = StockStep::OutOfRange;
        plan.steps.push_back(step);
        break;
      }
      running[step.rowid] = step.newStock;
      plan.steps.push_back(step);
    }
    return plan;
  }

  void book(db::Database& db, const StockPlan& plan) const override {
    for (const StockStep& step : plan.steps) {
      if (step.kind != StockStep::Booked) continue;
      // Read afresh for each step, so a second line of the same item sees the first one's update
      // and no running map is needed here.
      const double stock = readRow(db, step.rowid).stock;
      if (stock < step.quantity) {
        refuseBooking(QStringLiteral("第%1行的出库数量大于现在的库存（%2）：库存已被另一张单据改变。")
                          .arg(step.line)
                          .arg(num::str(stock)));
      }
      const double newStock = asWritten(stock - step.quantity);
      const double newValue = newStock * step.price;
      if (!finite({newStock, newValue})) refuseBooking(outOfRangeRefusal(step.line));
      // The stock is written as text, the value as a number.
      db.exec(QStringLiteral("update kcb set sl = ?, je = ? where rowid = ?"),
              {num::str(newStock), newValue, step.rowid});
    }
  }
};

class StockIn : public StockEngine {
 public:
  explicit StockIn(bool setsRemark) : setsRemark_(setsRemark) {}
  bool addsMissingItems() const override { return true; }

  StockPlan plan(db::Database& db, const Note& note, const AskToAdd& askToAdd) const override {
    StockPlan plan;
    // All lines are checked for an item number before askToAdd is called, so nobody is asked about
    // new items for a note that is refused anyway. The plan then holds just this one step.
    for (size_t k = 0; k < note.lines.size(); ++k) {
      if (note.lines[k].hh.trimmed().isEmpty()) {
        StockStep refused;
        refused.kind = StockStep::NoItemNumber;
        refused.line = int(k) + 1;
        plan.steps.push_back(refused);
        return plan;
      }
    }
    struct Running {
      double stock, value;
    };
    QHash<qint64, Running> rows;      // inventory rows as the earlier lines leave them
    // The value is an index into plan.steps, counted from 0, not a line number. It works because
    // each line adds one step.
    QHash<QString, int> added;        // item number → the Added step of this plan
    for (size_t k = 0; k < note.lines.size(); ++k) {
      const NoteLine& line = note.lines[k];
      StockStep step;
      step.line = int(k) + 1;
      const QString key = itemKey(line.hh);
      Running before{0, 0};
      // Looked up before the database, since an item added by this plan is not in kcb until book()
      // runs.
      if (added.contains(key)) {
        step.addedBy = added.value(key);
        const StockStep& row = plan.steps[size_t(step.addedBy)];
        before = {row.newStock, row.newValue};
      } else if (const std::optional<Found> found = findItem(db, line.hh)) {
        step.rowid = found->rowid;
        before = rows.contains(step.rowid) ? rows.value(step.rowid)
                                           : Running{found->stock, found->value};
      } else {
        // Without a callback the item counts as Missing. A declined item is not remembered, so a
        // later line with the same number asks again.
        step.kind = askToAdd && askToAdd(step.line) ? StockStep::Added : StockStep::Missing;
        if (step.kind == StockStep::Added) {
          step.newRow = newRow(note.header, line);
          step.newStock = num::val(line.qty);
          step.newValue = num::val(line.amount);
          added.insert(key, int(plan.steps.size()));
        }
        plan.steps.push_back(step);
        continue;
      }
      step.kind = StockStep::Booked;
      step.stock = before.stock;
      step.quantity = num::val(line.qty);
      step.amount = num::val(line.amount);
      step.newStock = asWritten(before.stock + step.quantity);
      step.newValue = asWritten(before.value + step.amount);
      // While the new stock is 0 there is no average: the row keeps its price.
      const double average = step.newStock != 0 ? step.newValue / step.newStock : 0;
      if (!finite({step.newStock, step.newValue, average})) {
        step.kind = StockStep::OutOfRange;
        plan.steps.push_back(step);
        return plan;
      }
      if (step.newStock != 0) step.newPrice = num::fixed2(average);
      step.date = note.header.date;
      step.setsRemark = setsRemark_;
      step.remark = line.remark;
      // The new totals go back to where the next line of the same item will look for them. For a
      // new item that is its Added step, whose newRow still holds the first line's figures alone.
      // The reference has to be done with before push_back, which may move the steps in memory.
      if (step.addedBy >= 0) {
        StockStep& row = plan.steps[size_t(step.addedBy)];
        row.newStock = step.newStock;
        row.newValue = step.newValue;
      } else {
        rows[step.rowid] = {step.newStock, step.newValue};
      }
      plan.steps.push_back(step);
    }
    return plan;
  }

  void book(db::Database& db, const StockPlan& plan) const override {
    // Runs parallel to plan.steps and holds the rowid of each row inserted here. addedBy points to
    // an earlier step, so its entry is filled by the time it is needed.
    std::vector<qint64> rowids(plan.steps.size(), 0);
    for (size_t i = 0; i < plan.steps.size(); ++i) {
      const StockStep& step = plan.steps[i];
      if (step.kind == StockStep::Added) {
        db.exec(insertSql(), step.newRow);
        rowids[i] = db.lastInsertRowid();
      } else if (step.kind == StockStep::Booked) {
        const qint64 rowid = step.addedBy >= 0 ? rowids[size_t(step.addedBy)] : step.rowid;
        const Found now = readRow(db, rowid);
        // Adds to the row as it stands instead of writing the planned total. If the plan saw 10
        // and another note has since left 8, a line of 5 writes 13, not 15.
        const double newStock = asWritten(now.stock + step.quantity);
        const double newValue = asWritten(now.value + step.amount);
        if (!finite({newStock, newValue, newStock != 0 ? newValue / newStock : 0})) {
          refuseBooking(outOfRangeRefusal(step.line));
        }
        // The marks are bound by position, so each clause appended to the text needs its value
        // appended at the same moment, and the rowid comes last.
        QString sql = QStringLiteral("update kcb set sl = ?, je = ?, rkrq = ?");
        QVariantList values{num::str(newStock), newValue, step.date};
        // While the new stock is 0 there is no average: the row keeps its price.
        if (newStock != 0) {
          sql += QStringLiteral(", dj = ?");
          values << num::fixed2(newValue / newStock);
        }
        // An empty remark also replaces the stored one.
        if (step.setsRemark) {
          sql += QStringLiteral(", bz = ?");
          values << step.remark;
        }
        values << rowid;
        db.exec(sql + QStringLiteral(" where rowid = ?"), values);
      }
    }
  }

 private:
  // Filled by column name and returned in the table's column order, as insertSql() needs it.
  // Quantity and price keep the text of the line, while the amount is turned into a number.
  static QVariantList newRow(const NoteHeader& h, const NoteLine& l) {
    return data::rowFilledByName(
        data::tableDef(QStringLiteral("kcb"))->columns,
        {{"kcxtbh", h.systemNumber}, {"hh", itemKey(l.hh)}, {"pm", l.savedName()},
         {"gg", l.savedSpecification()}, {"dw", l.unit}, {"sl", l.qty}, {"dj", l.price},
         {"je", num::val(l.amount)}, {"bz", l.remark}, {"zdr", h.maker}, {"rkrq", h.date},
         {"kczjm", l.savedInitials()}, {"zdkc", QStringLiteral("1")},
         {"zgkc", QStringLiteral("9999")}});
  }

  bool setsRemark_;
};

// Stands in where a note leaves the inventory alone. Its plan is empty, and books() lets a caller
// tell that from a plan that merely came out without steps.
class NoStock : public StockEngine {
 public:
  StockPlan plan(db::Database&, const Note&, const AskToAdd&) const override { return {}; }
  void book(db::Database&, const StockPlan&) const override {}
  bool books() const override { return false; }
};

}  // namespace

// The engines keep no state between calls, so one shared instance serves all callers; the
// reference stays valid until the program ends.
const StockEngine& stockOut() {
  static const StockOut engine;
  return engine;
}

const StockEngine& stockIn() {
  static const StockIn engine(true);
  return engine;
}

const StockEngine& stockInKeepingRemarks() {
  static const StockIn engine(false);
  return engine;
}

const StockEngine& noStock() {
  static const NoStock engine;
  return engine;
}

// Only Added steps carry a row to insert. Run it after plan() and before book(), which inserts
// newRow as it finds it.
void numberAddedRows(StockPlan& plan, const QString& systemNumber) {
  static const qsizetype at = data::tableDef(QStringLiteral("kcb"))->columns.indexOf(QStringLiteral("kcxtbh"));
  for (StockStep& step : plan.steps) {
    if (step.kind == StockStep::Added && at < step.newRow.size()) step.newRow[at] = systemNumber;
  }
}

// Leaves out stock, newStock, newValue and newPrice, because book() works from the current rows
// anyway. A plan for 4 pieces made at stock 10 equals one made at stock 9. Since newRow is
// compared, plans with added items also have to carry the same system number.
bool sameBooking(const StockPlan& a, const StockPlan& b) {
  if (a.steps.size() != b.steps.size()) return false;
  for (size_t k = 0; k < a.steps.size(); ++k) {
    const StockStep& x = a.steps[k];
    const StockStep& y = b.steps[k];
    const bool same = x.kind == y.kind && x.line == y.line && x.rowid == y.rowid && x.addedBy == y.addedBy &&
                      x.quantity == y.quantity && x.price == y.price && x.amount == y.amount && x.date == y.date &&
                      x.setsRemark == y.setsRemark && x.remark == y.remark && x.newRow == y.newRow;
    if (!same) return false;
  }
  return true;
}

// The line number counts from 1 and stands directly before the text, as in the refusals below it
// is set into theirs.
QString stockOutRefusal(int line) {
  return QString::number(line) + QStringLiteral("出库数量不能大于库存数量");
}

QString outOfRangeRefusal(int line) {
  return QStringLiteral("第%1行入账后的库存或库存金额超出了数字的范围，请重新输入。").arg(line);
}

QString noItemNumberRefusal(int line) {
  return QStringLiteral("第%1行没有货号，请选择产品").arg(line);
}

}  // namespace notes
