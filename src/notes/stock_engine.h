#pragma once
// Booking a note's lines in the inventory table kcb: stock-out (delivery and stocktaking-loss
// notes), stock-in (stock-in and stocktaking-gain notes) or none.
//
// Every check runs before anything changes: plan() looks each taken line up and works out what
// the booking would be, keeping a running stock per inventory row so that two lines of one item
// see each other; book() then writes the plan inside the caller's write transaction, together
// with the note's rows. book() reads each row's stock again inside that transaction and applies
// the line's quantity to the stock as it stands then, so that a note booked meanwhile through
// another connection (a second window, a second copy) is never overwritten. Items are found by their item number as written (surrounding blanks dropped), so
// "A01" and "B7" are different items; when several rows carry the number, the first counts.
//
// An item the inventory does not hold is asked about ("仓库里无此货号产品，是否加入？") through
// the caller's question; stock-out leaves the item out whatever the answer, stock-in adds a new
// inventory row on Yes (and a later line of the same item then books onto that row).
#include <QString>
#include <QVariantList>
#include <functional>
#include <stdexcept>
#include <vector>

#include "notes/note.h"

namespace db {
class Database;
}

namespace notes {

struct StockStep {
  enum Kind {
    Booked,   // found (or added by an earlier line); the stock changes by the quantity
    Missing,  // the inventory does not hold the item and no row is added for it
    Added,    // a new inventory row for the item (stock-in, answered Yes)
    Refused,  // stock-out: the quantity is above the stock; the note must not go on
    NoItemNumber,  // stock-in: a line the note takes has no item number; the note must not go on
    OutOfRange,    // a result of the line (new stock, value or average) is no finite number;
                   // the note must not go on
  } kind = Booked;
  int line = 0;         // 1-based
  qint64 rowid = 0;     // Booked, Refused: the inventory row; 0 when an earlier step adds it
  int addedBy = -1;     // Booked onto a row this plan adds: the index of that Added step
  double stock = 0;     // the stock before this line (running; Booked, Refused)
  double newStock = 0;  // Booked, Added: the stock after it
  double newValue = 0;  // Booked, Added: the stock value after it
  double quantity = 0;  // Booked: the line's quantity
  double price = 0;     // stock-out, Booked: the line's unit price (je = new stock × price)
  double amount = 0;    // stock-in, Booked: the line's amount (je grows by it)
  QString newPrice;     // stock-in, Booked: the average price "0.00"; empty keeps the row's price
  QString date;         // stock-in, Booked: the note's date (rkrq)
  bool setsRemark = false;  // stock-in, Booked: bz becomes `remark`
  QString remark;
  QVariantList newRow;  // Added: the 24 values of the new kcb row, in column order
};

struct StockPlan {
  std::vector<StockStep> steps;  // in line order; a refusal is the last step
  const StockStep* refusal() const {
    if (steps.empty()) return nullptr;
    const StockStep& last = steps.back();
    return last.kind == StockStep::Refused || last.kind == StockStep::NoItemNumber ||
                   last.kind == StockStep::OutOfRange
               ? &last
               : nullptr;
  }
};

// A booking that the stock as it stands inside the write transaction no longer allows; the
// reason is for the user.
class BookingRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StockEngine {
 public:
  // Asks whether to add the item of `line` (1-based) to the inventory; true for Yes.
  using AskToAdd = std::function<bool(int line)>;
  virtual ~StockEngine() = default;
  // Looks up every line of the note (the lines it takes) and works out the booking. Reads only.
  // Throws db::DbError.
  virtual StockPlan plan(db::Database& db, const Note& note, const AskToAdd& askToAdd) const = 0;
  // Writes the plan inside the caller's transaction, each booked row from its stock as it stands
  // now. Throws db::DbError, and BookingRefused when the stock read there no longer allows a
  // line (stock-out above it, a result no finite number): the caller's transaction then rolls
  // back.
  virtual void book(db::Database& db, const StockPlan& plan) const = 0;
  // Whether the engine books stock at all (and so needs the inventory table kcb).
  virtual bool books() const { return true; }
  // Whether a Yes to the question about a missing item adds it (so that No leaves it out of the
  // stock the note books, for good): stock-in. Elsewhere either answer changes nothing.
  virtual bool addsMissingItems() const { return false; }
};

// Every engine refuses a line (OutOfRange) whose new stock, new value or average would be no
// finite number (beyond a double), before anything changes.
//
// Stock-out: a line whose quantity is above the running stock is refused and ends the plan (a
// quantity equal to the stock is accepted), in plan() and again in book(); a booked line sets sl to the stock less the quantity
// (plain decimal text) and je to the new stock × the line's unit price (a number). The answer to
// the question about a missing item adds nothing.
const StockEngine& stockOut();

// Stock-in: a line without an item number (blanks only) is refused before any line is looked up or
// asked about: an inventory row needs its item number. A known item gets sl + quantity (text),
// je + the line's amount (a number), dj the new average je ÷ sl as "0.00" (kept as it was while
// the new stock is 0), rkrq the note's date and,
// with `stockIn()`, bz the line's remark (`stockInKeepingRemarks()` leaves bz alone, as the
// stocktaking gain note does). A Yes for a missing item adds a row: kcxtbh the note's system
// number, the line's item number as typed, its saved name, specification and initials, unit,
// quantity, unit price and amount, its remark, the maker, the note's date, minimum stock "1",
// maximum stock "9999" and each spare column its own name.
const StockEngine& stockIn();
const StockEngine& stockInKeepingRemarks();

// No booking at all (the half-page stock-in note, the hidden compact print).
const StockEngine& noStock();

// The inventory rows a plan adds (Added) given the note's system number `systemNumber` (kcxtbh),
// for a note renumbered after it was planned.
void numberAddedRows(StockPlan& plan, const QString& systemNumber);

// Whether two plans book the same: line for line the same kind of step onto the same inventory
// row (or the row an earlier step adds), the same quantity, price, amount, date and remark, and
// the same new rows. What the stock stands at is left out: book() reads it again.
bool sameBooking(const StockPlan& a, const StockPlan& b);

// The message of a refused stock-out line ("2出库数量不能大于库存数量").
QString stockOutRefusal(int line);
// The message of a line whose result is beyond a number ("…超出了数字的范围…").
QString outOfRangeRefusal(int line);
// The message of a stock-in line without an item number.
QString noItemNumberRefusal(int line);

}  // namespace notes
