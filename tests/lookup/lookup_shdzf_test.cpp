// 送货单作废与恢复: a note of shdmx found by its number read as a number, and every line of that
// note voided or restored in one go; nothing when no note is found or the answer is No.
#include "lookup/shdzf.h"

#include <QKeyEvent>
#include <QTableView>

#include "lookup_fixture.h"

using namespace lookup_testing;
using lookup::Shdzf;

namespace {

class ShdzfTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    // Note 12 has three lines, 112 and 7 one each; one line of 12 carries another state.
    for (const auto& [number, hh, state] :
         std::vector<std::tuple<QString, QString, QString>>{{"12", "A1", "已打印"},
                                                            {"112", "B1", "已打印"},
                                                            {"12", "A2", "待审"},
                                                            {"7", "C1", "已作废"},
                                                            {"012", "A3", "已打印"}}) {
      db_->exec("insert into shdmx (shdhm, khmc, rq, hh, shdzt) values (?, '青山建材', '2026-03-01', ?, ?)",
                {number, hh, state});
    }
  }
  void find(Shdzf& f, const QString& typed) {
    f.setText("Text1", typed);
    click(f, "Command2");
  }
  QStringList states() { return column("select shdzt from shdmx order by rowid"); }
  QStringList shownStates(Shdzf& f) {
    QStringList out;
    for (int r = 0; r < gridRows(f, "DataGrid1"); ++r) out << gridText(f, "DataGrid1", r, 11);
    return out;
  }
};

TEST_F(ShdzfTest, VoidAndRestoreChangeExactlyTheLinesOfTheFoundNote) {
  Shdzf& f = shown<Shdzf>();
  EXPECT_EQ(gridRows(f, "DataGrid1"), 5);
  EXPECT_EQ(f.focusedName(), "Text1");
  for (const QString& typed : {"12", "012", " 12 "}) {
    find(f, typed);
    EXPECT_EQ(gridRows(f, "DataGrid1"), 3) << typed.toStdString();  // 12, 12 and 012; never 112
    EXPECT_EQ(f.focusedName(), "Text1");
  }
  clickRow(f, "DataGrid1", 2);  // the third line current: the whole note is voided all the same
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command5");
  EXPECT_EQ(prompts_.messages(),
            (std::vector<QString>{"您将表格中的本送货单作废，是否确认？", "成功，按确定后退出"}));
  EXPECT_EQ(prompts_.asked[0].title, "警告");
  EXPECT_EQ(prompts_.asked[0].icon, ui::Icon::None);
  EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::GuardedYesNo);
  EXPECT_EQ(prompts_.asked[1].title, "mqzo");
  EXPECT_EQ(states(), QStringList({"已作废", "已打印", "已作废", "已作废", "已作废"}));
  EXPECT_EQ(shownStates(f), QStringList(3, "已作废"));

  prompts_.clear();
  prompts_.answer(ui::Answer::No);  // No changes nothing and says nothing more
  click(f, "Command1");
  EXPECT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(states(), QStringList({"已作废", "已打印", "已作废", "已作废", "已作废"}));
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command1");
  EXPECT_EQ(states(), QStringList({"已打印", "已打印", "已打印", "已作废", "已打印"}));
}

TEST_F(ShdzfTest, NothingIsVoidedWhileNoNoteIsFound) {
  Shdzf& f = shown<Shdzf>();
  EXPECT_FALSE(f.control("Command5")->isEnabled());  // before any find
  EXPECT_FALSE(f.control("Command1")->isEnabled());
  const struct {
    const char* typed;
    ui::Answer answer;
    std::vector<QString> messages;
    QString box, focus;
  } cases[] = {
      {"", ui::Answer::Ok, {"请输入送货单单号！"}, "", "Text1"},
      {"  ", ui::Answer::Ok, {"请输入送货单单号！"}, "  ", "Text1"},
      {"12abc", ui::Answer::Ok, {"请输入送货单单号！"}, "12abc", "Text1"},
      {"1;drop", ui::Answer::Ok, {"请输入送货单单号！"}, "1;drop", "Text1"},
      {"99", ui::Answer::Yes, {"没有查询到您所要的送货单，是否重新查询？"}, "", "Text1"},
      {"99", ui::Answer::No, {"没有查询到您所要的送货单，是否重新查询？"}, "99", "Command2"},
  };
  for (const auto& c : cases) {
    find(f, "12");  // a note found first: a failed find must not leave it voidable
    prompts_.clear();
    prompts_.answer(c.answer);
    find(f, c.typed);
    EXPECT_EQ(prompts_.messages(), c.messages) << c.typed;
    EXPECT_EQ(f.text("Text1"), c.box) << c.typed;
    EXPECT_EQ(f.focusedName(), c.focus) << c.typed;
    if (c.answer != ui::Answer::Ok) {
      EXPECT_EQ(gridRows(f, "DataGrid1"), 5) << c.typed;  // the whole table again
      EXPECT_FALSE(f.control("Command5")->isEnabled()) << c.typed;
    }
  }
  const QStringList before = states();
  click(f, "Command5");  // disabled: nothing happens
  EXPECT_EQ(states(), before);
}

TEST_F(ShdzfTest, EnterInTheNumberBoxMovesToTheFindAndTheLauncherOpensTheForm) {
  bool moved = false;
  testing_support::whenShown<Shdzf>([&moved](Shdzf& f) {
    f.focus("Text1");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.control("Text1"), &enter);
    moved = f.focusedName() == "Command2";
    click(f, "Command4");
  });
  ASSERT_TRUE(ui::FormRegistry::open("shdzf", true));
  EXPECT_TRUE(moved);
  EXPECT_FALSE(ui::isLoaded<Shdzf>());
  EXPECT_TRUE(prompts_.messages().empty());  // Enter searched nothing
}

}  // namespace

namespace {

TEST_F(ShdzfTest, AnEmptyTableOpensAndFindsNothing) {
  db_->exec("delete from shdmx");
  Shdzf& f = shown<Shdzf>();
  EXPECT_EQ(gridRows(f, "DataGrid1"), 0);
  prompts_.answer(ui::Answer::No);
  find(f, "12");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有查询到您所要的送货单，是否重新查询？"});
  EXPECT_FALSE(f.control("Command5")->isEnabled());
}

}  // namespace

// A find lists and shows the note's lines in one read of the file; a void shows the new state in
// the lines already listed, read again in one read: the grid is not rebuilt, and the note's first
// line is current again.
TEST_F(ShdzfTest, FindAndVoidReadInOneReadWithoutRebuildingTheGrid) {
  testing_support::StatementTrace trace;  // before the form opens its connection
  Shdzf& f = shown<Shdzf>();
  trace.clear();
  find(f, "12");
  EXPECT_EQ(trace.statements.value(0), "BEGIN");
  EXPECT_EQ(trace.statements.last(), "COMMIT");
  clickRow(f, "DataGrid1", 2);
  auto* grid = f.ctl<QTableView>("DataGrid1");
  int resets = 0;
  QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
  trace.clear();
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command5");
  EXPECT_EQ(shownStates(f), QStringList(3, "已作废"));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  // The update in its transaction, then the first line and the shown lines in one read.
  const QStringList& s = trace.statements;
  const qsizetype written = s.indexOf("COMMIT");
  ASSERT_GE(written, 0) << s.join("\n").toStdString();
  EXPECT_EQ(s.value(written + 1), "BEGIN") << s.join("\n").toStdString();
  EXPECT_EQ(s.last(), "COMMIT");
}
