// The catalogue picker: its list, search and shown product, the key table (complete, one action
// per key), and what a confirmation writes into a stand-in for each kind of calling form.
#include <QSet>
#include <QTableView>
#include <QTest>

#include "platform/db/datasource.h"
#include "pickers/pmggxz.h"
#include "products/products_fixture.h"

namespace products_test {
namespace {

using pickers::Pmggxz;
using testing_support::whenShown;

// A calling form as the picker sees it: a loaded form of the program with the boxes a key names.
class StandIn : public ui::Form {
 public:
  StandIn(const QString& formName, const QStringList& boxes) {
    setObjectName(formName);
    std::vector<ui::Control> t;
    auto add = [&](const QString& name, ui::Kind kind) {
      ui::Control c;
      c.name = name;
      c.kind = kind;
      c.top = int(t.size()) * 300;
      c.width = 1500;
      c.height = 300;
      t.push_back(c);
    };
    for (const QString& b : boxes) add(b, ui::Kind::TextBox);
    add("Command1", ui::Kind::Button);  // the line button that opened the picker
    build(t);
  }
};

// Every box the keys of a form name, plus the quantity and remark boxes of the note lines.
QStringList boxesOf(const QString& form) {
  QStringList boxes{"Text9",  "Text16", "Text23", "Text71", "Text80",
                    "Text12", "Text19", "Text27", "Text76", "Text83"};
  for (const pickers::KeyAction& a : pickers::catalogueKeys()) {
    if (a.form != form) continue;
    for (const pickers::KeyTarget& t : a.targets) boxes << t.box;
    if (!a.focus.isEmpty()) boxes << a.focus;
  }
  boxes.removeDuplicates();
  return boxes;
}

class CataloguePicker : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    addThree();
    add({"4", "D1", "垫片", "", "片", "暂无", "暂无", "赵六", "2024-04-08", "DP"});
  }
  void TearDown() override {
    callers_.clear();
    CatalogueTest::TearDown();
  }
  Pmggxz& picker() {
    Pmggxz& p = ui::form<Pmggxz>();
    p.show();
    return p;
  }
  StandIn& caller(const QString& form) {
    callers_.push_back(std::make_unique<StandIn>(form, boxesOf(form)));
    callers_.back()->show();
    return *callers_.back();
  }
  static QTableView* grid(Pmggxz& p) { return p.ctl<QTableView>("DataGrid1"); }
  static void clickRow(Pmggxz& p, int row) {
    QTableView* g = grid(p);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualRect(g->model()->index(row, 0)).center());
  }
  // Chooses row `row` and confirms with `key`.
  static void pickRow(Pmggxz& p, int row, const QString& key) {
    clickRow(p, row);
    p.setKey(key);
    p.confirm();
  }
  std::vector<std::unique_ptr<StandIn>> callers_;
};

TEST_F(CataloguePicker, ListsTheCatalogueAndShowsTheFirstProduct) {
  Pmggxz& p = picker();
  EXPECT_EQ(p.windowTitle(), "选择内件名称");
  EXPECT_EQ(p.text("Label1"), "Label1");
  EXPECT_EQ(grid(p)->model()->rowCount(), 4);
  EXPECT_EQ(grid(p)->model()->columnCount(), 5);
  EXPECT_EQ(grid(p)->model()->headerData(4, Qt::Horizontal).toString(), "单价");
  const std::pair<const char*, const char*> boxes[] = {
      {"Text1", "A01"}, {"Text2", "铜线"}, {"Text7", "2.5"}, {"Text3", "米"},
      {"Text4", "3"},   {"Text6", "暂无"}, {"Text8", "TX"}};
  for (const auto& [box, value] : boxes) EXPECT_EQ(p.text(box), QString::fromUtf8(value)) << box;
  EXPECT_FALSE(p.control("Text8")->isVisible());
  clickRow(p, 1);
  EXPECT_EQ(p.text("Text2"), "螺丝钉");
  EXPECT_EQ(p.text("Text8"), "LSD");
}

TEST_F(CataloguePicker, SearchesByInitialsLikeTheOtherLists) {
  Pmggxz& p = picker();
  ui::ScriptedPrompts script;
  p.search();  // empty box
  EXPECT_EQ(script.lastMessage().text, "请输入品名规格的简码，如青禾软件输入qhrj");
  EXPECT_EQ(script.lastMessage().title, "信息提示");
  EXPECT_EQ(p.focusedName(), "Text5");

  p.setText("Text5", "ls");
  p.search();
  EXPECT_EQ(grid(p)->model()->rowCount(), 2);
  EXPECT_EQ(p.text("Text1"), "B7");

  p.setText("Text5", "  ");  // blanks only: every product
  p.search();
  EXPECT_EQ(grid(p)->model()->rowCount(), 4);
  EXPECT_EQ(p.text("Text1"), "A01");

  // "%" and "_" are wildcards of the pattern; letters match in either case.
  const std::pair<const char*, int> patterns[] = {{"%", 4}, {"l_d", 1}, {"Ls", 2}, {"t%", 1}};
  for (const auto& [typed, count] : patterns) {
    p.setText("Text5", typed);
    p.search();
    EXPECT_EQ(grid(p)->model()->rowCount(), count) << typed;
  }
  p.refresh();

  clickRow(p, 2);
  script.clear();
  p.setText("Text5", "'x");  // no match; Yes keeps the shown product, the list is whole again
  script.answer(ui::Answer::Yes);
  p.search();
  EXPECT_EQ(script.lastMessage().text, "没有查询到客户，是否重新查询？");
  EXPECT_EQ(script.lastMessage().title, "客户查询");
  EXPECT_EQ(grid(p)->model()->rowCount(), 4);
  EXPECT_EQ(p.text("Text5"), "");
  EXPECT_EQ(p.text("Text1"), "C3");
  EXPECT_EQ(p.text("Text8"), "LS");

  p.setText("Text5", "q");
  script.answer(ui::Answer::No);
  p.search();
  EXPECT_EQ(p.text("Text1"), "A01");
}

TEST_F(CataloguePicker, AProductAddedMeanwhileShowsAfterTheRefresh) {
  Pmggxz& p = picker();
  add({"5", "E1", "扳手", "大", "把", "9", "暂无", "赵六", "2024-05-01", "BS"});
  EXPECT_EQ(grid(p)->model()->rowCount(), 4);
  p.setText("Text5", "dp");
  p.refresh();
  EXPECT_EQ(p.text("Text5"), "");
  EXPECT_EQ(grid(p)->model()->rowCount(), 5);
}

TEST_F(CataloguePicker, TheKeyTableHoldsEveryKeyOnceAndNoOther) {
  QStringList expected;
  for (int i = 1; i <= 5; ++i) expected << QStringLiteral("入库单打印二%1").arg(i);
  for (int i = 1; i <= 5; ++i) expected << QStringLiteral("仓库盘盈%1").arg(i);
  for (int i = 1; i <= 9; ++i) expected << QStringLiteral("货单格式二%1").arg(i);
  expected << "货单格式二十";
  for (int i = 1; i <= 5; ++i) expected << QStringLiteral("货单格式套打%1").arg(i);
  expected << "货单查询与统计选择名称"
           << "库存查询";

  QStringList keys;
  for (const pickers::KeyAction& a : pickers::catalogueKeys()) {
    keys << a.key;
    QSet<QString> boxes;
    for (const pickers::KeyTarget& t : a.targets) boxes.insert(t.box);
    EXPECT_EQ(boxes.size(), qsizetype(a.targets.size())) << a.key.toStdString();  // no box twice
    // Only the stock-in note and the stocktaking gain note move the focus.
    EXPECT_EQ(!a.focus.isEmpty(), a.form == "rkddy2" || a.form == "ckpy") << a.key.toStdString();
  }
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(Pmggxz::configuration().keys.size(), expected.size());
}

// One row per kind of calling form: what the pick writes, what it leaves, where the focus goes.
TEST_F(CataloguePicker, AConfirmationFillsTheLineItsKeyNames) {
  struct Case {
    const char* key;
    const char* form;
    std::vector<std::pair<const char*, const char*>> written;  // box, text
    QStringList kept;                                          // boxes that keep their text
    const char* focus;                                         // "" : not moved
  };
  const Case cases[] = {
      {"入库单打印二4",
       "rkddy2",
       {{"Text31", "B7"},
        {"Text70", "螺丝钉M4"},
        {"Text102", "个"},
        {"Text72", "0.1"},
        {"Text44", "螺丝钉"},
        {"Text45", "M4"},
        {"Text77", "LSD"},
        {"Text76", "镀锌"}},
       {"Text71", "Text6"},
       "Text71"},
      {"仓库盘盈1",
       "ckpy",
       {{"Text6", "B7"},
        {"Text8", "螺丝钉M4"},
        {"Text67", "个"},
        {"Text10", "0.1"},
        {"Text37", "螺丝钉"},
        {"Text38", "M4"},
        {"Text62", "LSD"}},
       {"Text9", "Text12"},
       "Text9"},
      {"货单格式二4",
       "rkddy",
       {{"Text31", "B7"},
        {"Text70", "螺丝钉M4"},
        {"Text112", "螺丝钉"},
        {"Text113", "M4"},
        {"Text102", "个"},
        {"Text72", "0.1"},
        {"Text76", "镀锌"}},
       {"Text6"},
       ""},
      {"货单格式二十",
       "rkddy",
       {{"Text92", "B7"},
        {"Text93", "螺丝钉M4"},
        {"Text126", "螺丝钉"},
        {"Text127", "M4"},
        {"Text94", "个"},
        {"Text96", "0.1"}},
       {"Text12", "Text76"},
       ""},
      {"货单格式套打4",
       "stjyx6",
       {{"Text31", "B7"},
        {"Text70", "螺丝钉M4"},
        {"Text113", "螺丝钉"},
        {"Text116", "M4"},
        {"Text102", "个"},
        {"Text72", "0.1"}},
       {"Text71"},
       ""},
      {"库存查询", "kccx", {{"Text2", "螺丝钉"}}, {}, ""},
      {"货单查询与统计选择名称", "rkcx", {{"Text2", "螺丝钉"}}, {}, ""},
  };
  for (const Case& c : cases) {
    StandIn& form = caller(c.form);
    for (const QString& box : boxesOf(c.form)) form.setText(box, "原有");
    form.focus("Command1");
    Pmggxz& p = picker();
    pickRow(p, 1, QString::fromUtf8(c.key));
    EXPECT_FALSE(p.isVisible()) << c.key;
    QSet<QString> written;
    for (const auto& [box, value] : c.written) {
      EXPECT_EQ(form.text(box), QString::fromUtf8(value)) << c.key << " " << box;
      written.insert(box);
    }
    // Every other box of the form keeps its text: the row names no more than listed here.
    for (const QString& box : boxesOf(c.form)) {
      if (!written.contains(box)) {
        EXPECT_EQ(form.text(box), "原有") << c.key << " " << box.toStdString();
      }
    }
    for (const QString& box : c.kept) EXPECT_EQ(form.text(box), "原有") << c.key;
    EXPECT_EQ(form.focusedName(), *c.focus ? QString::fromLatin1(c.focus) : QString("Command1"))
        << c.key;
    callers_.clear();
  }
}

TEST_F(CataloguePicker, ValuesAreCopiedAsTheBoxesHoldThem) {
  StandIn& form = caller("rkddy2");
  Pmggxz& p = picker();
  clickRow(p, 3);  // 垫片: no specification, "暂无" price and remark
  p.setKey("入库单打印二2");
  p.confirm();
  EXPECT_EQ(form.text("Text15"), "垫片");
  EXPECT_EQ(form.text("Text17"), "暂无");
  EXPECT_EQ(form.text("Text19"), "暂无");
  p.show();
  clickRow(p, 0);
  p.setText("Text7", "6mm²");  // a specification typed into the picker
  p.setKey("入库单打印二2");
  p.confirm();
  EXPECT_EQ(form.text("Text15"), "铜线6mm²");
  EXPECT_EQ(form.text("Text40"), "6mm²");
  EXPECT_EQ(rows()[0][3], "2.5");  // the catalogue keeps its own
}

TEST_F(CataloguePicker, AKeyNoRowNamesWritesNothingAndStaysOpen) {
  StandIn& form = caller("rkddy2");
  form.setText("Text6", "原有");
  Pmggxz& p = picker();
  for (const char* key : {"Label1", "入库单打印二6", "货单格式二10", "库存查询 ", "送货单21"}) {
    p.setKey(QString::fromUtf8(key));
    p.confirm();
    EXPECT_TRUE(p.isVisible()) << key;
  }
  EXPECT_EQ(form.text("Text6"), "原有");
}

// The whole road: the caller opens the picker modally with its key, the user chooses and
// confirms, the caller goes on after the pick with the line filled; the picker keeps its
// list and search for the next use, and comes back fresh after its close box.
TEST_F(CataloguePicker, ModalPickFromACallerKeepsThePickerForTheNextUse) {
  StandIn& form = caller("rkddy2");
  whenShown<Pmggxz>([](Pmggxz& p) {
    EXPECT_EQ(p.text("Label1"), "入库单打印二1");
    p.setText("Text5", "ls");
    p.search();
    QTest::mouseClick(p.control("Command1"), Qt::LeftButton);
  });
  pickers::pickProduct("入库单打印二1");  // returns after the pick
  EXPECT_EQ(form.text("Text6"), "B7");
  EXPECT_EQ(form.focusedName(), "Text9");

  whenShown<Pmggxz>([](Pmggxz& p) {
    EXPECT_EQ(p.text("Text5"), "ls");  // as left
    EXPECT_EQ(grid(p)->model()->rowCount(), 2);
    EXPECT_EQ(p.text("Label1"), "入库单打印二3");
    p.close();  // the close box: nothing written, the picker discarded
  });
  pickers::pickProduct("入库单打印二3");
  EXPECT_EQ(form.text("Text21"), "");
  testing_support::settle();
  EXPECT_FALSE(ui::isLoaded<Pmggxz>());
  Pmggxz& fresh = picker();
  EXPECT_EQ(fresh.text("Text5"), "");
  EXPECT_EQ(grid(fresh)->model()->rowCount(), 4);
}

TEST_F(CataloguePicker, AnEmptyCatalogueOpensAndConfirmsNothing) {
  db_->exec("delete from pmgg");
  StandIn& form = caller("kccx");
  form.setText("Text2", "原有");
  Pmggxz& p = picker();
  EXPECT_EQ(grid(p)->model()->rowCount(), 0);
  p.setKey("库存查询");
  p.confirm();
  EXPECT_EQ(form.text("Text2"), "原有");
}

}  // namespace
}  // namespace products_test
