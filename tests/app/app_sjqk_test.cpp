// The clearing form: each button empties its own table down to the first row, after the
// question; a table of one row or none is refused; a failed clear changes nothing.
#include <QPushButton>
#include <QTableView>

#include "app/sjqk.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"
#include "data/files.h"

using namespace testing_support;

namespace {

// Pairs each clearing button with the table it empties and the grid that shows it; the numbers
// don't match up (Command1 goes with DataGrid2), so the tests loop over these rows instead of
// deriving names. A further table also needs a fill in resetTables() and its column in the first
// test.
struct Button {
  const char* button;
  const char* table;
  const char* grid;
};
const Button kButtons[] = {{"Command2", "khb", "DataGrid1"},
                           {"Command1", "rkb", "DataGrid2"},
                           {"Command3", "ckb", "DataGrid3"},
                           {"Command5", "kcb", "DataGrid4"}};

class SjqkTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kMainDb);
    resetTables();
  }
  // The row counts all differ (5, 4, 3, 2), so a grid bound to the wrong table shows up as a wrong
  // number. Also called per round, because a cleared table keeps one row.
  void resetTables() {
    for (const char* t : {"khb", "rkb", "ckb", "kcb"}) db_->exec(QString("delete from %1").arg(t));
    fill("khb", "gsmc", 5);
    fill("rkb", "shdhm", 4);
    fill("ckb", "shdhm", 3);
    fill("kcb", "hh", 2);
  }
  void TearDown() override {
    // Forms go first and pending events are run while the database is still open; the base class
    // is torn down last, the reverse of SetUp().
    ui::FormHost::unloadAll();
    settle();
    db_.reset();
    AppFolderTest::TearDown();
  }
  // Values start at 101: three rows give 101, 102, 103. Tests rely on 101 being the first row and
  // 103 existing in rkb. Names go into the SQL text because only values can be bound.
  void fill(const QString& table, const QString& column, int rows) {
    for (int i = 1; i <= rows; ++i)
      db_->exec(QString("insert into %1(%2) values(?)").arg(table, column),
                {QString::number(100 + i)});
  }
  int count(const QString& table) {
    return db_->scalar(QString("select count(*) from %1").arg(table)).toInt();
  }
  std::map<QString, int> counts() {
    std::map<QString, int> out;
    for (const Button& b : kButtons) out[b.table] = count(b.table);
    return out;
  }
  app::Sjqk& open() {
    app::Sjqk& f = ui::form<app::Sjqk>();
    f.show();
    f.activateWindow();
    return f;
  }
  // A model may load its rows in portions, and rowCount() counts only those loaded, so everything
  // is fetched before counting.
  int gridRows(app::Sjqk& f, const char* grid) {
    auto* model = f.ctl<QTableView>(grid)->model();
    while (model->canFetchMore({})) model->fetchMore({});
    return model->rowCount();
  }

  std::shared_ptr<db::Database> db_;
  ui::ScriptedPrompts prompts_;
};

TEST_F(SjqkTest, EachButtonClearsItsOwnTableDownToTheFirstRow) {
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.table);
    resetTables();
    app::Sjqk& f = open();
    auto before = counts();
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    f.ctl<QPushButton>(b.button)->click();

    ASSERT_EQ(prompts_.asked.size(), 1u);
    const auto& q = prompts_.asked[0];
    EXPECT_EQ(q.text, "是否确认清空客户所有数据?");
    EXPECT_EQ(q.title, "清空客户数据");
    EXPECT_EQ(q.icon, ui::Icon::Warning);
    EXPECT_EQ(q.buttons, ui::Buttons::GuardedYesNo);

    // Only the clicked table may change: for khb, 5, 4, 3, 2 becomes 1, 4, 3, 2. Comparing the
    // whole map also catches a clear that touches another table.
    auto after = before;
    after[b.table] = 1;
    EXPECT_EQ(counts(), after);
    EXPECT_EQ(gridRows(f, b.grid), 1);
    // The row left is the first one, so numbering goes on from it.
    const char* column = QString(b.table) == "khb"   ? "gsmc"
                         : QString(b.table) == "kcb" ? "hh"
                                                     : "shdhm";
    EXPECT_EQ(db_->scalar(QString("select %1 from %2").arg(column, b.table)).toString(), "101");
    // The form is unloaded before the next round refills the tables.
    ui::FormHost::unloadAll();
    settle();
  }
}

TEST_F(SjqkTest, ATableOfOneRowOrNoneIsNotCleared) {
  // Covers both sides of the limit: kcb goes from two rows to one, ckb from three to none.
  db_->exec("delete from kcb where rowid <> (select min(rowid) from kcb)");
  db_->exec("delete from ckb");
  app::Sjqk& f = open();
  for (const char* button : {"Command5", "Command3"}) {
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    f.ctl<QPushButton>(button)->click();
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, "客户数据库不可为空");
    EXPECT_EQ(prompts_.asked[0].title, "警告");
    EXPECT_EQ(prompts_.asked[0].icon, ui::Icon::None);
    EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::Ok);
  }
  EXPECT_EQ(count("kcb"), 1);
  EXPECT_EQ(count("ckb"), 0);
  EXPECT_EQ(count("khb"), 5);
}

TEST_F(SjqkTest, AnsweringNoDeletesNothingAndFocusesTheCustomerButton) {
  app::Sjqk& f = open();
  auto before = counts();
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.table);
    prompts_.answer(ui::Answer::No);
    // Focus starts on the clicked button, so finding it on Command2 afterwards shows that the form
    // moved it, except in Command2's own round.
    f.focus(b.button);
    f.ctl<QPushButton>(b.button)->click();
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(f.focusedName(), "Command2");
  }
}

TEST_F(SjqkTest, AClearThatFailsHalfwayChangesNothing) {
  // rkb holds 101 to 104, and deleting 103 aborts. The count must still be 4, so a row deleted
  // before the abort, such as 102, has to be back.
  db_->exec(
      "create trigger keep_one before delete on rkb when old.shdhm = '103' "
      "begin select raise(abort, 'row is locked'); end");
  app::Sjqk& f = open();
  prompts_.answer(ui::Answer::Yes);
  f.ctl<QPushButton>("Command1")->click();
  EXPECT_TRUE(prompts_.lastMessage().text.startsWith("清空失败，数据未作改动"));
  EXPECT_EQ(count("rkb"), 4);
  EXPECT_EQ(gridRows(f, "DataGrid2"), 4);
}

TEST_F(SjqkTest, ClearsALargeTableInOneGo) {
  // One transaction for all the inserts; otherwise each would commit separately, which is far
  // slower.
  db_->begin();
  for (int i = 0; i < 200000; ++i) db_->exec("insert into ckb(shdhm) values(?)", {i});
  db_->commit();
  app::Sjqk& f = open();
  prompts_.answer(ui::Answer::Yes);
  f.ctl<QPushButton>("Command3")->click();
  EXPECT_EQ(count("ckb"), 1);
  EXPECT_EQ(gridRows(f, "DataGrid3"), 1);
}

TEST_F(SjqkTest, ShowsTheFourTablesAndExits) {
  // Registered before showModal(), which blocks until the form closes; the click on Command4 at
  // the end is what lets it return.
  whenShown<app::Sjqk>([this](app::Sjqk& f) {
    EXPECT_EQ(f.windowTitle(), "清空数据");
    EXPECT_EQ(gridRows(f, "DataGrid1"), 5);
    EXPECT_EQ(gridRows(f, "DataGrid4"), 2);
    EXPECT_EQ(f.ctl<QTableView>("DataGrid1")->model()->headerData(0, Qt::Horizontal).toString(),
              "客户名称");
    EXPECT_EQ(f.ctl<QTableView>("DataGrid2")->model()->headerData(0, Qt::Horizontal).toString(),
              "入库单号码");
    f.ctl<QPushButton>("Command4")->click();
  });
  ui::showModal<app::Sjqk>();
  EXPECT_FALSE(ui::isLoaded<app::Sjqk>());
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_TRUE(ui::FormRegistry::has("sjqk"));
}

}  // namespace
