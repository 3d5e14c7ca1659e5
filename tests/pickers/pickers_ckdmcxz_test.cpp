// The stock item picker: its list and search over kcb, and its key protocol, with the delivery
// note of format two as the calling form and a stand-in for the stock-out query.
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "notes/note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "platform/ui/controls.h"

using namespace note_testing;
using notes::Stjyx2;
using pickers::StockItemPicker;
using testing_support::whenShown;

namespace {

// Stands in for the stock-out query, whose product filter the picker fills.
class QueryStandIn : public ui::Form {
 public:
  QueryStandIn() {
    setObjectName("ckcx");
    build({ui::ControlRow(ui::Kind::TextBox, "Text2", "", 100, 100, 1500, 375),
           ui::ControlRow(ui::Kind::TextBox, "Text5", "", 100, 600, 1500, 375),
           ui::ControlRow(ui::Kind::Button, "Command1", "查询(&F)", 100, 1100, 1200, 375),
           ui::ControlRow(ui::Kind::Button, "Command3", "选择名称", 1500, 1100, 1200, 375)});
    onClick("Command3", [] { pickers::pickStockItem("出库单选择名称"); });
  }
};

class PickerTest : public NoteFormTest {
 protected:
  Stjyx2& note() { return shown<Stjyx2>(); }
};

TEST_F(PickerTest, EachKeyFillsItsLineOnly) {
  Stjyx2& f = note();
  f.setText("Text16", "7");  // a quantity typed before the pick stays
  pickInto(f, "Command3", "A01");
  const std::pair<const char*, const char*> line2[] = {
      {"Text14", "A01"},  {"Text15", "螺丝M6"}, {"Text100", "个"},
      {"Text17", "0.5"},  {"Text39", "螺丝"},   {"Text40", "M6"},
      {"Text19", "常用"}, {"Text16", "7"},      {"Text18", "3.5"}};
  for (auto [box, value] : line2) EXPECT_EQ(f.text(box), QString::fromUtf8(value)) << box;
  EXPECT_EQ(f.text("Text58"), "100");  // the first inventory row's, from loading: line 2 leaves it
  EXPECT_EQ(f.text("Text6"), "");
  EXPECT_EQ(f.focusedName(), "Text16");
  EXPECT_FALSE(ui::form<StockItemPicker>().isVisible());

  // Line 1 also takes the stock; an item without specification gives the name alone.
  pickInto(f, "Command1", "C3");
  EXPECT_EQ(f.text("Text8"), "胶带");
  EXPECT_EQ(f.text("Text58"), "10");
  EXPECT_EQ(f.focusedName(), "Text9");

  // A second pick replaces the line's product and keeps its quantity.
  pickInto(f, "Command3", "B7");
  EXPECT_EQ(f.text("Text15"), "垫片Φ8");
  EXPECT_EQ(f.text("Text19"), "薄");
  EXPECT_EQ(f.text("Text16"), "7");
  EXPECT_EQ(f.text("Text18"), "0.7");
}

TEST_F(PickerTest, WhatIsTypedIntoThePickerIsWhatItHandsOver) {
  Stjyx2& f = note();
  whenShown<StockItemPicker>([](StockItemPicker& p) {
    chooseItem(p, "A02");
    p.setText("Text7", "M8");
    p.setText("Text8", "999");
    click(p, "Command1");
  });
  click(f, "Command1");
  EXPECT_EQ(f.text("Text8"), "螺母M8");
  EXPECT_EQ(f.text("Text38"), "M8");
  EXPECT_EQ(f.text("Text58"), "999");
  EXPECT_EQ(scalar("select gg from kcb where hh = 'A02'"), "M6");
}

TEST_F(PickerTest, AKeyNoRowNamesDoesNothing) {
  StockItemPicker& p = ui::form<StockItemPicker>();
  EXPECT_EQ(p.text("Label1"), "Label1");
  Stjyx2& f = note();
  p.show();
  click(p, "Command1");
  EXPECT_TRUE(p.isVisible());
  p.setKey("送货单26");
  click(p, "Command1");
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(f.text("Text6"), "");
}

TEST_F(PickerTest, TheKeyTableCoversEveryCaller) {
  const pickers::PickerConfig c = StockItemPicker::configuration();
  QStringList keys;
  for (const pickers::KeyAction& a : c.keys) keys << a.key;
  for (const char* stem : {"出库单", "送货单2", "仓库盘亏"}) {
    for (int k = 1; k <= 5; ++k)
      EXPECT_TRUE(keys.contains(QString::fromUtf8(stem) + QString::number(k)));
  }
  EXPECT_TRUE(keys.contains("出库单选择名称"));
  EXPECT_EQ(keys.size(), 16);
  EXPECT_EQ(keys.removeDuplicates(), 0);
}

TEST_F(PickerTest, TheStockOutQueryGetsTheProductNameOnly) {
  QueryStandIn& q = shown<QueryStandIn>();
  pickInto(q, "Command3", "B7");
  EXPECT_EQ(q.text("Text2"), "垫片");
  EXPECT_EQ(q.text("Text5"), "");
  EXPECT_EQ(q.focusedName(), "Command1");
}

TEST_F(PickerTest, SearchByInitialsAndRefresh) {
  Stjyx2& f = note();
  whenShown<StockItemPicker>([this](StockItemPicker& p) {
    EXPECT_EQ(p.windowTitle(), "云杉账本 名称选择");
    EXPECT_EQ(p.text("Label1"), "送货单21");
    EXPECT_EQ(p.text("Text1"), "A01");  // the first row when it opens
    // Empty box: the prompt.
    click(p, "Command2");
    EXPECT_EQ(prompts_.lastMessage().text, "请输入品名规格的简码，如青禾软件输入qhrj");
    // Lower case finds the stored capitals; the first match becomes current.
    p.setText("Text5", "dp");
    click(p, "Command2");
    EXPECT_EQ(p.text("Text1"), "B7");
    EXPECT_EQ(p.list().recordCount(), 1);
    // No match, Yes: the list is whole again, the boxes keep the record shown before.
    p.setText("Text5", "l'x");
    prompts_.answer(ui::Answer::Yes);
    click(p, "Command2");
    EXPECT_EQ(prompts_.lastMessage().text, "没有查询到客户，是否重新查询？");
    EXPECT_EQ(p.text("Text5"), "");
    EXPECT_EQ(p.text("Text1"), "B7");
    EXPECT_EQ(p.list().recordCount(), 6);
    // No match, No: the first row.
    p.setText("Text5", "zz");
    prompts_.answer(ui::Answer::No);
    click(p, "Command2");
    EXPECT_EQ(p.text("Text1"), "A01");
    // A search that matches, then refresh.
    p.setText("Text5", "l");
    click(p, "Command2");
    EXPECT_EQ(p.list().recordCount(), 2);  // LS, LM
    click(p, "Command3");
    EXPECT_EQ(p.text("Text5"), "");
    EXPECT_EQ(p.list().recordCount(), 6);
    chooseItem(p, "12");
    click(p, "Command1");
  });
  click(f, "Command1");
  EXPECT_EQ(f.text("Text6"), "12");
}

TEST_F(PickerTest, ThePickerKeepsItsListUntilClosed) {
  Stjyx2& f = note();
  whenShown<StockItemPicker>([](StockItemPicker& p) {
    p.setText("Text5", "ls");
    click(p, "Command2");
    click(p, "Command1");
  });
  click(f, "Command1");
  StockItemPicker* first = &ui::form<StockItemPicker>();
  whenShown<StockItemPicker>([first](StockItemPicker& p) {
    EXPECT_EQ(&p, first);  // hidden, not unloaded
    EXPECT_EQ(p.text("Text5"), "ls");
    EXPECT_EQ(p.text("Label1"), "送货单25");
    p.close();  // the close box discards it and writes nothing
  });
  click(f, "Command15");
  EXPECT_EQ(f.text("Text78"), "");
  EXPECT_FALSE(ui::isLoaded<StockItemPicker>());
  testing_support::settle();
  whenShown<StockItemPicker>([](StockItemPicker& p) {
    EXPECT_EQ(p.text("Text5"), "");
    EXPECT_EQ(p.list().recordCount(), 6);
    p.close();
  });
  click(f, "Command1");
}

// The grid's quantity column for an item number, as the grid shows it.
QString gridStock(StockItemPicker& p, const QString& hh) {
  QAbstractItemModel* m = p.ctl<QTableView>("DataGrid1")->model();
  for (int row = 0; row < m->rowCount(); ++row)
    if (m->index(row, 0).data().toString() == hh) return m->index(row, 5).data().toString();
  return "(not listed)";
}

TEST_F(PickerTest, ShownAgainItShowsTheStockAsItIsNowInGridAndBoxes) {
  Stjyx2& f = note();
  whenShown<StockItemPicker>([](StockItemPicker& p) {
    chooseItem(p, "A01");
    EXPECT_EQ(p.text("Text8"), "100");
    EXPECT_EQ(gridStock(p, "A01"), "100");
    click(p, "Command1");
  });
  click(f, "Command1");
  f.setText("Text9", "3");
  click(f, "Option3");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  ASSERT_EQ(scalar("select sl from kcb where hh = 'A01'"), "97");

  whenShown<StockItemPicker>([](StockItemPicker& p) {
    EXPECT_EQ(p.text("Text1"), "A01");  // the same record, read again
    EXPECT_EQ(p.text("Text8"), "97");
    EXPECT_EQ(gridStock(p, "A01"), "97");
    p.setText("Text7", "M8");  // typed: survives the next showing
    click(p, "Command1");
  });
  click(f, "Command1");
  db_->exec("update kcb set sl = '90', gg = 'M10' where hh = 'A01'");
  whenShown<StockItemPicker>([](StockItemPicker& p) {
    EXPECT_EQ(p.text("Text8"), "90");
    EXPECT_EQ(gridStock(p, "A01"), "90");
    EXPECT_EQ(p.text("Text7"), "M8");
    p.close();
  });
  click(f, "Command1");
}

TEST_F(PickerTest, AnEmptyInventoryOffersNothingToConfirm) {
  db_->exec("delete from kcb");
  Stjyx2& f = note();
  f.setText("Text6", "typed");
  whenShown<StockItemPicker>([](StockItemPicker& p) {
    EXPECT_EQ(p.text("Text1"), "");
    click(p, "Command1");
    EXPECT_TRUE(p.isVisible());
    p.close();
  });
  click(f, "Command1");
  EXPECT_EQ(f.text("Text6"), "typed");
}

// Input as the window system delivers it: through the window, not to the widget directly.
void clickOn(ui::Form& form, QWidget* target, QPoint at) {
  ASSERT_NE(form.windowHandle(), nullptr) << form.objectName().toStdString() << " has no window";
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, target->mapTo(&form, at));
}
void clickOn(ui::Form& form, const QString& name) {
  QWidget* w = form.control(name);
  ASSERT_NE(w, nullptr) << name.toStdString();
  clickOn(form, w, w->rect().center());
}
// Clicks the picker grid's row of this item number.
void clickRow(StockItemPicker& p, const QString& hh) {
  auto* grid = p.ctl<QTableView>("DataGrid1");
  QAbstractItemModel* m = grid->model();
  for (int row = 0; row < m->rowCount(); ++row) {
    if (m->index(row, 0).data().toString() != hh) continue;
    const QModelIndex cell = m->index(row, 1);
    grid->scrollTo(cell);
    clickOn(p, grid->viewport(), grid->visualRect(cell).center());
    return;
  }
  ADD_FAILURE() << hh.toStdString() << " is not listed";
}

// A line's picker opened again after it went every way a user sends it away: confirmed with
// 确认选择(Q), Escape pressed (which leaves it open: the picker has no cancel button), closed by
// its window's close box. The note is modal, as the main window opens it; clicks and keys go
// through the windows, as the window system hands them over, and each window is active (on X:
// holds the input focus) when it is clicked. On the X platform the picker comes back in the
// window it kept, and the program goes on.
TEST_F(PickerTest, APickerOpensAgainAfterEachWayItWentAway) {
  struct Round {
    const char* how;
    const char* button;  // the line's picker button
    const char* hh;      // the item clicked in the grid; none: the close box
    const char* nameBox;  // where the pick lands
    const char* name;
  };
  const Round rounds[] = {
      {"confirmed", "Command1", "A01", "Text8", "螺丝M6"},
      {"confirmed again", "Command3", "B7", "Text15", "垫片Φ8"},
      {"Escape, then confirmed", "Command6", "A02", "Text22", "螺母M6"},
      {"closed by its close box", "Command9", nullptr, "Text70", ""},
      {"opened after the close box", "Command9", "C3", "Text70", "胶带"},
  };
  const auto run = [&](Stjyx2& f) {
    StockItemPicker* kept = nullptr;
    for (const Round& r : rounds) {
      SCOPED_TRACE(r.how);
      bool shown = false;
      whenShown<StockItemPicker>([&](StockItemPicker& p) {
        shown = true;
        if (kept && r.hh) {
          EXPECT_EQ(&p, kept) << "a picker sent away by a pick is kept, not made anew";
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p)) << "the picker is not the active window";
        if (!r.hh) {
          p.windowHandle()->close();  // as the window manager's close box asks
          return;
        }
        if (QString(r.how).startsWith("Escape")) {
          QTest::keyClick(p.windowHandle(), Qt::Key_Escape);
          EXPECT_TRUE(p.isVisible());
        }
        clickRow(p, r.hh);
        EXPECT_EQ(p.text("Text1"), r.hh);
        clickOn(p, "Command1");  // 确认选择(Q)
      });
      ASSERT_TRUE(QTest::qWaitForWindowActive(&f)) << "the note is not the active window";
      clickOn(f, r.button);
      ASSERT_TRUE(shown) << "the picker did not open";
      EXPECT_EQ(f.text(r.nameBox), QString::fromUtf8(r.name));
      if (r.hh) {
        ASSERT_TRUE(ui::isLoaded<StockItemPicker>());
        kept = &ui::form<StockItemPicker>();
        EXPECT_FALSE(kept->isVisible());
      } else {
        EXPECT_FALSE(ui::isLoaded<StockItemPicker>());
        testing_support::settle();
        kept = nullptr;
      }
    }
  };
  bool ran = false;
  whenShown<Stjyx2>([&](Stjyx2& f) {
    ran = true;
    run(f);
    f.unload();
  });
  ui::form<Stjyx2>().showModal();
  EXPECT_TRUE(ran);
}

}  // namespace
