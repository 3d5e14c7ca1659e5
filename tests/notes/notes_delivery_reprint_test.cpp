// The two delivery-note reprints over shdmx of tjyxsjk.mdb, driven as a user drives them. Nothing
// in the program writes shdmx there, so the tests write their own notes of 1, 2, 10 and 11 lines.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <functional>

#include "data/files.h"
#include "note_test_support.h"
#include "support/pdf_queue.h"
#include "notes/note_store.h"
#include "notes/reprint/delivery_reprint_window.h"
#include "notes/reprint/delivery_reprints.h"
#include "platform/appfolder.h"
#include "platform/ini/inifile.h"
#include "shared/amount_in_capitals.h"

using namespace note_testing;
using notes::Hdcd2;
using notes::Hdcda4;
using notes::ReprintForm;

namespace {

struct Line {
  QString hh, name, specification, unit, qty, price, amount, remark;
};

// A note of `count` lines: item numbers "<prefix>1", "<prefix>2", ..., quantity k, unit price 2,
// saved amount 2k + 1 (never the product, so that a test sees which one is shown).
std::vector<Line> linesOf(int count, const QString& prefix) {
  std::vector<Line> lines;
  for (int k = 1; k <= count; ++k) {
    lines.push_back({prefix + QString::number(k), "螺丝", "M" + QString::number(k), "个",
                     QString::number(k), "2", QString::number(2 * k + 1), ""});
  }
  return lines;
}

struct Reprint {
  const char* name;
  std::function<ReprintForm&()> form;
  bool sideTexts;
};

class DeliveryReprintTest : public NoteFormTest {
 protected:
  void SetUp() override {
    NoteFormTest::SetUp();
    second_ = db::Database::open(data::kSecondDb);
    second_->exec("update bssz set gsmc = ? where rowid = (select min(rowid) from bssz)",
                  {"青禾商贸"});
  }
  void TearDown() override {
    NoteFormTest::TearDown();
    second_.reset();
  }

  // Writes a note into shdmx as a delivery note's rows.
  void writeNote(const QString& number, const std::vector<Line>& lines,
                 const QString& customer = "青山建材", const QString& maker = "李四") {
    std::vector<QStringList> texts;
    for (const Line& l : lines) {
      texts.push_back({l.hh, l.name, l.specification, l.unit, l.qty, l.price, l.amount, l.remark});
    }
    const notes::Note note = savedNote(number, customer, maker, texts);
    notes::NoteStore(*second_, "shdmx").write(note);
  }
  // The notes most tests use: 7 of one line, 8 of two, 9 of ten, 10 of eleven.
  void writeNotes() {
    writeNote("7", {{"A01", "螺丝", "M6", "个", "3", "2.5", "8", "加急"}});
    writeNote("8", {{"A02", "螺母", "M6", "个", "1", "1", "8", ""},
                    {"A03", "垫片", "", "片", "1", "1", "无", ""}},
              "星河五金", "王五");
    writeNote("9", linesOf(10, "T"));
    writeNote("10", linesOf(11, "E"));
  }

  static const std::vector<Reprint>& reprints() {
    static const std::vector<Reprint> all{
        {"hdcd2", []() -> ReprintForm& { return ui::form<Hdcd2>(); }, true},
        {"hdcda4", []() -> ReprintForm& { return ui::form<Hdcda4>(); }, false}};
    return all;
  }
  ReprintForm& open(const Reprint& r) {
    ReprintForm& f = r.form();
    f.show();
    f.activateWindow();
    return f;
  }
  void find(ReprintForm& f, const QString& typed) {
    f.setText("Text29", typed);
    click(f, "Command5");
  }
  int gridRows(ReprintForm& f) { return f.ctl<QTableView>("DataGrid1")->model()->rowCount(); }
  // Row k (1-based) of the view as its seven texts.
  QStringList row(ReprintForm& f, int k) {
    QStringList texts;
    for (const QString& box : notes::deliveryViewLines()[size_t(k - 1)].visible()) {
      texts << f.text(box);
    }
    return texts;
  }
  static QStringList shown(const Line& l) {
    return {l.hh, l.name + l.specification, l.unit, l.qty, l.price, l.amount, l.remark};
  }
  static QStringList empty() { return QStringList(7, QString()); }

  std::shared_ptr<db::Database> second_;
};

// Each form's road: opened by its name, the note found and shown, a line edited, the note printed.
TEST_F(DeliveryReprintTest, EachFormFindsShowsEditsAndPrintsANote) {
  writeNotes();
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    prompts_.clear();
    ASSERT_TRUE(ui::FormRegistry::open(r.name, false));
    ReprintForm& f = r.form();
    EXPECT_TRUE(prompts_.asked.empty());
    // The header of the table's first line, the view empty, every line listed.
    EXPECT_EQ(f.text("Text42"), "7");
    EXPECT_EQ(f.text("Text103"), "李四");
    EXPECT_EQ(f.text("Text25"), "青禾商贸");
    EXPECT_EQ(row(f, 1), empty());
    EXPECT_EQ(gridRows(f), 1 + 2 + 10 + 11);

    // One line: quantity × unit price, whatever amount was saved.
    find(f, "7");
    EXPECT_TRUE(prompts_.asked.empty());
    EXPECT_EQ(row(f, 1), (QStringList{"A01", "螺丝M6", "个", "3", "2.5", "7.5", "加急"}));
    EXPECT_EQ(f.text("Text99"), "7.5");
    EXPECT_EQ(f.text("Text98"), shared::AmountInCapitals("7.5"));
    EXPECT_EQ(f.text("Text3"), "青山建材");
    EXPECT_EQ(f.text("Text32"), "2024-03-01");
    EXPECT_EQ(gridRows(f), 1);

    // Ten lines after one: every row filled with the saved amounts, the total their sum.
    find(f, "9");
    const std::vector<Line> ten = linesOf(10, "T");
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(row(f, k), shown(ten[size_t(k - 1)])) << k;
    EXPECT_EQ(f.text("Text99"), "120");
    EXPECT_EQ(gridRows(f), 10);

    // Two lines after ten: the saved amounts as they are (无 counts 0), rows 3 to 10 emptied.
    find(f, "8");
    EXPECT_EQ(row(f, 1), (QStringList{"A02", "螺母M6", "个", "1", "1", "8", ""}));
    EXPECT_EQ(row(f, 2), (QStringList{"A03", "垫片", "片", "1", "1", "无", ""}));
    for (int k = 3; k <= 10; ++k) EXPECT_EQ(row(f, k), empty()) << k;
    EXPECT_EQ(f.text("Text99"), "8");
    EXPECT_EQ(f.text("Text103"), "王五");
    EXPECT_EQ(f.text("Text3"), "星河五金");

    // An edited line: its amount, the total over every line, the capitals.
    f.setText("Text16", "12箱");
    f.setText("Text17", "2.5");
    EXPECT_EQ(f.text("Text18"), "30");
    EXPECT_EQ(f.text("Text99"), "38");
    EXPECT_EQ(f.text("Text98"), shared::AmountInCapitals("38"));

    // No prints nothing; Yes prints the view as it stands, one job that ends its document.
    prompts_.clear();
    const size_t jobs = jobs_.size();
    prompts_.answer(ui::Answer::No);
    click(f, "Command14");
    EXPECT_EQ(jobs_.size(), jobs);
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{"是否确认打印？"});
    EXPECT_EQ(prompts_.asked[0].title, "货单打印");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    ASSERT_EQ(jobs_.size(), jobs + 1);
    const std::vector<print::PrintOp>& ops = lastJob().ops;
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back().kind, print::PrintOp::EndDoc);
    for (const print::PrintOp& op : ops) EXPECT_NE(op.kind, print::PrintOp::NewPage);
    const std::vector<QString> printed = printedTexts();
    for (const QString& wanted : {"8", "星河五金", "螺母M6", "垫片", "30", "38", "王五"}) {
      EXPECT_NE(std::find(printed.begin(), printed.end(), wanted), printed.end())
          << wanted.toStdString();
    }
    EXPECT_EQ(count("ckb"), 1);  // nothing written anywhere
    EXPECT_EQ(second_->scalar("select count(*) from shdmx").toInt(), 24);
    click(f, "Command7");
    testing_support::settle();
  }
}

// The find takes plain numbers only, bound; it never mixes a note with the one shown before: a
// note of more lines than the view has empties it, a grid click shows its row's whole note.
TEST_F(DeliveryReprintTest, FindTakesPlainNumbersAndNeverMixesNotes) {
  writeNotes();
  writeNote("12", linesOf(1, "D"));
  writeNote("12A", linesOf(1, "F"));
  const int all = 1 + 2 + 10 + 11 + 2;
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    ReprintForm& f = open(r);
    const struct {
      const char* typed;
      const char* first;  // row 1's item number; "" : refused as no number
      int lines;
    } cases[] = {{" 9 ", "T1", 10},     {"009", "T1", 10}, {"9.0", "T1", 10},
                 {"12", "D1", 2},       {"abc", "", 0},    {"  ", "", 0},
                 {"7 or 1=1", "", 0},   {"12A", "", 0},    {"1); delete from shdmx; --", "", 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      find(f, "8");  // another note shown before
      prompts_.clear();
      f.focus("Text36");
      find(f, QString::fromUtf8(c.typed));
      if (*c.first) {
        EXPECT_TRUE(prompts_.asked.empty());
        EXPECT_EQ(f.focusedName(), "Text36");  // a find that shows a note moves no focus
        EXPECT_EQ(f.text("Text6"), c.first);
        EXPECT_EQ(gridRows(f), c.lines);
      } else {
        ASSERT_EQ(prompts_.messages(), std::vector<QString>{"请输入送货单单号"});
        EXPECT_EQ(prompts_.asked[0].title, "信息提示");
        EXPECT_EQ(f.text("Text6"), "A02");  // the note shown stays, and so does its list
        EXPECT_EQ(gridRows(f), 2);
        EXPECT_EQ(f.focusedName(), "Text29");
      }
    }
    EXPECT_EQ(second_->scalar("select count(*) from shdmx").toInt(), all);

    // A number no note has: No lists every line again and keeps the note shown whole.
    prompts_.clear();
    prompts_.answer(ui::Answer::No);
    find(f, "99");
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{"没有查询此送货单，是否重新查询？"});
    EXPECT_EQ(prompts_.asked[0].title, "送货单重打");
    EXPECT_EQ(gridRows(f), all);
    EXPECT_EQ(f.text("Text42"), "8");
    EXPECT_EQ(f.text("Text6"), "A02");
    EXPECT_EQ(f.focusedName(), "Command7");
    // Yes asks for the number again.
    prompts_.answer(ui::Answer::Yes);
    find(f, "99");
    EXPECT_EQ(f.text("Text29"), "");
    EXPECT_EQ(f.focusedName(), "Text29");
    // An empty box says so.
    prompts_.clear();
    find(f, "");
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请输入送货单单号"});

    // Eleven lines: the view emptied, the count said, the lines listed.
    find(f, "9");
    prompts_.clear();
    find(f, "10");
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_TRUE(prompts_.asked[0].text.contains("11行")) << prompts_.asked[0].text.toStdString();
    EXPECT_TRUE(prompts_.asked[0].text.contains("10行"));
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(row(f, k), empty()) << k;
    EXPECT_EQ(f.text("Text99"), "");
    EXPECT_EQ(f.text("Text103"), "");
    // The header goes with the rows: a print of the emptied view carries no number.
    EXPECT_EQ(f.text("Text42"), "");
    EXPECT_EQ(f.text("Text3"), "");
    EXPECT_EQ(f.text("Text32"), "");
    EXPECT_EQ(gridRows(f), 11);

    // A click on a line of another note in the whole list shows that note, header and lines.
    prompts_.answer(ui::Answer::Yes);
    find(f, "99");
    ASSERT_EQ(gridRows(f), all);
    auto* grid = f.ctl<QTableView>("DataGrid1");
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));  // note 8's second line
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.text("Text42"), "8");
    EXPECT_EQ(f.text("Text3"), "星河五金");
    EXPECT_EQ(f.text("Text6"), "A02");
    EXPECT_EQ(f.text("Text14"), "A03");
    EXPECT_EQ(f.text("Text21"), "");
    EXPECT_EQ(f.text("Text99"), "8");
    EXPECT_EQ(gridRows(f), all);
    f.unload();
  }
}

// Enter walks the forms' own chains; the half-page reprint's refresh empties the number box and
// keeps the note, the A4 reprint's does nothing; Enter on the exit button, focused at opening,
// closes the half-page reprint.
TEST_F(DeliveryReprintTest, EnterChainsRefreshAndTheFirstFocus) {
  writeNotes();
  const struct {
    const char* from;
    const char* to;
    const char* halfPageTo = nullptr;  // where the half-page reprint differs
  } enters[] = {{"Text29", "Command5"}, {"Text6", "Text8"},   {"Text8", "Text67"},
                {"Text67", "Text9"},    {"Text9", "Text9"},   {"Text15", "Text100"},
                {"Text16", "Text17"},   {"Text17", "Text17"}, {"Text38", "Text38"},
                {"Text40", "Text41"},   {"Text49", "Text50", "Text49"}, {"Text68", "Text73", "Text68"},
                {"Text77", "Text78"},   {"Text84", "Text85"}, {"Text85", "Text86"},
                {"Text86", "Text87"},   {"Text91", "Text92"}, {"Text93", "Text94"},
                {"Text94", "Text95"},   {"Text95", "Text96", "Text95"},
                {"Text1", "Text6"},     {"Text13", "Text14"}, {"Text20", "Text21"},
                {"Text28", "Text31"},   {"Text4", "Text4"}};
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    ReprintForm& f = open(r);
    EXPECT_EQ(f.focusedName(), r.sideTexts ? "Command7" : "Command14");
    find(f, "8");
    for (const auto& e : enters) {
      if (!f.control(e.from)) {
        EXPECT_FALSE(r.sideTexts) << e.from;
        continue;
      }
      SCOPED_TRACE(e.from);
      f.focus(e.from);
      QTest::keyClick(f.control(e.from), Qt::Key_Return, Qt::ShiftModifier);
      EXPECT_EQ(f.focusedName(), r.sideTexts && e.halfPageTo ? e.halfPageTo : e.to);
    }
    EXPECT_EQ(f.text("Text42"), "8");  // no find ran
    EXPECT_EQ(f.text("Text99"), "8");

    f.setText("Text29", "77");
    click(f, "Command4");
    EXPECT_EQ(f.text("Text29"), r.sideTexts ? "" : "77");
    EXPECT_EQ(f.text("Text6"), "A02");
    EXPECT_EQ(f.text("Text42"), "8");
    EXPECT_EQ(gridRows(f), 2);
    if (r.sideTexts) {
      EXPECT_EQ(f.focusedName(), "Text29");
      f.focus("Command7");
      QTest::keyClick(f.control("Command7"), Qt::Key_Return);
      EXPECT_FALSE(ui::isLoaded<Hdcd2>());
    } else {
      f.unload();
    }
  }
}

// Empty tables open, find nothing and close; columns without a value show as empty boxes.
TEST_F(DeliveryReprintTest, EmptyTablesAndColumnsWithoutValues) {
  second_->exec("delete from bssz");
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    prompts_.clear();
    ReprintForm& f = open(r);
    EXPECT_TRUE(prompts_.asked.empty());
    EXPECT_EQ(gridRows(f), 0);
    EXPECT_EQ(f.text("Text42"), "");
    EXPECT_EQ(f.text("Text25"), "");
    prompts_.answer(ui::Answer::No);
    find(f, "1");
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{"没有查询此送货单，是否重新查询？"});
    click(f, "Command7");
    testing_support::settle();
  }
  second_->exec("insert into shdmx (shdhm) values ('5')");
  second_->exec("insert into shdmx (shdhm, je) values ('6', null), ('6', '4')");
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    prompts_.clear();
    ReprintForm& f = open(r);
    EXPECT_EQ(f.text("Text42"), "5");
    EXPECT_EQ(f.text("Text103"), "");
    find(f, "5");
    EXPECT_TRUE(prompts_.asked.empty());
    EXPECT_EQ(row(f, 1), empty());
    find(f, "6");
    EXPECT_EQ(row(f, 2)[5], "4");
    EXPECT_EQ(f.text("Text99"), "4");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    EXPECT_EQ(prompts_.messages().size(), 1u);
    f.unload();
  }
}

// The settings of tjyx2.ini: side texts filled at load and printed as the boxes hold them, the
// offsets moving every rule and item, a size that is no number falling back to 12 points. The
// half-page reprint prints 22 rules, 94 items and 8 side texts; the A4 reprint its 116 operations
// and the same again 7980 twips lower; each print one job that ends its document.
TEST_F(DeliveryReprintTest, SettingsSideTextsOffsetsAndThePrintedPages) {
  const std::pair<const char*, const char*> keys[] = {
      {"gs4text41", "电话：123"}, {"gs4text44", "gs4text44"}, {"gs4text45", "GS4TEXT45"},
      {"gs4text105", "第八"},     {"gs4text36", "货物当面点清"}, {"gs4text35", "57"},
      {"gs4text39", "-28.5"},     {"gs4text110", "大号"}};
  for (const auto& [key, value] : keys) ASSERT_TRUE(ini::write("tjyx2.ini", "MyApp", key, value));
  writeNotes();
  const double dx = 57, dy = -28.5;
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    ReprintForm& f = open(r);
    EXPECT_EQ(f.text("Text36"), "货物当面点清");
    if (r.sideTexts) {
      EXPECT_EQ(f.text("Text1"), "电话：123");
      EXPECT_EQ(f.text("Text4"), "");
      EXPECT_EQ(f.text("Text5"), "");  // the key's own name: not set
      EXPECT_EQ(f.text("Text13"), "GS4TEXT45");
      EXPECT_EQ(f.text("Text35"), "第八");
      f.setText("Text4", "手写");
      f.setText("Text1", "");
      // Another form in front and gone again activates the form: the remark is set again, the
      // side texts keep what was typed.
      f.setText("Text36", "改过");
      const int activations = f.activationCount();
      testing_support::whenShown<Hdcda4>([](Hdcda4& other) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));  // in front, as the user finds it
        other.hide();
      });
      ui::showModal<Hdcda4>();
      // The window system hands the activation back in its own time (on X, the window manager).
      QTest::qWaitFor([&] { return f.activationCount() > activations; }, 5000);
      QApplication::processEvents();
      ui::form<Hdcda4>().unload();
      // A busy window manager may hand it over twice; each activation does the same.
      EXPECT_GT(f.activationCount(), activations);
      EXPECT_EQ(f.text("Text36"), "货物当面点清");
      EXPECT_EQ(f.text("Text4"), "手写");
    }
    find(f, "9");
    prompts_.answer(ui::Answer::Yes);
    const size_t jobs = jobs_.size();
    click(f, "Command14");
    ASSERT_EQ(jobs_.size(), jobs + 1);
    const std::vector<print::PrintOp>& ops = lastJob().ops;
    const size_t page = 22 + 94 + (r.sideTexts ? 8 : 0);
    ASSERT_EQ(ops.size(), (r.sideTexts ? page : 2 * page) + 1);
    EXPECT_EQ(ops.back().kind, print::PrintOp::EndDoc);
    for (size_t i = 0; i < 22; ++i) EXPECT_EQ(ops[i].kind, print::PrintOp::Line) << i;
    EXPECT_FLOAT_EQ(ops[0].x, 399 + dx);
    EXPECT_FLOAT_EQ(ops[0].y, 2109 + dy);
    EXPECT_FLOAT_EQ(ops[0].x2, 10830 + dx);
    EXPECT_FLOAT_EQ(ops[21].y2, 7296 + dy);
    EXPECT_EQ(ops[22].text, "青禾商贸");
    EXPECT_FLOAT_EQ(ops[22].x, 3990 + dx);
    EXPECT_FLOAT_EQ(ops[22].y, 855 + dy);
    EXPECT_DOUBLE_EQ(ops[22].fontSize, 12);
    EXPECT_EQ(ops[23].text, "送       货       单");
    EXPECT_DOUBLE_EQ(ops[23].fontSize, 14);
    EXPECT_EQ(ops[25].text, "9");  // the number after №：
    EXPECT_EQ(ops[115].text, "制单人签名.盖章：");
    EXPECT_FLOAT_EQ(ops[115].x, 7467 + dx);
    EXPECT_FLOAT_EQ(ops[115].y, 7410 + dy);
    if (r.sideTexts) {
      const QStringList texts{"", "手写", "", "GS4TEXT45", "", "", "", "第八"};
      for (int n = 0; n < 8; ++n) {
        const print::PrintOp& side = ops[116 + size_t(n)];
        EXPECT_EQ(side.text, texts[n]) << n;
        EXPECT_FLOAT_EQ(side.x, 10887 + dx);
        EXPECT_FLOAT_EQ(side.y, 2850 + 285 * n + dy);
        EXPECT_DOUBLE_EQ(side.fontSize, 9);
      }
    } else {
      for (size_t i = 0; i < page; ++i) {
        SCOPED_TRACE(i);
        const print::PrintOp& upper = ops[i];
        const print::PrintOp& lower = ops[page + i];
        EXPECT_EQ(lower.kind, upper.kind);
        EXPECT_EQ(lower.text, upper.text);
        EXPECT_FLOAT_EQ(lower.x, upper.x);
        EXPECT_FLOAT_EQ(lower.y, upper.y + 7980);
        EXPECT_FLOAT_EQ(lower.x2, upper.x2);
        EXPECT_FLOAT_EQ(lower.y2, upper.kind == print::PrintOp::Line ? upper.y2 + 7980 : upper.y2);
        if (upper.kind == print::PrintOp::Text) EXPECT_DOUBLE_EQ(lower.fontSize, upper.fontSize);
      }
      for (const print::PrintOp& op : ops) EXPECT_NE(op.x, 10887 + dx);
    }
    f.unload();
  }

  // Without settings the offsets are 0 and the side texts and the remark empty.
  ASSERT_TRUE(QFile::remove(platform::appFile("tjyx2.ini")));
  ReprintForm& f = open(reprints()[0]);
  EXPECT_EQ(f.text("Text36"), "");
  EXPECT_EQ(f.text("Text35"), "");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  EXPECT_FLOAT_EQ(lastJob().ops[0].x, 399);
  EXPECT_FLOAT_EQ(lastJob().ops[0].y, 2109);
}

// A printer that fails says so.
TEST_F(DeliveryReprintTest, AFailedPrintIsTold) {
  writeNotes();
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    ReprintForm& f = open(r);
    find(f, "8");
    failPrints(true);
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    EXPECT_TRUE(prompts_.lastMessage().text.contains("打印没有完成"))
        << prompts_.lastMessage().text.toStdString();
    EXPECT_EQ(f.text("Text6"), "A02");
    failPrints(false);
    f.unload();
  }
}

// Both reprints through the PDF print queue that ./test sets up: the half-page note with its side
// texts on one page, the A4 sheet with both copies on one page. Skipped where there is no queue.
TEST_F(DeliveryReprintTest, BothReprintsComeOutOfTheRealPrintQueue) {
  const QStringList folders = testing_support::pdfQueueFolders();
  if (folders.isEmpty()) GTEST_SKIP() << "no PDF print queue (./test sets one up)";
  QStringList seen = testing_support::pdfsIn(folders);
  print::setPrinterFactory(nullptr);
  qunsetenv("LEDGER_PRINT_TO_PDF");
  ASSERT_TRUE(ini::write("tjyx2.ini", "MyApp", "gs4text41", "白联存根"));
  writeNote("31", {{"A01", "螺丝", "M6", "个", "3", "2.5", "7.5", "加急"},
                   {"A02", "螺母", "M8", "个", "4", "1", "4", ""}},
            "远山五金", "王五");
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    ReprintForm& f = open(r);
    find(f, "31");
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    ASSERT_EQ(prompts_.messages().size(), 1u) << prompts_.lastMessage().text.toStdString();
    const testing_support::ArrivedPdf pdf = testing_support::waitForPdf(seen, "远山五金");
    ASSERT_FALSE(pdf.file.isEmpty()) << "no PDF arrived in " << folders.join(", ").toStdString();
    seen << pdf.file;
    // (The text of letters spaced apart comes out mixed with its neighbours, so the lines are
    // sought by their names alone.)
    for (const char* wanted : {"远山五金", "壹拾壹元伍角整", "青禾商贸"}) {
      EXPECT_EQ(pdf.text.count(QString::fromUtf8(wanted)), r.sideTexts ? 1 : 2)
          << wanted << " in " << pdf.text.toStdString();
    }
    for (const char* wanted : {"螺丝", "螺母", "王五"}) {
      EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(wanted))) << wanted;
    }
    EXPECT_EQ(pdf.text.contains("白联存根"), r.sideTexts);
    QProcess info;
    info.start("pdfinfo", {pdf.file});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
    f.unload();
  }
}

}  // namespace

namespace {

// A find looks the number up once: the lines it lists are the note it shows, all in one read.
TEST_F(DeliveryReprintTest, AFindLooksTheNumberUpOnceInOneRead) {
  writeNotes();
  for (const Reprint& r : reprints()) {
    SCOPED_TRACE(r.name);
    testing_support::StatementTrace trace;  // before the form opens its connection
    ReprintForm& f = open(r);
    trace.clear();
    find(f, "8");
    EXPECT_EQ(f.text("Text6"), "A02");
    EXPECT_EQ(gridRows(f), 2);
    const QStringList& s = trace.statements;
    EXPECT_EQ(trace.containing("val(").size(), 1) << s.join("\n").toStdString();
    EXPECT_EQ(s.value(0), "BEGIN");
    EXPECT_EQ(s.value(s.size() - 1), "COMMIT");
    f.unload();
  }
}

}  // namespace
