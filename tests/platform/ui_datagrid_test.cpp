#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "support/test_support.h"

using testing_support::AppFolderTest;

class DataGridTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    auto db = db::Database::open(db::kMainDb);
    db::Transaction t(*db);
    for (int i = 0; i < 1000; ++i)
      db->exec("insert into khb (gsmc, gsmczmjc) values (?, ?)", {QString("公司%1").arg(i), QString("GS%1").arg(i)});
    t.commit();
  }
};

TEST_F(DataGridTest, ReadsPagesOnDemandAndClickMakesTheRowCurrent) {
  db::DataSource source(db::kMainDb);
  source.open("select * from khb");
  QTableView grid;
  grid.resize(400, 300);
  int clicked = 0;
  auto* model = ui::bindGrid(&grid, &source, {"gsmc", "gsmczmjc"}, {"公司名称", "简码"}, [&] { ++clicked; });
  EXPECT_LT(model->rowCount(), 1000);  // not the whole table at once
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "公司名称");
  while (model->canFetchMore({})) model->fetchMore({});
  EXPECT_EQ(model->rowCount(), 1000);
  EXPECT_EQ(model->data(model->index(999, 1), Qt::DisplayRole).toString(), "GS999");

  grid.show();
  grid.scrollTo(model->index(2, 0));
  QRect cell = grid.visualRect(model->index(2, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(source.field("gsmc"), "公司2");

  // A search re-queries the source; binding again shows its rows.
  source.open("select * from khb where gsmc like ?", {"%99%"});
  ui::bindGrid(&grid, &source, {"gsmc", "gsmczmjc"});
  EXPECT_EQ(grid.model()->rowCount(), 19);  // 99, 199 … 899, 990 … 999
}

TEST_F(DataGridTest, RereadShowsTheTableAsItIsNowAndKeepsTheRowsShownAndTheSelection) {
  db::DataSource source(db::kMainDb);
  source.open("select * from khb");
  QTableView grid;
  auto* model = ui::bindGrid(&grid, &source, {"gsmc", "gsmczmjc"});
  while (model->canFetchMore({})) model->fetchMore({});
  grid.selectRow(700);

  auto other = db::Database::open(db::kMainDb);
  other->exec("update khb set gsmczmjc = 'NEW' where gsmc = '公司700'");
  EXPECT_EQ(model->data(model->index(700, 1), Qt::DisplayRole).toString(), "GS700");  // as read
  model->reread();
  EXPECT_EQ(model->rowCount(), 1000);
  EXPECT_EQ(model->data(model->index(700, 1), Qt::DisplayRole).toString(), "NEW");
  EXPECT_EQ(grid.selectionModel()->selectedRows().value(0).row(), 700);

  // A member removed meanwhile: the grid starts again from the first page.
  other->exec("delete from khb where gsmc = '公司3'");
  model->reread();
  EXPECT_EQ(model->data(model->index(3, 0), Qt::DisplayRole).toString(), "公司4");
}
