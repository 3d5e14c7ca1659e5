// The add-product form: the proposed serial number, the checks through the prompt script, the
// stored row, the unit options, the moves of Enter and Down arrow, and a failed write.
#include <QDate>
#include <QTest>

#include "products/catalogue.h"
#include "products/pmgg1.h"
#include "products_fixture.h"

namespace products_test {
namespace {

using products::Pmgg1;
using testing_support::whenShown;

// Shows the form without waiting for it to close, so a test can fill its boxes and call its click
// handlers directly. Box 0 holds the serial number, 1 to 4 item number, name, specification and
// unit, 5 and 6 price and remark, 7 the person and 8 the date.
class AddProduct : public CatalogueTest {
 protected:
  Pmgg1& open() {
    Pmgg1& f = ui::form<Pmgg1>();
    f.show();
    return f;
  }
  static QString box(int n) { return Pmgg1::box(n); }
  void fill(Pmgg1& f, const QStringList& boxes1to7) {
    // A list shorter than seven empties the remaining boxes, because value() returns an empty text
    // past the end. Boxes 0 and 8 keep what the form put there.
    for (int n = 1; n <= 7; ++n) f.setText(box(n), boxes1to7.value(n - 1));
  }
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
};

TEST_F(AddProduct, ProposesTheLastRowsNumberPlusOneAndFillsThePersonAndDate) {
  add({"12", "A01", "铜线", "2.5", "米", "3", "暂无", "", "", "TX"});
  setContact("张三");
  Pmgg1& f = open();
  EXPECT_EQ(f.text(box(0)), "13");
  // Text3 shows the last stored number itself, while box 0 holds the one after it.
  EXPECT_EQ(f.text("Text3"), "12");
  EXPECT_EQ(f.text(box(7)), "张三");
  EXPECT_EQ(f.text(box(8)), today);
  EXPECT_EQ(f.focusedName(), box(1));  // activation
}

TEST_F(AddProduct, ALastNumberThatIsNoNumberOrAnEmptyCatalogueGivesOne) {
  {
    Pmgg1& f = open();
    EXPECT_EQ(f.text(box(0)), "1");
    // The form has to go before the rows are added, so that the second open() starts afresh and
    // works out its number from the new last row.
    f.unload();
    testing_support::settle();
  }
  // "A7" comes after "12" in rowid order, so it alone decides: the proposal is 1, not 13.
  add({"12", "", "", "", "", "", "", "", "", ""});
  add({"A7", "", "", "", "", "", "", "", "", ""});
  EXPECT_EQ(open().text(box(0)), "1");
}

TEST_F(AddProduct, SaveStoresTheRowByPositionAndClearsForTheNextProduct) {
  add({"12", "X", "旧", "1", "个", "1", "", "", "", "J"});
  setContact("张三");
  Pmgg1& f = open();
  // Price and remark are left empty here and are stored as 暂无, as the first row read back shows.
  fill(f, {"A01", "铜线", "2.5mm", "米", "", "", "张三"});
  f.Command1_Click();
  fill(f, {"A01", "铜线", "4mm", "米", " 3.5", "红色", ""});  // the same item number again
  f.Command1_Click();
  // Boxes of blanks are filled: they pass the checks and are stored as typed.
  fill(f, {"  ", "铜线", " \t", "米", "   ", " ", ""});
  f.setText(box(7), "");
  f.Command1_Click();

  auto r = rows();
  ASSERT_EQ(r.size(), 4u);
  // The form supplies what was not typed: the initials TX from the name, and the ten spare texts
  // in the last columns.
  EXPECT_EQ(r[1], (QStringList{"13",     "A01",    "铜线",   "2.5mm",  "米",     "暂无",   "暂无",
                               "张三",   today,    "TX",     "备注一", "备注二", "备注三", "备注四",
                               "备注五", "备注六", "备注七", "备注八", "备注九", "备注十"}));
  // An empty person does not stop the save but is stored as NULL. The blank before 3.5 survives,
  // since this form does not trim.
  EXPECT_EQ(r[2].mid(0, 10),
            (QStringList{"14", "A01", "铜线", "4mm", "米", " 3.5", "红色", "<null>", today, "TX"}));
  EXPECT_EQ(r[3].mid(0, 7), (QStringList{"15", "  ", "铜线", " \t", "米", "   ", " "}));
  // Boxes 1 to 6 are emptied, the number advances, person and date stay, focus on the item.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(f.text(box(n)), "") << n;
  // Three saves used 13, 14 and 15.
  EXPECT_EQ(f.text(box(0)), "16");
  EXPECT_EQ(f.text(box(8)), today);
  EXPECT_EQ(f.focusedName(), box(1));
}

TEST_F(AddProduct, EachCheckTellsItsMessageAndPutsTheFocusIntoItsBox) {
  struct Case {
    QStringList boxes;  // 1 to 7
    const char* message;
    const char* title;
    int focus;
  };
  // The checks run in box order and stop at the first failure: the first case lacks both item
  // number and name, yet only the item number is asked for.
  const Case cases[] = {
      {{"", "", "2.5", "米", "", "", "张三"}, "请输入货号", "内件名称添加", 1},
      {{"A01", "", "2.5", "米", "", "", "张三"}, "请输入品名", "内件名称添加", 2},
      {{"A01", "铜线", "", "米", "", "", "张三"}, "请输入规格", "规格添加", 3},
      {{"A01", "铜线", "2.5", "", "", "", "张三"}, "请输入单位", "内件名称添加", 4},
  };
  Pmgg1& f = open();
  for (const Case& c : cases) {
    // A new script for each case, so that asked holds only the prompts of this one click.
    ui::ScriptedPrompts script;
    fill(f, c.boxes);
    // Starts from a box that none of the cases expects, so the focus seen afterwards must have
    // been moved by the check.
    f.focus(box(7));
    f.Command1_Click();
    ASSERT_EQ(script.asked.size(), 1u) << c.message;
    EXPECT_EQ(script.asked[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(script.asked[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(script.asked[0].icon, ui::Icon::Information);
    EXPECT_EQ(script.asked[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(f.focusedName(), box(c.focus)) << c.message;
    EXPECT_EQ(f.text(box(5)), "");  // price and remark are not yet replaced
    EXPECT_EQ(f.text(box(6)), "");
    // A refused save uses up no serial number.
    EXPECT_EQ(f.text(box(0)), "1");
  }
  EXPECT_TRUE(rows().empty());
}

TEST_F(AddProduct, UnitOptionsWriteTheirUnitEvenOverATypedOne) {
  Pmgg1& f = open();
  const std::pair<const char*, const char*> units[] = {
      {"Option1", "个"}, {"Option2", "只"},   {"Option3", "克"}, {"Option4", "件"},
      {"Option5", "米"}, {"Option6", "千克"}, {"Option7", "片"}, {"Option8", "台"}};
  for (const auto& [option, unit] : units) {
    f.setText(box(4), "箱");
    QTest::mouseClick(f.control(option), Qt::LeftButton);
    EXPECT_EQ(f.text(box(4)), QString::fromUtf8(unit)) << option;
  }
  // The second row runs 克, 千克, 米 below the first.
  const QPoint g = f.control("Option3")->pos(), kg = f.control("Option6")->pos(),
               m = f.control("Option5")->pos();
  // Compared by position because the order on the form differs from the option numbers: 3, 6, 5
  // from left to right.
  EXPECT_GT(g.y(), f.control("Option1")->pos().y());
  EXPECT_EQ(kg.y(), g.y());
  EXPECT_EQ(m.y(), g.y());
  EXPECT_LT(g.x(), kg.x());
  EXPECT_LT(kg.x(), m.x());
  // Option8 is still chosen from the end of the loop, so this click does not change its state. The
  // unit must therefore be written on every click, not only when the choice changes.
  f.setText(box(4), "箱");  // the option already chosen, clicked again
  QTest::mouseClick(f.control("Option8"), Qt::LeftButton);
  EXPECT_EQ(f.text(box(4)), "台");
}

TEST_F(AddProduct, EnterFollowsTheIndexesToSaveAndDownGoesBack) {
  Pmgg1& f = open();
  f.focus(box(0));
  // Nine presses: each of boxes 0 to 7 passes the focus to the next index, and box 8 passes it to
  // the save button.
  for (int n = 0; n <= 8; ++n) {
    ASSERT_EQ(f.focusedName(), box(n));
    QTest::keyClick(f.control(box(n)), Qt::Key_Return);
  }
  EXPECT_EQ(f.focusedName(), "Command1");
  EXPECT_TRUE(rows().empty());  // reaching the button presses nothing

  f.focus(box(1));
  QTest::keyClick(f.control(box(1)), Qt::Key_Down);
  EXPECT_EQ(f.focusedName(), box(0));
  // Box 0 has nothing before it, so Down leaves the focus there.
  QTest::keyClick(f.control(box(0)), Qt::Key_Down);
  EXPECT_EQ(f.focusedName(), box(0));
  f.focus(box(8));
  // Down does not lead back out of the date box either, unlike from boxes 1 and 5.
  QTest::keyClick(f.control(box(8)), Qt::Key_Down);
  EXPECT_EQ(f.focusedName(), box(8));
  f.focus(box(5));
  QTest::keyClick(f.control(box(5)), Qt::Key_Down);
  EXPECT_EQ(f.focusedName(), box(4));
}

TEST_F(AddProduct, AFailedWriteIsToldAndKeepsTheProduct) {
  Pmgg1& f = open();
  // The table is renamed only after the form has opened and read its number, so the first thing to
  // fail is the insert in Command1_Click.
  db_->exec("alter table pmgg rename to pmgg_old");
  ui::ScriptedPrompts script;
  fill(f, {"A01", "铜线", "2.5", "米", "3", "", "张三"});
  f.Command1_Click();
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].icon, ui::Icon::Critical);
  EXPECT_EQ(script.asked[0].title, "品名规格添加");
  // The boxes are cleared and the number advanced only after a successful write, so the user can
  // try again without retyping.
  EXPECT_EQ(f.text(box(1)), "A01");
  EXPECT_EQ(f.text(box(0)), "1");
}

// The main window's launcher opens the form by its name; Exit closes it without saving.
TEST_F(AddProduct, OpensFromTheLauncherAndExitsWithoutSaving) {
  bool shown = false;
  // Set up before open(), because open() comes back only once the form has closed; the callback
  // does the work of the user and ends with Exit.
  whenShown<Pmgg1>([&](Pmgg1& f) {
    shown = true;
    EXPECT_EQ(f.focusedName(), box(1));
    f.setText(box(1), "A01");
    f.Command2_Click();
  });
  EXPECT_TRUE(ui::FormRegistry::open("pmgg1", true));
  EXPECT_TRUE(shown);
  // Exit unloads the form rather than just hiding it, so the typed A01 does not linger for the
  // next opening.
  EXPECT_FALSE(ui::isLoaded<Pmgg1>());
  EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace products_test
