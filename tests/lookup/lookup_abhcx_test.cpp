// 按编号查询: a note found by part of its number, shown, and marked void or printed; the marks
// change the state of the note shown and of no other.
#include "lookup/abhcx.h"

#include "lookup_fixture.h"

using namespace lookup_testing;
using lookup::Abhcx;

namespace {

class AbhcxTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    for (const char* number : {"5123", "12", "112", "120", "7"}) {
      addNote({number, QString("客户%1").arg(number), "2026-03-01"});
    }
  }
  void search(Abhcx& f, const QString& typed) {
    f.setText("Text7", typed);
    click(f, "Command2");
  }
  QStringList states() { return column("select shdzt from shb order by rowid"); }
};

TEST_F(AbhcxTest, FindsByPartOfTheNumberAndMarksOnlyTheNoteShown) {
  setting("text105", "八");
  Abhcx& f = shown<Abhcx>();
  EXPECT_EQ(f.text("Text42"), "5123");  // the first note of the table
  EXPECT_EQ(f.text("Text25"), "青禾电器");
  EXPECT_EQ(f.text("Text105"), "八");
  EXPECT_EQ(f.text("Text41"), "");

  search(f, " 12 ");  // 5123, 12, 112 and 120 contain it: the first in table order is shown
  EXPECT_EQ(f.text("Text42"), "5123");
  search(f, "112");
  EXPECT_EQ(f.text("Text42"), "112");
  EXPECT_EQ(f.text("Text3"), "客户112");
  click(f, "Command1");  // 已作废
  EXPECT_EQ(f.text("Label4"), "已作废");
  EXPECT_EQ(states(), QStringList({"已打印", "已打印", "已作废", "已打印", "已打印"}));
  click(f, "Command1");  // again: no message, the same state
  search(f, "11");       // void notes are found like any other
  EXPECT_EQ(f.text("Label4"), "已作废");
  click(f, "Command4");  // 已打印 restores it
  EXPECT_EQ(states(), QStringList(5, "已打印"));
  EXPECT_EQ(f.text("Label4"), "已打印");
  EXPECT_TRUE(prompts_.messages().empty());

  // Another state stored is shown as it is.
  db_->exec("update shb set shdzt = '待审' where shdhm = '7'");
  search(f, "7");
  EXPECT_EQ(f.text("Label4"), "待审");
}

TEST_F(AbhcxTest, ASearchWithoutMatchLeavesNothingToMarkOrShowsTheFirstNoteAgain) {
  Abhcx& f = shown<Abhcx>();
  search(f, "120");
  ASSERT_EQ(f.text("Text42"), "120");
  f.setText("Text8", "手改");  // typed into the view, saved nowhere

  prompts_.answer(ui::Answer::Yes);
  search(f, "999");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有查询到客户，是否重新查询？"});
  EXPECT_EQ(f.text("Text42"), "120");  // the view keeps the note it showed
  EXPECT_EQ(f.text("Text7"), "");
  EXPECT_EQ(f.focusedName(), "Text7");
  // No note is current: the marks cannot change one.
  EXPECT_FALSE(f.control("Command1")->isEnabled());
  EXPECT_FALSE(f.control("Command4")->isEnabled());

  prompts_.answer(ui::Answer::No);
  search(f, "999");
  EXPECT_EQ(f.text("Text42"), "5123");
  EXPECT_EQ(f.text("Text8"), "pmgg5123-1");
  EXPECT_EQ(f.focusedName(), "Command2");
  ASSERT_TRUE(f.control("Command1")->isEnabled());
  click(f, "Command1");
  EXPECT_EQ(states(), QStringList({"已作废", "已打印", "已打印", "已打印", "已打印"}));
  EXPECT_EQ(scalar("select pmgg1 from shb where shdhm = '120'"), "pmgg120-1");
}

TEST_F(AbhcxTest, AnEmptyTableOpensWithTheMarksDisabled) {
  db_->exec("delete from shb");
  ASSERT_TRUE(ui::FormRegistry::open("abhcx", false));
  Abhcx& f = ui::form<Abhcx>();
  EXPECT_EQ(f.text("Text42"), "");
  EXPECT_FALSE(f.control("Command1")->isEnabled());
  prompts_.answer(ui::Answer::No);
  search(f, "");
  EXPECT_FALSE(f.control("Command4")->isEnabled());
  EXPECT_EQ(prompts_.messages().size(), 1u);
}

}  // namespace
