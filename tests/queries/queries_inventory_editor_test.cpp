// The inventory editor: the row shown in the locked boxes, editing with its checks, Save writing
// the eight columns of the row the boxes show and nothing else, Cancel, Delete keeping one row
// of the list, the search by item number, and empty tables and NULL columns.
#include <QTest>

#include "inventory_fixture.h"
#include "platform/db/datasource.h"
#include "queries/inventory_editor.h"

namespace queries_test {
namespace {

using queries::InventoryEditor;
using testing_support::whenShown;

const char* const kBoxes[] = {"Text1", "Text4", "Text6", "Text5",
                              "Text16", "Text2", "Text3", "Text7"};

class InventoryEditorTest : public InventoryTest {
 protected:
  InventoryEditor& open() {
    InventoryEditor& f = ui::form<InventoryEditor>();
    f.show();
    return f;
  }
  static QStringList boxes(InventoryEditor& f) {
    QStringList out;
    for (const char* b : kBoxes) out << f.text(b);
    return out;
  }
  static bool locked(InventoryEditor& f) {
    for (const char* b : kBoxes)
      if (f.control(b)->isEnabled()) return false;
    return true;
  }
  static void type(InventoryEditor& f, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) f.setText(kBoxes[i], texts[i]);
  }
  static void pressEnter(InventoryEditor& f, const char* box) {
    f.focus(box);
    QTest::keyClick(f.control(box), Qt::Key_Return);
  }
};

TEST_F(InventoryEditorTest, OpensOnTheWholeTableShowingTheFirstRowLockedWithItsEnterChain) {
  addFour();
  InventoryEditor& f = open();
  EXPECT_EQ(f.windowTitle(), "库存修改");
  EXPECT_EQ(gridColumn(f, 0), (QStringList{"A01", "12", "012", "12A"}));
  auto* model = f.ctl<QTableView>("DataGrid1")->model();
  QStringList heads;
  for (int c = 0; c < model->columnCount(); ++c)
    heads << model->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(heads, (QStringList{"货号", "品名", "规格", "单位", "数量", "单价", "最低库存",
                                "最高库存"}));
  EXPECT_EQ(boxes(f), (QStringList{"A01", "铜线", "2.5", "米", "3", "2", "5", "9999"}));
  EXPECT_TRUE(locked(f));
  for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5"})
    EXPECT_TRUE(f.control(b)->isEnabled()) << b;

  f.Command1_Click();
  const std::pair<const char*, const char*> chain[] = {
      {"Text1", "Text5"}, {"Text5", "Text6"}, {"Text6", "Text16"}, {"Text16", "Text2"},
      {"Text2", "Text7"}, {"Text4", "Text1"}, {"Text7", "Command4"}, {"Text3", "Text3"}};
  for (const auto& [from, to] : chain) {
    pressEnter(f, from);
    EXPECT_EQ(f.focusedName(), to) << from;
  }
  ui::ScriptedPrompts script;
  pressEnter(f, "Text21");  // the search box hands over to 查找(&F), which does not search yet
  EXPECT_EQ(f.focusedName(), "Command9");
  EXPECT_TRUE(script.asked.empty());
}

TEST_F(InventoryEditorTest, SaveWritesTheEightTrimmedColumnsOfTheShownRowAndNothingElse) {
  addFour();
  const std::vector<QStringList> before = rows();
  InventoryEditor& f = open();
  clickRow(f, 1);
  f.Command1_Click();
  EXPECT_FALSE(locked(f));
  for (const char* b : {"Command1", "Command2", "Command5"}) EXPECT_FALSE(f.control(b)->isEnabled());
  type(f, {" 13 ", " 螺母 ", "M5", "只", " 20 ", "", "   ", ""});
  ui::ScriptedPrompts script;
  f.Command4_Click();
  EXPECT_TRUE(script.asked.empty());
  const std::vector<QStringList> after = rows();
  QStringList expected = before[1];
  for (auto [column, value] : std::vector<std::pair<int, QString>>{
           {1, "13"}, {2, "螺母"}, {3, "M5"}, {4, "只"}, {5, "20"}, {6, ""}, {12, ""}, {13, ""}})
    expected[column] = value;
  EXPECT_EQ(after[1], expected);  // je, bz, the maker and the spare columns kept
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]);
  EXPECT_TRUE(locked(f));
  for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5"})
    EXPECT_TRUE(f.control(b)->isEnabled()) << b;
  EXPECT_EQ(f.text("Text1"), "13");  // back on the row remembered at Modify
  EXPECT_EQ(gridColumn(f, 1)[1], "螺母");
}

TEST_F(InventoryEditorTest, EachCheckTellsItsMessageAndPutsTheFocusIntoItsBox) {
  addFour();
  struct Case {
    const char* box;
    QString typed;
    const char* message;
    const char* title;
  };
  const Case cases[] = {
      {"Text1", "", "请输入货号", "客户管理,信息提示"},
      {"Text1", QString(51, QLatin1Char('9')), "货号不能大于50个字", "货单修改,信息提示"},
      {"Text4", "", "请输入产品名称", "货单修改,信息提示"},
      {"Text6", "", "请输入规格", "货单修改,信息提示"},
      {"Text5", "", "请输入单位", "货单修改,信息提示"},
      {"Text16", "", "请输入数量", "货单修改,信息提示"},
  };
  InventoryEditor& f = open();
  for (const Case& c : cases) {
    f.Command3_Click();
    f.Command1_Click();
    f.setText(c.box, c.typed);
    ui::ScriptedPrompts script;
    f.Command4_Click();
    ASSERT_EQ(script.asked.size(), 1u) << c.message;
    EXPECT_EQ(script.asked[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(script.asked[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(script.asked[0].icon, ui::Icon::Information);
    EXPECT_EQ(script.asked[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(f.focusedName(), c.box);
    EXPECT_FALSE(locked(f));  // still editing
  }
  EXPECT_EQ(rows()[0][1], "A01");
  f.Command3_Click();
  f.Command1_Click();
  f.setText("Text1", QString(50, QLatin1Char('9')));  // exactly 50 is saved
  f.Command4_Click();
  EXPECT_EQ(rows()[0][1], QString(50, QLatin1Char('9')));
}

TEST_F(InventoryEditorTest, CancelDropsWhatWasTypedAndShowsTheRememberedRowLocked) {
  addFour();
  InventoryEditor& f = open();
  clickRow(f, 2);
  f.Command1_Click();
  type(f, {"X", "X", "X", "X", "X", "X", "X", "X"});
  clickRow(f, 0);  // a click shows the clicked row; Cancel goes back to the remembered one
  f.Command3_Click();
  EXPECT_EQ(boxes(f), (QStringList{"012", "铝丝", "1mm", "千克", "5", "20", "5", "9999"}));
  EXPECT_TRUE(locked(f));
  EXPECT_EQ(rows()[2][2], "铝丝");
}

TEST_F(InventoryEditorTest, DeleteShowsTheNextRowOrTheFirstAfterTheLastAndKeepsOneRowOfTheList) {
  addFour();
  InventoryEditor& f = open();
  ui::ScriptedPrompts script;
  clickRow(f, 1);
  f.Command2_Click();  // no answer queued: nothing is deleted
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].text, "是否确定删除当前客户?");
  EXPECT_EQ(script.asked[0].title, "客户管理,信息提示");
  EXPECT_EQ(script.asked[0].icon, ui::Icon::Question);
  EXPECT_EQ(script.asked[0].buttons, ui::Buttons::DeleteOkCancel);
  EXPECT_EQ(script.asked[0].defaultButton, ui::Answer::Cancel);
  EXPECT_EQ(items(), (QStringList{"A01", "12", "012", "12A"}));
  EXPECT_EQ(f.text("Text1"), "12");

  script.answer(ui::Answer::Ok);
  f.Command2_Click();  // a row in the middle: the one after it is shown
  EXPECT_EQ(items(), (QStringList{"A01", "012", "12A"}));
  EXPECT_EQ(f.text("Text1"), "012");
  EXPECT_EQ(gridColumn(f, 0), (QStringList{"A01", "012", "12A"}));

  clickRow(f, 2);
  script.answer(ui::Answer::Ok);
  f.Command2_Click();  // the last row: the first is shown
  EXPECT_EQ(items(), (QStringList{"A01", "012"}));
  EXPECT_EQ(f.text("Text1"), "A01");

  // A search that found one row: that list may not lose it, though the table holds more.
  f.setText("Text21", "A01");
  f.Command9_Click();
  script.clear();
  f.Command2_Click();
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].text, "客户数据库不可为空");
  EXPECT_EQ(script.asked[0].title, "警告");
  EXPECT_EQ(script.asked[0].icon, ui::Icon::None);
  EXPECT_EQ(items(), (QStringList{"A01", "012"}));
}

TEST_F(InventoryEditorTest, SearchFindsByLeadingNumberOrByTheItemNumberAsWritten) {
  addFour();
  add({"A12", "扳手", "大", "把", "1", "9", 9.0, "暂无", "1", "9999"});
  add({"5'%_", "引号", "x", "个", "1", "1", 1.0, "暂无", "1", "9999"});
  InventoryEditor& f = open();
  ui::ScriptedPrompts script;
  f.Command9_Click();  // empty box
  EXPECT_EQ(script.lastMessage().text, "请输入货号");
  EXPECT_EQ(script.lastMessage().title, "信息提示");
  EXPECT_EQ(script.lastMessage().icon, ui::Icon::Information);
  EXPECT_EQ(f.focusedName(), "Text21");

  struct Case {
    const char* typed;
    QStringList found;
  };
  const Case cases[] = {
      {" 12 ", {"12", "012", "12A"}},  // not A12
      {"12.0", {"12", "012", "12A"}},
      {"a12", {}},                     // as written, case and all
      {"A12", {"A12"}},
      {"5'%_", {"5'%_"}},              // quote and pattern characters are plain characters
      {"5%", {}},
  };
  for (const Case& c : cases) {
    f.setText("Text21", c.typed);
    script.clear();
    script.answers = {ui::Answer::Yes};
    f.Command9_Click();
    if (c.found.isEmpty()) {
      ASSERT_EQ(script.asked.size(), 1u) << c.typed;
      EXPECT_EQ(script.asked[0].text, "没有查询到货物，是否重新查询？");
      EXPECT_EQ(script.asked[0].title, "客户查询");
      EXPECT_EQ(script.asked[0].buttons, ui::Buttons::YesNo);
    } else {
      EXPECT_TRUE(script.asked.empty()) << c.typed;
      EXPECT_EQ(gridColumn(f, 0), c.found) << c.typed;
      EXPECT_EQ(f.text("Text1"), c.found[0]);
      EXPECT_EQ(f.focusedName(), "Command1");
    }
  }

  f.setText("Text21", "999");  // nothing, answered No: the whole list, its first row, 退出(&X)
  script.answers = {ui::Answer::No};
  f.Command9_Click();
  EXPECT_EQ(gridColumn(f, 0).size(), 6);
  EXPECT_EQ(f.text("Text1"), "A01");
  EXPECT_EQ(f.focusedName(), "Command5");
  EXPECT_EQ(f.text("Text21"), "999");
}

// After the Yes answer of a fruitless search the boxes keep their row; Save writes that row and
// no other, and Delete deletes it.
TEST_F(InventoryEditorTest, AfterTheYesAnswerSaveAndDeleteActOnTheRowTheBoxesShow) {
  addFour();
  InventoryEditor& f = open();
  clickRow(f, 2);
  f.Command1_Click();
  f.setText("Text16", "55");
  f.setText("Text21", "777");
  ui::ScriptedPrompts script;
  script.answer(ui::Answer::Yes);
  f.Command9_Click();
  EXPECT_EQ(f.text("Text21"), "");
  EXPECT_EQ(f.focusedName(), "Text21");
  EXPECT_EQ(gridColumn(f, 0).size(), 4);
  EXPECT_EQ(f.text("Text1"), "012");
  EXPECT_EQ(f.text("Text16"), "55");
  EXPECT_EQ(f.list()->field("hh"), "012");  // the list stands on the shown row
  f.Command4_Click();
  EXPECT_EQ(rows()[2][5], "55");
  EXPECT_EQ(rows()[0][5], "3");

  clickRow(f, 3);
  f.setText("Text21", "777");
  script.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
  f.Command9_Click();
  f.Command2_Click();
  EXPECT_EQ(items(), (QStringList{"A01", "12", "012"}));
}

TEST_F(InventoryEditorTest, AnEmptyTableAndNullColumnsNeverBreakTheForm) {
  InventoryEditor& f = open();
  EXPECT_EQ(boxes(f), QStringList(8, QString()));
  ui::ScriptedPrompts script;
  f.setText("Text21", "1");
  script.answer(ui::Answer::No);
  f.Command9_Click();
  f.Command6_Click();
  script.clear();
  f.Command2_Click();
  EXPECT_EQ(script.lastMessage().text, "客户数据库不可为空");
  f.Command1_Click();
  type(f, {"1", "甲", "x", "个", "1", "", "", ""});
  f.Command4_Click();  // nothing to write into: told, nothing added
  EXPECT_EQ(script.lastMessage().title, "库存修改");
  EXPECT_TRUE(rows().empty());
  f.Command3_Click();

  add({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
       QVariant(), QVariant(), QVariant()});
  add({"B2", "乙", "y", "个", "2", "1", 2.0, "暂无", "1", "9999"});
  f.Command6_Click();
  EXPECT_EQ(boxes(f), QStringList(8, QString()));  // NULL shows as an empty text
  f.setText("Text21", "0");  // a NULL item number reads as 0, as does one led by a letter
  f.Command9_Click();
  EXPECT_EQ(gridColumn(f, 0), (QStringList{"", "B2"}));
  f.Command6_Click();
  script.answer(ui::Answer::Ok);
  f.Command2_Click();
  EXPECT_EQ(items(), QStringList{"B2"});
  EXPECT_EQ(f.text("Text1"), "B2");
}

// A write the database refuses, or a table it cannot read, is told; the rows stay as they were
// and the form stays usable.
TEST_F(InventoryEditorTest, DatabaseFailuresAreToldAndChangeNothing) {
  addFour();
  db_->exec("create trigger no_update before update on kcb begin select raise(abort, 'busy'); end");
  db_->exec("create trigger no_delete before delete on kcb begin select raise(abort, 'busy'); end");
  InventoryEditor& f = open();
  f.Command1_Click();
  f.setText("Text4", "改过");
  ui::ScriptedPrompts script;
  f.Command4_Click();
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].title, "库存修改");
  EXPECT_EQ(script.asked[0].icon, ui::Icon::Critical);
  EXPECT_FALSE(locked(f));
  EXPECT_EQ(f.text("Text4"), "改过");
  EXPECT_EQ(rows()[0][2], "铜线");

  f.Command3_Click();
  script.clear();
  script.answer(ui::Answer::Ok);
  f.Command2_Click();
  EXPECT_EQ(script.lastMessage().icon, ui::Icon::Critical);
  EXPECT_EQ(items().size(), 4);
  EXPECT_EQ(f.text("Text1"), "A01");

  // A table that cannot be read any more: every step says so, and the form still closes.
  db_->exec("drop table kcb");
  const std::function<void()> steps[] = {
      [&] { f.Command6_Click(); },
      [&] {
        f.setText("Text21", "12");
        f.Command9_Click();
      },
      [&] { f.Command2_Click(); },
      [&] {
        f.Command1_Click();
        f.Command4_Click();
      }};
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    script.clear();
    script.answers = {ui::Answer::Ok};
    step();
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().icon, ui::Icon::Critical);
  }
  f.Command3_Click();
  f.Command5_Click();
  EXPECT_FALSE(ui::isLoaded<InventoryEditor>());
}

// The main window's launcher opens the form modally; 退出(&X) closes it, saving nothing.
TEST_F(InventoryEditorTest, OpensFromTheLauncherAndExitsWithoutSaving) {
  addFour();
  bool shown = false;
  whenShown<InventoryEditor>([&](InventoryEditor& f) {
    shown = true;
    EXPECT_EQ(f.activationCount(), 1);
    f.Command1_Click();
    f.setText("Text4", "改过");
    f.Command3_Click();
    f.Command5_Click();
  });
  EXPECT_TRUE(ui::FormRegistry::open("kcxg", true));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ui::isLoaded<InventoryEditor>());
  EXPECT_EQ(rows()[0][2], "铜线");
}

}  // namespace
}  // namespace queries_test
