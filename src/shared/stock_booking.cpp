/*
 * Books a stock-out in two passes: planStockOut reads kcb and computes each line's step without
 * writing, and bookStockOut writes those steps later. The caller looks at the plan's refusal() in
 * between.
 */
#include "shared/stock_booking.h"

#include <QHash>

#include "platform/db/database.h"
#include "platform/numtext.h"

namespace shared {

StockOutPlan planStockOut(db::Database& db, const std::vector<StockLine>& lines) {
  StockOutPlan plan;
  QHash<qint64, double> running;  // stock per inventory row as the earlier lines leave it
  for (const StockLine& line : lines) {
    StockStep step;
    step.line = line.line;
    db::Statement find(
        db, QStringLiteral("select rowid, sl from kcb where hh = ? order by rowid limit 1"),
        {line.itemNumber.trimmed()});
    if (!find.step()) {
      step.kind = StockStep::Missing;
      plan.steps.push_back(step);
      continue;
    }
    step.rowid = find.int64(0);
    // Nothing is written yet, so the table still shows the old stock. With 10 in stock and two
    // lines of 6 and 5 for one item, the second sees 4 and is refused.
    step.stock = running.contains(step.rowid) ? running.value(step.rowid) : num::val(find.text(1));
    const double quantity = num::val(line.quantity);
    if (step.stock < quantity) {
      step.kind = StockStep::Refused;
      plan.steps.push_back(step);
      break;
    }
    step.kind = StockStep::Booked;
    // The stock as it will be written and read back: plain decimal text.
    step.newStock = num::val(num::str(step.stock - quantity));
    step.newValue = step.newStock * num::val(line.unitPrice);
    running[step.rowid] = step.newStock;
    plan.steps.push_back(step);
  }
  return plan;
}

// Writes whatever is Booked, including steps ahead of a refusal, so call it only when refusal() is
// null.
void bookStockOut(db::Database& db, const StockOutPlan& plan) {
  for (const StockStep& step : plan.steps) {
    if (step.kind != StockStep::Booked) continue;
    db.exec(QStringLiteral("update kcb set sl = ?, je = ? where rowid = ?"),
            {num::str(step.newStock), step.newValue, step.rowid});
  }
}

QString stockOutRefusal(int line) {
  return QString::number(line) + QStringLiteral("出库数量不能大于库存数量");
}

}  // namespace shared
