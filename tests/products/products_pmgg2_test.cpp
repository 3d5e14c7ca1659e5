// The product management form: the list and the shown product, editing with its checks,
// the date picker that follows the shown product, deleting (never the last row of the list),
// the initials search, and the remembered row.
#include <QDateEdit>
#include <QTableView>
#include <QTest>

#include "platform/db/datasource.h"
#include "products/pmgg2.h"
#include "products_fixture.h"

namespace products_test {
namespace {

using products::Pmgg2;
using testing_support::whenShown;

class ManageProducts : public CatalogueTest {
 protected:
  Pmgg2& open() {
    Pmgg2& f = ui::form<Pmgg2>();
    f.show();
    return f;
  }
  static QTableView* grid(Pmgg2& f) { return f.ctl<QTableView>("DataGrid1"); }
  static void clickRow(Pmgg2& f, int row) {
    QTableView* g = grid(f);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualRect(g->model()->index(row, 0)).center());
  }
  static QString shown(Pmgg2& f) { return f.text("Text1"); }
  static QDate picker(Pmgg2& f) { return f.ctl<QDateEdit>("DTPicker1")->date(); }
  static bool locked(Pmgg2& f) { return !f.control("Text1")->isEnabled(); }
  QStringList items() {
    QStringList out;
    for (const QStringList& r : rows()) out << r[1];
    return out;
  }
};

TEST_F(ManageProducts, OpensOnTheWholeCatalogueShowingTheFirstProductLocked) {
  addThree();
  Pmgg2& f = open();
  EXPECT_EQ(grid(f)->model()->rowCount(), 3);
  EXPECT_EQ(grid(f)->model()->columnCount(), 8);
  EXPECT_EQ(grid(f)->model()->headerData(7, Qt::Horizontal).toString(), "录入时间");
  const std::pair<const char*, const char*> boxes[] = {
      {"Text1", "A01"}, {"Text2", "铜线"}, {"Text10", "2.5"}, {"Text3", "米"},
      {"Text4", "3"},   {"Text5", "暂无"}, {"Text6", "张三"}, {"Text7", "2024-01-05"}};
  for (const auto& [box, value] : boxes) EXPECT_EQ(f.text(box), QString::fromUtf8(value)) << box;
  EXPECT_EQ(picker(f), QDate(2024, 1, 5));
  for (const char* box : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text10"})
    EXPECT_FALSE(f.control(box)->isEnabled()) << box;
}

TEST_F(ManageProducts, ModifyAndSaveWritesTrimmedValuesAndFreshInitialsIntoTheShownProduct) {
  addThree();
  Pmgg2& f = open();
  clickRow(f, 1);
  f.Command1_Click();
  EXPECT_FALSE(locked(f));
  EXPECT_FALSE(f.control("Command1")->isEnabled());
  EXPECT_FALSE(f.control("Command2")->isEnabled());
  EXPECT_FALSE(f.control("Command5")->isEnabled());
  f.setText("Text1", " B8 ");
  f.setText("Text2", " 螺丝钉 ");
  f.setText("Text4", "   ");  // blanks pass the check and are trimmed away: stored empty
  f.ctl<QDateEdit>("DTPicker1")->setDate(QDate(2025, 6, 1));
  ui::ScriptedPrompts script;
  f.Command4_Click();
  EXPECT_TRUE(script.asked.empty());
  auto r = rows();
  EXPECT_EQ(r[1].mid(0, 10), (QStringList{"2", "B8", "螺丝钉", "M4", "个", "", "镀锌", "李四",
                                          "2025-06-01", "LSD"}));
  EXPECT_EQ(r[0][1], "A01");  // the others are untouched
  EXPECT_EQ(r[2][1], "C3");
  EXPECT_EQ(r[1][10], "<null>");  // the spare columns are never touched
  EXPECT_TRUE(locked(f));
  for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5"})
    EXPECT_TRUE(f.control(b)->isEnabled()) << b;
  EXPECT_EQ(shown(f), "B8");  // back on the row that was current at Modify
}

TEST_F(ManageProducts, EachCheckTellsItsMessageAndPutsTheFocusIntoItsBox) {
  addThree();
  struct Case {
    const char* box;
    const char* message;
  };
  const Case cases[] = {{"Text1", "请输入货号"},
                        {"Text2", "请输入品名"},
                        {"Text3", "请输入单位"},
                        {"Text6", "请输入录入人"}};
  Pmgg2& f = open();
  for (const Case& c : cases) {
    f.Command3_Click();
    f.Command1_Click();
    f.setText(c.box, "");
    ui::ScriptedPrompts script;
    f.Command4_Click();
    ASSERT_EQ(script.asked.size(), 1u) << c.message;
    EXPECT_EQ(script.asked[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(script.asked[0].title, "名称修改");
    EXPECT_EQ(script.asked[0].icon, ui::Icon::None);
    EXPECT_EQ(f.focusedName(), c.box);
    EXPECT_FALSE(locked(f));  // still editing
  }
  EXPECT_EQ(rows()[0][1], "A01");
  EXPECT_EQ(rows()[0][7], "张三");
}

TEST_F(ManageProducts, AFailedCheckKeepsTheFillingsMadeBeforeIt) {
  addThree();
  Pmgg2& f = open();
  f.Command1_Click();
  f.setText("Text10", "");
  f.setText("Text3", "");
  ui::ScriptedPrompts script;
  f.Command4_Click();
  EXPECT_EQ(script.lastMessage().text, "请输入单位");
  EXPECT_EQ(f.text("Text10"), "暂无");
  EXPECT_EQ(rows()[0][3], "2.5");
}

TEST_F(ManageProducts, AFailedCheckWhileBrowsingLeavesTheFocusWhereItWas) {
  add({"1", "A01", "铜线", "2.5", "米", "3", "暂无", "", "2024-01-05", "TX"});
  add({"2", "B7", "螺丝钉", "M4", "个", "0.1", "镀锌", "李四", "2024-02-06", "LSD"});
  Pmgg2& f = open();
  ui::ScriptedPrompts script;
  f.focus("Command4");
  f.Command4_Click();
  EXPECT_EQ(script.lastMessage().text, "请输入录入人");
  EXPECT_EQ(f.focusedName(), "Command4");  // not into the locked person box
}

TEST_F(ManageProducts, CancelShowsTheStoredProductAgainAndLocks) {
  addThree();
  Pmgg2& f = open();
  f.Command1_Click();
  f.setText("Text2", "改过");
  f.setText("Text10", "");
  f.Command3_Click();
  EXPECT_EQ(f.text("Text2"), "铜线");
  EXPECT_EQ(f.text("Text10"), "2.5");
  EXPECT_TRUE(locked(f));
  EXPECT_TRUE(f.control("Command1")->isEnabled());
  EXPECT_EQ(rows()[0][2], "铜线");
}

// The date picker follows every display of a product, so Save never writes another one's date.
TEST_F(ManageProducts, TheDatePickerShowsTheShownProductsDateAfterEveryDisplay) {
  addThree();
  add({"4", "D1", "垫片", "8", "片", "1", "暂无", "赵六", "2024/3/5", "DP"});
  add({"5", "E1", "扳手", "大", "把", "9", "暂无", "赵六", "暂无", "BS"});
  Pmgg2& f = open();
  clickRow(f, 1);
  EXPECT_EQ(picker(f), QDate(2024, 2, 6));
  f.Command6_Click();  // refresh: the first product
  EXPECT_EQ(picker(f), QDate(2024, 1, 5));
  f.setText("Text9", "ls");
  f.Command7_Click();  // search: the first match
  EXPECT_EQ(shown(f), "B7");
  EXPECT_EQ(picker(f), QDate(2024, 2, 6));
  f.Command4_Click();  // Save while browsing rewrites the shown product with its own date
  EXPECT_EQ(rows()[1][8], "2024-02-06");
  EXPECT_EQ(rows()[0][8], "2024-01-05");

  f.Command6_Click();
  clickRow(f, 3);  // a date in the form written before: shown, and stored as yyyy-MM-dd
  EXPECT_EQ(picker(f), QDate(2024, 3, 5));
  f.Command4_Click();
  EXPECT_EQ(rows()[3][8], "2024-03-05");
  clickRow(f, 4);  // no date: a blank picker, and Save keeps the text as it was
  auto* dt = f.ctl<QDateEdit>("DTPicker1");
  EXPECT_EQ(dt->date(), dt->minimumDate());
  EXPECT_EQ(dt->text().trimmed(), "");
  f.Command4_Click();
  EXPECT_EQ(rows()[4][8], "暂无");
}

TEST_F(ManageProducts, DeleteShowsTheNextProductOrTheFirstAfterTheLast) {
  addThree();
  add({"4", "D1", "垫片", "8", "片", "1", "暂无", "赵六", "2024-03-05", "DP"});
  Pmgg2& f = open();
  ui::ScriptedPrompts script;
  clickRow(f, 1);
  script.answer(ui::Answer::Cancel);
  f.Command2_Click();
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].text, "是否确定删除?");
  EXPECT_EQ(script.asked[0].title, "删除当前");
  EXPECT_EQ(script.asked[0].buttons, ui::Buttons::DeleteOkCancel);  // a key answers 取消; only a click deletes
  EXPECT_EQ(script.asked[0].defaultButton, ui::Answer::Cancel);
  EXPECT_EQ(script.asked[0].icon, ui::Icon::None);
  EXPECT_EQ(items(), (QStringList{"A01", "B7", "C3", "D1"}));
  EXPECT_EQ(shown(f), "B7");

  script.answer(ui::Answer::Ok);
  f.Command2_Click();  // a product in the middle
  EXPECT_EQ(items(), (QStringList{"A01", "C3", "D1"}));
  EXPECT_EQ(shown(f), "C3");
  EXPECT_EQ(grid(f)->model()->rowCount(), 3);

  clickRow(f, 2);
  script.answer(ui::Answer::Ok);
  f.Command2_Click();  // the last product of the list
  EXPECT_EQ(items(), (QStringList{"A01", "C3"}));
  EXPECT_EQ(shown(f), "A01");
  EXPECT_EQ(picker(f), QDate(2024, 1, 5));
}

TEST_F(ManageProducts, TheLastProductOfTheListIsNeverDeleted) {
  addThree();
  Pmgg2& f = open();
  f.setText("Text9", "TX");
  f.Command7_Click();  // the list holds one product
  ui::ScriptedPrompts script;
  f.Command2_Click();
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].text, "客户数据库不可为空");
  EXPECT_EQ(script.asked[0].title, "警告");
  EXPECT_EQ(script.asked[0].icon, ui::Icon::None);
  EXPECT_EQ(rows().size(), 3u);
}

TEST_F(ManageProducts, InitialsSearchFindsPromptsAndAsks) {
  addThree();
  Pmgg2& f = open();
  ui::ScriptedPrompts script;
  f.Command7_Click();  // empty box
  EXPECT_EQ(script.lastMessage().text, "请输入品名规格的简码，如青禾软件输入qhrj");
  EXPECT_EQ(script.lastMessage().title, "信息提示");
  EXPECT_EQ(script.lastMessage().icon, ui::Icon::Information);
  EXPECT_EQ(f.focusedName(), "Text9");

  f.setText("Text9", " lS ");
  f.Command7_Click();
  EXPECT_EQ(grid(f)->model()->rowCount(), 2);
  EXPECT_EQ(shown(f), "B7");
  EXPECT_EQ(f.text("Text9"), " lS ");

  script.clear();
  f.setText("Text9", "q'");  // no match, and the quote breaks nothing; answer No
  script.answer(ui::Answer::No);
  f.Command7_Click();
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].text, "没有查询到客户，是否重新查询？");
  EXPECT_EQ(script.asked[0].title, "客户查询");
  EXPECT_EQ(script.asked[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(grid(f)->model()->rowCount(), 3);
  EXPECT_EQ(shown(f), "A01");
  EXPECT_EQ(f.focusedName(), "Command7");

  f.setText("Text9", "%");
  f.Command7_Click();
  EXPECT_EQ(grid(f)->model()->rowCount(), 3);
}

// After Yes the boxes keep their product; Save and Delete act on it, not on the list's first row.
TEST_F(ManageProducts, AfterTheYesAnswerSaveAndDeleteActOnTheShownProduct) {
  addThree();
  Pmgg2& f = open();
  clickRow(f, 2);
  f.Command1_Click();
  f.setText("Text4", "25");
  f.setText("Text9", "zzz");
  ui::ScriptedPrompts script;
  script.answer(ui::Answer::Yes);
  f.Command7_Click();
  EXPECT_EQ(f.text("Text9"), "");
  EXPECT_EQ(f.focusedName(), "Text9");
  EXPECT_EQ(grid(f)->model()->rowCount(), 3);
  EXPECT_EQ(shown(f), "C3");
  EXPECT_EQ(f.text("Text4"), "25");
  f.Command4_Click();
  EXPECT_EQ(rows()[2][5], "25");
  EXPECT_EQ(rows()[0][5], "3");

  clickRow(f, 1);
  f.setText("Text9", "zzz");
  script.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
  f.Command7_Click();
  f.Command2_Click();
  EXPECT_EQ(items(), (QStringList{"A01", "C3"}));
  EXPECT_EQ(shown(f), "C3");
}

TEST_F(ManageProducts, ARememberedRowMissingFromTheListLeavesTheFormOnItsCurrentRow) {
  addThree();
  Pmgg2& f = open();
  f.Command1_Click();  // remembers A01
  f.setText("Text9", "LS");
  f.Command7_Click();  // the list: B7, C3
  EXPECT_EQ(shown(f), "B7");
  f.Command3_Click();
  EXPECT_EQ(shown(f), "B7");
  f.Command1_Click();  // remembers B7
  f.Command6_Click();
  clickRow(f, 2);
  f.Command3_Click();  // back to B7, now in the whole list again
  EXPECT_EQ(shown(f), "B7");
}

TEST_F(ManageProducts, AnEmptyCatalogueOpensSearchesAndRefusesToDelete) {
  Pmgg2& f = open();
  EXPECT_EQ(shown(f), "");
  ui::ScriptedPrompts script;
  f.setText("Text9", "a");
  script.answer(ui::Answer::No);
  f.Command7_Click();
  f.Command6_Click();
  script.clear();
  f.Command2_Click();
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].text, "客户数据库不可为空");
  EXPECT_EQ(script.asked[0].title, "警告");
  f.Command1_Click();
  f.setText("Text1", "A");
  f.setText("Text2", "甲");
  f.setText("Text3", "个");
  f.setText("Text6", "张三");
  f.Command4_Click();  // nothing to write into: told, nothing added
  EXPECT_EQ(script.lastMessage().title, "名称修改");
  EXPECT_TRUE(rows().empty());
}

// The main window's launcher opens the form by its name; Exit closes it without saving.
TEST_F(ManageProducts, OpensFromTheLauncherAndExitsWithoutSaving) {
  addThree();
  bool shown = false;
  whenShown<Pmgg2>([&](Pmgg2& f) {
    shown = true;
    f.Command1_Click();
    f.setText("Text2", "改过");
    f.Command3_Click();
    f.setText("Text4", "99");  // typed into a locked box by a program, never saved
    f.Command5_Click();
  });
  EXPECT_TRUE(ui::FormRegistry::open("pmgg2", true));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ui::isLoaded<Pmgg2>());
  EXPECT_EQ(rows()[0][2], "铜线");
  EXPECT_EQ(rows()[0][5], "3");
}

}  // namespace
}  // namespace products_test
