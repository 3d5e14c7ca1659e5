// The inventory query over a small prepared inventory: opening, the name filter and the two stock
// lists with their totals, the not-found question, the catalogue picker and the save path that
// survives it, the report on the recording printer, the export read back, and empty tables and
// NULL columns.
#include <QApplication>
#include <QFile>
#include <QPushButton>

#include "app/mainwindow.h"
#include "inventory_fixture.h"
#include "notes/note_test_support.h"
#include "pickers/pmggxz.h"
#include "platform/appfolder.h"
#include "queries/inventory_editor.h"
#include "queries/inventory_query.h"
#include "support/print_jobs.h"
#include "support/xlsx_sheet.h"

namespace queries_test {
namespace {

using note_testing::click;
using print::PrintOp;
using queries::InventoryQuery;
using testing_support::whenShown;

class InventoryQueryTest : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    addFour();
    // Below its minimum with an empty stock; at its maximum; names with the characters of a
    // pattern and a quote; a row without any value.
    add({"B1", "50%铜_线", "1", "米", "", "1", 0.1, "暂无", "1", "9999"});
    add({"B2", "O'Neil钳", "2", "把", "9999", "1", 0.2, "暂无", "1", "9999"});
    add({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant()});
  }
  InventoryQuery& open() {
    InventoryQuery& f = ui::form<InventoryQuery>();
    f.show();
    f.activateWindow();
    return f;
  }
  // Runs a query button, answering a not-found question with `answer`.
  void run(InventoryQuery& f, const char* button, ui::Answer answer = ui::Answer::Yes) {
    prompts_.clear();
    prompts_.answers = {answer};
    click(f, button);
  }

  ui::ScriptedPrompts prompts_;
  testing_support::PrintJobs jobs_;
};

TEST_F(InventoryQueryTest, OpensOnTheWholeTableWithEmptyBoxesAndTheFolderAsPath) {
  InventoryQuery& f = open();
  EXPECT_EQ(f.windowTitle(), "库存查询");
  EXPECT_EQ(gridColumn(f, 0), (QStringList{"A01", "12", "012", "12A", "B1", "B2", ""}));
  auto* model = f.ctl<QTableView>("DataGrid1")->model();
  QStringList heads;
  for (int c = 0; c < model->columnCount(); ++c)
    heads << model->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(heads, (QStringList{"货号", "品名", "规格", "单位", "数量", "单价", "金额", "备注",
                                "最低库存", "最高库存"}));
  EXPECT_EQ(f.text("Text2"), "");
  EXPECT_EQ(f.text("Text13"), "");
  EXPECT_EQ(f.text("Text15"), platform::appFolder());
  QStringList hidden;
  for (const char* b : {"Text5", "Text6", "Text8", "Text9", "Text10", "Text11", "Text12"})
    hidden << f.text(b);
  EXPECT_EQ(hidden, (QStringList{"A01", "铜线", "2.5", "米", "3", "2", "6"}));
}

TEST_F(InventoryQueryTest, EachQueryListsItsRowsAndTheirTotal) {
  InventoryQuery& f = open();
  struct Case {
    const char* name;  // the product-name box
    const char* button;
    QStringList found;
    const char* total;
  };
  const Case cases[] = {
      {"", "Command1", {"A01", "12", "012", "12A", "B1", "B2"}, "207.3"},  // every name set
      {"   ", "Command1", {"A01", "12", "012", "12A", "B1", "B2"}, "207.3"},
      {" 铜 ", "Command1", {"A01", "B1"}, "6.1"},
      {"铜%线", "Command1", {"A01", "B1"}, "6.1"},  // % and _ are wildcards, a quote is a quote
      {"0_铜", "Command1", {"B1"}, "0.1"},
      {"O'N", "Command1", {"B2"}, "0.2"},
      {"铜线", "Command2", {"A01", "B1"}, "6.1"},  // 3 < 5 and "" < 1; not 5 = 5, not 10 > 9
      {"铜线", "Command5", {"12A"}, "100"},        // 10000 > 9999; not 9999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.setText("Text2", c.name);
    run(f, c.button);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"查询结束，按确定后退出"});
    EXPECT_EQ(prompts_.lastMessage().title, "提示");
    EXPECT_EQ(gridColumn(f, 0), c.found);
    EXPECT_EQ(f.text("Text13"), c.total);
    // The hidden boxes hold the last row listed; the first is current.
    EXPECT_EQ(f.text("Text5"), c.found.last());
    EXPECT_EQ(f.result()->field("hh"), c.found.first());
    EXPECT_EQ(f.text("Text2"), c.name);
  }
  // 刷新(&S): the whole table again; the total of the last query stays.
  click(f, "Command8");
  EXPECT_EQ(gridColumn(f, 0).size(), 7);
  EXPECT_EQ(f.text("Text13"), "100");
}

TEST_F(InventoryQueryTest, NothingFoundListsTheWholeTableAgainWithAnEmptyTotal) {
  InventoryQuery& f = open();
  f.setText("Text2", "铜");
  run(f, "Command1");
  ASSERT_EQ(f.text("Text13"), "6.1");
  f.setText("Text2", "没有的");
  f.focus("Text2");
  run(f, "Command1", ui::Answer::Yes);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "没有查询到您所要求的记录，是否重新查询？");
  EXPECT_EQ(prompts_.asked[0].title, "客户查询");
  EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(prompts_.asked[0].defaultButton, ui::Answer::Yes);
  EXPECT_EQ(gridColumn(f, 0).size(), 7);
  EXPECT_EQ(f.text("Text13"), "");
  EXPECT_EQ(f.text("Text2"), "没有的");
  EXPECT_EQ(f.focusedName(), "Text2");

  db_->exec("update kcb set sl = '0' where hh = '12A'");  // nothing above its maximum now
  run(f, "Command5", ui::Answer::No);
  EXPECT_EQ(gridColumn(f, 0).size(), 7);
  EXPECT_EQ(f.text("Text13"), "");
  EXPECT_EQ(f.text("Text5"), "A01");
  EXPECT_EQ(f.focusedName(), "Command1");
}

// The picker writes the chosen name and runs no query; a path chosen before survives the return.
TEST_F(InventoryQueryTest, ThePickerFillsTheNameAndTheChosenPathSurvives) {
  db_->exec("insert into pmgg (pmggbh, hh, pm, gg, dw, dj, pmzjm) "
            "values ('1', 'P9', '垫片', '8', '片', '0.5', 'DP')");
  InventoryQuery& f = open();
  prompts_.file(folder() + "/stock");
  click(f, "Command6");
  EXPECT_EQ(f.text("Text15"), folder() + "/stock.xlsx");
  note_testing::pickInto<pickers::Pmggxz>(f, "Command3", "P9");
  testing_support::settle();
  EXPECT_EQ(f.text("Text2"), "垫片");
  EXPECT_EQ(gridColumn(f, 0).size(), 7);
  EXPECT_EQ(f.text("Text15"), folder() + "/stock.xlsx");
  run(f, "Command1");
  EXPECT_EQ(gridColumn(f, 0), QStringList{"12A"});
}

TEST_F(InventoryQueryTest, TheReportPrintsTheListedRowsAndTheTotalOfThoseRows) {
  InventoryQuery& f = open();
  f.setText("Text2", "铜");
  run(f, "Command1");
  prompts_.clear();
  click(f, "Command16");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"打印结束，按确定后退出"});
  const std::vector<PrintOp>& ops = jobs_.last().ops;
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().kind, PrintOp::EndDoc);
  std::vector<std::pair<double, QString>> heads, row1, closing;
  for (const PrintOp& op : ops) {
    if (op.kind != PrintOp::Text) continue;
    if (op.y == 855) {
      EXPECT_EQ(op.text, "统 计 报 表");
    }
    if (op.y == 1767) heads.push_back({op.x, op.text});
    if (op.y == 2167) row1.push_back({op.x, op.text});
    if (op.y == 2967) closing.push_back({op.x, op.text});
  }
  EXPECT_EQ(heads, (std::vector<std::pair<double, QString>>{
                       {456, "货号"}, {1881, "品 名 "}, {4446, " 规 格"}, {6441, "单 位"},
                       {7296, "数 量"}, {8436, "单 价"}, {9576, "金 额"}}));
  EXPECT_EQ(row1, (std::vector<std::pair<double, QString>>{{456, "A01"},  {1881, "铜线"},
                                                           {4446, "2.5"}, {6441, "米"},
                                                           {7296, "3"},   {8436, "2"},
                                                           {9576, "6"}}));
  EXPECT_EQ(closing, (std::vector<std::pair<double, QString>>{{8436, "总计金额："}, {9576, "6.1"}}));

  // After 刷新(&S) the report lists the whole table; its total is that of the rows it printed,
  // not the figure the total box still shows.
  click(f, "Command8");
  click(f, "Command16");
  EXPECT_EQ(f.text("Text13"), "6.1");
  EXPECT_EQ(jobs_.last().texts().back(), "207.3");
}

TEST_F(InventoryQueryTest, ExportWritesTheTenColumnsOfTheListedRows) {
  InventoryQuery& f = open();
  run(f, "Command2");
  f.setText("Text15", folder() + "/low.xlsx");
  prompts_.clear();
  click(f, "Command7");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据成功导出\n已保存为文件：\n" + folder() + "/low.xlsx"});
  const auto sheet = testing_support::readXlsxSheet(folder() + "/low.xlsx");
  ASSERT_EQ(sheet.size(), 3u);
  EXPECT_EQ(sheet[0], (QStringList{"货号", "品名", "规格", "单位", "数量", "单价", "金额", "备注",
                                   "最低库存", "最高库存"}));
  EXPECT_EQ(sheet[1], (QStringList{"A01", "铜线", "2.5", "米", "3", "2", "6", "暂无", "5", "9999"}));
  EXPECT_EQ(sheet[2].value(0), "B1");
  EXPECT_EQ(sheet[2].value(4), "");
  // Quantity, price, amount and the stock limits are numbers; an empty cell is no number.
  const auto kinds = testing_support::readXlsxSheet(folder() + "/low.xlsx", true);
  EXPECT_EQ(kinds[1], (QStringList{"s", "s", "s", "s", "n", "n", "n", "s", "n", "n"}));
  EXPECT_NE(kinds[2].value(4), "n");

  // The whole table, its row without values as empty cells; the path typed by hand.
  click(f, "Command8");
  f.setText("Text15", "all.xlsx");
  click(f, "Command7");
  const auto all = testing_support::readXlsxSheet(file("all.xlsx"));
  ASSERT_GE(all.size(), 7u);
  EXPECT_EQ(all[2].value(0), "12");
  EXPECT_EQ(all[3].value(0), "012");  // item numbers held as text are written as they are shown
  EXPECT_EQ(testing_support::readXlsxSheet(file("all.xlsx"), true)[3].value(0), "s");
  EXPECT_EQ(all[6].value(0), "B2");
  EXPECT_EQ(all.size() > 7 ? all[7].join("") : QString(), "");  // row 8 holds no text
}

TEST_F(InventoryQueryTest, AnEmptyTableNeverBreaksTheForm) {
  db_->exec("delete from kcb");
  InventoryQuery& f = open();
  EXPECT_EQ(f.text("Text5"), "");
  for (const char* button : {"Command1", "Command2", "Command5"}) {
    run(f, button, ui::Answer::No);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有查询到您所要求的记录，是否重新查询？"});
  }
  click(f, "Command8");
  prompts_.clear();
  click(f, "Command16");  // the title only, no message
  EXPECT_EQ(jobs_.last().texts(), std::vector<QString>{"统 计 报 表"});
  f.setText("Text15", "empty.xlsx");
  click(f, "Command7");
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_FALSE(QFile::exists(file("empty.xlsx")));
}

// A table the database cannot read any more is told at each step, and the form stays usable.
TEST_F(InventoryQueryTest, ADatabaseFailureIsToldAndTheFormStaysUsable) {
  InventoryQuery& f = open();
  db_->exec("drop table kcb");
  for (const char* button : {"Command1", "Command2", "Command8"}) {
    SCOPED_TRACE(button);
    run(f, button);
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_TRUE(prompts_.asked[0].text.startsWith("数据库操作失败")) << prompts_.asked[0].text.toStdString();
    EXPECT_EQ(prompts_.asked[0].title, "库存查询");
    EXPECT_EQ(prompts_.asked[0].icon, ui::Icon::Critical);
  }
  click(f, "Command4");
  EXPECT_FALSE(ui::isLoaded<InventoryQuery>());
}

// The main window opens the inventory query beside itself (a second click brings the same form
// forward) and the inventory editor modally.
TEST_F(InventoryQueryTest, TheMainWindowOpensTheQueryBesideAndTheEditorModally) {
  app::Zbd w;
  w.show();
  w.launcher("Command23")->click();
  ASSERT_TRUE(ui::isLoaded<InventoryQuery>());
  InventoryQuery* first = &ui::form<InventoryQuery>();
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  first->setText("Text2", "铜");
  w.launcher("Command23")->click();
  EXPECT_EQ(&ui::form<InventoryQuery>(), first);
  EXPECT_EQ(first->text("Text2"), "铜");

  bool ran = false;
  whenShown<queries::InventoryEditor>([&](queries::InventoryEditor& e) {
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), &e);
    click(e, "Command5");
  });
  w.launcher("Command21")->click();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(ui::isLoaded<queries::InventoryEditor>());
}

// A row deleted in the inventory editor while the query stood beside the main window: when the
// query is the active form again its grid no longer shows the row, as its report and its export
// leave it out.
TEST_F(InventoryQueryTest, ARowDeletedMeanwhileLeavesTheGridWhenTheFormIsActiveAgain) {
  app::Zbd w;
  w.show();
  w.launcher("Command23")->click();
  InventoryQuery& f = ui::form<InventoryQuery>();
  ASSERT_EQ(gridColumn(f, 0).value(2), "012");
  whenShown<queries::InventoryEditor>([&](queries::InventoryEditor& e) {
    db_->exec("delete from kcb where hh = '012'");
    click(e, "Command5");
  });
  w.launcher("Command21")->click();
  f.activateWindow();
  testing_support::settle();
  EXPECT_EQ(gridColumn(f, 0).mid(0, 5), (QStringList{"A01", "12", "12A", "B1", "B2"}));
  f.setText("Text15", "after.xlsx");
  click(f, "Command7");
  const auto sheet = testing_support::readXlsxSheet(file("after.xlsx"));
  ASSERT_GE(sheet.size(), 3u);
  EXPECT_EQ(sheet[2].value(0), "12");
  EXPECT_EQ(sheet[3].value(0), "12A");
}

}  // namespace
}  // namespace queries_test
