// The printer-adjustment form: millimetres shown and saved, the dytj round trip, the states of
// its buttons, and the test print on the recording printer and on the real default printer.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include "app/dyjsz.h"
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/print_jobs.h"
#include "support/test_support.h"
#include "data/files.h"

using namespace testing_support;

namespace {

// Twips are divided by 57 and rounded towards minus infinity, not towards zero, which only the
// negative rows can tell apart: -85.5 / 57 = -1.5 gives -2, and -1 gives -1, while 56.9 stays 0.
// Empty or non-numeric text counts as 0.
TEST(PrinterAdjustment, MillimetresAreTheStoredTwipsOverFiftySevenRoundedDown) {
  const std::pair<const char*, const char*> cases[] = {
      {"570", "10"}, {"-114", "-2"}, {"100", "1"},  {"85.5", "1"},    {"-85.5", "-2"},
      {"56.9", "0"}, {"-1", "-1"},   {"0", "0"},    {"", "0"},        {"abc", "0"},
      {"31065", "545"}};
  for (auto [twips, mm] : cases) EXPECT_EQ(app::twipsToMillimetres(twips), mm) << twips;

  // The way back multiplies by 57 and keeps the fraction. A leading number is enough, so "10毫米"
  // gives 570, and text without one gives 0. The two directions are no inverse pair: 85.5 is shown
  // as 1, and 1 would be stored as 57.
  const std::pair<const char*, const char*> saves[] = {
      {"1.5", "85.5"}, {"-2", "-114"}, {"0", "0"}, {"abc", "0"}, {"10毫米", "570"}, {"", "0"}};
  for (auto [mm, twips] : saves) EXPECT_EQ(app::millimetresToTwips(mm), twips) << mm;
}

TEST(PrinterAdjustment, TestPrintOperationsAtTheStoredOffsets) {
  struct Case {
    const char* h;
    const char* v;
    double x, y;
  };
  // Both axes start from 1701. The first offset is added to x as it is, the second is rounded to a
  // whole number before it is added to y: 85.5 becomes 86, hence 1787. Rounding the sum 1786.5 to
  // even would give 1786 instead, so the order of the two steps matters.
  const Case cases[] = {
      {"0", "0", 1701, 1701},      {"85.5", "0", 1786.5, 1701},
      {"0", "85.5", 1701, 1787},   {"0", "84.5", 1701, 1785},  // a half goes to the even neighbour
      {"0", "-85.5", 1701, 1615},  {"0", "31066", 1701, 32767},
      {"0", "40000", 1701, 41701}, {"-100000", "-50000", -98299, -48299},  // no 16-bit overflow
      {"abc", "", 1701, 1701},
  };
  for (const Case& c : cases) {
    print::RecordingPrinter p;
    EXPECT_TRUE(app::printTest(p, c.h, c.v, "T"));
    // Fatal, unlike the checks around it, because the lines below index both operations.
    ASSERT_EQ(p.ops.size(), 2u) << c.h << " " << c.v;
    EXPECT_EQ(p.ops[0].kind, print::PrintOp::Text);
    EXPECT_EQ(p.ops[0].text, "T");
    EXPECT_DOUBLE_EQ(p.ops[0].x, c.x) << c.h;
    EXPECT_DOUBLE_EQ(p.ops[0].y, c.y) << c.v;
    EXPECT_DOUBLE_EQ(p.ops[0].fontSize, 20);
    EXPECT_EQ(p.ops[1].kind, print::PrintOp::EndDoc);
  }
}

// Works on the form through the one row of dytj. A test stores its offsets before opening the
// form, which reads them as it loads, then checks the table, the recorded print jobs and the
// recorded prompts.
class DyjszTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kSecondDb);
    jobs_ = std::make_unique<testing_support::PrintJobs>();
  }
  // Forms go first and their pending events are run, while the print recorder and the database
  // handle still exist; the base class cleans up last.
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    jobs_.reset();
    db_.reset();
    AppFolderTest::TearDown();
  }
  // Leaves exactly one row. The first value belongs to Text4 and moves the print along x, the
  // second belongs to Text5 and moves it along y.
  void store(const QString& up, const QString& left) {
    db_->exec("delete from dytj");
    db_->exec("insert into dytj(djpzup, djpzleft) values(?, ?)", {up, left});
  }
  std::pair<QString, QString> stored() {
    db::Statement s(*db_, "select djpzup, djpzleft from dytj");
    EXPECT_TRUE(s.step());
    return {s.text(0), s.text(1)};
  }
  app::Dyjsz& open() {
    app::Dyjsz& f = ui::form<app::Dyjsz>();
    f.show();
    return f;
  }
  // Only unloads; the next open() builds a new form from the table. References from an earlier
  // open() must not be used after this, which is why some tests keep theirs in an inner block.
  void reopen() {
    ui::FormHost::unloadAll();
    settle();
  }
  void click(app::Dyjsz& f, const char* b) { f.ctl<QPushButton>(b)->click(); }
  // Enabled state of 修改, 保存, 取消, 退出 and the two millimetre fields.
  std::vector<bool> state(app::Dyjsz& f) {
    std::vector<bool> out;
    for (const char* c : {"Command1", "Command4", "Command3", "Command5", "Text4", "Text5"})
      out.push_back(f.control(c)->isEnabled());
    return out;
  }
  // The last printed "T" as (x, y).
  std::pair<double, double> printedAt() {
    EXPECT_FALSE(jobs_->empty());
    // The expectation above does not stop the helper, so an empty recording leaves here with (0,
    // 0) before last() is called.
    if (jobs_->empty()) return {};
    const auto& ops = jobs_->last().ops;
    EXPECT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops.back().kind, print::PrintOp::EndDoc);
    return {ops.front().x, ops.front().y};
  }

  std::shared_ptr<db::Database> db_;
  std::unique_ptr<testing_support::PrintJobs> jobs_;
  // Records each message in place of a dialog, so an unexpected prompt shows up as an entry in
  // asked.
  ui::ScriptedPrompts prompts_;
};

TEST_F(DyjszTest, OpensWithTheStoredOffsetsInMillimetres) {
  store("570", "-114");
  app::Dyjsz& f = open();
  EXPECT_EQ(f.windowTitle(), "打印机调节");
  EXPECT_EQ(f.text("Text4"), "10");
  EXPECT_EQ(f.text("Text5"), "-2");
  EXPECT_EQ(f.text("Text3"), "T");
  EXPECT_FALSE(f.control("Text1")->isVisible());
  EXPECT_EQ(f.text("Label2"), "打印內容上下移动");
  // Saving is possible before any edit; only the two fields wait for 修改.
  EXPECT_EQ(state(f), (std::vector<bool>{true, true, true, true, false, false}));
}

TEST_F(DyjszTest, SaveRoundTripThroughDytj) {
  store("0", "0");
  {
    app::Dyjsz& f = open();
    click(f, "Command1");
    // While editing, 修改 and 退出 are disabled, so the way on is through 保存 or 取消.
    EXPECT_EQ(state(f), (std::vector<bool>{false, true, true, false, true, true}));
    f.setText("Text4", "1.5");
    f.setText("Text5", "abc");
    click(f, "Command4");
    EXPECT_EQ(state(f), (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(f.text("Text4"), "1.5");  // the typed text stays
    EXPECT_EQ(stored(), (std::pair<QString, QString>{"85.5", "0"}));
    EXPECT_TRUE(prompts_.asked.empty());
    click(f, "Command2");  // the saved offsets print at once
    EXPECT_EQ(printedAt(), (std::pair<double, double>{1786.5, 1701}));
  }
  reopen();
  app::Dyjsz& f = open();
  EXPECT_EQ(f.text("Text4"), "1");  // 85.5 twips, whole millimetres rounded down
  EXPECT_EQ(f.text("Text5"), "0");
}

// Each row holds a value that converting to whole millimetres and back would change: 100 would
// become 57, -85.5 would become -114 and 31066 would become 31065. An untouched box therefore has
// to save its stored twips, not what it shows.
TEST_F(DyjszTest, SaveWithoutAChangeKeepsTheStoredOffsets) {
  const std::pair<const char*, const char*> rows[] = {
      {"100", "-85.5"}, {"60", "31066"}, {"1", "-1"}};
  for (auto [up, left] : rows) {
    store(up, left);
    app::Dyjsz& f = open();
    click(f, "Command4");  // save is enabled right after loading
    EXPECT_EQ(stored(), (std::pair<QString, QString>{up, left}));
    click(f, "Command4");  // and again: nothing drifts
    EXPECT_EQ(stored(), (std::pair<QString, QString>{up, left}));
    reopen();
  }
}

TEST_F(DyjszTest, AChangedBoxStoresItsMillimetresAndTheOtherKeepsItsTwips) {
  store("100", "-85.5");
  {
    app::Dyjsz& f = open();
    EXPECT_EQ(f.text("Text4"), "1");
    EXPECT_EQ(f.text("Text5"), "-2");
    click(f, "Command1");
    f.setText("Text4", "2");
    click(f, "Command4");
    // Only the edited box is converted, 2 * 57 = 114; the other shows -2 but keeps -85.5 rather
    // than -114.
    EXPECT_EQ(stored(), (std::pair<QString, QString>{"114", "-85.5"}));
    click(f, "Command2");
    EXPECT_EQ(printedAt(), (std::pair<double, double>{1815, 1615}));
    // Typed, cancelled, saved: the box shows what was typed, which is saved.
    click(f, "Command1");
    f.setText("Text5", "-1");
    click(f, "Command3");
    click(f, "Command4");
    EXPECT_EQ(stored(), (std::pair<QString, QString>{"114", "-57"}));
  }
  reopen();
  app::Dyjsz& f = open();
  EXPECT_EQ(f.text("Text4"), "2");
  EXPECT_EQ(f.text("Text5"), "-1");
}

TEST_F(DyjszTest, CancelKeepsTheTableAndPrintsTheStoredOffsets) {
  store("0", "85.5");
  app::Dyjsz& f = open();
  click(f, "Command1");
  f.setText("Text4", "20");
  f.setText("Text5", "30");
  click(f, "Command3");
  // Unlike saving, cancelling leaves both fields enabled, with the typed text still in them.
  EXPECT_EQ(state(f), (std::vector<bool>{true, true, true, true, true, true}));
  EXPECT_EQ(f.text("Text4"), "20");
  EXPECT_EQ(stored(), (std::pair<QString, QString>{"0", "85.5"}));
  click(f, "Command2");
  // The print follows the table, not the boxes: 85.5 rounds to 86 and 1701 + 86 = 1787, whereas
  // the typed 20 would have moved x by 1140.
  EXPECT_EQ(printedAt(), (std::pair<double, double>{1701, 1787}));
}

TEST_F(DyjszTest, TheTestPrintHandlesAnEmptyTableAndReportsAFailedPrint) {
  db_->exec("delete from dytj");
  app::Dyjsz& f = open();
  EXPECT_EQ(f.text("Text4"), "0");
  // Without a row both offsets count as 0, and nothing is reported.
  click(f, "Command2");
  EXPECT_EQ(printedAt(), (std::pair<double, double>{1701, 1701}));
  EXPECT_TRUE(prompts_.asked.empty());

  jobs_->failFromNow(true);
  click(f, "Command2");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.startsWith("打印测试失败"));
  EXPECT_EQ(prompts_.asked[0].title, "打印机调节");

  // Saving into the empty table gives it its row.
  click(f, "Command1");
  f.setText("Text4", "-2");
  f.setText("Text5", "1");
  click(f, "Command4");
  EXPECT_EQ(stored(), (std::pair<QString, QString>{"-114", "57"}));
}

// A test print written to a PDF because the system has no printer says where the file went.
TEST_F(DyjszTest, WithoutAPrinterTheTestPrintSaysWhereTheFileWent) {
  app::Dyjsz& f = open();
  jobs_->writeInPlaceOfPrinter(file("prints/test.pdf"));
  click(f, "Command2");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "系统中没有打印机，打印内容已保存为文件：\n" +
                                        QDir::toNativeSeparators(file("prints/test.pdf")));
  EXPECT_EQ(prompts_.asked[0].title, "打印机调节");
}

TEST_F(DyjszTest, ExitClosesTheModalForm) {
  // Has to be set up before showModal, which returns only once the form is closed.
  whenShown<app::Dyjsz>([](app::Dyjsz& f) { f.ctl<QPushButton>("Command5")->click(); });
  ui::showModal<app::Dyjsz>();
  EXPECT_FALSE(ui::isLoaded<app::Dyjsz>());
  // Unloading the form leaves its name registered, so it can be opened again.
  EXPECT_TRUE(ui::FormRegistry::has("dyjsz"));
}

// The PDF files in `folder` and when each was last written.
QHash<QString, QDateTime> pdfs(const QString& folder) {
  QHash<QString, QDateTime> out;
  for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files))
    out.insert(fi.absoluteFilePath(), fi.lastModified());
  return out;
}

// The text of a PDF, or an empty string when pdftotext cannot be started or takes longer than 10
// s. The caller takes that for no match and looks again.
QString pdfText(const QString& path) {
  QProcess p;
  p.start("pdftotext", {path, "-"});
  if (!p.waitForFinished(10000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(DyjszTest, TestPrintReachesTheDefaultPrinter) {
  const QString out = qEnvironmentVariable("LEDGER_PDF_OUT");
  if (out.isEmpty()) GTEST_SKIP() << "no print queue (LEDGER_PDF_OUT unset; ./test sets one up)";
  QStringList folders = {out};
  if (QString anon = qEnvironmentVariable("LEDGER_PDF_ANON"); !anon.isEmpty()) folders << anon;
  QHash<QString, QDateTime> before;
  // The state of the folders has to be taken before the click, or our own page could pass for an
  // old one.
  for (const QString& d : folders) before.insert(pdfs(d));

  print::setPrinterFactory(nullptr);
  qunsetenv("LEDGER_PRINT_TO_PDF");  // the real default printer, not a PDF file of our own
  store("0", "0");
  app::Dyjsz& f = open();
  click(f, "Command2");
  EXPECT_TRUE(prompts_.asked.empty()) << prompts_.lastMessage().text.toStdString();

  // Other tests print to the same queue: ours is the new page that holds only the "T".
  QElapsedTimer waited;
  waited.start();
  QString found;
  while (found.isEmpty() && waited.elapsed() < 60000) {
    // A file counts when its path is new or its time has changed, since a queue may write over an
    // old name. The text is extracted last, so no process is started for untouched files. A page
    // still being written does not match yet and is tried again in the next round; trimming
    // removes the form feed pdftotext puts after a page.
    for (const QString& d : folders)
      for (auto [path, when] : pdfs(d).asKeyValueRange())
        if ((!before.contains(path) || before[path] != when) && pdfText(path).trimmed() == "T")
          found = path;
    if (found.isEmpty()) QThread::msleep(200);
  }
  EXPECT_FALSE(found.isEmpty()) << "no PDF with the test print arrived in " << out.toStdString();
}

}  // namespace
