// The delivery note on pre-printed stationery: its page on the recording printer against the
// stationery's table of 42 items, at the bases with no settings and with a mixed set of negative
// and fractional offsets, with and without the note number; then the form driven as a user
// drives it, over its own file wvfesjk.mdb: customer, five lines through the catalogue picker,
// both prints, the saved shdmx rows, the settings tab, the maker choice, checks and failures.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTableView>

#include "app/sjbf.h"
#include "data/files.h"
#include "app/sjhf.h"
#include "marker_note.h"
#include "note_test_support.h"
#include "notes/preprinted/preprinted_lines.h"
#include "notes/preprinted/preprinted_page.h"
#include "notes/preprinted/preprinted_settings.h"
#include "notes/preprinted/stjyx6.h"
#include "pickers/pmggxz.h"
#include "platform/ini/inifile.h"
#include "platform/print/printer.h"
#include "support/pdf_queue.h"

using namespace note_testing;
using notes::Stjyx6;
using testing_support::whenShown;

namespace {

// The stationery's items in print order: the box printed, its bases and its offset keys (the
// whole-print pair text57/text58 comes on top of every one).
struct Item {
  const char* box;
  double x;
  const char* xKey;
  double y;
  const char* yKey;
};
const Item kItems[] = {
    {"Text42", 9291, "text59", 1368, "text60"},  {"Text3", 1767, "text61", 1767, "text62"},
    {"Text32", 9291, "text63", 1767, "text64"},  {"Text6", 456, "text65", 2565, "text66"},
    {"Text8", 2109, "text92", 2565, "text66"},   {"Text67", 5244, "text93", 2565, "text66"},
    {"Text9", 5985, "text94", 2565, "text66"},   {"Text10", 6840, "text95", 2565, "text66"},
    {"Text11", 7980, "text96", 2565, "text66"},  {"Text12", 9120, "text97", 2565, "text66"},
    {"Text14", 456, "text65", 2964, "text68"},   {"Text15", 2109, "text92", 2964, "text68"},
    {"Text100", 5244, "text93", 2964, "text68"}, {"Text16", 5985, "text94", 2964, "text68"},
    {"Text17", 6840, "text95", 2964, "text68"},  {"Text18", 7980, "text96", 2964, "text68"},
    {"Text19", 9120, "text97", 2964, "text68"},  {"Text21", 456, "text65", 3363, "text69"},
    {"Text22", 2109, "text92", 3363, "text69"},  {"Text101", 5244, "text93", 3363, "text69"},
    {"Text23", 5985, "text94", 3363, "text69"},  {"Text24", 6840, "text95", 3363, "text69"},
    {"Text26", 7980, "text96", 3363, "text69"},  {"Text27", 9120, "text97", 3363, "text69"},
    {"Text31", 456, "text65", 3762, "text73"},   {"Text70", 2109, "text92", 3762, "text73"},
    {"Text102", 5244, "text93", 3762, "text73"}, {"Text71", 6099, "text94", 3762, "text73"},
    {"Text72", 6840, "text95", 3762, "text73"},  {"Text75", 7980, "text96", 3762, "text73"},
    {"Text76", 9120, "text97", 3762, "text73"},  {"Text78", 456, "text65", 4161, "text77"},
    {"Text79", 2109, "text92", 4161, "text77"},  {"Text104", 5244, "text93", 4161, "text77"},
    {"Text80", 6099, "text94", 4161, "text77"},  {"Text81", 6840, "text95", 4161, "text77"},
    {"Text82", 7980, "text96", 4161, "text77"},  {"Text83", 9120, "text97", 4161, "text77"},
    {"Text98", 1539, "text84", 4560, "text85"},  {"Text99", 8550, "text86", 4560, "text87"},
    {"Text36", 1140, "text88", 4959, "text89"},  {"Text103", 9633, "text90", 5358, "text91"}};

std::vector<print::PrintOp> drawn(const notes::PrintSettings& settings, bool withNumber) {
  print::RecordingPrinter printer;
  notes::drawPage(printer, notes::preprintedPage(), markerNote("Text42"), settings, 0, withNumber);
  return printer.ops;
}

TEST(PreprintedPage, EveryItemStandsAtItsBasePlusTheWholePrintAndItsOwnOffsets) {
  // No settings at all: the bases. A mixed set: each of the 28 keys its own offset, as the
  // settings tab stores millimetres (× 57), negative and fractional among them.
  notes::PrintSettings unset(notes::preprintedSettingsSet());
  notes::PrintSettings mixed = unset;
  QHash<QString, double> twips;
  const QStringList& keys = notes::preprintedOffsetKeys();
  ASSERT_EQ(keys.size(), 28);
  for (int i = 0; i < keys.size(); ++i) {
    const double mm = (i % 2 ? -1 : 1) * (0.5 + 0.25 * i);  // 0.5, -0.75, 1, -1.25, …
    mixed.setRaw(keys[i], notes::PrintSettings::twipsFromMillimetres(QString::number(mm)));
    twips.insert(keys[i], mm * 57);
  }
  EXPECT_EQ(mixed.raw("text58"), "-42.75");
  const struct {
    const char* what;
    const notes::PrintSettings& settings;
  } cases[] = {{"all unset", unset}, {"mixed", mixed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool isMixed = &c.settings == &mixed;
    auto offset = [&](const char* key) { return isMixed ? twips.value(key) : 0.0; };
    const std::vector<print::PrintOp> ops = drawn(c.settings, true);
    ASSERT_EQ(ops.size(), std::size(kItems));
    for (size_t i = 0; i < std::size(kItems); ++i) {
      const Item& it = kItems[i];
      SCOPED_TRACE(testing::Message() << "item " << i + 1 << " " << it.box);
      EXPECT_EQ(ops[i].kind, print::PrintOp::Text);
      EXPECT_EQ(ops[i].text, marker(it.box));
      EXPECT_FLOAT_EQ(ops[i].x, it.x + offset("text57") + offset(it.xKey));
      EXPECT_FLOAT_EQ(ops[i].y, it.y + offset("text58") + offset(it.yKey));
      EXPECT_DOUBLE_EQ(ops[i].fontSize, 12);
      EXPECT_FALSE(ops[i].bold);
    }

    // Without the number: the same page lacking exactly item 1.
    const std::vector<print::PrintOp> without = drawn(c.settings, false);
    ASSERT_EQ(without.size(), ops.size() - 1);
    for (size_t i = 0; i < without.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "item " << i + 2);
      EXPECT_EQ(without[i].text, ops[i + 1].text);
      EXPECT_DOUBLE_EQ(without[i].x, ops[i + 1].x);
      EXPECT_DOUBLE_EQ(without[i].y, ops[i + 1].y);
      EXPECT_DOUBLE_EQ(without[i].fontSize, ops[i + 1].fontSize);
    }
  }
}

// --- the form ----------------------------------------------------------------------------

const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

// A row of shdmx as saved: the number twice, customer, date, the spare columns as their own
// names (fkfs too), the line's eight columns, the maker and "已打印".
QStringList shdmxRow(const QString& number, const QString& customer, const QString& date,
                     const QStringList& line, const QString& maker) {
  return savedRow({number, number, customer, date}, "fkfs", line, maker);
}

class Stjyx6Test : public NoteFormTest {
 protected:
  void SetUp() override {
    NoteFormTest::SetUp();
    addCatalogue();
    // The pre-printed note's own file: its own company, customers and notes.
    notes_ = db::Database::open(data::kPreprintDb);
    notes_->exec("update bssz set gsmc = '禾木商行', lxr = '王五' where rowid = "
                 "(select min(rowid) from bssz)");
    for (const auto& [name, initials] :
         {std::pair{"远山建材", "YSJC"}, {"近水五金", "JSWJ"}, {"青禾电器", "QHDQ"}}) {
      notes_->exec("insert into khb (gsmc, dzh, lxr, gsmczmjc) values (?, '地址', '赵六', ?)",
                   {QString::fromUtf8(name), QString::fromUtf8(initials)});
    }
    notes_->exec("insert into shdmx (shdxtbh, shdhm, khmc) values ('52', '41', '旧客户')");
    ini::write("tjyxtd.ini", "MyApp", "text105", "1");
    ini::write("tjyxtd.ini", "MyApp", "text106", "货到付款");
  }
  void TearDown() override {
    notes_.reset();
    NoteFormTest::TearDown();
  }
  Stjyx6& open() { return shown<Stjyx6>(); }
  std::vector<QStringList> saved(const QString& where = "1") {
    std::vector<QStringList> out;
    db::Statement s(*notes_, "select * from shdmx where " + where + " order by rowid");
    while (s.step()) {
      QStringList row;
      for (int i = 0; i < s.columnCount(); ++i) row << s.text(i);
      out.push_back(row);
    }
    return out;
  }
  void pick(ui::Form& f, const QString& button, const QString& hh) {
    pickInto<pickers::Pmggxz>(f, button, hh);
  }
  std::shared_ptr<db::Database> notes_;
};

TEST_F(Stjyx6Test, TheRoadOfAPreprintedNoteWithAndWithoutTheNumber) {
  const auto mainBefore = rows("select * from ckb order by rowid");
  whenShown<Stjyx6>([this](Stjyx6& f) {
    // Opened over wvfesjk.mdb: its first customer, its own company and maker, the last note's
    // number plus one, today's date and the default remark.
    EXPECT_EQ(f.windowTitle(), "货单打印六(套打1/3)");
    EXPECT_EQ(f.text("Text3"), "远山建材");
    EXPECT_EQ(f.text("Text25"), "禾木商行");
    EXPECT_EQ(f.text("Text103"), "王五");
    EXPECT_EQ(f.text("Text2"), "41");
    EXPECT_EQ(f.text("Text42"), "42");
    EXPECT_EQ(f.text("Text32"), kToday);
    EXPECT_EQ(f.text("Text36"), "货到付款");
    for (const char* holder : {"Text107", "Text108", "Text116", "Text118"}) {
      EXPECT_EQ(f.text(holder), "") << holder;
    }
    f.setText("Text29", "jswj");
    click(f, "Command8");
    EXPECT_EQ(f.text("Text3"), "近水五金");

    // Five lines from the catalogue picker, then the quantities.
    const char* items[] = {"A01", "N9", "B7", "012", "C3"};
    const char* quantities[] = {"10", "2", "5", "1", "3"};
    const std::vector<notes::LineBoxes> lineBoxes = notes::preprintedLines();
    for (int k = 1; k <= 5; ++k) {
      const notes::LineBoxes& b = lineBoxes[size_t(k - 1)];
      pick(f, b.picker, items[k - 1]);
      f.setText(b.qty, quantities[k - 1]);
    }
    EXPECT_EQ(f.text("Text8"), "螺丝M6");
    EXPECT_EQ(f.text("Text12"), "");  // no remark from the picker
    EXPECT_EQ(f.text("Text113"), "扳手");
    EXPECT_EQ(f.text("Text116"), "12寸");
    EXPECT_EQ(f.text("Text99"), "72");
    EXPECT_EQ(f.text("Text98"), "柒拾贰元整");
    f.setText("Text32", "2026-12-01");

    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{"是否确认打印？"});
    EXPECT_EQ(prompts_.asked[0].title, "货单打印");
    EXPECT_EQ(f.text("Text42"), "43");
    EXPECT_EQ(f.text("Text6"), "");
    EXPECT_EQ(f.text("Text107"), "");  // cleared with its line
    EXPECT_EQ(f.text("Text99"), "");
    EXPECT_EQ(f.text("Text98"), "整");
    EXPECT_EQ(f.text("Text3"), "近水五金");
    EXPECT_EQ(f.text("Text103"), "王五");
    // The page: the 42 items, the number first, one job ended without a trailing page.
    const std::vector<QString> texts = printedTexts();
    ASSERT_EQ(texts.size(), 42u);
    EXPECT_EQ(texts[0], "42");
    EXPECT_EQ(texts[1], "近水五金");
    EXPECT_EQ(texts[2], "2026-12-01");
    EXPECT_EQ(texts[4], "螺丝M6");
    EXPECT_EQ(texts[38], "柒拾贰元整");
    EXPECT_EQ(texts[41], "王五");
    EXPECT_EQ(lastJob().ops.back().kind, print::PrintOp::EndDoc);
    for (const print::PrintOp& op : lastJob().ops) EXPECT_NE(op.kind, print::PrintOp::NewPage);

    // The next note: line 1 typed by hand, printed without the number.
    f.setText("Text6", "X9");
    f.setText("Text8", "手写品");
    f.setText("Text9", "4");
    f.setText("Text10", "2.5");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command2");
    EXPECT_EQ(f.text("Text42"), "44");
    const std::vector<QString> without = printedTexts();
    ASSERT_EQ(without.size(), 41u);
    EXPECT_EQ(without[0], "近水五金");
    EXPECT_FLOAT_EQ(lastJob().ops[0].x, 1767);
    f.unload();
  });
  EXPECT_TRUE(ui::FormRegistry::open("stjyx6", true));

  // The rows of wvfesjk.mdb's shdmx, column by column.
  const QStringList lines[] = {{"A01", "螺丝", "M6", "个", "10", "0.6", "6", ""},
                               {"N9", "铜线", "2.5", "米", "2", "12.5", "25", ""},
                               {"B7", "垫片", "Φ8", "片", "5", "0.2", "1", ""},
                               {"012", "扳手", "12寸", "把", "1", "40", "40", ""},
                               {"C3", "胶带", "", "卷", "3", "暂无", "0", ""}};
  const std::vector<QStringList> first = saved("shdhm = '42'");
  ASSERT_EQ(first.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(first[size_t(k)], shdmxRow("42", "近水五金", "2026-12-01", lines[k], "王五"))
        << "line " << k + 1;
  }
  // Without the number printed, the number is saved all the same; a typed line as shown.
  EXPECT_EQ(saved("shdhm = '43'"),
            (std::vector<QStringList>{shdmxRow("43", "近水五金", kToday,
                                               {"X9", "手写品", "", "", "4", "2.5", "10", ""},
                                               "王五")}));
  // Nothing went into the shop's own tables, nor into the shdmx that the reprints read.
  EXPECT_EQ(rows("select * from ckb order by rowid"), mainBefore);
  EXPECT_EQ(db::Database::open(data::kSecondDb)->scalar("select count(*) from shdmx").toInt(), 0);
}

// A save puts nothing into the note; the next print takes the new offsets at once.
TEST_F(Stjyx6Test, ASettingsSaveMovesTheNextPrintAndLeavesTheNote) {
  ini::write("tjyxtd.ini", "MyApp", "text61", "-171");
  Stjyx6& f = open();
  click(f, "Command10");
  f.setText("Text33", "1");
  f.setText("Text34", "12abc");
  f.setText("Text37", "-0.5");
  f.setText("Text48", "新备注");
  click(f, "Option2");
  f.setText("Text36", "这张单的备注");
  click(f, "Command11");
  EXPECT_TRUE(prompts_.messages().empty());
  EXPECT_EQ(f.text("Text36"), "这张单的备注");
  EXPECT_EQ(f.text("Text103"), "王五");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  ASSERT_EQ(printedTexts().size(), 42u);
  EXPECT_FLOAT_EQ(lastJob().ops[1].x, 1767 + 57 - 171);
  EXPECT_FLOAT_EQ(lastJob().ops[1].y, 1767 + 684);
  EXPECT_FLOAT_EQ(lastJob().ops[4].x, 2109 + 57 - 28.5);
}

TEST_F(Stjyx6Test, AFailedSettingsSaveSaysSoAndKeepsWhatWasTyped) {
  Stjyx6& f = open();
  click(f, "Command10");
  f.setText("Text33", "3");
  // The settings file cannot be written: a folder stands in its place.
  QFile::remove(file("tjyxtd.ini"));
  QDir(folder()).mkdir("tjyxtd.ini");
  click(f, "Command11");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.lastMessage().text.contains("打印设置没有保存"));
  EXPECT_TRUE(f.control("Text33")->isEnabled());
  EXPECT_EQ(f.text("Text33"), "3");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  EXPECT_FLOAT_EQ(lastJob().ops[1].x, 1767);  // the print keeps the settings the file holds
}

// The maker choice as stored decides the maker box at load, and keeps deciding it after every
// customer search and grid click.
TEST_F(Stjyx6Test, TheMakerChoiceHoldsWhereverTheFormFillsTheMaker) {
  const struct {
    const char* stored;  // nullptr: not set
    const char* maker;
  } cases[] = {{"1", "王五"}, {"0", ""}, {nullptr, ""}, {"abc", ""}, {"1.0", "王五"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "not set");
    ini::write("tjyxtd.ini", "MyApp", "text105", c.stored ? c.stored : "text105");
    Stjyx6& f = open();
    EXPECT_EQ(f.text("Text103"), QString::fromUtf8(c.maker));
    f.setText("Text29", "近水");
    click(f, "Command5");
    EXPECT_EQ(f.text("Text3"), "近水五金");
    EXPECT_EQ(f.text("Text103"), QString::fromUtf8(c.maker));
    auto* grid = f.ctl<QTableView>("DataGrid1");
    click(f, "Command4");
    grid->clicked(grid->model()->index(2, 0));
    EXPECT_EQ(f.text("Text3"), "青禾电器");
    EXPECT_EQ(f.text("Text103"), QString::fromUtf8(c.maker));
    f.unload();
    testing_support::settle();
  }
}

TEST_F(Stjyx6Test, NoAFailedPrintOrWriteAndBadInputSaveNothingAndSaySo) {
  const struct {
    const char* what;
    std::function<void(Stjyx6&)> arrange;
    const char* message;  // nullptr: only the question
    const char* focus;
  } cases[] = {
      {"No", [this](Stjyx6&) { prompts_.answer(ui::Answer::No); }, nullptr,
       "Command8"},
      {"no such day",
       [this](Stjyx6& f) {
         f.setText("Text32", "2026-02-30");
         prompts_.answer(ui::Answer::Yes);
       },
       "请输入正确的日期", "Text32"},
      {"a filled line after a gap",
       [this](Stjyx6& f) {
         f.setText("Text31", "B7");
         f.setText("Text71", "2");
         prompts_.answer(ui::Answer::Yes);
       },
       "第4行", "Text16"},
      {"the printer fails",
       [this](Stjyx6&) {
         failPrints(true);
         prompts_.answer(ui::Answer::Yes);
       },
       "打印没有完成", nullptr},
      {"the write fails",
       [this](Stjyx6&) {
         notes_->exec("create trigger full before insert on shdmx "
                        "begin select raise(abort, 'disk full'); end");
         prompts_.answer(ui::Answer::Yes);
       },
       "没有保存成功", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stjyx6& f = open();
    f.setText("Text6", "A01");
    f.setText("Text9", "2");
    f.setText("Text10", "0.5");
    const auto before = saved();
    prompts_.clear();
    c.arrange(f);
    click(f, "Command14");
    if (c.message) {
      EXPECT_TRUE(prompts_.lastMessage().text.contains(QString::fromUtf8(c.message)))
          << prompts_.lastMessage().text.toStdString();
    } else {
      EXPECT_EQ(prompts_.messages().size(), 1u);
    }
    if (c.focus) EXPECT_EQ(f.focusedName(), c.focus);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(f.text("Text6"), "A01");
    EXPECT_EQ(f.text("Text42"), "42");
    failPrints(false);
    notes_->exec("drop trigger if exists full");
    f.unload();
    testing_support::settle();
  }
}

TEST_F(Stjyx6Test, EmptyTablesAndNullColumnsOpenSearchAndPrint) {
  notes_->exec("delete from khb");
  notes_->exec("delete from shdmx");
  notes_->exec("delete from bssz");
  Stjyx6& f = open();
  EXPECT_EQ(f.text("Text42"), "1");
  EXPECT_EQ(f.text("Text3"), "");
  f.setText("Text29", "x");
  prompts_.answer(ui::Answer::No);
  click(f, "Command8");
  EXPECT_EQ(f.focusedName(), "Command7");
  f.unload();
  testing_support::settle();

  notes_->exec("insert into khb (gsmc) values (null)");
  notes_->exec("insert into shdmx (shdhm) values (null)");
  Stjyx6& again = open();
  EXPECT_EQ(again.text("Text42"), "1");
  EXPECT_EQ(again.text("Text3"), "");
  prompts_.clear();
  prompts_.answer(ui::Answer::Yes);
  click(again, "Command14");
  EXPECT_EQ(prompts_.messages().size(), 1u) << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(saved("shdhm = '1'").size(), 1u);
}

// A note printed on the system's default printer: with the PDF print queue that ./test sets up
// the job comes out as a PDF of one page. The same note written by the printer as a PDF file
// holds every value and none of the stationery's captions. (LEDGER_KEEP_PDF names a folder to
// keep both in, for looking at.) Skipped where there is no such queue.
TEST_F(Stjyx6Test, ANotePrintedOnTheDefaultPrinterComesOutAsOnePage) {
  const QStringList folders = testing_support::pdfQueueFolders();
  if (folders.isEmpty()) GTEST_SKIP() << "no PDF print queue (./test sets one up)";
  const QStringList seen = testing_support::pdfsIn(folders);
  print::setPrinterFactory(nullptr);
  const QString keep = qEnvironmentVariable("LEDGER_KEEP_PDF");
  const QString written = file("written.pdf");
  for (const char* destination : {"queue", "file"}) {
    SCOPED_TRACE(destination);
    if (QString(destination) == "file")
      qputenv("LEDGER_PRINT_TO_PDF", written.toUtf8());
    else
      qunsetenv("LEDGER_PRINT_TO_PDF");
    Stjyx6& f = open();
    f.setText("Text29", "远山");
    click(f, "Command5");
    pick(f, "Command1", "A01");
    f.setText("Text9", "12");
    pick(f, "Command3", "012");
    f.setText("Text16", "1");
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    ASSERT_EQ(prompts_.messages().size(), 1u) << prompts_.lastMessage().text.toStdString();
    f.unload();
    testing_support::settle();
  }
  qunsetenv("LEDGER_PRINT_TO_PDF");

  const QString queued = testing_support::waitForJob(seen, "套打送货单");
  ASSERT_FALSE(queued.isEmpty()) << "no PDF of the note arrived in "
                                 << folders.join(", ").toStdString();
  EXPECT_EQ(testing_support::pdfPages(queued), 1);
  EXPECT_EQ(testing_support::pdfPages(written), 1);
  const QString text = testing_support::pdfText(written);
  for (const char* wanted :
       {"43", "远山建材", "螺丝M6", "个", "0.6", "扳手12寸", "肆拾柒元贰角整", "47.2", "货到付款", "王五"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in " << text.toStdString();
  }
  EXPECT_FALSE(text.contains("送货单"));  // values only: the stationery carries the captions
  EXPECT_FALSE(text.contains("合计"));
  if (!keep.isEmpty()) {
    QFile::copy(queued, keep + "/queued.pdf");
    QFile::copy(written, keep + "/written.pdf");
  }
}

// The notes this form saves are kept by a backup: a backup after a note, then another note and a
// change to the shop's data, then a restore: both files as they were at the backup.
TEST_F(Stjyx6Test, ABackupKeepsThePreprintedNotesAndARestoreBringsBothFilesBack) {
  auto printNote = [this](const char* hh) {
    Stjyx6& f = open();
    f.setText("Text6", hh);
    f.setText("Text9", "1");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command14");
    f.unload();
    testing_support::settle();
  };
  auto dumpOf = [](db::Database& d, const char* table) {
    QStringList out;
    db::Statement s(d, QString("select * from %1 order by rowid").arg(table));
    while (s.step()) {
      for (int i = 0; i < s.columnCount(); ++i) out << s.text(i);
    }
    return out;
  };
  printNote("A01");
  const QStringList notes = dumpOf(*notes_, "shdmx");
  const QStringList customers = dumpOf(*db_, "khb");
  ASSERT_EQ(saved("shdhm = '42'").size(), 1u);
  notes_.reset();
  db_.reset();
  testing_support::settle();

  auto run = [this](auto& form, const char* chooser, const QString& path) {
    prompts_.file(path);
    form.show();
    click(form, chooser);
    click(form, "Command3");
    form.unload();
    testing_support::settle();
  };
  prompts_.clear();
  run(ui::form<app::Sjbf>(), "Command2", file("备份.mdb"));
  ASSERT_EQ(prompts_.lastMessage().text, "数据备份完成!!");

  notes_ = db::Database::open(data::kPreprintDb);
  db_ = db::Database::open(data::kMainDb);
  printNote("B7");
  db_->exec("delete from khb");
  ASSERT_NE(dumpOf(*notes_, "shdmx"), notes);
  notes_.reset();
  db_.reset();
  testing_support::settle();

  prompts_.clear();
  run(ui::form<app::Sjhf>(), "Command1", file("备份.mdb"));
  ASSERT_EQ(prompts_.lastMessage().text, "数据恢复完成!!");
  notes_ = db::Database::open(data::kPreprintDb);
  db_ = db::Database::open(data::kMainDb);
  EXPECT_EQ(dumpOf(*notes_, "shdmx"), notes);
  EXPECT_EQ(dumpOf(*db_, "khb"), customers);
}

}  // namespace
