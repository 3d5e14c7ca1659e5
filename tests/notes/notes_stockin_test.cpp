// The stock-in note and the stocktaking gain note, driven as a user drives them: lines through the
// catalogue picker, the print command with its checks and questions, the inventory raised or an
// item added, the rows saved to rkb in one numbering, and the print settings of each.
#include <QDate>
#include <QLineEdit>
#include <functional>

#include "note_test_support.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy2.h"
#include "notes/stockin/stockin_lines.h"
#include "pickers/pmggxz.h"
#include "platform/ini/inifile.h"

using namespace note_testing;
using notes::Ckpy;
using notes::Rkddy2;
using testing_support::whenShown;

namespace {

// Read once at start-up and compared with the date a form shows, saves and prints when nobody
// types another one.
const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");
const QString kStockInTitle = "入       库       单";

// The values a row is expected to hold in its ten spare columns: the stem and a running number, so
// "by" gives by1 to by10 for rkb and "byzd" gives byzd1 to byzd10 for kcb.
QStringList spareColumns(const char* stem) {
  QStringList columns;
  for (int i = 1; i <= 10; ++i) columns << QString("%1%2").arg(stem).arg(i);
  return columns;
}

// The rkb row a line is saved as: the note's header, the line's columns, "入库" and the spares.
QStringList rkbRow(const QString& number, const QString& shown, const QString& customer,
                   const QString& date, const QStringList& line) {
  // Has to follow the column order of rkb, because savedRows reads with select * and the lists are
  // compared position by position: 11 header values, 8 of the line, 5 fixed ones and 10 spares
  // make 34.
  QStringList row{number, shown, customer, date, "dz", "shch", "fkfs", "lxr", "hthm", "shfs",
                  "lxdh"};
  row += line;
  row += QStringList{"cbj", "ys", "zk", "张三", "入库"};
  return row + spareColumns("by");
}

class StockInTest : public NoteFormTest {
 public:
  // Public because the case tables call it through a StockInTest&. A test body belongs to a class
  // derived from the fixture, and from there a protected member cannot be reached through a
  // reference to the base.
  template <class F>
  F& openForm() {
    return shown<F>();
  }

 protected:
  void SetUp() override {
    NoteFormTest::SetUp();
    // Makes every stored value equal quantity times price, so the sums and averages expected below
    // can be worked out by hand: A01 starts with 100 at 0.5, a value of 50.
    db_->exec("update kcb set je = val(sl) * val(dj)");
    addCatalogue();
    // Gives rkb one earlier note, 105, so the first note of each test is numbered 106.
    db_->exec("insert into rkb (shdxtbh, shdhm, khmc) values ('105', '105', '旧客户')");
  }

  // Line 1 typed by hand: a known item, 2 at 0.5.
  static void fillValidNote(ui::Form& f) { typeFirstLine(f); }
  void pick(ui::Form& f, const QString& button, const QString& hh) {
    pickInto<pickers::Pmggxz>(f, button, hh);
  }
  // The full contents of both tables in row order. The defaulted comparison goes through every
  // cell, so a row added, removed or altered in either table makes two snapshots differ.
  struct Snapshot {
    std::vector<QStringList> stock, notes;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return {rows("select * from kcb order by rowid"), rows("select * from rkb order by rowid")};
  }
  // Looks up by the system number, not by the number shown, which the user may overtype. Insertion
  // order is the order of the lines on the note.
  std::vector<QStringList> savedRows(const QString& number) {
    return rows("select * from rkb where shdxtbh = ? order by rowid", {number});
  }
  // The match is exact, so 12 and 012 are different items. An item without a row gives an empty
  // list, which is how the tests check that nothing was added.
  QStringList kcbRow(const QString& hh, const QString& columns = "sl, je, dj, rkrq, bz") {
    const std::vector<QStringList> found =
        rows("select " + columns + " from kcb where hh = ? order by rowid", {hh});
    return found.empty() ? QStringList() : found.front();
  }
};

// Each form of the two, opened beside (for the tables of cases over both).
struct FormCase {
  const char* name;
  // Returns the common base, so one test body can drive both forms.
  std::function<notes::NoteForm&(StockInTest&)> open;
};

// Follows one full note of five lines from the picker to the cleared form. The lines are chosen to
// differ: known items, a new one, a number with a leading zero and a price that is no number.
TEST_F(StockInTest, AStockInNoteRaisesTheStockAddsANewItemOnYesAndSavesItsRows) {
  Rkddy2& f = shown<Rkddy2>();
  EXPECT_EQ(f.windowTitle(), "入库单打印(1/3)");
  // Text2 holds the last number used and Text42 the next one. Text49, the number shown, starts out
  // equal to Text42.
  EXPECT_EQ(f.text("Text2"), "105");
  EXPECT_EQ(f.text("Text42"), "106");
  EXPECT_EQ(f.text("Text49"), "106");
  EXPECT_EQ(f.text("Text3"), "星河五金");
  EXPECT_EQ(f.text("Text25"), "青禾商贸");
  EXPECT_EQ(f.text("Text103"), "张三");
  EXPECT_EQ(f.text("Text32"), kToday);
  EXPECT_EQ(f.text("Text58"), "10");  // the stock and value of the inventory's last row
  EXPECT_EQ(f.text("Text63"), "45");

  // Searching by initials replaces the customer the form opened with. The saved rows must carry
  // the new one, and it stays in place for the next note.
  f.setText("Text29", "qs");
  click(f, "Command8");
  ASSERT_EQ(f.text("Text3"), "青山建材");
  // A01 and B7 known, N9 new, 012 known and not the item 12, C3 known at a price 暂无.
  const std::pair<const char*, const char*> entries[] = {
      {"A01", "10"}, {"N9", "4"}, {"B7", "5"}, {"012", "2"}, {"C3", "3"}};
  for (int k = 1; k <= 5; ++k) {
    // Lines are counted from 1 on the form and from 0 in the table of boxes.
    const notes::LineBoxes b = notes::stockInLines()[size_t(k - 1)];
    pick(f, b.picker, entries[k - 1].first);
    f.setText(b.qty, entries[k - 1].second);
  }
  // The terms are quantity times catalogue price: 10 × 0.6, 4 × 12.5, 5 × 0.2 and 2 × 40. The
  // price 暂无 counts as 0.
  EXPECT_EQ(f.text("Text99"), "137");  // 6 + 50 + 1 + 80 + 0
  EXPECT_EQ(f.text("Text98"), "壹佰叁拾柒元整");

  // Answers are used in the order of the questions: the first confirms the print, the second adds
  // N9 to the stock.
  prompts_.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
  click(f, "Command16");
  ASSERT_EQ(prompts_.messages(),
            (std::vector<QString>{"是否确认打印？", "仓库里无此货号产品，是否加入？"}));
  EXPECT_EQ(prompts_.asked[0].title, "入库单打印");
  EXPECT_EQ(prompts_.asked[1].title, "松石账房");
  // 否 would leave the item out of the stock for good: guarded. The print's confirmation is not.
  EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::RoutineYesNo);
  EXPECT_EQ(prompts_.asked[1].buttons, ui::Buttons::GuardedYesNo);
  EXPECT_EQ(f.focusedName(), "Command16");

  // The rows, column by column, in line order.
  const std::vector<QStringList> saved = savedRows("106");
  // The price is the catalogue's, not the stock's: A01 is saved at 0.6 although the inventory
  // holds it at 0.5.
  const QStringList lines[] = {{"A01", "螺丝", "M6", "个", "10", "0.6", "6", "常用"},
                               {"N9", "铜线", "2.5", "米", "4", "12.5", "50", "新品"},
                               {"B7", "垫片", "Φ8", "片", "5", "0.2", "1", ""},
                               {"012", "扳手", "12寸", "把", "2", "40", "80", ""},
                               {"C3", "胶带", "", "卷", "3", "暂无", "0", "宽"}};
  ASSERT_EQ(saved.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(saved[k], rkbRow("106", "106", "青山建材", kToday, lines[k])) << "line " << k + 1;
  }

  // Known items raised, averaged, dated and given the line's remark.
  EXPECT_EQ(kcbRow("A01"), (QStringList{"110", "56", "0.51", kToday, "常用"}));
  // B7 had 20 worth 2, so it becomes 25 worth 3, and 3 / 25 = 0.12.
  EXPECT_EQ(kcbRow("B7"), (QStringList{"25", "3", "0.12", kToday, ""}));
  // 012 had 5 worth 175; adding 2 for 80 gives 255 / 7 = 36.43. Item 12 on the next line must keep
  // its 3 worth 84, since a numeric comparison would confuse the two.
  EXPECT_EQ(kcbRow("012"), (QStringList{"7", "255", "36.43", kToday, ""}));
  EXPECT_EQ(kcbRow("12", "sl, je"), (QStringList{"3", "84"}));
  // A line priced 暂无 adds quantity but no value, so the average falls from 4.50 to 45 / 13 = 3.46.
  EXPECT_EQ(kcbRow("C3"), (QStringList{"13", "45", "3.46", kToday, "宽"}));
  EXPECT_EQ(kcbRow("A01", "typeof(je)"), QStringList{"real"});
  // The new item, from its line.
  QStringList added{"106", "N9", "铜线", "2.5", "米", "4", "12.5", "50", "新品", "张三", kToday,
                    "TX",  "1",  "9999"};
  // The price stays 12.5 as on the line, not 12.50: a new row filled by a single line has nothing
  // to average.
  EXPECT_EQ(kcbRow("N9", "*"), added + spareColumns("byzd"));

  // The page is the stock-in page with the system number; the form is ready for the next note.
  const std::vector<QString> printed = printedTexts();
  EXPECT_EQ(printed[1], kStockInTitle);
  EXPECT_EQ(printed[3], "106");
  // The job must be closed properly, not just filled with text.
  EXPECT_EQ(lastJob().ops.back().kind, print::PrintOp::EndDoc);
  for (const char* box : {"Text6", "Text37", "Text62", "Text80", "Text99", "Text36"})
    EXPECT_EQ(f.text(box), "") << box;
  EXPECT_EQ(f.text("Text98"), "整");
  // The numbers move on by one: 107 is next, and 106 has become the last one used.
  EXPECT_EQ(f.text("Text42"), "107");
  EXPECT_EQ(f.text("Text49"), "107");
  EXPECT_EQ(f.text("Text2"), "106");
  EXPECT_EQ(f.text("Text3"), "青山建材");
}

// Runs a stock-in note and then a gain note on the same item, because both save to rkb and share
// its numbering, while they treat remarks differently.
TEST_F(StockInTest, AGainNoteKeepsRemarksGoesOnAfterNoAndContinuesTheStockInNumbering) {
  {
    Rkddy2& f = shown<Rkddy2>();
    fillValidNote(f);
    f.setText("Text12", "第一次");
    f.setText("Text49", "500");  // the number shown is saved as typed
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    // Overtyping the shown number changes shdhm only. The system number stays 106, which is why
    // the gain note below gets 107 and not 501.
    EXPECT_EQ(rows("select shdxtbh, shdhm from rkb where shdxtbh = '106'"),
              (std::vector<QStringList>{{"106", "500"}}));
    f.unload();
  }
  // Written before the form opens, which then shows it in Text36.
  ini::write("tjyx8.ini", "MyApp", "gs4text36", "盘点");
  Ckpy& g = shown<Ckpy>();
  EXPECT_EQ(g.windowTitle(), "仓库盘盈");
  EXPECT_TRUE(g.ctl<QLineEdit>("Text3")->isReadOnly());  // the customer comes from the list
  EXPECT_EQ(g.text("Text42"), "107");
  EXPECT_EQ(g.text("Text36"), "盘点");
  // Typed before the pick on purpose, to show that the pick does not replace it with the
  // catalogue's 常用.
  g.setText("Text12", "盘点多出");
  pick(g, "Command1", "A01");
  EXPECT_EQ(g.text("Text12"), "盘点多出");  // a pick leaves the gain note's remark alone
  g.setText("Text9", "3");
  pick(g, "Command3", "N9");
  g.setText("Text16", "1");
  // Drops the messages of the stock-in note, so the list checked below holds only those of the
  // gain note.
  prompts_.clear();
  prompts_.answer(ui::Answer::Yes).answer(ui::Answer::No);
  click(g, "Command16");
  ASSERT_EQ(prompts_.messages(),
            (std::vector<QString>{"是否确认打印？", "仓库里无此货号产品，是否加入？"}));
  EXPECT_EQ(prompts_.asked[0].title, "仓库盘盈打印");
  EXPECT_EQ(prompts_.asked[1].buttons, ui::Buttons::GuardedYesNo);
  EXPECT_EQ(g.focusedName(), "Command7");

  // 102 + 3 = 105 in stock, 51 + 1.8 in value; the remark the stock-in note stored stays; N9
  // not added.
  EXPECT_EQ(kcbRow("A01"), (QStringList{"105", "52.8", "0.50", kToday, "第一次"}));
  // No keeps N9 out of the inventory only. Its line is still part of the note and is saved to rkb
  // as the second row below.
  EXPECT_TRUE(kcbRow("N9").isEmpty());
  const std::vector<QStringList> saved = savedRows("107");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], rkbRow("107", "107", "星河五金", kToday,
                             {"A01", "螺丝", "M6", "个", "3", "0.6", "1.8", "盘点多出"}));
  EXPECT_EQ(saved[1], rkbRow("107", "107", "星河五金", kToday,
                             {"N9", "铜线", "2.5", "米", "1", "12.5", "12.5", ""}));
  EXPECT_EQ(printedTexts()[1], kStockInTitle);
  g.unload();

  // The stock-in note opened next continues after the gain note's rows.
  EXPECT_EQ(shown<Rkddy2>().text("Text42"), "108");
}

// Presses the picker button of all five lines on both forms and checks every box a pick fills, the
// hidden ones included.
TEST_F(StockInTest, TheCataloguePickerFillsEachLineOfBothForms) {
  const struct {
    FormCase form;
    const char* stem;
    // The one difference between the forms here: the stock-in note takes the catalogue's remark,
    // the gain note keeps what was typed.
    bool takesRemark;
  } cases[] = {{{"rkddy2", [](StockInTest& t) -> notes::NoteForm& { return t.openForm<Rkddy2>(); }},
                "入库单打印二", true},
               {{"ckpy", [](StockInTest& t) -> notes::NoteForm& { return t.openForm<Ckpy>(); }},
                "仓库盘盈", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.name);
    notes::NoteForm& f = c.form.open(*this);
    // Line 2's button wants line 1's quantity first (a blank passes).
    prompts_.clear();
    click(f, "Command3");
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{"请输入数量"});
    EXPECT_EQ(prompts_.asked[0].title, "信息提示");
    EXPECT_EQ(f.focusedName(), "Text9");
    f.setText("Text9", " ");
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(k);
      const notes::LineBoxes b = notes::stockInLines()[size_t(k - 1)];
      f.setText(b.remark, "手写");
      // Has to be set up before the click that opens the picker, since it makes the choice while
      // the picker is showing.
      whenShown<pickers::Pmggxz>([&](pickers::Pmggxz& p) {
        EXPECT_EQ(p.text("Label1"), QString("%1%2").arg(c.stem).arg(k));
        chooseItem(p, "N9");
        click(p, "Command1");
      });
      click(f, b.picker);
      EXPECT_EQ(f.text(b.hh), "N9");
      EXPECT_EQ(f.text(b.nameAndSpecification), "铜线2.5");
      EXPECT_EQ(f.text(b.unit), "米");
      EXPECT_EQ(f.text(b.price), "12.5");
      // The visible box joins name and specification into 铜线2.5, which cannot be split again
      // reliably. The hidden boxes keep the parts for the inventory row of a new item.
      EXPECT_EQ(f.text(b.hiddenName), "铜线");
      EXPECT_EQ(f.text(b.hiddenSpecification), "2.5");
      EXPECT_EQ(f.text(b.hiddenInitials), "TX");
      EXPECT_EQ(f.text(b.remark), c.takesRemark ? "新品" : "手写");
      EXPECT_EQ(f.text(b.qty), k == 1 ? " " : "");
      EXPECT_EQ(f.focusedName(), b.qty);
    }
    f.unload();
    testing_support::settle();
  }
}

// Every case starts from a valid note and spoils one thing, so the message and the focus can only
// come from that.
TEST_F(StockInTest, EachCheckRefusesTheNoteBeforeAnythingChanges) {
  struct Case {
    const char* what;
    std::function<void(ui::Form&)> spoil;
    QString message;
    QString focus;
  };
  const Case cases[] = {
      {"no product", [](ui::Form& f) { f.setText("Text6", ""); }, "请选择产品", "Command1"},
      {"no quantity", [](ui::Form& f) { f.setText("Text9", ""); }, "请输入数量", "Text9"},
      {"item number of blanks", [](ui::Form& f) { f.setText("Text6", "  "); },
       notes::noItemNumberRefusal(1), "Command1"},
      {"quantity without item number",
       [](ui::Form& f) {
         f.setText("Text14", "N9");  // a new item before it: nothing is asked either
         f.setText("Text16", "1");
         f.setText("Text23", "2");
         f.setText("Text24", "3");
       },
       notes::noItemNumberRefusal(3), "Command6"},
      {"line after a gap",
       [](ui::Form& f) {
         f.setText("Text21", "B7");
         f.setText("Text23", "1");
       },
       notes::strayLineMessage({3, 2}), "Text16"},
      {"not a date", [](ui::Form& f) { f.setText("Text32", "2024-02-30"); }, "请输入正确的日期",
       "Text32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rkddy2& f = shown<Rkddy2>();
    fillValidNote(f);
    c.spoil(f);
    // Taken after the note is spoiled and before the print command, so it frames exactly what the
    // command does.
    const Snapshot before = snapshot();
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    // Exactly the print confirmation and the refusal. A third prompt would mean that the question
    // about adding an item came before the checks were done.
    ASSERT_EQ(prompts_.asked.size(), 2u);
    EXPECT_EQ(prompts_.asked[1].text, c.message);
    EXPECT_EQ(prompts_.asked[1].title, "信息提示");
    EXPECT_EQ(f.focusedName(), c.focus);
    EXPECT_TRUE(jobs_.empty());
    // A refused note uses up no number.
    EXPECT_EQ(f.text("Text42"), "106");
    EXPECT_TRUE(snapshot() == before);
    f.unload();
    testing_support::settle();
  }

  // No to the question: nothing at all, the focus on the initials search.
  Ckpy& g = shown<Ckpy>();
  fillValidNote(g);
  const Snapshot before = snapshot();
  prompts_.clear();
  prompts_.answer(ui::Answer::No);
  click(g, "Command16");
  EXPECT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(g.focusedName(), "Command8");
  EXPECT_TRUE(jobs_.empty());
  EXPECT_TRUE(snapshot() == before);
}

// Breaks first the print and then the save of the same note. Either way both tables must be as
// before and the form must keep its lines, so the user can try again.
TEST_F(StockInTest, AFailedPrintOrWriteLeavesInventoryAndNotesAsTheyWere) {
  const FormCase forms[] = {
      {"rkddy2", [](StockInTest& t) -> notes::NoteForm& { return t.openForm<Rkddy2>(); }},
      {"ckpy", [](StockInTest& t) -> notes::NoteForm& { return t.openForm<Ckpy>(); }}};
  for (const FormCase& form : forms) {
    SCOPED_TRACE(form.name);
    notes::NoteForm& f = form.open(*this);
    fillValidNote(f);
    f.setText("Text14", "N9");  // a new item, added on Yes
    f.setText("Text16", "1");
    const Snapshot before = snapshot();

    failPrints(true);
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
    click(f, "Command16");
    EXPECT_TRUE(prompts_.lastMessage().text.contains("打印没有完成")) << prompts_.lastMessage().text.toStdString();
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(f.text("Text6"), "A01");
    EXPECT_EQ(f.text("Text42"), "106");

    failPrints(false);
    // Printing works again here, so the failure comes from the save alone. The trigger aborts
    // every insert into rkb, and the stock raised for A01 and the new row N9 must be undone with
    // it.
    db_->exec("create trigger rkb_full before insert on rkb begin select raise(abort, 'full'); end");
    prompts_.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
    click(f, "Command16");
    EXPECT_TRUE(prompts_.lastMessage().text.contains("没有保存成功"));
    // Removed inside the loop, because the second form creates a trigger of the same name.
    db_->exec("drop trigger rkb_full");
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(f.text("Text14"), "N9");
    f.unload();
    testing_support::settle();
  }
}

TEST_F(StockInTest, WhatIsShownIsSavedTypedInputSurvivesThePicker) {
  Rkddy2& f = shown<Rkddy2>();
  f.setText("Text3", "手写客户");
  f.setText("Text103", "李四");
  f.setText("Text32", "2024-03-04");
  f.setText("Text36", "急件");
  pick(f, "Command1", "N9");
  EXPECT_EQ(f.text("Text32"), "2024-03-04");
  EXPECT_EQ(f.text("Text36"), "急件");
  // The picked item overtyped by hand: the row takes the item number and name shown.
  f.setText("Text6", "N10");
  f.setText("Text8", "铝线");
  f.setText("Text9", "2");
  prompts_.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(rows("select khmc, rq, hh, pm, gg, shr from rkb where shdxtbh = '106'"),
            (std::vector<QStringList>{{"手写客户", "2024-03-04", "N10", "铝线", "", "李四"}}));
  // The name typed by hand brings an empty specification and its own initials, LX instead of TX.
  // The picked price 12.5 remains, so 2 units are worth 25.
  EXPECT_EQ(kcbRow("N10", "pm, gg, kczjm, zdr, rkrq, sl, je"),
            (QStringList{"铝线", "", "LX", "李四", "2024-03-04", "2", "25"}));
  EXPECT_TRUE(kcbRow("N9").isEmpty());
  EXPECT_TRUE(printedTexts()[5] == "手写客户");
}

// Each form reads its settings under its own prefix, rkddy2 or gs4. One is shifted only sideways
// and the other only upwards, so a mixed-up key or axis shows in the positions.
TEST_F(StockInTest, EachFormPrintsWithItsOwnSettings) {
  ini::write("tjyx8.ini", "MyApp", "rkddy2text35", "570");
  ini::write("tjyx8.ini", "MyApp", "rkddy2text110", "20");
  ini::write("tjyx8.ini", "MyApp", "rkddy2text36", "入库备注");
  ini::write("tjyx8.ini", "MyApp", "gs4text39", "-285");
  // Must not turn up in Text36, which the gain note fills from gs4text36; that key is not set
  // here, so the expected remark is empty.
  ini::write("tjyx8.ini", "MyApp", "gs4text41", "内容一");
  const struct {
    FormCase form;
    double x, y, size;
    const char* remark;
  } cases[] = {
      {{"rkddy2", [](StockInTest& t) -> notes::NoteForm& { return t.openForm<Rkddy2>(); }}, 570, 0,
       20, "入库备注"},
      {{"ckpy", [](StockInTest& t) -> notes::NoteForm& { return t.openForm<Ckpy>(); }}, 0, -285,
       notes::kDefaultCompanySize, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.name);
    notes::NoteForm& f = c.form.open(*this);
    EXPECT_EQ(f.text("Text36"), c.remark);
    fillValidNote(f);
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    const std::vector<print::PrintOp>& ops = lastJob().ops;
    // Stops the test before the fixed positions 17 and 18 are read from a job that is too short.
    ASSERT_GT(ops.size(), 19u);
    // The offset is added to the fixed position: 399 + 570 = 969 across for the stock-in note,
    // 2109 − 285 = 1824 down for the gain note.
    EXPECT_FLOAT_EQ(ops[0].x, 399 + c.x);  // the first rule
    EXPECT_FLOAT_EQ(ops[0].y, 2109 + c.y);
    EXPECT_EQ(ops[17].text, "青禾商贸");
    EXPECT_DOUBLE_EQ(ops[17].fontSize, c.size);
    EXPECT_EQ(ops[18].text, kStockInTitle);
    EXPECT_FLOAT_EQ(ops[18].x, 3705 + c.x);
    EXPECT_FLOAT_EQ(ops[18].y, 1425 + c.y);
    // The title keeps its size on both forms; only the company name follows the size setting.
    EXPECT_DOUBLE_EQ(ops[18].fontSize, 14);
    f.unload();
    testing_support::settle();
  }
}

TEST_F(StockInTest, TheLaunchersOpenBothFormsModally) {
  const std::pair<const char*, const char*> forms[] = {{"rkddy2", "入库单打印(1/3)"},
                                                       {"ckpy", "仓库盘盈"}};
  for (auto [name, caption] : forms) {
    SCOPED_TRACE(name);
    // Set only inside the callback, so it also proves that a form of the expected type came up.
    bool shownModally = false;
    // The callback closes the form with Command7, because a modal open does not return until the
    // form is gone. For the same reason it is registered before the open call.
    auto check = [&, caption = QString::fromUtf8(caption)](notes::NoteForm& f) {
      shownModally = f.isModal();
      EXPECT_EQ(f.windowTitle(), caption);
      click(f, "Command7");
    };
    if (QString(name) == "rkddy2")
      whenShown<Rkddy2>(check);
    else
      whenShown<Ckpy>(check);
    EXPECT_TRUE(ui::FormRegistry::open(name, true));
    EXPECT_TRUE(shownModally);
  }
  EXPECT_FALSE(ui::isLoaded<Rkddy2>());
  EXPECT_FALSE(ui::isLoaded<Ckpy>());
}

}  // namespace
