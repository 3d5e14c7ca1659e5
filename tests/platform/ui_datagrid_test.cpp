/*
 * Runs two table models over a db::DataSource on a real database file. The one from bindGrid()
 * fetches pages as they are asked for, makes the clicked row current in the source and can reread
 * what it shows; the one from bindResultGrid() knows the full count at once and keeps only a
 * bounded number of blocks. Both are bound again after a new query, and both must report a damaged
 * file through the prompts.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "support/test_support.h"
#include "data/files.h"

using testing_support::AppFolderTest;

// Fills the customer table with 1000 rows, 公司0 to 公司999, with codes GS0 to GS999. Unsorted, they
// come back in that order, so a row's number in the grid is also the number in its name; the tests
// rely on this.
class DataGridTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    auto db = db::Database::open(data::kMainDb);
    // One transaction for all the inserts, as a commit for each row would make the setup slow.
    db::Transaction t(*db);
    for (int i = 0; i < 1000; ++i)
      db->exec("insert into khb (gsmc, gsmczmjc) values (?, ?)", {QString("公司%1").arg(i), QString("GS%1").arg(i)});
    t.commit();
  }
};

TEST_F(DataGridTest, ReadsPagesOnDemandAndClickMakesTheRowCurrent) {
  // Declared before the grid, so that it is destroyed after it: the model works on this source
  // through a pointer.
  db::DataSource source(data::kMainDb);
  source.open(db::RecordSource{"khb"});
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
  // The cell has to be inside the viewport before its rectangle is taken, as the click goes to
  // that point of the viewport.
  grid.scrollTo(model->index(2, 0));
  QRect cell = grid.visualRect(model->index(2, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(source.field("gsmc"), "公司2");

  // A search re-queries the source; binding again shows its rows.
  source.open(db::RecordSource{"khb"}.where("gsmc like ?", {"%99%"}));
  ui::bindGrid(&grid, &source, {"gsmc", "gsmczmjc"});
  EXPECT_EQ(grid.model()->rowCount(), 19);  // 99, 199 … 899, 990 … 999
}

TEST_F(DataGridTest, RereadShowsTheTableAsItIsNowAndKeepsTheRowsShownAndTheSelection) {
  db::DataSource source(data::kMainDb);
  source.open(db::RecordSource{"khb"});
  QTableView grid;
  auto* model = ui::bindGrid(&grid, &source, {"gsmc", "gsmczmjc"});
  while (model->canFetchMore({})) model->fetchMore({});
  grid.selectRow(700);

  auto other = db::Database::open(data::kMainDb);
  other->exec("update khb set gsmczmjc = 'NEW' where gsmc = '公司700'");
  // A change in the table does not reach rows already read; the old code stays until reread().
  EXPECT_EQ(model->data(model->index(700, 1), Qt::DisplayRole).toString(), "GS700");  // as read
  model->reread();
  EXPECT_EQ(model->rowCount(), 1000);
  EXPECT_EQ(model->data(model->index(700, 1), Qt::DisplayRole).toString(), "NEW");
  // The selection goes by row number, which stays right here because the update moved no row.
  EXPECT_EQ(grid.selectionModel()->selectedRows().value(0).row(), 700);

  // A member removed meanwhile: the grid starts again from the first page.
  other->exec("delete from khb where gsmc = '公司3'");
  model->reread();
  // With 公司3 gone the later rows move up by one, so row 3 now holds 公司4.
  EXPECT_EQ(model->data(model->index(3, 0), Qt::DisplayRole).toString(), "公司4");
}

TEST_F(DataGridTest, ResultGridShowsTheWholeCountAndKeepsABoundedCache) {
  {
    auto db = db::Database::open(data::kMainDb);
    db::Transaction t(*db);
    for (int i = 1000; i < 30000; ++i)
      db->exec("insert into khb (gsmc, gsmczmjc) values (?, ?)", {QString("公司%1").arg(i), QString("GS%1").arg(i)});
    t.commit();
  }
  db::DataSource source(data::kMainDb);
  // Every code starts with GS, so the condition lets all 30,000 rows through while the count still
  // runs on a query with a bound value.
  source.open(db::RecordSource{"khb", {{"gsmczmjc like ?", {"GS%"}}}, {}});
  QTableView grid;
  grid.resize(400, 300);
  auto* model = qobject_cast<ui::ResultGridModel*>(
      ui::bindResultGrid(&grid, &source, {"gsmc", "gsmczmjc"}, {"公司名称", "简码"}));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->rowCount(), 30000);  // at once, nothing fetched more
  // Counting alone must load no rows; blocks come in only when cells are asked for.
  EXPECT_EQ(model->cachedRows(), 0);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "简码");
  grid.show();
  grid.scrollToBottom();
  QCoreApplication::processEvents();
  EXPECT_EQ(model->data(model->index(29999, 0), Qt::DisplayRole).toString(), "公司29999");
  // The jump from the top to the end may load the blocks at both places, but none of those
  // between.
  EXPECT_LE(model->cachedRows(), 2 * ui::ResultGridModel::kBlockRows);
  // Scrolling everywhere keeps the cache bounded, and every row where it belongs.
  for (int row = 0; row < 30000; row += 97) {
    // Steps of 97 land at changing places within the blocks and reach row 29,973. A block put at
    // the wrong offset would show another row's code here.
    ASSERT_EQ(model->data(model->index(row, 1), Qt::DisplayRole).toString(), QString("GS%1").arg(row));
  }
  EXPECT_LE(model->cachedRows(), ui::ResultGridModel::kCachedBlocks * ui::ResultGridModel::kBlockRows);
  EXPECT_EQ(source.rowid(), 1);  // reading pages moves nothing

  // A new query, bound again: the same model, counted afresh.
  source.open(db::RecordSource{"khb", {{"gsmc like ?", {"%999"}}}, {}});
  EXPECT_EQ(ui::bindResultGrid(&grid, &source, {"gsmc", "gsmczmjc"}), model);
  // One name in each thousand ends in 999, from 公司999 to 公司29999, which makes 30 and puts the last
  // at index 29.
  EXPECT_EQ(model->rowCount(), 30);
  EXPECT_EQ(model->data(model->index(29, 0), Qt::DisplayRole).toString(), "公司29999");
  source.open(db::RecordSource{"khb", {{"gsmc = ?", {"无此公司"}}}, {}});
  ui::bindResultGrid(&grid, &source, {"gsmc", "gsmczmjc"});
  // A query that finds nothing must also clear the count left by the one before.
  EXPECT_EQ(model->rowCount(), 0);
}

// Both kinds of grid over a damaged file: the user is told, whatever part of the list was read.
TEST_F(DataGridTest, GridsOverADamagedFileSaySoThroughThePrompts) {
  {
    auto db = db::Database::open(data::kMainDb);
    db::Transaction t(*db);
    for (int i = 1000; i < 3002; ++i) db->exec("insert into khb (gsmc) values (?)", {QString("公司%1").arg(i)});
    t.commit();
    // Brings the rows into the main file, so that the noise written next falls on data the grids
    // will read and not on a copy still waiting in the log.
    db->checkpoint();
  }
  const qint64 size = QFileInfo(file(data::kMainDb)).size();
  // Rounds the middle of the file down to a multiple of 4096: a size of 300,000 gives 147,456. The
  // start of the file, with SQLite's header, stays whole, so the file can still be opened.
  testing_support::overwriteWithNoise(file(data::kMainDb), size / 2 / 4096 * 4096, 4096);
  const QString damaged = QStringLiteral("数据库已损坏");

  for (bool resultGrid : {false, true}) {
    ui::ScriptedPrompts prompts;
    db::DataSource source(data::kMainDb);
    source.open(db::RecordSource{"khb"});
    QTableView grid;
    grid.resize(400, 300);
    // The two functions return different model types; the cast gives the conditional a common base
    // type.
    QAbstractItemModel* model = resultGrid ? static_cast<QAbstractItemModel*>(ui::bindResultGrid(&grid, &source))
                                           : ui::bindGrid(&grid, &source);
    grid.show();
    // Reads on until the damaged part is met. The limit of 40 rounds keeps a grid that never
    // reports it from looping for good; the ASSERT then fails.
    for (int i = 0; i < 40 && prompts.messages().empty(); ++i) {
      if (model->canFetchMore({})) model->fetchMore({});
      grid.scrollToBottom();
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(prompts.messages().size(), 1u) << resultGrid;
    EXPECT_TRUE(prompts.messages()[0].startsWith(damaged)) << prompts.messages()[0].toStdString();
    EXPECT_EQ(prompts.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(prompts.messages()[0].contains("数据恢复"));
  }
}
