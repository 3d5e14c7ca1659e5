// The own-company form: the Chinese and English rows, the checks of a save in their order with
// their messages, titles and focus, the "暂无" questions, cancel, the Enter chain.
#include <QPushButton>
#include <QTest>

#include "app/bssz.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"
#include "data/files.h"

using namespace testing_support;

namespace {

// Column order shared by insert(), row() and the expected rows. Entry i here belongs to entry i of
// kBoxes, so index 0 is gsmc and Text1, and index 3 is dhqh and Text16. Changing one list means
// changing the other and both sample rows.
const QStringList kColumns = {"gsmc", "dzh", "dh",  "dhqh", "hp",  "hc",  "chzh", "lxr",  "sj",
                              "yb1",  "yb2", "yb3", "yb4",  "yb5", "yb6", "bzh",  "dzyj", "dhhqh"};
// Ordered to match kColumns, not by box number: Text16 sits fourth, between Text3 and Text4. That
// lets boxes() be compared directly with a stored row.
const QStringList kBoxes = {"Text1",  "Text2",  "Text3",  "Text16", "Text4",  "Text5",
                            "Text6",  "Text7",  "Text8",  "Text9",  "Text10", "Text11",
                            "Text12", "Text13", "Text14", "Text15", "Text17", "Text18"};

// Every value passes the save checks, so a test that spoils one box knows which check must answer.
QStringList chineseRow() {
  return {"青禾商行", "人民路1号", "12345678",    "010",    "北京",   "朝阳区",
          "87654321", "张三",      "13800000000", "1",      "0",      "0",
          "0",        "2",         "0",           "老客户", "a@b.cn", "中国"};
}
// Phone, postcode, mobile and mail values equal those of the Chinese row; the name, address,
// places, contact, remark and country tell the two apart.
QStringList englishRow() {
  return {"Qinghe Trading",
          "1 Renmin Rd",
          "12345678",
          "010",
          "Beijing",
          "Chaoyang",
          "87654321",
          "Zhang San",
          "13800000000",
          "1",
          "0",
          "0",
          "0",
          "2",
          "0",
          "regular",
          "a@b.cn",
          "China"};
}

class BsszTest : public AppFolderTest {
 protected:
  // Starts each test from exactly two rows. Insertion order matters: the Chinese row goes in first
  // and gets the lower rowid, which is how row() finds it.
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kMainDb);
    db_->exec("delete from bssz");
    insert(chineseRow());
    insert(englishRow());
  }
  // Undoes SetUp in reverse. Forms are unloaded and pending work settled before this fixture gives
  // up its database handle, and the base class goes last.
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    db_.reset();
    AppFolderTest::TearDown();
  }
  // Needs one value per kColumns entry, in that order. Column names are joined into the SQL with a
  // matching run of question marks, while the values are bound as parameters.
  void insert(const QStringList& values) {
    QVariantList params;
    for (const QString& v : values) params << v;
    db_->exec(QString("insert into bssz(%1) values(%2)")
                  .arg(kColumns.join(','), QStringList(kColumns.size(), "?").join(',')),
              params);
  }
  // The stored row: 1 the first (Chinese), 2 the last (English).
  QStringList row(int which) {
    // Reads the table directly instead of asking the form, so it proves what was really stored.
    // Any argument other than 1 selects the highest rowid.
    db::Statement s(*db_, QString("select %1 from bssz order by rowid %2 limit 1")
                              .arg(kColumns.join(','), which == 1 ? "asc" : "desc"));
    QStringList out;
    if (s.step())
      for (int i = 0; i < s.columnCount(); ++i) out << s.text(i);
    // Stays empty when the table has no row, so indexing the result needs a row to exist.
    return out;
  }
  QStringList boxes(app::Bssz& f) {
    QStringList out;
    for (const QString& b : kBoxes) out << f.text(b);
    return out;
  }
  // The window is activated because the focus assertions depend on it being the active one.
  app::Bssz& open() {
    app::Bssz& f = ui::form<app::Bssz>();
    f.show();
    f.activateWindow();
    return f;
  }
  // Editing, with every box holding a valid value.
  app::Bssz& editing() {
    app::Bssz& f = open();
    click(f, "Command1");
    return f;
  }
  // A programmatic click does not move the keyboard focus, so a later focus check sees only what
  // the form itself did. On a disabled button it does nothing at all.
  void click(app::Bssz& f, const char* button) { f.ctl<QPushButton>(button)->click(); }

  std::shared_ptr<db::Database> db_;
  ui::ScriptedPrompts prompts_;
};

TEST_F(BsszTest, OpensLockedOnTheChineseRowAndMovesBetweenTheRows) {
  app::Bssz& f = open();
  EXPECT_EQ(f.windowTitle(), "本公司设置");
  EXPECT_EQ(boxes(f), chineseRow());
  for (const QString& b : kBoxes) EXPECT_FALSE(f.control(b)->isEnabled()) << b.toStdString();
  for (const char* b : {"Command1", "Command3", "Command4", "Command5", "Command2", "Command6"})
    EXPECT_TRUE(f.control(b)->isEnabled()) << b;
  EXPECT_EQ(f.focusedName(), "Command1");

  click(f, "Command2");  // ENGLISH
  EXPECT_EQ(boxes(f), englishRow());
  click(f, "Command6");  // 中文
  EXPECT_EQ(boxes(f), chineseRow());
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(BsszTest, NullColumnsShowAsEmptyText) {
  db_->exec("update bssz set dzyj = null, bzh = null where rowid = (select min(rowid) from bssz)");
  app::Bssz& f = open();
  EXPECT_EQ(f.text("Text17"), "");
  EXPECT_EQ(f.text("Text15"), "");
}

TEST_F(BsszTest, SaveWritesTheTrimmedBoxesIntoTheRowShown) {
  app::Bssz& f = editing();
  for (const QString& b : kBoxes) EXPECT_TRUE(f.control(b)->isEnabled());
  EXPECT_FALSE(f.control("Command1")->isEnabled());
  EXPECT_FALSE(f.control("Command5")->isEnabled());

  // ENGLISH while editing replaces the typed text; the save then writes the last row.
  f.setText("Text1", "typed and lost");
  click(f, "Command2");
  EXPECT_EQ(f.text("Text1"), "Qinghe Trading");
  // Trimming removes the outer blanks only; the two blanks inside the name must survive.
  f.setText("Text1", "  New  Co ");
  f.setText("Text9", " ");  // one blank passes both tests and is stored empty
  click(f, "Command4");

  EXPECT_TRUE(prompts_.asked.empty());
  QStringList expected = englishRow();
  expected[0] = "New  Co";
  expected[9] = "";
  EXPECT_EQ(row(2), expected);
  // The other language's row must stay untouched, which shows that the save targets only the row
  // on display.
  EXPECT_EQ(row(1), chineseRow());
  EXPECT_EQ(f.text("Text1"), "New  Co");  // shown as stored
  for (const QString& b : kBoxes) EXPECT_FALSE(f.control(b)->isEnabled());
  for (const char* b : {"Command1", "Command3", "Command4", "Command5"})
    EXPECT_TRUE(f.control(b)->isEnabled());
}

// Runs one table of bad inputs through the same steps, each on a freshly opened form. No case may
// write, so every pass starts from the same stored row.
TEST_F(BsszTest, EachCheckStopsTheSaveWithItsMessageAndFocus) {
  struct Case {
    const char* box;
    QString text;
    const char* message;
    const char* title;
  };
  const QString fifty(50, QChar(0x4E2D));  // 50 Chinese characters pass
  // Each text is either empty or one character over its limit, such as 26 for a limit of 25.
  // Too-long texts expect one title and missing ones the other. The name case is 50 characters
  // plus a blank, 51 in all, so length is measured before trimming.
  const Case cases[] = {
      {"Text9", "12", "邮编1不能大于1个字", "本公司设置,信息提示"},
      {"Text9", "", "请输入邮编", "客户添加"},
      {"Text14", "", "请输入邮编", "客户添加"},
      {"Text13", "ab", "邮编5不能大于1个字", "本公司设置,信息提示"},
      {"Text2", "", "请输入地址", "客户添加"},
      {"Text1", fifty + " ", "公司名称不能大于50个字", "本公司设置,信息提示"},
      {"Text1", "", "请输入公司名称", "客户添加"},
      {"Text7", QString(51, 'x'), "联系人不能大于50个字", "本公司设置,信息提示"},
      {"Text16", "12345678901", "电话区号不能大于10个字", "本公司设置,信息提示"},
      {"Text3", "", "请输入电话", "客户添加"},
      {"Text4", QString(26, 'x'), "省/市不能大于25个字", "本公司设置,信息提示"},
      {"Text5", "", "请输入市/县", "客户添加"},
      {"Text6", QString(21, '1'), "传真不能大于20个字", "本公司设置,信息提示"},
      {"Text8", QString(21, '1'), "手机不能大于20个字", "本公司设置,信息提示"},
      {"Text17", QString(51, 'e'), "电子邮件不能大于50个字", "本公司设置,信息提示"},
      {"Text18", QString(31, 'c'), "国家不能大于30个字", "本公司设置,信息提示"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    app::Bssz& f = editing();
    f.setText(c.box, c.text);
    prompts_.clear();
    click(f, "Command4");
    // Stops the test here on failure, because the next line indexes the first prompt.
    ASSERT_EQ(prompts_.asked.size(), 1u);
    const auto& m = prompts_.asked[0];
    EXPECT_EQ(m.text, c.message);
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.icon, ui::Icon::Information);
    EXPECT_EQ(m.buttons, ui::Buttons::Ok);
    EXPECT_EQ(f.focusedName(), c.box);
    EXPECT_EQ(f.text(c.box), c.text);            // the box keeps its text
    EXPECT_TRUE(f.control(c.box)->isEnabled());  // still editing
    EXPECT_FALSE(f.control("Command1")->isEnabled());
    EXPECT_EQ(row(1), chineseRow());  // nothing written
    // Discards the form with its bad text, so that the next pass loads the stored row again.
    f.unload();
    settle();
  }
  // A name of exactly 50 characters is stored.
  app::Bssz& f = editing();
  f.setText("Text1", fifty);
  prompts_.clear();
  click(f, "Command4");
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(row(1)[0], fifty);
}

// Both boxes would fail alone. The postcode is checked before the company name, so a single
// message appears and the focus goes to Text9.
TEST_F(BsszTest, OnlyTheFirstFailureInCheckOrderIsReported) {
  app::Bssz& f = editing();
  f.setText("Text1", "");
  f.setText("Text9", "");
  click(f, "Command4");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请输入邮编"});
  EXPECT_EQ(f.focusedName(), "Text9");
}

// A save stops at the first empty optional box. Yes fills that box and ends the attempt, so five
// empty boxes take five saves before the sixth can write.
TEST_F(BsszTest, EmptyOptionalBoxesAreOfferedThePlaceholderOneSaveAtATime) {
  app::Bssz& f = editing();
  for (const char* b : {"Text6", "Text8", "Text17", "Text15", "Text18"}) f.setText(b, "");
  // Follows the order of the questions, which is not column order: mail is asked before the
  // remark, although bzh comes before dzyj in kColumns.
  const char* questions[] = {"传真暂不输入？", "手机暂不输入？", "电子邮件暂不输入？",
                             "备注暂不输入？", "国家暂不输入？"};
  for (const char* q : questions) {
    // Cleared every round so that the count of one covers this save alone.
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command4");
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, q);
    EXPECT_EQ(prompts_.asked[0].title, "警告");
    EXPECT_EQ(prompts_.asked[0].icon, ui::Icon::Question);
    EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(prompts_.asked[0].defaultButton, ui::Answer::Yes);
    EXPECT_EQ(row(1), chineseRow());  // each Yes only fills its box
  }
  prompts_.clear();
  click(f, "Command4");  // the sixth save writes
  EXPECT_TRUE(prompts_.asked.empty());
  QStringList stored = row(1);
  // Indexes in kColumns of the five emptied boxes: chzh, sj, bzh, dzyj and dhhqh.
  for (int i : {6, 8, 15, 16, 17}) EXPECT_EQ(stored[i], "暂无") << kColumns[i].toStdString();
}

TEST_F(BsszTest, AnsweringNoLeavesTheBoxEmptyWithTheFocus) {
  app::Bssz& f = editing();
  f.setText("Text8", "");
  prompts_.answer(ui::Answer::No);
  click(f, "Command4");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"手机暂不输入？"});
  EXPECT_EQ(f.text("Text8"), "");
  EXPECT_EQ(f.focusedName(), "Text8");
  EXPECT_EQ(row(1), chineseRow());
}

TEST_F(BsszTest, AFailedCheckWhileLockedLeavesTheFocusWhereItWas) {
  // A row whose company name has no value: the locked form shows it empty, and a save
  // refuses it without moving the focus into the disabled box.
  db_->exec("update bssz set gsmc = null where rowid = (select min(rowid) from bssz)");
  app::Bssz& f = open();
  // Focus is placed by hand first, since click() would not bring it here and the check below needs
  // a known starting point.
  f.focus("Command4");
  click(f, "Command4");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请输入公司名称"});
  EXPECT_EQ(f.focusedName(), "Command4");
  EXPECT_FALSE(f.control("Text1")->isEnabled());
}

// Saving does not require edit mode. The padded name passes the checks, is trimmed on the way out,
// and the row ends up equal to the unpadded sample.
TEST_F(BsszTest, SaveWhileLockedRewritesTheRowAsShown) {
  db_->exec("update bssz set gsmc = '  青禾商行 ' where rowid = (select min(rowid) from bssz)");
  app::Bssz& f = open();
  click(f, "Command4");
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(row(1), chineseRow());
  EXPECT_FALSE(f.control("Text1")->isEnabled());
}

// Cancel must both reload the boxes from the table and lock them again, without writing.
TEST_F(BsszTest, CancelShowsTheStoredRowAgain) {
  app::Bssz& f = editing();
  f.setText("Text1", "typed");
  click(f, "Command3");
  EXPECT_EQ(boxes(f), chineseRow());
  EXPECT_FALSE(f.control("Text1")->isEnabled());
  EXPECT_TRUE(f.control("Command1")->isEnabled());
  EXPECT_TRUE(f.control("Command5")->isEnabled());
  EXPECT_EQ(row(1), chineseRow());
}

TEST_F(BsszTest, EnterWalksTheChainToSaveWithoutSaving) {
  app::Bssz& f = editing();
  // Text15 is absent: Enter goes from Text17 straight to Text18. The last step only puts the focus
  // on Command4 and does not press it.
  const QStringList chain = {"Text9", "Text10", "Text11", "Text12", "Text13", "Text14",
                             "Text2", "Text4",  "Text5",  "Text1",  "Text7",  "Text16",
                             "Text3", "Text6",  "Text8",  "Text17", "Text18", "Command4"};
  f.setText("Text1", "not saved");
  f.focus("Text9");
  for (int i = 0; i + 1 < chain.size(); ++i) {
    // Enter in any shift state, and the keypad's Enter too.
    const Qt::KeyboardModifiers shift[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    // Keypad Enter comes at every fourth step and the modifiers rotate every three, so the two
    // mix: step 3 has no modifier, step 7 Shift, step 11 Control. Keys go to the expected control,
    // not to whichever has the focus.
    QTest::keyClick(f.control(chain[i]), i % 4 == 3 ? Qt::Key_Enter : Qt::Key_Return, shift[i % 3]);
    EXPECT_EQ(f.focusedName(), chain[i + 1]);
  }
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(row(1), chineseRow());
}

TEST_F(BsszTest, TabWalksTheControlsInTheirOrderSkippingDisabledOnes) {
  const QStringList order = {
      "Command1", "Text9",  "Text10", "Text11",   "Text12",   "Text13",   "Text14", "Text2",
      "Text4",    "Text5",  "Text1",  "Text7",    "Text16",   "Text3",    "Text6",  "Text8",
      "Text17",   "Text15", "Command3", "Command4", "Command5", "Text18", "Command2", "Command6"};
  // Presses Tab until the starting control comes round again and returns the names visited, with
  // the start at both ends. The bounds end the loop if the focus never returns. Locked, the six
  // buttons give seven names.
  auto walk = [&](app::Bssz& f, const QString& from) {
    QStringList seen{from};
    f.focus(from);
    for (int i = 0; i < order.size() * 2 && seen.size() < order.size() + 1; ++i) {
      QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
      seen << f.focusedName();
      if (seen.back() == from) break;
    }
    return seen;
  };
  // Builds the expected round from the live enabled state. It begins at the first enabled control
  // in order, so walk() must start there too: Command1 when locked, Text9 when editing.
  auto enabledOnes = [&](app::Bssz& f) {
    QStringList out;
    for (const QString& n : order)
      if (f.control(n)->isEnabled()) out << n;
    out << out.front();  // round to where it started
    return out;
  };
  app::Bssz& f = open();  // locked: the buttons only
  EXPECT_EQ(walk(f, "Command1"), enabledOnes(f));
  click(f, "Command1");  // editing: the boxes, without 修改 and 退出
  EXPECT_EQ(walk(f, "Text9"), enabledOnes(f));
}

TEST_F(BsszTest, ExitClosesTheModalFormWithoutWriting) {
  // Registered before showModal(), which does not return until the form closes; the callback is
  // what closes it.
  whenShown<app::Bssz>([](app::Bssz& f) {
    f.setText("Text1", "never stored");
    f.ctl<QPushButton>("Command5")->click();
  });
  ui::showModal<app::Bssz>();
  EXPECT_FALSE(ui::isLoaded<app::Bssz>());
  EXPECT_EQ(row(1), chineseRow());
  EXPECT_TRUE(ui::FormRegistry::has("bssz"));
}

}  // namespace
