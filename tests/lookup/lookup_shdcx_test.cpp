// 按公司名称查询: the list of every note, the printed notes of a company within two dates, the
// note view, the margin texts and settings of peruvix.ini, and the reprint of the note shown.
#include "lookup/shdcx.h"

#include <QApplication>

#include "lookup/abhcx.h"
#include "lookup/note_view.h"
#include "lookup/reprint_page.h"
#include "notes/note_form.h"

#include "lookup_fixture.h"
#include "platform/print/printer.h"

using namespace lookup_testing;
using lookup::Abhcx;
using lookup::Shdcx;
using print::PrintOp;

namespace {

class ShdcxTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    addNote({"12", "青山建材", "2026-03-01", "已作废"});
    addNote({"13", "青山建材有限公司", "2026-03-05"});
    addNote({"14", "O'Brien 商行", "2026-03-10"});
    addNote({"15", "青山建材", "2026-03-11"});
  }
  void query(Shdcx& f, const QString& name, const QString& from, const QString& to) {
    f.setText("Text7", name);
    f.setText("DTPicker1", from);
    f.setText("DTPicker2", to);
    click(f, "Command2");
  }
  QStringList listed(Shdcx& f) {
    QStringList numbers;
    for (int r = 0; r < gridRows(f, "DataGrid1"); ++r) numbers << gridText(f, "DataGrid1", r, 1);
    return numbers;
  }
};

TEST_F(ShdcxTest, OpensOnEveryNoteWithTheFirstShownAndTheSettingsRead) {
  setting("text41", "质量第一");
  setting("text35", "-57");
  Shdcx& f = shown<Shdcx>();
  EXPECT_EQ(listed(f), QStringList({"12", "13", "14", "15"}));  // void notes too
  EXPECT_EQ(gridText(f, "DataGrid1", 0, 0), "青山建材");
  // The first note, with the own company's first row (not its English last row).
  const std::vector<std::pair<QString, QString>> view = {
      {"Text25", "青禾电器"}, {"Text2", "青禾路1号"}, {"Text4", "010-1"}, {"Text5", "010-2"},
      {"Text3", "青山建材"}, {"Text30", "青山建材地址"}, {"Text42", "12"}, {"Text32", "2026-03-01"},
      {"Text6", "hh12-1"}, {"Text8", "pmgg12-1"}, {"Text67", "dw12-1"}, {"Text9", "sl12-1"},
      {"Text10", "dj12-1"}, {"Text11", "je12-1"}, {"Text12", "bz12-1"}, {"Text14", "hh12-2"},
      {"Text97", ""}, {"Text98", "叁元整"}, {"Text99", "3"}, {"Text36", "注112"}, {"Text37", "注2"},
      {"Text38", "注3"}, {"Text103", "张三"}, {"Label4", "已作废"},
      {"Text41", "质量第一"}, {"Text43", ""}, {"Text35", "-57"}, {"Text39", "text39"},
      {"DTPicker1", kToday}, {"DTPicker2", kToday}};
  for (const auto& [box, text] : view) EXPECT_EQ(f.text(box), text) << box.toStdString();
}

TEST_F(ShdcxTest, TheQueryFindsPrintedNotesOfTheCompanyWithinTheDates) {
  Shdcx& f = shown<Shdcx>();
  const struct {
    const char* name;
    const char* from;
    const char* to;
    QStringList found;
  } cases[] = {
      {"", "2026-01-01", "2026-12-31", {"13", "14", "15"}},   // every printed note, no void one
      {"  青山建材 ", "2026-01-01", "2026-12-31", {"13", "15"}},  // trimmed, anywhere in the name
      {"建材有限", "2026-03-05", "2026-03-05", {"13"}},          // both ends of the range count
      {"青山", "2026-03-06", "2026-03-11", {"15"}},
      {"O'Brien", "2026-03-10", "2026-03-10", {"14"}},           // a quote finds what it should
  };
  for (const auto& c : cases) {
    query(f, c.name, c.from, c.to);
    EXPECT_EQ(listed(f), c.found) << c.name;
    EXPECT_EQ(f.text("Text42"), c.found.first()) << c.name;  // the first found is shown
  }
  EXPECT_TRUE(prompts_.messages().empty());
  // A click on a listed note shows it.
  query(f, "青山", "2026-01-01", "2026-12-31");
  clickRow(f, "DataGrid1", 1);
  EXPECT_EQ(f.text("Text42"), "15");
  EXPECT_EQ(f.text("Text6"), "hh15-1");
}

TEST_F(ShdcxTest, TheDateRangeGoesThroughTheDateIndex) {
  db::Statement plan(*db_, "explain query plan select rowid from shb where (khmc like ?) and "
                           "(rq between ? and ?) and (shdzt = ?)",
                     {"%青山%", "2026-01-01", "2026-12-31", "已打印"});
  QString steps;
  while (plan.step()) steps += plan.text(3) + "\n";
  EXPECT_TRUE(steps.contains("USING INDEX shb_rq")) << steps.toStdString();
}

// An index entry of the dates rewritten beyond the range ends a scan of the index early: the
// query says the file is damaged instead of listing fewer notes.
TEST_F(ShdcxTest, ADamagedDateIndexIsReportedNotShownAsFewerNotes) {
  testing_support::rewriteIndexKey(*db_, "shb_rq", "2026-03-05", "2099-03-05");
  Shdcx& f = shown<Shdcx>();
  prompts_.clear();
  query(f, "", "2026-01-01", "2026-12-31");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.lastMessage().text.contains("索引已损坏")) << prompts_.lastMessage().text.toStdString();
  EXPECT_TRUE(prompts_.lastMessage().text.contains(ui::damageAdvice()));
}

TEST_F(ShdcxTest, AQueryWithoutResultListsEveryNoteAgainAndKeepsTheView) {
  Shdcx& f = shown<Shdcx>();
  clickRow(f, "DataGrid1", 2);
  ASSERT_EQ(f.text("Text42"), "14");
  for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
    prompts_.clear();
    prompts_.answer(answer);
    query(f, "青山", "2027-01-01", "2027-12-31");
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有查询到客户，是否重新查询？"});
    EXPECT_EQ(prompts_.lastMessage().title, "客户查询");
    EXPECT_EQ(listed(f), QStringList({"12", "13", "14", "15"}));
    EXPECT_EQ(f.text("Text42"), "14");
    EXPECT_EQ(f.text("Text7"), answer == ui::Answer::Yes ? "" : "青山");
  }
  EXPECT_EQ(f.focusedName(), "Text7");
}

TEST_F(ShdcxTest, TheReprintPrintsTheViewAsItStandsAtTheOffsets) {
  setting("text35", "-57");
  setting("text39", "114");
  setting("text111", "16");
  setting("text43", "保修一年");
  Shdcx& f = shown<Shdcx>();
  f.setText("Text8", "手改的品名");  // a hand edit is printed, never saved
  click(f, "Command1");
  ASSERT_EQ(jobs_.size(), 1u);
  const std::vector<PrintOp>& ops = jobs_.last().ops;
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_EQ(ops.back().kind, PrintOp::EndDoc);
  std::vector<PrintOp> rules, texts;
  for (const PrintOp& op : ops) {
    if (op.kind == PrintOp::Line) rules.push_back(op);
    if (op.kind == PrintOp::Text) texts.push_back(op);
    EXPECT_NE(op.kind, PrintOp::NewPage);
    EXPECT_FALSE(op.bold);
  }
  ASSERT_EQ(rules.size(), 19u);
  EXPECT_EQ(rules[0].x, 399 - 57);
  EXPECT_EQ(rules[0].y, 3135 + 114);
  EXPECT_EQ(rules[9].y, 6726 + 114);    // under the total row
  EXPECT_EQ(rules[16].y2, 6726 + 114);  // the rule that parts the capitals from the total
  EXPECT_EQ(rules[18].x, 10830 - 57);
  auto at = [&texts](const QString& text) {
    const auto it = std::find_if(texts.begin(), texts.end(), [&](const PrintOp& op) { return op.text == text; });
    return it == texts.end() ? PrintOp{.kind = PrintOp::EndDoc, .text = QString()} : *it;
  };
  const struct {
    QString text;
    double x, y, size;
  } items[] = {
      {"青禾电器", 3990, 855, 12},  // the name's size not set: 12
      {"青禾路1号", 3990, 1368, 16},
      {"010-1", 2565, 1710, 12},
      {"010-2", 6840, 1710, 13},
      {"送       货       单", 3705, 2052, 14},
      {"青山建材", 1767, 2394, 12},
      {"青山建材地址", 1767, 2793, 12},
      {"12", 9291, 2394, 12},
      {"手改的品名", 2565, 3591, 12},
      {"bz12-2", 8835, 3990, 12},
      {"叁元整", 1539, 6384, 12},
      {"注3", 1140, 7353, 12},
      {"张三", 2508, 7695, 12},
      {"客户签名.盖章：", 7467, 7695, 12},
      {"保修一年", 10887, 4275, 9},  // margin text 2
  };
  for (const auto& item : items) {
    const PrintOp op = at(item.text);
    EXPECT_EQ(op.kind, PrintOp::Text) << item.text.toStdString();
    EXPECT_EQ(op.x, item.x - 57) << item.text.toStdString();
    EXPECT_EQ(op.y, item.y + 114) << item.text.toStdString();
    EXPECT_EQ(op.fontSize, item.size) << item.text.toStdString();
  }
  // Every setting the page uses is declared with the form's settings.
  EXPECT_EQ(notes::pageKeysMissing(lookup::reprintPage(), lookup::lookupSettings()), QStringList());
  // Every box printed once, whatever it holds: 20 header, 49 item, 11 foot and 8 margin items.
  EXPECT_EQ(texts.size(), 20u + 49 + 11 + 8);
  EXPECT_EQ(scalar("select pmgg1 from shb where shdhm = '12'"), "pmgg12-1");
  EXPECT_EQ(scalar("select shdzt from shb where shdhm = '12'"), "已作废");

  // A second click is a second job; a failed print says why.
  jobs_.failFromNow(true);
  click(f, "Command1");
  EXPECT_EQ(jobs_.size(), 2u);
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith("送货单没有打印"));

  // One the print service could not confirm may have come out: that is said, nothing stored.
  jobs_.failFromNow(true, "无法确认打印机 P 是否收到了打印内容");
  prompts_.clear();
  click(f, "Command1");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_EQ(prompts_.messages()[0], "不知道是否打印出来了：无法确认打印机 P 是否收到了打印内容");
  EXPECT_EQ(scalar("select shdzt from shb where shdhm = '12'"), "已作废");
}

TEST_F(ShdcxTest, WithoutSettingsTheNotePrintsAtItsBasePositionsWithAnEmptyMargin) {
  Shdcx& f = shown<Shdcx>();
  for (const QString& box : {"Text41", "Text105"}) EXPECT_EQ(f.text(box), "");
  click(f, "Command1");
  const std::vector<PrintOp>& ops = jobs_.last().ops;
  EXPECT_EQ(ops.front().x, 399);
  EXPECT_EQ(ops.front().y, 3135);
  for (const PrintOp& op : ops) {
    if (op.kind == PrintOp::Text && op.x == 10887) EXPECT_EQ(op.text, "");
  }
}

TEST_F(ShdcxTest, AnEmptyTableOpensQueriesAndReprintsEmptyBoxes) {
  db_->exec("delete from shb");
  Shdcx& f = shown<Shdcx>();
  EXPECT_EQ(gridRows(f, "DataGrid1"), 0);
  EXPECT_EQ(f.text("Text42"), "");
  prompts_.answer(ui::Answer::No);
  query(f, "", "2026-01-01", "2026-12-31");
  click(f, "Command1");
  EXPECT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有查询到客户，是否重新查询？"});
}

TEST_F(ShdcxTest, OpensByItsNameAndGivesTheDatesBackOnActivation) {
  bool reset = false;
  testing_support::whenShown<Shdcx>([&reset](Shdcx& f) {
    EXPECT_EQ(f.windowTitle(), "按公司名称查询");
    f.setText("DTPicker1", "2020-01-01");
    f.setText("DTPicker2", "2020-01-02");
    // Another form of the program in front, then hidden: the dates are today's again.
    testing_support::whenShown<Abhcx>([](Abhcx& a) { a.hide(); });
    ui::showModal<Abhcx>();
    QApplication::processEvents();
    reset = f.text("DTPicker1") == kToday && f.text("DTPicker2") == kToday;
    f.unload();
  });
  ASSERT_TRUE(ui::FormRegistry::open("shdcx", true));
  EXPECT_TRUE(reset);
}

}  // namespace
