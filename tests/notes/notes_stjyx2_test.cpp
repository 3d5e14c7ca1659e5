// The delivery note of format two, driven as a user drives it: customer look-up, lines through
// the stock item picker, the print command with its checks, the stock booking and the saved rows,
// and its questions on real message boxes, answered by the keys a clerk types (on the X screen
// real keys through the X server).
#include <optional>

#include <QDate>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

#include "data/files.h"
#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/print_journal.h"
#include "platform/ini/inifile.h"
#include "support/at_the_question.h"

using namespace note_testing;
using notes::Stjyx2;
using testing_support::AtTheQuestion;
using testing_support::typeKey;
using testing_support::whenShown;

namespace {

const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

struct LineEntry {
  const char* hh;
  const char* qty;
};

class Stjyx2Test : public NoteFormTest {
 protected:
  Stjyx2& open() { return shown<Stjyx2>(); }
  // A note that passes every check: line 1 typed by hand, a payment method.
  void fillValidNote(Stjyx2& f) {
    typeFirstLine(f);
    click(f, "Option3");
  }
  // Each of these texts was printed by the last job.
  void expectPrinted(std::initializer_list<const char*> wanted) {
    const std::vector<QString> texts = printedTexts();
    for (const char* w : wanted) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromUtf8(w)), texts.end()) << w;
    }
  }
  void expectUnchanged(const Snapshot& before) {
    const Snapshot now = snapshot();
    EXPECT_EQ(now.stock, before.stock);
    EXPECT_EQ(now.notes, before.notes);
  }
};

TEST_F(Stjyx2Test, TheWholeRoadOfADeliveryNote) {
  whenShown<Stjyx2>([this](Stjyx2& f) {
    // Loaded: current records and the proposed number.
    openedAndFoundTheCustomer(f);

    // Five lines through the picker; "012" and "12" are different items.
    const LineEntry entries[] = {
        {"A01", "10"}, {"A02", "5"}, {"B7", "4"}, {"012", "2"}, {"12", "1"}};
    for (int k = 1; k <= 5; ++k) {
      const notes::LineBoxes& b = notes::standardNoteLines()[size_t(k - 1)];
      pickInto(f, b.picker, entries[k - 1].hh);
      EXPECT_EQ(f.text(b.hh), entries[k - 1].hh);
      f.setText(b.qty, entries[k - 1].qty);
    }
    EXPECT_EQ(f.text("Text8"), "螺丝M6");
    EXPECT_EQ(f.text("Text12"), "常用");  // the item's remark
    EXPECT_EQ(f.text("Text58"), "100");   // line 1's stock
    EXPECT_EQ(f.text("Text82"), "28");
    EXPECT_EQ(f.text("Text99"), "104.9");
    EXPECT_EQ(f.text("Text98"), "壹佰零肆元玖角整");

    click(f, "Option4");
    EXPECT_EQ(f.text("Text62"), "月结");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");

    // Cleared for the next note, numbers advanced, customer, payment and maker kept.
    EXPECT_EQ(f.text("Text6"), "");
    EXPECT_EQ(f.text("Text80"), "");
    EXPECT_EQ(f.text("Text37"), "");  // hidden name cleared with its line
    EXPECT_EQ(f.text("Text99"), "");
    EXPECT_EQ(f.text("Text98"), "整");
    EXPECT_EQ(f.text("Text42"), "37");
    EXPECT_EQ(f.text("Text49"), "37");
    EXPECT_EQ(f.text("Text2"), "36");
    EXPECT_EQ(f.text("Text3"), "青山建材");
    EXPECT_EQ(f.text("Text62"), "月结");
    EXPECT_EQ(f.text("Text103"), "张三");
    EXPECT_EQ(f.text("Text58"), "2");
    f.unload();
  });
  ui::showModal<Stjyx2>();

  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"是否确认打印？"});
  EXPECT_EQ(prompts_.asked[0].title, "送货单打印");

  // One ckb row per line, column by column.
  const std::vector<QStringList> saved =
      rows("select * from ckb where shdxtbh = '36' order by rowid");
  ASSERT_EQ(saved.size(), 5u);
  const QStringList lineColumns[] = {{"A01", "螺丝", "M6", "个", "10", "0.5", "5", "常用"},
                                     {"A02", "螺母", "M6", "个", "5", "0.3", "1.5", ""},
                                     {"B7", "垫片", "Φ8", "片", "4", "0.1", "0.4", "薄"},
                                     {"012", "扳手", "12寸", "把", "2", "35", "70", ""},
                                     {"12", "钳子", "8寸", "把", "1", "28", "28", ""}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(saved[size_t(k)],
              savedRow({"36", "36", "青山建材", kToday}, "月结", lineColumns[k], "张三"))
        << "line " << k + 1;
  }

  // The stock lowered, the stock value at the note's price.
  const std::vector<QStringList> stock = rows("select hh, sl, je from kcb order by rowid");
  const std::vector<QStringList> expectedStock{{"A01", "90", "45"}, {"A02", "45", "13.5"},
                                               {"B7", "16", "1.6"}, {"012", "3", "105"},
                                               {"12", "2", "56"},   {"C3", "10", "0"}};
  EXPECT_EQ(stock, expectedStock);
  EXPECT_EQ(scalar("select typeof(je) from kcb where hh = 'A01'"), "real");

  // Printed: the customer, the items, the amount in capitals, the system number.
  expectPrinted({"青山建材", "螺丝M6", "钳子8寸", "壹佰零肆元玖角整", "104.9", "36"});
  EXPECT_EQ(lastJob().ops.back().kind, print::PrintOp::EndDoc);
  // The company name at 12 points while its size is not set.
  EXPECT_EQ(lastJob().ops[17].text, "青禾商贸");
  EXPECT_DOUBLE_EQ(lastJob().ops[17].fontSize, 12);
}

TEST_F(Stjyx2Test, EachCheckSaysWhatIsMissingAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(Stjyx2&)> spoil;
    QString message;
    QString focus;
  };
  const Case cases[] = {
      {"no product", [](Stjyx2& f) { f.setText("Text6", ""); }, "请选择产品", "Command1"},
      {"no payment", [](Stjyx2& f) { f.setText("Text62", ""); }, "请选择付款方式", "Command1"},
      {"no quantity", [](Stjyx2& f) { f.setText("Text9", ""); }, "请输入数量", "Text9"},
      {"no such day", [](Stjyx2& f) { f.setText("Text32", "2024-02-30"); }, "请输入正确的日期",
       "Text32"},
      {"not a date", [](Stjyx2& f) { f.setText("Text32", "明天"); }, "请输入正确的日期", "Text32"},
      {"line after a gap",
       [](Stjyx2& f) {
         f.setText("Text21", "B7");
         f.setText("Text23", "1");
       },
       notes::strayLineMessage({3, 2}), "Text16"},
      {"line without quantity", [](Stjyx2& f) { f.setText("Text14", "A02"); },
       notes::strayLineMessage({2, 2}), "Text16"},
      {"amount typed below a gap", [](Stjyx2& f) { f.setText("Text75", "100"); },
       notes::strayLineMessage({4, 2}), "Text16"},
      {"above the stock", [](Stjyx2& f) { f.setText("Text9", "101"); }, "1出库数量不能大于库存数量",
       "Text9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stjyx2& f = open();
    fillValidNote(f);
    c.spoil(f);
    const Snapshot before = snapshot();
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    ASSERT_EQ(prompts_.asked.size(), 2u);
    EXPECT_EQ(prompts_.asked[1].text, c.message);
    EXPECT_EQ(prompts_.asked[1].title, "信息提示");
    EXPECT_EQ(prompts_.asked[1].icon, ui::Icon::Information);
    EXPECT_EQ(f.focusedName(), c.focus);
    EXPECT_TRUE(jobs_.empty());
    EXPECT_EQ(f.text("Text42"), "36");
    expectUnchanged(before);
    f.unload();
    testing_support::settle();
  }
}

// A note written to a PDF because the system has no printer says where the file went, and is
// saved as printed.
TEST_F(Stjyx2Test, WithoutAPrinterThePrintSaysWhereTheFileWent) {
  Stjyx2& f = open();
  fillValidNote(f);
  const int saved = count("ckb");
  jobs_.writeInPlaceOfPrinter(file("prints/note.pdf"));
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(prompts_.lastMessage().text, "系统中没有打印机，打印内容已保存为文件：\n" +
                                             QDir::toNativeSeparators(file("prints/note.pdf")));
  EXPECT_EQ(count("ckb"), saved + 1);
}

TEST_F(Stjyx2Test, NoToTheQuestionLeavesEverythingAsItWas) {
  Stjyx2& f = open();
  fillValidNote(f);
  const Snapshot before = snapshot();
  prompts_.answer(ui::Answer::No);
  click(f, "Command16");
  EXPECT_EQ(f.focusedName(), "Command8");
  EXPECT_EQ(f.text("Text6"), "A01");
  EXPECT_TRUE(jobs_.empty());
  expectUnchanged(before);
}

TEST_F(Stjyx2Test, ARefusedLineLeavesEveryStockUnchanged) {
  Stjyx2& f = open();
  fillValidNote(f);
  // Two lines of one item: 2 and 2 against a stock of 3; the second sees the stock fall to 1.
  f.setText("Text6", "12");
  f.setText("Text14", "12");
  f.setText("Text16", "2");
  const Snapshot before = snapshot();
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(prompts_.lastMessage().text, "2出库数量不能大于库存数量");
  EXPECT_EQ(f.focusedName(), "Text9");
  EXPECT_EQ(f.text("Text58"), "1");
  EXPECT_EQ(stockOf("12"), "3");
  expectUnchanged(before);
  // Equal to the running stock is accepted.
  f.setText("Text16", "1");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(stockOf("12"), "0");
  EXPECT_EQ(count("ckb"), 3);
}

// Another note takes the stock while this one prints: the booking reads the stock again inside its
// transaction, refuses, writes nothing and says the printed note is void.
TEST_F(Stjyx2Test, AStockTakenWhileTheNotePrintsVoidsTheNote) {
  Stjyx2& f = open();
  fillValidNote(f);
  auto other = db::Database::open(data::kMainDb);
  print::setPrinterFactory([&other](const QString&) {
    other->exec("update kcb set sl = '1' where hh = 'A01'");
    return std::make_unique<print::RecordingPrinter>();
  });
  Snapshot expected = snapshot();
  for (QStringList& row : expected.stock) {
    if (row.value(1) == "A01") row[5] = "1";
  }
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  print::setPrinterFactory(nullptr);
  const QString message = prompts_.lastMessage().text;
  EXPECT_TRUE(message.contains("作废") && message.contains("第1行")) << message.toStdString();
  EXPECT_EQ(snapshot(), expected);
  EXPECT_EQ(f.text("Text6"), "A01");  // the note stays on screen
}

TEST_F(Stjyx2Test, AFailedPrintOrWriteLeavesEveryTableUnchanged) {
  Stjyx2& f = open();
  fillValidNote(f);
  const Snapshot before = snapshot();

  failPrints(true);
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_TRUE(prompts_.lastMessage().text.contains("打印没有完成"));
  EXPECT_EQ(prompts_.lastMessage().title, "信息提示");
  expectUnchanged(before);
  EXPECT_EQ(f.text("Text6"), "A01");
  EXPECT_EQ(f.text("Text42"), "36");

  // The rows cannot be written: the booking goes back with them.
  failPrints(false);
  db_->exec(
      "create trigger ckb_full before insert on ckb begin select raise(abort, 'disk full'); end");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_TRUE(prompts_.lastMessage().text.contains("没有保存成功"));
  db_->exec("drop trigger ckb_full");
  expectUnchanged(before);
  EXPECT_EQ(f.text("Text6"), "A01");
  EXPECT_EQ(f.text("Text49"), "36");

  // And the same note goes through once the file takes it.
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(stockOf("A01"), "98");
  EXPECT_EQ(count("ckb"), 2);
}

// A quantity with blanks inside, or with a comma, is read the same way for the stock check, the
// booking, the amount, the print and the saved row: the row keeps the text as typed, which reads
// back as the booked number.
TEST_F(Stjyx2Test, AQuantityWithBlanksInsideIsBookedPrintedAndSavedAsItsNumber) {
  struct Case {
    const char* typed;
    double booked;
    const char* amount;  // at the unit price 0.5
  } cases[] = {
      {"1 000", 1000, "500"}, {"1\t000", 1000, "500"}, {"2 000\n", 2000, "1000"},
      {" 12 ", 12, "6"},      {"1,5", 1, "0.5"},        {"1e3", 1000, "500"},
  };
  db_->exec("update kcb set sl = '9000' where hh = 'A01'");
  Stjyx2& f = open();
  double stock = 9000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString system = f.text("Text42");
    fillValidNote(f);
    f.setText("Text9", QString::fromUtf8(c.typed));
    EXPECT_EQ(f.text("Text11"), c.amount);
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    ASSERT_EQ(prompts_.lastMessage().text, "是否确认打印？");  // nothing refused
    stock -= c.booked;
    EXPECT_EQ(stockOf("A01").toDouble(), stock);
    expectPrinted({c.typed, c.amount});
    EXPECT_EQ(rows("select sl, val(sl), je from ckb where shdxtbh = ?", {system}),
              (std::vector<QStringList>{{QString::fromUtf8(c.typed), QString::number(c.booked), c.amount}}));
  }
  // A quantity above the stock once its blanks are dropped is refused.
  fillValidNote(f);
  f.setText("Text9", "9 000");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(prompts_.lastMessage().text, "1出库数量不能大于库存数量");
}

// A quantity, unit price or amount beyond what a number can hold is refused before anything
// changes, with the focus on its box.
TEST_F(Stjyx2Test, NumbersBeyondRangeAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* box;
    QString typed;
    const char* message;
    const char* focused = nullptr;  // where not `box`
    std::vector<std::pair<const char*, QString>> more = {};  // typed after `box`
  } cases[] = {
      {"Text9", QString(400, u'9'), "第1行的数量超出了数字的范围，请重新输入。"},
      {"Text9", "1e309", "第1行的数量超出了数字的范围，请重新输入。"},
      {"Text17", "1e309", "第2行的单价超出了数字的范围，请重新输入。"},
      {"Text11", "-1e400", "第1行的金额超出了数字的范围，请重新输入。"},
      // Results: an amount (1e200 × 1e200) and the total of two amounts of 1.7e308.
      {"Text9", "1e200", "第1行的金额超出了数字的范围，请重新输入。", "Text11", {{"Text10", "1e200"}}},
      {"Text9", "1.7e308", "合计金额超出了数字的范围，请重新输入。", nullptr,
       {{"Text10", "1"}, {"Text16", "1.7e308"}, {"Text17", "1"}}},
      // A note number the program cannot count on: the next would be the same number or a
      // smaller one, and two such numbers may read as one.
      {"Text49", "1e999", "单号1e999太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      {"Text49", "-1e999", "单号-1e999太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      {"Text49", "1000000000000000",
       "单号1000000000000000太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      {"Text49", "2026121500000001",
       "单号2026121500000001太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      {"Text49", "9007199254740993号",
       "单号9007199254740993号太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      // Read as the books read a number: its sign, and blanks, tabs and line feeds inside it.
      {"Text49", "- 1234567890123456",
       "单号- 1234567890123456太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      {"Text49", "+ 1 234 567 890 123 456",
       "单号+ 1 234 567 890 123 456太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      {"Text49", "\t- 1234567890123456",
       "单号\t- 1234567890123456太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
      {"Text49", "1e15", "单号1e15太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。"},
  };
  Stjyx2& f = open();
  const Snapshot before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    prompts_.asked.clear();
    fillValidNote(f);
    f.setText("Text14", "A02");
    f.setText("Text16", "1");
    f.setText("Text17", "0.3");
    f.setText(c.box, c.typed);
    for (const auto& [box, typed] : c.more) f.setText(box, typed);
    EXPECT_NE(f.text("Text11"), "0");  // a result beyond a number never shows as 0
    EXPECT_NE(f.text("Text99"), "0");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    EXPECT_EQ(prompts_.messages(), (std::vector<QString>{"是否确认打印？", c.message}));
    EXPECT_EQ(prompts_.lastMessage().title, "信息提示");
    EXPECT_EQ(f.focusedName(), c.focused ? c.focused : c.box);
    EXPECT_EQ(f.text(c.box), c.typed);
    EXPECT_TRUE(jobs_.empty());
    expectUnchanged(before);
  }
}

// No number is proposed after one the program cannot count on (none would be above it): the
// clerk is told as the form opens, and a print is refused before anything changes. A note saved
// under the last number of 15 digits is the last the form prints.
TEST_F(Stjyx2Test, NoNumberIsProposedAfterOnePastExactCounting) {
  const QString told = "上一张送货单的单号%1已到15位或超出了15位，程序只能准确计数15位以内的单号，给不出下一个单号。送货单无法打印。";
  for (const char* last : {"2026121500000001", "1e999", "1000000000000000", "9007199254740993"}) {
    SCOPED_TRACE(last);
    db_->exec("update ckb set shdxtbh = ? where rowid = (select max(rowid) from ckb)", {last});
    prompts_.asked.clear();
    Stjyx2& f = open();
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{told.arg(last)});
    EXPECT_EQ(f.text("Text42"), "");
    EXPECT_EQ(f.text("Text49"), "");
    const Snapshot before = snapshot();
    fillValidNote(f);
    prompts_.asked.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    EXPECT_EQ(prompts_.messages(), (std::vector<QString>{"是否确认打印？", told.arg(last)}));
    EXPECT_TRUE(jobs_.empty());
    expectUnchanged(before);
    f.unload();
  }
  db_->exec("update ckb set shdxtbh = '999999999999998' where rowid = (select max(rowid) from ckb)");
  Stjyx2& f = open();
  EXPECT_EQ(f.text("Text42"), "999999999999999");
  fillValidNote(f);
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(scalar("select count(*) from ckb where shdxtbh = '999999999999999'"), "1");
  EXPECT_EQ(f.text("Text42"), "1000000000000000");
  const Snapshot before = snapshot();
  const size_t printed = jobs_.size();
  fillValidNote(f);
  prompts_.asked.clear();
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(prompts_.messages(), (std::vector<QString>{"是否确认打印？", told.arg("999999999999999")}));
  EXPECT_EQ(jobs_.size(), printed);
  expectUnchanged(before);
}

TEST_F(Stjyx2Test, AnItemTheInventoryLacksIsAskedAboutAndTheNoteGoesOn) {
  Stjyx2& f = open();
  fillValidNote(f);
  f.setText("Text14", "Z99");
  f.setText("Text15", "样品");
  f.setText("Text16", "3");
  prompts_.answer(ui::Answer::Yes).answer(ui::Answer::No);
  click(f, "Command16");
  ASSERT_EQ(prompts_.messages().size(), 2u);
  EXPECT_EQ(prompts_.asked[1].text, "仓库里无此货号产品，是否加入？");
  EXPECT_EQ(prompts_.asked[1].title, "松石账房");
  // Neither answer changes the stock of a delivery note: a routine question.
  EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::RoutineYesNo);
  EXPECT_EQ(prompts_.asked[1].buttons, ui::Buttons::RoutineYesNo);
  EXPECT_EQ(prompts_.asked[1].defaultButton, ui::Answer::Yes);
  EXPECT_EQ(f.focusedName(), "Command7");
  EXPECT_EQ(count("kcb"), 6);
  EXPECT_EQ(stockOf("A01"), "98");
  const std::vector<QStringList> saved =
      rows("select hh, pm, gg, sl from ckb where shdxtbh = '36'");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1], (QStringList{"Z99", "样品", "", "3"}));  // typed by hand: saved as shown
}

TEST_F(Stjyx2Test, TheCustomerAndMakerShownAreThePrintedAndSavedOnes) {
  ini::write("tjyx8.ini", "MyApp", "gs4text110", "大号");  // not a size: 12 points
  Stjyx2& f = open();
  fillValidNote(f);
  f.setText("Text3", "手写客户");
  f.setText("Text103", "王五");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  ASSERT_EQ(prompts_.messages().size(), 1u) << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(stockOf("A01"), "98");  // the item was found and booked
  EXPECT_EQ(f.text("Text3"), "手写客户");
  EXPECT_EQ(f.text("Text103"), "王五");
  EXPECT_EQ(rows("select khmc, shr from ckb where shdxtbh = '36'"),
            (std::vector<QStringList>{{"手写客户", "王五"}}));
  expectPrinted({"手写客户", "王五"});
  EXPECT_DOUBLE_EQ(lastJob().ops[17].fontSize, 12);
}

TEST_F(Stjyx2Test, TheNumberFieldIsSavedAsTypedAndAdvancesOnItsOwn) {
  Stjyx2& f = open();
  fillValidNote(f);
  f.setText("Text49", "800");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(rows("select shdhm from ckb where shdxtbh = '36'"),
            (std::vector<QStringList>{{"800"}}));
  EXPECT_EQ(f.text("Text42"), "37");
  EXPECT_EQ(f.text("Text2"), "36");
  EXPECT_EQ(f.text("Text49"), "801");
  // The second note without closing the form continues both numbers.
  fillValidNote(f);
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(rows("select shdhm from ckb where shdxtbh = '37'"),
            (std::vector<QStringList>{{"801"}}));
}

TEST_F(Stjyx2Test, ItemsAreFoundByTheirNumberAsWritten) {
  Stjyx2& f = open();
  fillValidNote(f);
  f.setText("Text6", " 012 ");
  f.setText("Text9", "4");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(stockOf("012"), "1");
  EXPECT_EQ(stockOf("12"), "3");
}

TEST_F(Stjyx2Test, AmountsTotalAndCapitalsFollowTheBoxes) {
  Stjyx2& f = open();
  f.setText("Text9", "3");
  f.setText("Text10", "1.333");
  EXPECT_EQ(f.text("Text11"), "3.999");
  EXPECT_EQ(f.text("Text98"), "肆元整");
  f.setText("Text80", "2");  // line 5, below empty lines
  f.setText("Text81", "0.1");
  EXPECT_EQ(f.text("Text99"), "4.199");
  f.setText("Text9", "-2");
  EXPECT_EQ(f.text("Text11"), "-2.666");
  EXPECT_EQ(f.text("Text99"), "-2.466");
  f.setText("Text75", "100");  // typed into an amount box
  EXPECT_EQ(f.text("Text99"), "97.534");
  f.setText("Text99", "12.3");  // typed into the total
  EXPECT_EQ(f.text("Text98"), "壹拾贰元叁角整");
}

TEST_F(Stjyx2Test, AfterASaveTheCapitalsAreThoseOfTheEmptiedTotal) {
  Stjyx2& f = open();
  // A note whose total was empty: the capitals stay empty.
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  ASSERT_EQ(f.text("Text42"), "37");
  EXPECT_EQ(f.text("Text98"), "");
  // A total that held a value is emptied: the capitals of an empty total.
  fillValidNote(f);
  EXPECT_EQ(f.text("Text98"), "壹元整");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  ASSERT_EQ(f.text("Text42"), "38");
  EXPECT_EQ(f.text("Text98"), "整");
}

TEST_F(Stjyx2Test, TypedDateAndRemarkSurviveThePicker) {
  ini::write("tjyx8.ini", "MyApp", "gs4text36", "货物当面点清");
  Stjyx2& f = open();
  EXPECT_EQ(f.text("Text36"), "货物当面点清");
  f.setText("Text32", "2024-01-02");
  f.setText("Text36", "急件");
  pickInto(f, "Command6", "B7");
  EXPECT_EQ(f.text("Text21"), "B7");
  EXPECT_EQ(f.text("Text6"), "");  // only line 3 filled
  EXPECT_EQ(f.text("Text32"), "2024-01-02");
  EXPECT_EQ(f.text("Text36"), "急件");
  // After a saved note the form fills them again.
  for (const QString& box : notes::standardNoteLines()[2].visible()) f.setText(box, "");
  fillValidNote(f);
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(scalar("select rq from ckb where shdxtbh = '36'"), "2024-01-02");
  EXPECT_EQ(f.text("Text32"), kToday);
  EXPECT_EQ(f.text("Text36"), "货物当面点清");
}

TEST_F(Stjyx2Test, ThePrintTakesTheSavedSettings) {
  for (auto [key, value] : {std::pair{"gs4text35", "570"}, {"gs4text39", "-142.5"},
                            {"gs4text110", "14"}, {"gs4text41", "内容甲"}}) {
    ini::write("tjyx8.ini", "MyApp", key, value);
  }
  Stjyx2& f = open();
  fillValidNote(f);
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  // The company name at the saved size, everything moved by the saved offsets.
  const print::PrintOp& company = lastJob().ops[17];
  EXPECT_EQ(company.text, "青禾商贸");
  EXPECT_DOUBLE_EQ(company.fontSize, 14);
  EXPECT_DOUBLE_EQ(company.x, 3990 + 570);
  EXPECT_DOUBLE_EQ(company.y, 1026 - 142.5);
  EXPECT_EQ(lastJob().ops[19].text, "内容甲");
}

TEST_F(Stjyx2Test, AnEditWithoutSaveChangesNothingAndAPickerVisitLocksTheFields) {
  ini::write("tjyx8.ini", "MyApp", "gs4text35", "570");
  Stjyx2& f = open();
  click(f, "Command10");
  f.setText("Text33", "-20");
  f.setText("Text51", "未保存的内容");
  pickInto(f, "Command1", "A01");
  for (const char* field : {"Text33", "Text51", "Combo1", "Text48"})
    EXPECT_FALSE(f.control(field)->isEnabled()) << field;
  EXPECT_TRUE(f.control("Option1")->isEnabled());
  EXPECT_EQ(f.text("Text33"), "-20");  // kept as typed, not stored
  f.setText("Text9", "1");
  click(f, "Option3");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_DOUBLE_EQ(lastJob().ops[17].x, 3990 + 570);
  EXPECT_EQ(lastJob().ops[19].text, "");
  EXPECT_EQ(ini::read("tjyx8.ini", "Myapp", "gs4text35", "gs4text35"), "570");
  EXPECT_EQ(ini::read("tjyx8.ini", "Myapp", "gs4text41", "gs4text41"), "gs4text41");
}

TEST_F(Stjyx2Test, ASettingsSaveThatFailsOnOneKeyLeavesTheFileAsItWas) {
  ini::write("tjyx8.ini", "MyApp", "gs4text35", "570");
  ini::write("tjyx8.ini", "MyApp", "gs4text41", "旧内容");
  QFile file(QDir(folder()).filePath("tjyx8.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  Stjyx2& f = open();
  click(f, "Command10");
  f.setText("Text33", "-20");
  f.setText("Text51", "两\n行");     // would not read back as written
  click(f, "Command11");
  EXPECT_EQ(prompts_.lastMessage().text.left(9), "打印设置没有保存。");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  EXPECT_TRUE(f.control("Text33")->isEnabled());  // still open, as typed
  EXPECT_EQ(f.text("Text33"), "-20");

  // The print goes on with the settings the file holds.
  fillValidNote(f);
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_DOUBLE_EQ(lastJob().ops[17].x, 3990 + 570);
  EXPECT_EQ(lastJob().ops[19].text, "旧内容");
}

// A save that fails says why: the value the settings file cannot keep, or the system's reason.
TEST_F(Stjyx2Test, ASettingsSaveThatFailsSaysWhy) {
  const struct {
    const char* what;
    const char* box;
    QString typed;
    qint64 fileSizeLimit;  // 0: none
    QString said;
  } cases[] = {
      {"line break in the remark", "Text48", "货物当面点清\n过后概不负责", 0,
       "打印设置没有保存。\n“货物当面点清↵过后概不负责”中有换行，设置文件 tjyx8.ini 存不下换行，请删去换行后再保存"},
      {"line break in the company-name size", "Combo1", "12\r\n", 0,
       "打印设置没有保存。\n“12↵”中有换行，设置文件 tjyx8.ini 存不下换行，请删去换行后再保存"},
      {"line break in the maker choice", "Text74", "1\n", 0,
       "打印设置没有保存。\n“1↵”中有换行，设置文件 tjyx8.ini 存不下换行，请删去换行后再保存"},
      {"disk full", "Text48", "货物当面点清", 64,
       "打印设置没有保存。\n写不进设置文件 tjyx8.ini（文件超过了系统允许的大小）"},
  };
  Stjyx2& f = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click(f, "Command10");
    const QString before = f.text(c.box);
    f.setText(c.box, c.typed);
    prompts_.clear();
    {
      std::optional<testing_support::FileSizeLimit> limit;
      if (c.fileSizeLimit > 0) limit.emplace(c.fileSizeLimit);
      click(f, "Command11");
    }
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.lastMessage().text, c.said);
    f.setText(c.box, before);
  }
}

TEST_F(Stjyx2Test, TheHiddenCompactPrintSavesWithoutTouchingTheStock) {
  Stjyx2& f = open();
  EXPECT_FALSE(f.control("Command14")->isVisible());
  fillValidNote(f);
  f.setText("Text9", "500");  // above the stock: this print does not look
  const std::vector<QStringList> stockBefore = rows("select * from kcb order by rowid");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  EXPECT_EQ(prompts_.asked[0].title, "松石账房");
  EXPECT_EQ(rows("select * from kcb order by rowid"), stockBefore);
  EXPECT_EQ(rows("select fkfs, sl from ckb where shdxtbh = '36'"),
            (std::vector<QStringList>{{"fkfs", "500"}}));
  EXPECT_TRUE(std::find(printedTexts().begin(), printedTexts().end(),
                        QString("出       库       单")) != printedTexts().end());
  EXPECT_EQ(lastJob().ops.back().kind, print::PrintOp::EndDoc);
  EXPECT_EQ(f.text("Text42"), "37");
}

TEST_F(Stjyx2Test, CustomerSearchesBindTheTypedText) {
  addCustomer("O'Brien 商行", "OBSH");
  Stjyx2& f = open();
  f.setText("Text29", "O'B");
  click(f, "Command5");
  EXPECT_EQ(f.text("Text3"), "O'Brien 商行");
  f.setText("Text29", "青%材");  // % stays a wildcard
  click(f, "Command5");
  EXPECT_EQ(f.text("Text3"), "青山建材");

  // Empty box: the prompt, nothing searched.
  f.setText("Text29", "");
  click(f, "Command8");
  EXPECT_EQ(prompts_.lastMessage().text, "请输入公司名称的简码，如青禾软件输入qhrj");
  EXPECT_EQ(f.focusedName(), "Text29");

  // No match, Yes: the box emptied, the customer kept.
  f.setText("Text29", "无此公司");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command5");
  EXPECT_EQ(prompts_.lastMessage().text, "没有查询到客户，是否重新查询？");
  EXPECT_EQ(prompts_.lastMessage().title, "客户查询");
  EXPECT_EQ(f.text("Text29"), "");
  EXPECT_EQ(f.text("Text3"), "青山建材");
  // No match, No: the first customer, the focus on the exit button.
  f.setText("Text29", "xyz");
  prompts_.answer(ui::Answer::No);
  click(f, "Command8");
  EXPECT_EQ(f.text("Text3"), "星河五金");
  EXPECT_EQ(f.focusedName(), "Command7");
  EXPECT_EQ(f.ctl<QTableView>("DataGrid1")->model()->rowCount(), 4);

  // Refresh after a search: the box emptied and focused, every customer, the first one chosen.
  f.setText("Text29", "qs");
  click(f, "Command8");
  EXPECT_EQ(f.ctl<QTableView>("DataGrid1")->model()->rowCount(), 1);
  EXPECT_EQ(f.text("Text3"), "青山建材");
  click(f, "Command4");
  EXPECT_EQ(f.text("Text29"), "");
  EXPECT_EQ(f.focusedName(), "Text29");
  EXPECT_EQ(f.ctl<QTableView>("DataGrid1")->model()->rowCount(), 4);
  EXPECT_EQ(f.text("Text3"), "星河五金");
}

TEST_F(Stjyx2Test, OpensOnEmptyTables) {
  db_->exec("delete from khb");
  db_->exec("delete from ckb");
  db_->exec("delete from kcb");
  Stjyx2& f = open();
  EXPECT_EQ(f.text("Text3"), "");
  EXPECT_EQ(f.text("Text42"), "1");
  fillValidNote(f);
  f.setText("Text3", "散客");
  prompts_.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(prompts_.asked[1].text, "仓库里无此货号产品，是否加入？");
  EXPECT_EQ(rows("select shdxtbh, khmc from ckb"), (std::vector<QStringList>{{"1", "散客"}}));
  EXPECT_EQ(f.text("Text42"), "2");
  EXPECT_EQ(f.text("Text2"), "1");  // the note just saved
}

TEST_F(Stjyx2Test, TheLauncherOpensTheFormByItsName) {
  EXPECT_TRUE(ui::FormRegistry::has("stjyx2"));
  whenShown<Stjyx2>([](Stjyx2& f) {
    EXPECT_EQ(f.windowTitle(), "送货单打印二");
    click(f, "Command7");
  });
  EXPECT_TRUE(ui::FormRegistry::open("stjyx2", true));
  EXPECT_FALSE(ui::isLoaded<Stjyx2>());
}

}  // namespace

namespace {

TEST_F(Stjyx2Test, EnterMovesAlongALineAndStopsAtItsUnitPrice) {
  Stjyx2& f = open();
  auto enterIn = [&f](const QString& box) {
    f.focus(box);
    QTest::keyClick(f.control(box), Qt::Key_Return);
    return f.focusedName();
  };
  EXPECT_EQ(enterIn("Text15"), "Text100");
  EXPECT_EQ(enterIn("Text100"), "Text16");
  EXPECT_EQ(enterIn("Text16"), "Text17");
  EXPECT_EQ(enterIn("Text17"), "Text17");
  EXPECT_EQ(enterIn("Text9"), "Text10");
  EXPECT_EQ(enterIn("Text29"), "Command8");
  EXPECT_EQ(enterIn("Text78"), "Command15");
  // Enter on the picker button opens the picker for its line.
  whenShown<pickers::StockItemPicker>([](pickers::StockItemPicker& p) {
    EXPECT_EQ(p.text("Label1"), "送货单25");
    chooseItem(p, "C3");
    click(p, "Command1");
  });
  QTest::keyClick(f.control("Command15"), Qt::Key_Return);
  EXPECT_EQ(f.text("Text78"), "C3");
  EXPECT_EQ(f.focusedName(), "Text80");
}

}  // namespace

namespace {

TEST_F(Stjyx2Test, AClickOnACustomerRowMakesItTheNotesCustomer) {
  Stjyx2& f = open();
  f.setText("Text3", "手写客户");
  f.setText("Text103", "李四");
  auto* grid = f.ctl<QTableView>("DataGrid1");
  const QRect row = grid->visualRect(grid->model()->index(2, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(f.text("Text3"), "青山建材");
  EXPECT_EQ(f.text("Text103"), "张三");  // every current record is copied again
}

// Prompts that put each question whose text holds `onScreen` on a real message box; the test's
// script answers the rest. Every message is recorded in the script.
class PartlyOnScreen : public ui::Prompts {
 public:
  PartlyOnScreen(ui::ScriptedPrompts& scripted, QString onScreen)
      : scripted_(scripted), onScreen_(std::move(onScreen)) {
    ui::setPrompts(this);
  }
  ~PartlyOnScreen() override { ui::setPrompts(&scripted_); }
  PartlyOnScreen(const PartlyOnScreen&) = delete;
  PartlyOnScreen& operator=(const PartlyOnScreen&) = delete;

  ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                     ui::Answer defaultButton) override {
    if (!text.contains(onScreen_)) return scripted_.message(text, title, icon, buttons, defaultButton);
    scripted_.asked.push_back({ui::ScriptedPrompts::Asked::Message, text, title, icon, buttons, defaultButton});
    return ui::QtPrompts().message(text, title, icon, buttons, defaultButton);
  }
  QString openFileName(const QString& t, const QString& f, const QString& s) override {
    return scripted_.openFileName(t, f, s);
  }
  QString saveFileName(const QString& t, const QString& f, const QString& s) override {
    return scripted_.saveFileName(t, f, s);
  }
  bool openUrl(const QUrl& url) override { return scripted_.openUrl(url); }
  bool startCalculator() override { return scripted_.startCalculator(); }

 private:
  ui::ScriptedPrompts& scripted_;
  QString onScreen_;
};

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Steps that type `keys`, one every `everyMs` from `fromMs` on.
std::vector<AtTheQuestion::Step> typing(const std::vector<Key>& keys, int fromMs, int everyMs) {
  std::vector<AtTheQuestion::Step> steps;
  int at = fromMs;
  for (const Key& k : keys) {
    steps.push_back({at, QStringLiteral("the key at %1 ms").arg(at), [k](QWidget*) { typeKey(k.key, k.modifiers); }});
    at += everyMs;
  }
  return steps;
}

// "是否确认打印？" is routine: a wrong answer costs nothing. Keys in its first second are dropped
// (an Esc there does not cancel the print, an Enter there does not print); after it, Enter prints
// and saves the note, Esc leaves everything as it was.
TEST_F(Stjyx2Test, ThePrintsConfirmationTakesEnterAndEscOnceItsFirstSecondIsOver) {
  struct Case {
    const char* what;
    Key early;  // in the first second: dropped
    Key press;  // after it
    bool printed;
  };
  const Case cases[] = {{"Enter", {Qt::Key_Escape}, {Qt::Key_Return}, true},
                        {"Esc", {Qt::Key_Return}, {Qt::Key_Escape}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stjyx2& f = open();
    fillValidNote(f);
    const int saved = count("ckb");
    const size_t jobs = jobs_.size();
    prompts_.clear();
    PartlyOnScreen onScreen(prompts_, QStringLiteral("是否确认打印？"));
    // As it shows, as a clerk's keys typed ahead come: well inside its first second, busy or not.
    AtTheQuestion user(typing({c.early, c.early}, 0, 100));
    user.thenUntilGone({1200, "the answer", [&c](QWidget*) { typeKey(c.press.key, c.press.modifiers); }});
    click(f, "Command16");
    EXPECT_TRUE(user.came());
    EXPECT_FALSE(user.outlasted()) << "the question stayed up";
    EXPECT_TRUE(user.goneBefore.isEmpty()) << "answered before " << user.goneBefore.join(", ").toStdString();
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::RoutineYesNo);
    EXPECT_EQ(count("ckb"), c.printed ? saved + 1 : saved);
    EXPECT_EQ(stockOf("A01"), c.printed ? "98" : "100");
    EXPECT_EQ(jobs_.size(), c.printed ? jobs + 1 : jobs);
    if (!c.printed) EXPECT_EQ(f.focusedName(), "Command8");
    f.unload();
    testing_support::settle();
    db_->exec("delete from ckb where shdxtbh <> '35'");
    db_->exec("update kcb set sl = 100 where hh = 'A01'");
  }
}

// Whether a note came out is guarded: its answer books or drops the note. The clerk typing the next
// note's customer in pinyin at 8 keys a second ("wang nan", Tab, 1002, Enter) as it shows, its "n"s
// and the rest coming after its first second, then Enter and Esc, leave it up with nothing booked and nothing dropped: the note is not in
// the books, its record of a print in doubt still there. Alt+Y then books it, Alt+N drops it.
TEST_F(Stjyx2Test, KeysTypedAheadLeaveTheQuestionWhetherANoteCameOutUpAndOnlyAltAnswersIt) {
  const QString why = "打印服务没有应答（10 秒内没有回答），之后也问不到打印服务，无法确认打印机 P 是否收到了打印内容";
  std::vector<Key> pinyin;
  for (const char c : std::string("wang nan")) pinyin.push_back({c == ' ' ? Qt::Key_Space : Qt::Key(Qt::Key_A + (c - 'a'))});
  pinyin.push_back({Qt::Key_Tab});
  for (const Qt::Key k : {Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_2}) pinyin.push_back({k});
  pinyin.push_back({Qt::Key_Return});
  for (const bool cameOut : {true, false}) {
    SCOPED_TRACE(cameOut ? "Alt+Y" : "Alt+N");
    Stjyx2& f = open();
    fillValidNote(f);
    const Snapshot before = snapshot();
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);  // 是否确认打印？
    failPrints(true, why);
    PartlyOnScreen onScreen(prompts_, QStringLiteral("打印出来了吗"));
    std::vector<AtTheQuestion::Step> steps = typing(pinyin, 400, 125);
    for (const AtTheQuestion::Step& s : typing({{Qt::Key_Return}, {Qt::Key_Escape}, {Qt::Key_Enter}}, 2300, 150))
      steps.push_back(s);
    bool looked = false;
    steps.push_back({2900, "the look at the books", [&](QWidget*) {
                       looked = true;
                       EXPECT_EQ(snapshot(), before) << "booked while the question is up";
                       EXPECT_EQ(notes::PrintJournal::records().size(), 1u) << "dropped while the question is up";
                     }});
    AtTheQuestion user(steps);
    user.thenUntilGone({3100, "the answer", [cameOut](QWidget*) {
                          typeKey(cameOut ? Qt::Key_Y : Qt::Key_N, Qt::AltModifier);
                        }});
    click(f, "Command16");
    failPrints(false);
    EXPECT_TRUE(user.came());
    EXPECT_TRUE(looked);
    EXPECT_FALSE(user.outlasted()) << "Alt+" << (cameOut ? "Y" : "N") << " did not answer";
    EXPECT_TRUE(user.goneBefore.isEmpty()) << "answered before " << user.goneBefore.join(", ").toStdString();
    ASSERT_GE(prompts_.asked.size(), 2u);
    EXPECT_EQ(prompts_.asked[1].buttons, ui::Buttons::GuardedYesNo);
    if (cameOut) {
      EXPECT_EQ(count("ckb"), int(before.notes.size()) + 1);
      EXPECT_EQ(stockOf("A01"), "98");
      EXPECT_EQ(f.text("Text42"), "37");
    } else {
      EXPECT_EQ(snapshot(), before);
      EXPECT_TRUE(notes::PrintJournal::records().empty());
      EXPECT_EQ(f.text("Text42"), "36");
      EXPECT_EQ(f.text("Text6"), "A01");
    }
    f.unload();
    testing_support::settle();
    db_->exec("delete from ckb where shdxtbh <> '35'");
    db_->exec("update kcb set sl = 100 where hh = 'A01'");
    for (const notes::PrintRecord& r : notes::PrintJournal::records()) notes::PrintJournal::remove(r.id);
  }
}

}  // namespace
