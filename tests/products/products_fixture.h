#pragma once
// A catalogue to test against: a fresh main database file in the test's own application folder,
// products put in and read back by SQL, and the forms unloaded after each test.
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/main_db_test.h"

namespace products_test {

struct Product {
  QString pmggbh, hh, pm, gg, dw, dj, bz, lrr, lrsj, pmzjm;
};

class CatalogueTest : public testing_support::MainDbTest {
 protected:
  void add(const Product& p) {
    db_->exec(QStringLiteral("insert into pmgg (pmggbh, hh, pm, gg, dw, dj, bz, lrr, lrsj, pmzjm) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {p.pmggbh, p.hh, p.pm, p.gg, p.dw, p.dj, p.bz, p.lrr, p.lrsj, p.pmzjm});
  }
  // Three products with their initials, numbered 1 to 3.
  void addThree() {
    add({"1", "A01", "铜线", "2.5", "米", "3", "暂无", "张三", "2024-01-05", "TX"});
    add({"2", "B7", "螺丝钉", "M4", "个", "0.1", "镀锌", "李四", "2024-02-06", "LSD"});
    add({"3", "C3", "铝丝", "1mm", "千克", "20", "暂无", "王五", "2024-03-07", "LS"});
  }
  void setContact(const QString& lxr) {
    db_->exec(QStringLiteral("update bssz set lxr = ? where rowid = (select min(rowid) from bssz)"),
              {lxr});
  }
  // Every row of pmgg in rowid order, each as its 20 column texts (NULL as "<null>").
  std::vector<QStringList> rows() { return tableRows(QStringLiteral("pmgg")); }
  QString column(int row, const QString& name) {
    return db_
        ->scalar(QStringLiteral("select %1 from pmgg order by rowid limit 1 offset ?").arg(name),
                 {row})
        .toString();
  }
};

}  // namespace products_test
