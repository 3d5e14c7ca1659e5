#pragma once
// Booking a note's lines in the inventory table kcb.
//
// Every check runs before anything changes: plan...() looks each line up and works out what the
// booking would be, keeping a running stock per inventory row so that two lines of one item see
// the stock fall; book...() then writes the plan (inside the caller's transaction, together with
// the note's rows). Items are found by their item number as written (surrounding blanks dropped),
// so "A01" and "B7" are different items; when several rows carry the number, the first counts.
#include <QString>
#include <vector>

namespace db {
class Database;
}

namespace shared {

// One note line as the booking sees it: the texts of its boxes.
struct StockLine {
  int line = 0;  // 1-based, for messages
  QString itemNumber;
  QString quantity;
  QString unitPrice;
};

struct StockStep {
  enum Kind {
    Booked,   // found; the stock goes down by the quantity
    Missing,  // the inventory does not hold the item; the line's stock is left alone
    Refused,  // the quantity is above the stock; the note must not go on
  } kind = Booked;
  int line = 0;
  qint64 rowid = 0;     // the inventory row (Booked, Refused)
  double stock = 0;     // the stock before this line (running, Booked and Refused)
  double newStock = 0;  // Booked: stock − quantity
  double newValue = 0;  // Booked: newStock × the line's unit price
};

struct StockOutPlan {
  std::vector<StockStep> steps;  // in line order; a refusal is the last step
  const StockStep* refusal() const {
    return !steps.empty() && steps.back().kind == StockStep::Refused ? &steps.back() : nullptr;
  }
};

// The stock-out check of a delivery or stocktaking-loss note: for each line in order, the item is
// looked up; a line whose quantity is above the running stock is refused and ends the plan (a
// quantity equal to the stock is accepted). Reads only. Throws db::DbError.
StockOutPlan planStockOut(db::Database& db, const std::vector<StockLine>& lines);
// Writes the booked steps: sl as plain decimal text, je as a number. Throws db::DbError.
void bookStockOut(db::Database& db, const StockOutPlan& plan);

// The message of a refused line ("2出库数量不能大于库存数量").
QString stockOutRefusal(int line);


}  // namespace shared
