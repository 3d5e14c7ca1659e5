#pragma once
// An inventory to test against: a fresh main database file in the test's own application folder,
// kcb rows put in and read back by SQL, and the forms unloaded after each test.
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/main_db_test.h"

namespace queries_test {

// The columns the inventory forms show; NULL where a test leaves a column unset.
struct Item {
  QVariant hh, pm, gg, dw, sl, dj, je, bz, zdkc, zgkc;
};

class InventoryTest : public testing_support::MainDbTest {
 protected:
  void add(const Item& i) {
    db_->exec(QStringLiteral("insert into kcb (kcxtbh, hh, pm, gg, dw, sl, dj, je, bz, zdr, rkrq, "
                             "zdkc, zgkc) values ('7', ?, ?, ?, ?, ?, ?, ?, ?, '张三', "
                             "'2024-01-05', ?, ?)"),
              {i.hh, i.pm, i.gg, i.dw, i.sl, i.dj, i.je, i.bz, i.zdkc, i.zgkc});
  }
  // Four items: below, at and above their limits.
  void addFour() {
    add({"A01", "铜线", "2.5", "米", "3", "2", 6.0, "暂无", "5", "9999"});
    add({"12", "螺丝钉", "M4", "个", "10", "0.1", 1.0, "镀锌", "9", "9999"});
    add({"012", "铝丝", "1mm", "千克", "5", "20", 100.0, "暂无", "5", "9999"});
    add({"12A", "垫片", "8", "片", "10000", "0.01", 100.0, "暂无", "1", "9999"});
  }
  // Every row of kcb in rowid order, each as its 24 column texts (NULL as "<null>").
  std::vector<QStringList> rows() { return tableRows(QStringLiteral("kcb")); }
  // The item numbers of kcb in rowid order.
  QStringList items() {
    QStringList out;
    for (const QStringList& r : rows()) out << r[1];
    return out;
  }

  static void clickRow(ui::Form& f, int row) {
    auto* g = f.ctl<QTableView>("DataGrid1");
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualRect(g->model()->index(row, 0)).center());
  }
  // The texts of column `column` of the form's grid, row by row.
  static QStringList gridColumn(ui::Form& f, int column) {
    auto* g = f.ctl<QTableView>("DataGrid1");
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r)
      out << g->model()->index(r, column).data().toString();
    return out;
  }
};

}  // namespace queries_test
