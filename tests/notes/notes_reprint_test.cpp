// The two note reprints, driven as a user drives them: a note saved by each note form (and rows
// written as a stock-in note writes them) found by its number, shown and printed again; the find
// by numeric value with its messages; the note of more than five lines; the grid click; typing in
// the view; empty tables.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <functional>

#include "note_test_support.h"
#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/note_store.h"
#include "notes/reprint/stock_reprints.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy2.h"
#include "platform/appfolder.h"
#include "platform/ini/inifile.h"
#include "shared/amount_in_capitals.h"
#include "data/files.h"

using namespace note_testing;
using notes::Ckdcd;
using notes::ReprintForm;
using notes::Rkdcd;

namespace {

const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

struct Line {
  const char* hh;
  const char* nameAndSpecification;
  const char* unit;
  const char* qty;
  const char* price;
  const char* amount;
  const char* remark;
};

class ReprintTest : public NoteFormTest {
 protected:
  // Writes a note of `lines` into `table` as the note forms save one.
  void writeNote(const QString& table, const QString& number, const std::vector<Line>& lines,
                 const QString& customer = "青山建材", const QString& state = "已打印") {
    std::vector<QStringList> texts;
    for (const Line& l : lines) {
      texts.push_back({l.hh, QString::fromUtf8(l.nameAndSpecification), "", QString::fromUtf8(l.unit),
                       l.qty, l.price, l.amount, QString::fromUtf8(l.remark)});
    }
    const notes::Note note = savedNote(number, customer, "张三", texts, state);
    notes::NoteStore(*db_, table).write(note);
  }
  // A note of `count` lines, item numbers "<prefix>1", "<prefix>2", ...
  void writeLines(const QString& table, const QString& number, int count, const char* prefix) {
    std::vector<std::string> hh;
    for (int k = 1; k <= count; ++k) hh.push_back(prefix + std::to_string(k));
    std::vector<Line> lines;
    for (const std::string& h : hh) lines.push_back({h.c_str(), "螺丝M6", "个", "1", "2", "2", ""});
    writeNote(table, number, lines);
  }
  void find(ReprintForm& f, const QString& typed) {
    f.setText("Text29", typed);
    click(f, "Command8");
  }
  int gridRows(ReprintForm& f) { return f.ctl<QTableView>("DataGrid1")->model()->rowCount(); }
  // The texts of the view's 35 row boxes, row by row.
  QStringList view(ReprintForm& f) {
    QStringList texts;
    for (const notes::LineBoxes& b : notes::noteViewLines()) {
      for (const QString& box : b.visible()) texts << f.text(box);
    }
    return texts;
  }
  static QStringList rowsOf(const std::vector<Line>& lines) {
    QStringList texts;
    for (size_t k = 0; k < 5; ++k) {
      if (k < lines.size()) {
        const Line& l = lines[k];
        for (const char* t :
             {l.hh, l.nameAndSpecification, l.unit, l.qty, l.price, l.amount, l.remark}) {
          texts << QString::fromUtf8(t);
        }
      } else {
        for (int c = 0; c < 7; ++c) texts << QString();
      }
    }
    return texts;
  }
};

// A note saved by each note form, found by its number, shown and printed again: one row a kind.
TEST_F(ReprintTest, ANoteSavedByEachNoteFormIsFoundShownAndPrintedAgain) {
  const std::vector<Line> deliveryLines = {{"A01", "螺丝M6", "个", "2", "0.5", "1", ""},
                                           {"A02", "螺母M6", "个", "3", "0.3", "0.9", "加急"}};
  const std::vector<Line> stockInLines = {{"B7", "垫片Φ8", "片", "10", "0.1", "1", "薄"},
                                          {"C3", "胶带", "卷", "2", "4.5", "9", ""},
                                          {"012", "扳手12寸", "把", "1", "35", "35", ""}};
  struct Kind {
    const char* savedBy;
    // The note form that saves the note; none: rows written as a stock-in note writes them.
    std::function<notes::NoteForm&()> entry;
    std::function<ReprintForm&()> reprint;
    std::vector<Line> lines;
    QString customer, date, total;
    const char* title;
  };
  const auto ckdcd = [&]() -> ReprintForm& { return shown<Ckdcd>(); };
  const auto rkdcd = [&]() -> ReprintForm& { return shown<Rkdcd>(); };
  const Kind kinds[] = {
      {"stjyx2", [&]() -> notes::NoteForm& { return shown<notes::Stjyx2>(); }, ckdcd, deliveryLines,
       "青禾电器", kToday, "1.9", "出       库       单"},
      {"ckddy", [&]() -> notes::NoteForm& { return shown<notes::Ckddy>(); }, ckdcd, deliveryLines,
       "青山建材", kToday, "1.9", "出       库       单"},
      {"ckpk",
       [&]() -> notes::NoteForm& { return shown<notes::Ckpk>(); },
       ckdcd,
       {deliveryLines[1]},
       "星河五金",
       kToday,
       "0.9",
       "出       库       单"},
      {"rows of a stock-in note", nullptr, rkdcd, stockInLines, "青山建材", "2024-03-01", "45",
       "入       库       单(重打)"},
      {"rkddy2", [&]() -> notes::NoteForm& { return shown<notes::Rkddy2>(); }, rkdcd, stockInLines,
       "青山建材", kToday, "45", "入       库       单(重打)"},
      {"ckpy",
       [&]() -> notes::NoteForm& { return shown<notes::Ckpy>(); },
       rkdcd,
       {stockInLines[1]},
       "星河五金",
       kToday,
       "9",
       "入       库       单(重打)"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.savedBy);
    QString number = "8";
    if (!k.entry) {
      writeNote("rkb", number, k.lines, k.customer, "入库");
    } else {
      notes::NoteForm& f = k.entry();
      number = f.text("Text49");
      f.setText("Text3", k.customer);
      for (size_t n = 0; n < k.lines.size(); ++n) {
        const notes::LineBoxes& b = notes::standardNoteLines()[n];
        const Line& l = k.lines[n];
        f.setText(b.hh, l.hh);
        f.setText(b.nameAndSpecification, QString::fromUtf8(l.nameAndSpecification));
        f.setText(b.unit, QString::fromUtf8(l.unit));
        f.setText(b.qty, l.qty);
        f.setText(b.price, l.price);
        f.setText(b.remark, QString::fromUtf8(l.remark));
      }
      if (f.control("Option3")) click(f, "Option3");  // the payment method, where there is one
      prompts_.clear();
      prompts_.answer(ui::Answer::Yes);
      click(f, "Command16");
      ASSERT_EQ(prompts_.messages(), std::vector<QString>{"是否确认打印？"});
      EXPECT_EQ(scalar("select count(*) from ckb where shdhm = ?", {number}).toInt() +
                    scalar("select count(*) from rkb where shdhm = ?", {number}).toInt(),
                int(k.lines.size()));
      f.unload();
    }
    ReprintForm& f = k.reprint();
    prompts_.clear();
    find(f, number);
    EXPECT_TRUE(prompts_.asked.empty());
    EXPECT_EQ(f.text("Text49"), number);
    EXPECT_EQ(f.text("Text3"), k.customer);
    EXPECT_EQ(f.text("Text32"), k.date);
    EXPECT_EQ(f.text("Text25"), "青禾商贸");
    EXPECT_EQ(view(f), rowsOf(k.lines));
    EXPECT_EQ(f.text("Text99"), k.total);
    EXPECT_EQ(f.text("Text98"), shared::AmountInCapitals(k.total));
    EXPECT_EQ(f.text("Text103"), "张三");
    EXPECT_EQ(gridRows(f), int(k.lines.size()));

    prompts_.answer(ui::Answer::Yes);
    const size_t jobs = jobs_.size();
    click(f, "Command14");
    // Asked as on every note: Enter answers 是 once its first second is over.
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_EQ(prompts_.asked.back().text, "是否确认打印？");
    EXPECT_EQ(prompts_.asked.back().buttons, ui::Buttons::RoutineYesNo);
    EXPECT_EQ(prompts_.asked.back().defaultButton, ui::Answer::Yes);
    ASSERT_EQ(jobs_.size(), jobs + 1);
    const std::vector<print::PrintOp>& ops = lastJob().ops;
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back().kind, print::PrintOp::EndDoc);
    for (const print::PrintOp& op : ops) EXPECT_NE(op.kind, print::PrintOp::NewPage);
    const std::vector<QString> printed = printedTexts();
    for (const QString& wanted : QStringList{QString::fromUtf8(k.title), number, k.customer, k.date,
                                             k.lines.back().hh, k.total, "张三"}) {
      EXPECT_NE(std::find(printed.begin(), printed.end(), wanted), printed.end())
          << wanted.toStdString();
    }
    f.unload();
  }
}

// The find compares numeric values, bound; a text that is no number finds nothing.
TEST_F(ReprintTest, FindByNumericValueAndItsMessages) {
  writeLines("ckb", "7", 1, "S");
  writeLines("ckb", "012", 2, "T");
  writeLines("ckb", "12-1", 1, "U");
  auto& f = shown<Ckdcd>();
  const int all = gridRows(f);
  ASSERT_EQ(all, 5);  // the seeded row and the four written

  const struct {
    const char* typed;
    const char* number;  // the number shown; "" : nothing found
    int lines;
  } cases[] = {
      {" 7 ", "7", 1}, {"007", "7", 1},     {"7.0", "7", 1}, {"12", "012", 3},
      {"abc", "", 0},  {"7 or 1=1", "", 0}, {"  ", "", 0},   {"1); drop table ckb; --", "", 0},
      {"99", "", 0},   {"12abc", "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    prompts_.clear();
    find(f, "35");  // another note shown before
    ASSERT_EQ(f.text("Text49"), "35");
    prompts_.clear();
    if (!*c.number) prompts_.answer(ui::Answer::No);
    find(f, QString::fromUtf8(c.typed));
    if (*c.number) {
      EXPECT_TRUE(prompts_.asked.empty());
      EXPECT_EQ(f.text("Text49"), c.number);
      EXPECT_EQ(gridRows(f), c.lines);
      EXPECT_EQ(f.focusedName(), "Text29");
    } else {
      ASSERT_EQ(prompts_.messages(),
                std::vector<QString>{"没有查询到您所要的出库单，是否重新查询？"});
      EXPECT_EQ(prompts_.asked[0].title, "送货单查询");
      EXPECT_EQ(prompts_.asked[0].defaultButton, ui::Answer::Yes);
      // No: the number stays, the whole table is listed, the note shown stays whole.
      EXPECT_EQ(f.text("Text29"), QString::fromUtf8(c.typed));
      EXPECT_EQ(gridRows(f), all);
      EXPECT_EQ(f.text("Text49"), "35");
      EXPECT_EQ(f.focusedName(), "Command7");
    }
  }
  EXPECT_EQ(count("ckb"), 5);

  // Yes asks for the number again.
  prompts_.clear();
  prompts_.answer(ui::Answer::Yes);
  find(f, "99");
  EXPECT_EQ(f.text("Text29"), "");
  EXPECT_EQ(f.focusedName(), "Text29");

  // An empty box says so; the view is left alone.
  find(f, "7");
  prompts_.clear();
  find(f, "");
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"请输入出库单单号！"});
  EXPECT_EQ(prompts_.asked[0].title, "信息提示");
  EXPECT_EQ(f.text("Text6"), "S1");
  EXPECT_EQ(f.focusedName(), "Text29");
}

// A note of more than five lines is never shown in part nor mixed with the note before; a grid
// click shows the clicked row's note as a find by its number does.
TEST_F(ReprintTest, LongNotesAreNotShownAndAGridClickShowsItsNote) {
  writeLines("rkb", "3", 2, "P");
  writeLines("rkb", "4", 3, "Q");
  writeLines("rkb", "4", 3, "R");  // a second note under the same number
  writeLines("rkb", "5", 5, "V");
  auto& f = shown<Rkdcd>();
  EXPECT_EQ(f.text("Text49"), "3");  // the first line's header, the view empty
  EXPECT_EQ(view(f), rowsOf({}));

  find(f, "5");
  ASSERT_EQ(f.text("Text78"), "V5");
  prompts_.clear();
  find(f, "4");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("6行")) << prompts_.asked[0].text.toStdString();
  EXPECT_TRUE(prompts_.asked[0].text.contains("5行"));
  EXPECT_EQ(view(f), rowsOf({}));
  EXPECT_EQ(f.text("Text99"), "");
  EXPECT_EQ(f.text("Text98"), "");
  EXPECT_EQ(f.text("Text103"), "");
  EXPECT_EQ(f.text("Text49"), "");  // the header goes with the rows: no number over an empty view
  EXPECT_EQ(gridRows(f), 6);

  // The whole table again; the 11th line belongs to note 5.
  prompts_.answer(ui::Answer::Yes);
  find(f, "x");
  ASSERT_EQ(gridRows(f), 13);
  auto* grid = f.ctl<QTableView>("DataGrid1");
  const QRect cell = grid->visualRect(grid->model()->index(1, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(f.text("Text49"), "3");
  EXPECT_EQ(f.text("Text14"), "P2");
  EXPECT_EQ(f.text("Text21"), "");
  EXPECT_EQ(f.text("Text99"), "4");
  EXPECT_EQ(gridRows(f), 13);  // the list stays as it was
  // Every column is wide enough for its caption and its texts: a whole date, a whole number.
  for (int column = 0; column < 2; ++column) {
    SCOPED_TRACE(column);
    EXPECT_GE(grid->columnWidth(column),
              static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(column));
    EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column));
  }
}

// Amounts and the total follow the typed quantities and prices; Enter moves along each row's
// chain and from the number box to the find button, and nowhere from boxes that lead nowhere.
TEST_F(ReprintTest, TypingInTheViewKeepsAmountsRight) {
  writeNote("ckb", "20",
            {{"A01", "螺丝M6", "个", "2", "0.5", "9", ""},  // a stale amount
             {"A02", "螺母M6", "个", "3", "0.3", "0.9", ""}});
  auto& f = shown<Ckdcd>();
  find(f, "20");
  EXPECT_EQ(f.text("Text11"), "1");
  EXPECT_EQ(f.text("Text99"), "1.9");
  f.setText("Text16", "10");
  EXPECT_EQ(f.text("Text18"), "3");
  EXPECT_EQ(f.text("Text99"), "4");
  EXPECT_EQ(f.text("Text98"), shared::AmountInCapitals("4"));
  f.setText("Text23", "2箱");
  f.setText("Text24", "0.1");
  EXPECT_EQ(f.text("Text26"), "0.2");
  EXPECT_EQ(f.text("Text99"), "4.2");

  const struct {
    const char* from;
    const char* to;
  } enters[] = {{"Text29", "Command8"}, {"Text15", "Text100"}, {"Text100", "Text16"},
                {"Text16", "Text17"},   {"Text17", "Text17"},  {"Text6", "Text6"},
                {"Text49", "Text49"},   {"Text9", "Text10"}};
  for (const auto& e : enters) {
    SCOPED_TRACE(e.from);
    f.focus(e.from);
    QTest::keyClick(f.control(e.from), Qt::Key_Return);
    EXPECT_EQ(f.focusedName(), e.to);
  }
  EXPECT_EQ(f.text("Text49"), "20");  // no search ran
  EXPECT_EQ(f.text("Text99"), "4.2");
}

// The print: No prints nothing; the settings of the gs4 set move and size the page and give the
// remark, for the stock-in reprint too; every print is a job of its own.
TEST_F(ReprintTest, PrintAsksUsesTheSharedSettingsAndEndsEachJob) {
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text35", "570"));
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text39", "-285"));
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text110", "16"));
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text36", "货物当面点清"));
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "rkddy2text35", "5700"));
  writeLines("rkb", "3", 2, "P");
  auto& f = shown<Rkdcd>();
  EXPECT_EQ(f.text("Text36"), "货物当面点清");
  EXPECT_EQ(f.focusedName(), "Command14");
  find(f, "3");

  prompts_.clear();
  prompts_.answer(ui::Answer::No);
  click(f, "Command14");
  EXPECT_TRUE(jobs_.empty());
  EXPECT_EQ(prompts_.asked[0].title, "松石账房");
  EXPECT_EQ(f.focusedName(), "Command8");

  for (int print = 1; print <= 2; ++print) {
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    ASSERT_EQ(jobs_.size(), size_t(print));
    const std::vector<print::PrintOp>& ops = lastJob().ops;
    ASSERT_EQ(ops.size(), 17u + 59u + 1u);
    EXPECT_FLOAT_EQ(ops[0].x, 969);
    EXPECT_FLOAT_EQ(ops[0].y, 1824);
    EXPECT_EQ(ops[17].text, "青禾商贸");
    EXPECT_DOUBLE_EQ(ops[17].fontSize, 16);
    EXPECT_EQ(ops.back().kind, print::PrintOp::EndDoc);
  }
  const std::vector<QString> printed = printedTexts();
  EXPECT_NE(std::find(printed.begin(), printed.end(), "货物当面点清"), printed.end());

  // A printer that fails says so.
  failPrints(true);
  prompts_.clear();
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  EXPECT_TRUE(prompts_.lastMessage().text.contains("打印没有完成"));

  // One the print service could not confirm may have come out: that is said.
  failPrints(true, "无法确认打印机 P 是否收到了打印内容");
  prompts_.clear();
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  EXPECT_EQ(prompts_.lastMessage().text, "不知道是否打印出来了。\n无法确认打印机 P 是否收到了打印内容");
}

// Empty note tables: both reprints open by the names the main window's launchers use, find
// nothing and close without an error.
TEST_F(ReprintTest, EmptyTablesOpenFindNothingAndClose) {
  db_->exec("delete from ckb");
  const std::pair<const char*, std::function<ReprintForm&()>> forms[] = {
      {"ckdcd", []() -> ReprintForm& { return ui::form<Ckdcd>(); }},
      {"rkdcd", []() -> ReprintForm& { return ui::form<Rkdcd>(); }}};
  for (const auto& [name, form] : forms) {
    SCOPED_TRACE(name);
    prompts_.clear();
    ASSERT_TRUE(ui::FormRegistry::open(name, false));
    ReprintForm& f = form();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8(name) == "ckdcd" ? "出库单重打" : "入库单重打");
    EXPECT_TRUE(prompts_.asked.empty());
    EXPECT_EQ(gridRows(f), 0);
    EXPECT_EQ(f.text("Text49"), "");
    prompts_.answer(ui::Answer::No);
    find(f, "1");
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_TRUE(prompts_.asked[0].text.startsWith("没有查询到"));
    click(f, "Command7");
    EXPECT_EQ(prompts_.asked.size(), 1u);
    testing_support::settle();
  }
}

// A database file that cannot be opened is told when the form opens and when a find is asked
// for; the form stays usable and closes.
TEST_F(ReprintTest, ADatabaseThatCannotBeOpenedIsTold) {
  db_.reset();
  ASSERT_TRUE(QFile::remove(platform::appFile(data::kMainDb)));
  ASSERT_TRUE(QDir().mkdir(platform::appFile(data::kMainDb)));
  auto& f = shown<Ckdcd>();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.startsWith("数据库文件打不开"))
      << prompts_.asked[0].text.toStdString();
  EXPECT_EQ(f.text("Text49"), "");
  find(f, "1");
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_TRUE(prompts_.asked[1].text.contains("无法查找"));
  click(f, "Command7");
  EXPECT_FALSE(ui::isLoaded<Ckdcd>());
}

}  // namespace
