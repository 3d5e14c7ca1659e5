// The half-page stock-in note, driven as a user drives it: opened by its name, a customer found,
// ten lines through the catalogue picker and by hand, one print of two copies on one sheet, the
// rows saved to rkb with the inventory untouched; the lines the note takes, the refusals and
// failures, the Enter steps and the print settings of tjyx2.ini.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>

#include "note_test_support.h"
#include "notes/half_page.h"
#include "notes/stockin/rkddy.h"
#include "notes/stockin/stockin_lines.h"
#include "pickers/pmggxz.h"
#include "platform/ini/inifile.h"
#include "platform/ui/controls.h"
#include "platform/print/qtprinter.h"
#include "support/paper_queues.h"

using namespace note_testing;
using notes::Rkddy;

namespace {

const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

class HalfPageNoteTest : public NoteFormTest {
 protected:
  void SetUp() override {
    NoteFormTest::SetUp();
    for (const auto& p : std::initializer_list<std::array<const char*, 7>>{
             {"A01", "螺丝", "M6", "个", "0.6", "常用", "LS"},
             {"N9", "铜线", "2.5", "米", "12.5", "新品", "TX"},
             {"B7", "垫片", "Φ8", "片", "0.2", "", "DP"},
             {"012", "扳手", "12寸", "把", "40", "旧", "BS"},
             {"C3", "胶带", "", "卷", "4.5", "宽", "JD"},
             {"D4", "钉子", "2寸", "斤", "6", "散装", "DZ"},
             {"E5", "铁丝", "8号", "斤", "5.5", "", "TS"},
             {"F6", "合页", "3寸", "副", "3", "", "HY"},
             {"G7", "插销", "", "个", "2.5", "铜", "CX"}}) {
      addProduct(p);
    }
    db_->exec("insert into rkb (shdxtbh, shdhm, khmc) values ('99', '105', '旧客户')");
  }

  static const notes::LineBoxes& line(int k) {
    static const std::vector<notes::LineBoxes> lines = notes::halfPageLines();
    return lines[size_t(k - 1)];
  }
  void pick(ui::Form& f, int k, const QString& hh) {
    pickInto<pickers::Pmggxz>(f, line(k).picker, hh);
  }
  std::vector<QStringList> allRows(const QString& table) {
    return rows("select * from " + table + " order by rowid");
  }
  std::vector<QStringList> savedRows() {
    return rows("select * from rkb where rowid > (select min(rowid) from rkb) order by rowid");
  }
  // Lines 1 to 9 through the picker, line k with the quantity k; line 10 typed by hand.
  void fillTenLines(ui::Form& f) {
    const char* picked[] = {"A01", "N9", "B7", "012", "C3", "D4", "E5", "F6", "G7"};
    for (int k = 1; k <= 9; ++k) {
      pick(f, k, picked[k - 1]);
      f.setText(line(k).qty, QString::number(k));
    }
    f.setText("Text92", "X10");
    f.setText("Text93", "手写件");
    f.setText("Text94", "件");
    f.setText("Text95", "10");
    f.setText("Text96", "2");
  }
  void print(ui::Form& f) {
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
  }
};

// The rkb row of a saved line: the note under number 106 for 青山建材, today, then the line.
QStringList rkbRow(const QStringList& line) {
  QStringList row{"106", "106", "青山建材", kToday, "无",   "shch",
                  "fkfs", "lxr", "hthm",    "shfs", "lxdh"};
  row += line;
  row += QStringList{"cbj", "ys", "zk", "张三", "已打印"};
  for (int i = 1; i <= 10; ++i) row << QString("by%1").arg(i);
  return row;
}

TEST_F(HalfPageNoteTest, TenLinesPrintAsTwoCopiesOnOneSheetAndSaveWithoutTouchingTheInventory) {
  ASSERT_TRUE(ui::FormRegistry::open("rkddy", false));
  Rkddy& f = ui::form<Rkddy>();
  EXPECT_EQ(f.windowTitle(), "入库单打印");
  auto* tabs = f.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(0), "入库单打印(1/2)");
  EXPECT_EQ(tabs->tabText(1), "入库单打印设置");
  EXPECT_EQ(f.text("Text2"), "105");  // the last row's shdhm, not its shdxtbh
  EXPECT_EQ(f.text("Text42"), "106");
  EXPECT_EQ(f.text("Text25"), "青禾商贸");
  EXPECT_EQ(f.text("Text103"), "张三");
  EXPECT_EQ(f.text("Text32"), kToday);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(f.text(line(k).hiddenName), "");
    EXPECT_EQ(f.text(line(k).hiddenSpecification), "");
  }
  const std::vector<QStringList> stockBefore = allRows("kcb");

  f.setText("Text29", "qs");
  click(f, "Command8");
  ASSERT_EQ(f.text("Text3"), "青山建材");

  fillTenLines(f);
  EXPECT_EQ(f.text("Text112"), "扳手");  // line 4's holders
  EXPECT_EQ(f.text("Text113"), "12寸");
  EXPECT_EQ(f.text("Text76"), "旧");     // lines 1 to 4 take the product's remark
  EXPECT_EQ(f.text("Text83"), "");       // line 5 does not
  EXPECT_EQ(f.text("Text97"), "20");
  EXPECT_EQ(f.text("Text99"), "349.7");  // every line counts
  EXPECT_EQ(f.text("Text98"), "叁佰肆拾玖元柒角整");

  print(f);
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"是否确认打印？"})
      << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(prompts_.asked[0].title, "货单打印");

  // One job: the upper copy, the lower copy 7980 twips lower, the end of the document.
  ASSERT_EQ(jobs_.size(), 1u);
  const std::vector<print::PrintOp>& ops = lastJob().ops;
  const size_t copy = 22 + 94;
  ASSERT_EQ(ops.size(), 2 * copy + 1);
  EXPECT_EQ(ops.back().kind, print::PrintOp::EndDoc);
  for (size_t i = 0; i < copy; ++i) {
    SCOPED_TRACE(testing::Message() << "item " << i + 1);
    const print::PrintOp& upper = ops[i];
    const print::PrintOp& lower = ops[copy + i];
    ASSERT_EQ(lower.kind, upper.kind);
    ASSERT_NE(upper.kind, print::PrintOp::NewPage);
    EXPECT_EQ(lower.text, upper.text);
    EXPECT_FLOAT_EQ(lower.x, upper.x);
    EXPECT_FLOAT_EQ(lower.y, upper.y + notes::kHalfPageCopyShift);
    if (upper.kind == print::PrintOp::Text) EXPECT_DOUBLE_EQ(lower.fontSize, upper.fontSize);
    if (upper.kind == print::PrintOp::Line) {
      EXPECT_FLOAT_EQ(lower.x2, upper.x2);
      EXPECT_FLOAT_EQ(lower.y2, upper.y2 + notes::kHalfPageCopyShift);
    }
  }
  const std::pair<size_t, const char*> printed[] = {
      {22, "青禾商贸"}, {23, "送       货       单"}, {25, "106"}, {27, "青山建材"},
      {37, "A01"},      {38, "螺丝M6"},              {100, "X10"}, {101, "手写件"},
      {105, "20"},      {108, "叁佰肆拾玖元柒角整"},    {110, "349.7"}, {114, "张三"}};
  for (auto [index, text] : printed) EXPECT_EQ(ops[index].text, QString::fromUtf8(text)) << index;
  EXPECT_EQ(ops[29].text, kToday);
  EXPECT_DOUBLE_EQ(ops[22].fontSize, 12);  // the company name's size is not set
  EXPECT_FLOAT_EQ(ops[22].x, 3990);         // nor are the offsets
  EXPECT_FLOAT_EQ(ops[22].y, 855);

  // The ten rows, column by column; line 10 as shown, without a specification.
  const QStringList lines[] = {{"A01", "螺丝", "M6", "个", "1", "0.6", "0.6", "常用"},
                               {"N9", "铜线", "2.5", "米", "2", "12.5", "25", "新品"},
                               {"B7", "垫片", "Φ8", "片", "3", "0.2", "0.6", ""},
                               {"012", "扳手", "12寸", "把", "4", "40", "160", "旧"},
                               {"C3", "胶带", "", "卷", "5", "4.5", "22.5", ""},
                               {"D4", "钉子", "2寸", "斤", "6", "6", "36", ""},
                               {"E5", "铁丝", "8号", "斤", "7", "5.5", "38.5", ""},
                               {"F6", "合页", "3寸", "副", "8", "3", "24", ""},
                               {"G7", "插销", "", "个", "9", "2.5", "22.5", ""},
                               {"X10", "手写件", "", "件", "10", "2", "20", ""}};
  const std::vector<QStringList> saved = savedRows();
  ASSERT_EQ(saved.size(), 10u);
  for (size_t k = 0; k < 10; ++k) EXPECT_EQ(saved[k], rkbRow(lines[k])) << "line " << k + 1;
  EXPECT_EQ(allRows("kcb"), stockBefore);

  // The next note: lines, holders and total emptied, the number advanced, the rest kept.
  EXPECT_EQ(f.text("Text42"), "107");
  for (int k = 1; k <= 10; ++k) {
    for (const QString& box : line(k).visible() + line(k).hidden()) {
      EXPECT_EQ(f.text(box), "") << box.toStdString();
    }
  }
  EXPECT_EQ(f.text("Text99"), "");
  EXPECT_EQ(f.text("Text98"), "整");
  EXPECT_EQ(f.text("Text3"), "青山建材");
  EXPECT_EQ(f.text("Text32"), kToday);
}

// Lines 2 to 5 are taken by their quantity and lines 6 to 10 by their unit price; a filled line
// after the first line not taken refuses the whole note before anything is printed.
TEST_F(HalfPageNoteTest, TheLinesTakenFollowTheirDecidingBoxes) {
  struct Fill {
    int line;
    const char* qty;
    const char* price;
  };
  const struct {
    const char* what;
    std::vector<Fill> fills;
    int saved;          // rows saved; 0: refused
    const char* focus;  // where a refusal puts the focus
    const char* told;   // what a refusal says
  } cases[] = {
      {"an empty note saves line 1 alone", {}, 1, "", ""},
      {"line 6 without a quantity is taken by its price",
       {{1, "1", "1"}, {2, "1", ""}, {3, "2", "1"}, {4, "1", "1"}, {5, "1", "1"}, {6, "", "3"},
        {7, "1", "2"}},
       7, "", ""},
      {"a quantity with a unit word counts", {{1, "1", "1"}, {2, "3箱", "1"}}, 2, "", ""},
      {"all ten lines", {{1, "1", "1"}, {2, "1", "1"}, {3, "1", "1"}, {4, "1", "1"}, {5, "1", "1"},
                         {6, "1", "1"}, {7, "1", "1"}, {8, "1", "1"}, {9, "1", "1"}, {10, "", "-2"}},
       10, "", ""},
      {"line 6 priced 暂无 is filled but not taken",
       {{1, "1", "1"}, {2, "1", "1"}, {3, "1", "1"}, {4, "1", "1"}, {5, "1", "1"}, {6, "2", "暂无"}},
       0, "Text41", "第6行没有单价"},
      {"line 3 after line 2 without a quantity", {{1, "1", "1"}, {3, "1", "1"}}, 0, "Text16",
       "第3行前面的第2行没有数量"},
      {"line 2 with the quantity 0", {{1, "1", "1"}, {2, "0", "1"}}, 0, "Text16", "第2行数量为0"},
      {"line 7 with a quantity but no price", {{1, "1", "1"}, {2, "1", "1"}, {3, "1", "1"},
                                              {4, "1", "1"}, {5, "1", "1"}, {6, "1", "1"},
                                              {7, "1", ""}, {8, "1", "1"}},
       0, "Text50", "第7行没有单价"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rkddy& f = shown<Rkddy>();
    for (const Fill& fill : c.fills) {
      f.setText(line(fill.line).hh, "H" + QString::number(fill.line));
      f.setText(line(fill.line).qty, QString::fromUtf8(fill.qty));
      f.setText(line(fill.line).price, QString::fromUtf8(fill.price));
    }
    const size_t jobsBefore = jobs_.size();
    const std::vector<QStringList> before = allRows("rkb");
    prompts_.clear();
    print(f);
    if (c.saved == 0) {
      EXPECT_EQ(prompts_.asked.size(), 2u);
      EXPECT_TRUE(prompts_.lastMessage().text.startsWith(QString::fromUtf8(c.told)))
          << prompts_.lastMessage().text.toStdString();
      EXPECT_EQ(jobs_.size(), jobsBefore);
      EXPECT_EQ(allRows("rkb"), before);
      EXPECT_EQ(f.focusedName(), c.focus);
      EXPECT_EQ(f.text("Text6"), "H1");
    } else {
      EXPECT_EQ(jobs_.size(), jobsBefore + 1);
      EXPECT_EQ(allRows("rkb").size(), before.size() + size_t(c.saved));
    }
    f.unload();
    testing_support::settle();
  }
}

// Nothing is printed or saved on No or with a date that is no date; a failed print or write saves
// nothing, says so and keeps what was typed.
// A product beyond a number shows neither an amount nor a total, and the print refuses it.
TEST_F(HalfPageNoteTest, AProductBeyondANumberShowsNoAmountAndIsRefusedAtPrint) {
  Rkddy& f = shown<Rkddy>();
  const std::pair<const char*, const char*> typed[] = {
      {"Text6", "H1"}, {"Text9", "1"}, {"Text10", "2"}, {"Text14", "H2"}, {"Text16", "1e200"}, {"Text17", "1e200"}};
  for (const auto& [box, text] : typed) f.setText(box, text);
  EXPECT_EQ(f.text("Text11"), "2");
  EXPECT_EQ(f.text("Text18"), "");
  EXPECT_EQ(f.text("Text99"), "");
  print(f);
  EXPECT_EQ(prompts_.lastMessage().text, "第2行的金额超出了数字的范围，请重新输入。");
  EXPECT_EQ(f.focusedName(), "Text18");
  EXPECT_TRUE(jobs_.empty());
}

// The totals row of this note: the total box further right and the remark box narrower than on
// the other notes.
TEST_F(HalfPageNoteTest, TheTotalAndTheRemarkStandWhereThisNoteHasThem) {
  Rkddy& f = shown<Rkddy>();
  const QWidget* remark = f.control("Text36");
  EXPECT_EQ(f.control("Text99")->x() - remark->x(), ui::px(6600) - ui::px(960));
  EXPECT_EQ(remark->width(), ui::px(8895));
}

TEST_F(HalfPageNoteTest, ARefusedOrFailedNoteLeavesTheTablesAndTheBoxesAsTheyWere) {
  const struct {
    const char* what;
    std::function<void(Rkddy&)> arrange;
    ui::Answer answer;
    const char* message;  // the last message shown
    const char* focus;    // where the focus ends ("" : not checked)
    bool printed;
  } cases[] = {
      {"No", [](Rkddy&) {}, ui::Answer::No, "是否确认打印？", "Command8", false},
      {"a date that is no date", [](Rkddy& f) { f.setText("Text32", "2024-02-30"); },
       ui::Answer::Yes, "请输入正确的日期", "Text32", false},
      {"a print that fails", [this](Rkddy&) { failPrints(true); }, ui::Answer::Yes,
       "打印没有完成", "", true},
      {"a write that fails",
       [this](Rkddy&) {
         db_->exec(
             "create trigger rkb_full before insert on rkb begin select raise(abort, 'full'); end");
       },
       ui::Answer::Yes, "没有保存成功", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rkddy& f = shown<Rkddy>();
    f.setText("Text6", "A01");
    f.setText("Text8", "螺丝");
    f.setText("Text9", "2");
    f.setText("Text10", "0.5");
    c.arrange(f);
    const std::vector<QStringList> notesBefore = allRows("rkb"), stockBefore = allRows("kcb");
    const size_t jobsBefore = jobs_.size();
    prompts_.clear();
    prompts_.answer(c.answer);
    click(f, "Command14");
    EXPECT_TRUE(prompts_.lastMessage().text.contains(QString::fromUtf8(c.message)))
        << prompts_.lastMessage().text.toStdString();
    EXPECT_EQ(jobs_.size(), jobsBefore + (c.printed ? 1 : 0));
    EXPECT_EQ(allRows("rkb"), notesBefore);
    EXPECT_EQ(allRows("kcb"), stockBefore);
    if (*c.focus) EXPECT_EQ(f.focusedName(), c.focus);
    EXPECT_EQ(f.text("Text6"), "A01");
    EXPECT_EQ(f.text("Text11"), "1");
    EXPECT_EQ(f.text("Text42"), "106");
    failPrints(false);
    db_->exec("drop trigger if exists rkb_full");
    f.unload();
    testing_support::settle();
  }
}

// The note's number is read as the books read it (its sign, and blanks, tabs and line feeds
// inside it): one of more than 15 digits so read is refused before anything prints, however it
// is written; one of 15 digits or fewer prints and is saved as typed.
TEST_F(HalfPageNoteTest, ANumberIsCountedAsTheBooksReadIt) {
  const struct {
    QString typed;
    bool printed;
  } cases[] = {
      {"- 1234567890123456", false}, {"+ 1 234 567 890 123 456", false}, {"\t- 1234567890123456", false},
      {"1e15", false},               {"- 1e15", false},                  {"\t-123456789012345", true},
      {"999999999999999", true},     {"1,5", true},                      {"- 7", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Rkddy& f = shown<Rkddy>();
    f.setText("Text6", "A01");
    f.setText("Text8", "螺丝");
    f.setText("Text9", "2");
    f.setText("Text42", c.typed);
    const size_t jobsBefore = jobs_.size();
    const auto rowsBefore = allRows("rkb").size();
    prompts_.clear();
    print(f);
    if (c.printed) {
      EXPECT_EQ(jobs_.size(), jobsBefore + 1);
      EXPECT_EQ(rows("select shdhm from rkb order by rowid desc limit 1"), std::vector<QStringList>{{c.typed}});
    } else {
      EXPECT_EQ(prompts_.messages(),
                (std::vector<QString>{"是否确认打印？", QString("单号%1太大：程序只能准确计数15位以内的单号，"
                                                              "请输入15位以内的单号。").arg(c.typed)}));
      EXPECT_EQ(jobs_.size(), jobsBefore);
      EXPECT_EQ(allRows("rkb").size(), rowsBefore);
      EXPECT_EQ(f.text("Text42"), c.typed);
      EXPECT_EQ(f.focusedName(), "Text42");
    }
    f.unload();
    testing_support::settle();
  }
}

// A line shows what is saved: the holders follow the pick, a name typed over a picked one is
// saved as typed, and a line emptied by hand leaves nothing of the product behind.
TEST_F(HalfPageNoteTest, ALineIsSavedWithTheProductItShows) {
  Rkddy& f = shown<Rkddy>();
  pick(f, 1, "A01");
  pick(f, 2, "N9");
  pick(f, 3, "C3");
  f.setText("Text15", "铝线");  // line 2's name typed over the pick
  for (int k = 1; k <= 3; ++k) f.setText(line(k).qty, "1");
  print(f);
  EXPECT_EQ(rows("select hh, pm, gg from rkb where shdhm = '106' order by rowid"),
            (std::vector<QStringList>{{"A01", "螺丝", "M6"}, {"N9", "铝线", ""}, {"C3", "胶带", ""}}));
  // The next note's line 1 typed by hand takes nothing of the product picked before.
  f.setText("Text6", "Z1");
  f.setText("Text8", "手写");
  print(f);
  EXPECT_EQ(rows("select hh, pm, gg from rkb where shdhm = '107'"),
            (std::vector<QStringList>{{"Z1", "手写", ""}}));
}

TEST_F(HalfPageNoteTest, EnterMovesAlongTheLinesAndOnFromTheRemarksOfLinesEightAndNine) {
  Rkddy& f = shown<Rkddy>();
  const std::pair<const char*, const char*> steps[] = {
      {"Text29", "Command8"}, {"Text6", "Command1"},  {"Text85", "Command17"},
      {"Text93", "Text94"},   {"Text94", "Text95"},   {"Text40", "Text41"},
      {"Text16", "Text17"},   {"Text84", "Text85"},   {"Text91", "Text92"},
      {"Text41", "Text41"},   {"Text99", "Text99"}};
  for (auto [from, to] : steps) {
    f.focus(from);
    QTest::keyClick(f.control(from), Qt::Key_Return);
    EXPECT_EQ(f.focusedName(), to) << from;
  }
  // Enter on line 9's picker button opens the picker with line 9's key.
  testing_support::whenShown<pickers::Pmggxz>([](pickers::Pmggxz& p) {
    EXPECT_EQ(p.text("Label1"), "货单格式二9");
    chooseItem(p, "G7");
    click(p, "Command1");
  });
  f.focus("Command17");
  QTest::keyClick(f.control("Command17"), Qt::Key_Return);
  EXPECT_EQ(f.text("Text85"), "G7");
  EXPECT_EQ(f.text("Text91"), "");  // line 9 takes no remark
}

TEST_F(HalfPageNoteTest, TheSettingsOfTjyx2MoveBothCopiesAndAFailedSaveKeepsTheFile) {
  for (auto [key, value] : {std::pair{"gs4text110", "abc"}, {"gs4text68", "85.5"},
                            {"gs4text35", "570"}, {"gs4text39", "-142.5"},
                            {"gs4text36", "入库备注"}}) {
    ini::write("tjyx2.ini", "MyApp", key, value);
  }
  Rkddy& f = shown<Rkddy>();
  QFile file(QDir(folder()).filePath("tjyx2.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  file.close();

  // The offsets move both copies; a size that is no number prints the company name at 12.
  f.setText("Text9", "1");
  print(f);
  const std::vector<print::PrintOp>& ops = lastJob().ops;
  EXPECT_FLOAT_EQ(ops[0].x, 399 + 570);
  EXPECT_FLOAT_EQ(ops[0].y, 2109 - 142.5);
  EXPECT_FLOAT_EQ(ops[22].x, 3990 + 570);
  EXPECT_DOUBLE_EQ(ops[22].fontSize, 12);
  EXPECT_FLOAT_EQ(ops[116 + 22].y, 855 - 142.5 + 7980);

  // A save that fails says so and leaves the file as it was.
  click(f, "Command10");
  f.setText("Combo1", "20");
  f.setText("Text48", "两\n行");
  click(f, "Command11");
  EXPECT_EQ(prompts_.lastMessage().text.left(9), "打印设置没有保存。");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), saved);
  file.close();
  f.unload();
  testing_support::settle();

  // Reopened: the size applies.
  ini::write("tjyx2.ini", "MyApp", "gs4text110", "20");
  Rkddy& g = shown<Rkddy>();
  EXPECT_EQ(g.text("Combo1"), "20");
  print(g);
  EXPECT_DOUBLE_EQ(lastJob().ops[22].fontSize, 20);
}

// On the system's default printer (the PDF queue that ./test sets up) the note comes out as one
// sheet that carries both copies, and nothing after it. Skipped where there is no such queue.
TEST_F(HalfPageNoteTest, OnTheDefaultPrinterTheNoteIsOneSheetWithBothCopies) {
  const QStringList folders = testing_support::pdfQueueFolders();
  if (folders.isEmpty()) GTEST_SKIP() << "no PDF print queue (./test sets one up)";
  const QStringList before = testing_support::pdfsIn(folders);
  print::setPrinterFactory(nullptr);
  qunsetenv("LEDGER_PRINT_TO_PDF");

  // A customer of its own: other tests print into the same queue, and each finds its PDF by a
  // text that only its own note holds.
  addCustomer("溪口半页商行", "XKBY");
  Rkddy& f = shown<Rkddy>();
  f.setText("Text29", "xkby");
  click(f, "Command8");
  fillTenLines(f);
  print(f);
  ASSERT_EQ(prompts_.messages().size(), 1u) << prompts_.lastMessage().text.toStdString();

  const testing_support::ArrivedPdf pdf = testing_support::waitForPdf(before, "溪口半页商行");
  ASSERT_FALSE(pdf.file.isEmpty()) << "no PDF of the note arrived in "
                                   << folders.join(", ").toStdString();
  EXPECT_EQ(testing_support::pdfPages(pdf.file), 1);
  for (const char* wanted : {"溪口半页商行", "螺丝", "插销", "手写件", "叁佰肆拾玖元柒角整",
                             "制单人签名.盖章："}) {
    EXPECT_EQ(pdf.text.count(QString::fromUtf8(wanted)), 2) << wanted << " in "
                                                            << pdf.text.toStdString();
  }
}

// Through each queue, on its own default paper, every item of both copies stands at its base plus
// the offsets from the corner of the printable area, as far as the paper reaches: on A4 and Letter
// both copies, on a form 140 mm high the upper copy; what lies beyond is cut off, nothing is
// shrunk onto the sheet. (LEDGER_KEEP_PDF names a folder
// that receives the files, for looking at.)
TEST_F(HalfPageNoteTest, BothCopiesStandAtTheirPlacesOnThePaperOfEachPrinter) {
  using namespace testing_support;
  const std::vector<PaperQueue> queues = paperQueues();
  if (queues.empty()) GTEST_SKIP() << "no print queues (./test sets them up)";
  ini::write("tjyx2.ini", "MyApp", "gs4text35", "85");    // 1.5 mm right
  ini::write("tjyx2.ini", "MyApp", "gs4text39", "-28.5");  // 0.5 mm higher
  const QString title = QStringLiteral("位置入库单");
  // A customer of its own: tests that print on the default printer find their PDFs by theirs.
  addCustomer("纸边半页商行", "ZBBY");
  for (const PaperQueue& q : queues) {
    SCOPED_TRACE(q.name.toStdString());
    const QStringList before = paperFilesIn(q);
    const print::Destination destination = print::destinationFor(q.queue);
    Rkddy& f = shown<Rkddy>();
    {
      const AlsoPrinting also(jobs_, title, destination);
      f.setText("Text29", "zbby");
      click(f, "Command8");
      fillTenLines(f);
      print(f);
    }
    f.unload();
    const std::vector<print::PrintOp> ops = lastJob().ops;
    const int items = countDrawn(ops);

    const QString pdf = waitForPaper(q, before, title);
    ASSERT_FALSE(pdf.isEmpty()) << "no file of the note came out of " << q.queue.toStdString();
    keepPdf(pdf, "rkddy-" + q.queue);
    const OnPaper on = measureOnPaper(q, pdf, ops, 0.05 * kPointsPerMm);
    tellLargestDeviation("入库单 (rkddy), both copies", q, on);
    ASSERT_EQ(on.sheets.size(), 1u) << pdf.toStdString();
    EXPECT_NEAR(on.sheets[0].width(), q.paper.width(), 0.01);
    EXPECT_NEAR(on.sheets[0].height(), q.paper.height(), 0.01);
    EXPECT_TRUE(on.placed.wrong.isEmpty())
        << pdf.toStdString() << "\n" << on.placed.wrong.join("\n").toStdString();
    // A4 and Letter hold both copies whole; the form holds the upper copy and cuts off the lower.
    EXPECT_EQ(on.placed.checked, q.paper.height() > 700 ? items : items / 2);
  }
}

}  // namespace
