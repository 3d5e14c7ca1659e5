// 送货单查询: the printed notes of a customer within two dates in the cell grid with their total,
// the customer taken from khb, the list report on the recording printer and the export read back.
#include "lookup/shdcx2.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "lookup/note_list_report.h"
#include "lookup_fixture.h"
#include "platform/appfolder.h"
#include "platform/print/printer.h"
#include "platform/print/qtprinter.h"
#include "platform/ui/cellgrid.h"
#include "support/paper_queues.h"
#include "support/xlsx_sheet.h"

using namespace lookup_testing;
using lookup::Shdcx2;
using print::PrintOp;

namespace {

// The boxes (points) of the words `word` of a PDF, page by page, as pdftotext finds them.
std::vector<QRectF> wordBoxes(const QString& pdf, const QString& word) {
  QProcess p;
  p.start("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
  p.waitForFinished(60000);
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  std::vector<QRectF> boxes;
  const QRegularExpression box(
      R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
  for (auto it = box.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(5) != word) continue;
    boxes.push_back(QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
  }
  return boxes;
}

class Shdcx2Test : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    for (const auto& [name, initials] : std::vector<std::pair<QString, QString>>{
             {"青山建材", "qsjc"}, {"绿水商行", "lssh"}, {"青山五金", "qswj"}}) {
      db_->exec("insert into khb (gsmc, dzh, gsmczmjc) values (?, ?, ?)", {name, name + "路", initials});
    }
    addNote({"12", "青山建材", "2026-03-01", "已打印", "100.5", "李四"});
    addNote({"13", "青山建材", "2026-03-05", "已作废", "7"});
    addNote({"14", "绿水商行", "2026-03-10", "已打印", "20"});
    addNote({"15", "青山五金", "2026-03-31", "已打印", "1"});
  }
  void search(Shdcx2& f, const QString& name, const QString& from, const QString& to,
              const QString& button = "Command8") {
    f.setText("Text7", name);
    f.setText("DTPicker1", from);
    f.setText("DTPicker2", to);
    click(f, button);
  }
  static QStringList row(Shdcx2& f, int r) {
    QStringList cells;
    for (int c = 0; c < f.list().cols(); ++c) cells << f.list().text(r, c);
    return cells;
  }
};

TEST_F(Shdcx2Test, OpensOnTheFirstCustomerWithAnEmptyList) {
  Shdcx2& f = shown<Shdcx2>();
  EXPECT_EQ(f.text("Text7"), "青山建材");
  EXPECT_EQ(f.text("DTPicker1"), kToday);
  EXPECT_EQ(f.text("Text15"), platform::appFolder());
  EXPECT_EQ(f.text("Text3"), "");
  EXPECT_EQ(f.list().rows(), 2);
  EXPECT_EQ(f.list().cols(), 2);
  EXPECT_EQ(f.focusedName(), "Text7");
  EXPECT_EQ(gridRows(f, "DataGrid2"), 3);
  clickRow(f, "DataGrid2", 1);  // a customer clicked: only the name box changes
  EXPECT_EQ(f.text("Text7"), "绿水商行");
  EXPECT_EQ(f.list().rows(), 2);
  // The initials narrow the customers; the first match's name goes into the name box.
  f.setText("Text1", "qs");
  click(f, "Command2");
  EXPECT_EQ(gridRows(f, "DataGrid2"), 2);
  EXPECT_EQ(f.text("Text7"), "青山建材");
  f.setText("Text1", "");
  click(f, "Command2");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请输入公司名称的简码，如青禾软件输入qhrj"});
}

TEST_F(Shdcx2Test, ListsThePrintedNotesWithinTheDatesWithTheirTotal) {
  Shdcx2& f = shown<Shdcx2>();
  search(f, "", "2026-03-01", "2026-03-31");
  ASSERT_EQ(f.list().rows(), 4);  // 12, 14, 15: the void note is left out, both ends count
  ASSERT_EQ(f.list().cols(), 8);
  EXPECT_EQ(row(f, 0), QStringList({"NO。", "送货单编号", "客户名称", "送货日期", "合计金额", "发 货 人", "", ""}));
  EXPECT_EQ(row(f, 1), QStringList({"1", "12", "青山建材", "2026-03-01", "100.5", "李四", "", ""}));
  EXPECT_EQ(row(f, 3).mid(0, 2), QStringList({"3", "15"}));
  EXPECT_EQ(f.text("Text3"), "121.5");
  EXPECT_EQ(f.list().colWidth(2), 1800);
  EXPECT_EQ(f.list().col(), 6);

  search(f, " 青山 ", "2026-03-01", "2026-03-31");
  EXPECT_EQ(f.list().rows(), 3);
  EXPECT_EQ(f.text("Text3"), "101.5");
  // The export search keeps the total; a search that finds nothing leaves blank rows.
  search(f, "绿水", "2026-03-01", "2026-03-31", "Command9");
  EXPECT_EQ(f.list().text(1, 1), "14");
  EXPECT_EQ(f.text("Text3"), "101.5");
  search(f, "无人", "2026-03-01", "2026-03-31");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"无此商品"});
  EXPECT_EQ(prompts_.lastMessage().title, "mqzo");
  EXPECT_EQ(prompts_.lastMessage().icon, ui::Icon::None);
  EXPECT_EQ(f.list().rows(), 2);
  EXPECT_EQ(row(f, 1), QStringList(8, ""));
  EXPECT_EQ(f.list().text(0, 1), "送货单编号");
  EXPECT_EQ(f.text("Text3"), "0");
}

TEST_F(Shdcx2Test, ADamagedDateIndexIsReportedNotListedAsFewerNotes) {
  testing_support::rewriteIndexKey(*db_, "shb_rq", "2026-03-05", "2099-03-05");
  Shdcx2& f = shown<Shdcx2>();
  search(f, "", "2026-03-01", "2026-03-31");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.lastMessage().text.contains("索引已损坏")) << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(f.list().rows(), 2);  // the headings and a blank row, nothing found listed
  EXPECT_EQ(f.text("Text3"), "");
}

TEST_F(Shdcx2Test, TheReportOfOneNoteFillsOnePageOfTheListsExtent) {
  Shdcx2& f = shown<Shdcx2>();
  search(f, "绿水", "2026-03-01", "2026-03-31");
  click(f, "Command4");
  ASSERT_EQ(jobs_.size(), 1u);
  const std::vector<PrintOp>& ops = jobs_.last().ops;
  EXPECT_TRUE(prompts_.messages().empty());
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(ops[0].kind, PrintOp::PageExtent);
  EXPECT_EQ(ops[0].x, 10000);
  EXPECT_EQ(ops[0].y, 2000);  // down to the closing rule: as high as what the page draws
  EXPECT_EQ(ops[1].text, "送  货  单  报  表");
  EXPECT_FALSE(ops[1].bold);
  EXPECT_EQ(ops[2].text, "送货帐务清单");
  EXPECT_TRUE(ops[2].bold);
  EXPECT_EQ(ops[3].text, "开始日期： 2026-03-01结束日期： 2026-03-31");
  EXPECT_TRUE(ops[3].bold);
  EXPECT_EQ(ops[3].x, 5100);
  EXPECT_EQ(ops[4].kind, PrintOp::Line);
  EXPECT_EQ(ops[4].x2, 9800);
  // The borders follow the list's widths: the date column is as wide as a date needs.
  const double b5 = 7870 + f.list().colWidth(3) - 900, b6 = b5 + f.list().colWidth(5) + 1000;
  std::map<QString, PrintOp> texts;
  int lines = 0;
  for (const PrintOp& op : ops) {
    if (op.kind == PrintOp::Text) texts[op.text] = op;
    if (op.kind == PrintOp::Line) ++lines;
    EXPECT_NE(op.kind, PrintOp::NewPage);
  }
  EXPECT_EQ(lines, 1 + 2 * (6 + 2) + 1);  // heading rule, two rows of 6 + 2 rules, closing rule
  const struct {
    QString text;
    double x, y;
  } cells[] = {{"NO。", 600, 850},   {"送货单编号", 1180, 850}, {"发 货 人", b5 + 600, 850},
               {"1", 600, 1150},     {"14", 1180, 1150},       {"绿水商行", 2320, 1150},
               {"2026-03-10", 5370, 1150}, {"20", 6670, 1150}, {"张三", b5 + 600, 1150}};
  for (const auto& c : cells) {
    ASSERT_TRUE(texts.count(c.text)) << c.text.toStdString();
    EXPECT_EQ(texts[c.text].x, c.x) << c.text.toStdString();
    EXPECT_EQ(texts[c.text].y, c.y) << c.text.toStdString();
    EXPECT_EQ(texts[c.text].fontSize, 9);
  }
  const PrintOp closing = std::find_if(ops.rbegin(), ops.rend(), [](const PrintOp& op) {
                            return op.kind == PrintOp::Text;
                          })[0];
  EXPECT_TRUE(closing.text.startsWith("打印日期和时间:" + kToday));
  EXPECT_TRUE(closing.text.endsWith("    总计金额：20  元       公司盖章：")) << closing.text.toStdString();
  EXPECT_EQ(closing.y, 1800);
  const PrintOp line = *std::find_if(ops.rbegin(), ops.rend(), [](const PrintOp& op) { return op.kind == PrintOp::Line; });
  EXPECT_EQ(line.y, 2000);
  EXPECT_EQ(line.x2, b6);
}

// The report says nothing when it ends, unless it was written to a PDF because the system has no
// printer: then where the file went.
TEST_F(Shdcx2Test, WithoutAPrinterTheReportSaysWhereTheFileWent) {
  Shdcx2& f = shown<Shdcx2>();
  search(f, "绿水", "2026-03-01", "2026-03-31");
  prompts_.clear();
  jobs_.writeInPlaceOfPrinter(file("prints/list.pdf"));
  click(f, "Command4");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"系统中没有打印机，打印内容已保存为文件：\n" +
                                                      QDir::toNativeSeparators(file("prints/list.pdf"))});
}

// The report on a sheet of each size: a list that fits on one sheet at two-thirds of its size is
// one page drawn smaller to fit; a longer one goes on over pages that each hold as many rows as fit
// at that size (so one more would not), each with the heading and the caption row, the closing
// line on the last. Every page is drawn at the one scale of the extent the first page sets, never
// smaller than two-thirds where the sheet is as wide as two-thirds of the report.
TEST_F(Shdcx2Test, TheReportIsOnePageDrawnToFitOrPagesAtTwoThirdsOfItsSize) {
  db::Transaction t(*db_);
  // 5 notes on the 1st of April, 40 to the 2nd, 150 to the 3rd.
  for (int i = 1; i <= 150; ++i) {
    addNote({QString("L%1").arg(i), "长单公司", i <= 5 ? "2026-04-01" : i <= 40 ? "2026-04-02" : "2026-04-03"});
  }
  t.commit();
  Shdcx2& f = shown<Shdcx2>();
  // Before any search the report prints what the list holds and nothing breaks.
  click(f, "Command4");
  EXPECT_EQ(jobs_.size(), 1u);
  // Printable areas in twips, as the queues' drivers give them.
  const QSizeF form93(13039, 4876), form279(13039, 15421), a5(8391, 11906);
  const struct {
    const char* sheet;
    QSizeF printable;
    int notes;
    int pages;
  } cases[] = {
      {"241 x 93 mm form, 5 notes", form93, 5, 1},
      // 20 rows fill a sheet, 18 and the closing line: the last row goes on with it.
      {"241 x 93 mm form, 40 notes", form93, 40, 3},
      {"A5, narrower than the report, 40 notes", a5, 40, 1},
      {"241 x 279 mm form, 40 notes", form279, 40, 1},
      {"A4, all of it printable, 150 notes", {11906, 16838}, 150, 2},
      {"Letter less a quarter inch each side, 150 notes", {11520, 15120}, 150, 3},
      {"A5, 150 notes", a5, 150, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    search(f, "长单", "2026-04-01", c.notes == 5 ? "2026-04-01" : c.notes == 40 ? "2026-04-02" : "2026-04-03");
    ASSERT_EQ(f.list().rows(), c.notes + 1);
    jobs_.alsoPrintOn([&c](const QString&) {
      auto sheet = std::make_unique<print::RecordingPrinter>();
      sheet->printable = c.printable;
      return sheet;
    });
    click(f, "Command4");
    const std::vector<PrintOp>& ops = jobs_.last().ops;
    QStringList numbers;
    std::vector<int> rowsOn(1), headings(1), captions(1), closings(1);
    std::vector<double> bottoms(1);  // how far down each page draws: its lowest rule or text
    std::vector<PrintOp> extents;
    for (const PrintOp& op : ops) {
      if (op.kind == PrintOp::NewPage) {
        for (auto* count : {&rowsOn, &headings, &captions, &closings}) count->push_back(0);
        bottoms.push_back(0);
      }
      if (op.kind == PrintOp::Line) bottoms.back() = std::max({bottoms.back(), op.y, op.y2});
      if (op.kind == PrintOp::Text) bottoms.back() = std::max(bottoms.back(), op.y + op.fontSize * 20);
      if (op.kind == PrintOp::PageExtent) extents.push_back(op);
      if (op.text == "送货帐务清单") ++headings.back();
      if (op.text == "送货单编号") ++captions.back();
      if (op.text.startsWith("打印日期和时间:")) ++closings.back();
      if (op.kind == PrintOp::Text && op.text.startsWith("L")) {
        numbers << op.text;
        ++rowsOn.back();
      }
    }
    EXPECT_EQ(int(rowsOn.size()), c.pages);
    EXPECT_EQ(headings, std::vector<int>(rowsOn.size(), 1));
    EXPECT_EQ(captions, std::vector<int>(rowsOn.size(), 1));
    std::vector<int> closingOnLast(rowsOn.size(), 0);
    closingOnLast.back() = 1;
    EXPECT_EQ(closings, closingOnLast);
    ASSERT_EQ(numbers.size(), c.notes);
    for (int i = 0; i < c.notes; ++i) EXPECT_EQ(numbers[i], QString("L%1").arg(i + 1));
    // One extent, set before the first page, for every page: the first page's rows.
    ASSERT_EQ(extents.size(), 1u);
    EXPECT_EQ(ops.front().kind, PrintOp::PageExtent);
    EXPECT_EQ(extents[0].x, 10000);
    const double scale = std::min({1.0, c.printable.width() / extents[0].x,
                                   c.printable.height() / extents[0].y});
    EXPECT_GE(scale, 2.0 / 3);  // 9 points print as 6 at the least
    // The extent is what the pages draw: as high as the highest of them, and no higher.
    EXPECT_DOUBLE_EQ(extents[0].y, *std::max_element(bottoms.begin(), bottoms.end()));
    if (c.pages > 1) {
      // Every page but the last is full: no room for one more row at two-thirds of the size. The
      // one before the last gives its last row to the last page where the closing line would not
      // fit under all of its rows.
      for (size_t page = 0; page + 1 < rowsOn.size(); ++page) {
        const bool gave = page + 2 == rowsOn.size() && rowsOn.back() == 1 && rowsOn[page] + 1 == rowsOn[0];
        EXPECT_GT((bottoms[page] + 300 * (gave ? 2 : 1)) * 2 / 3, c.printable.height()) << "page " << page + 1;
      }
    }
    for (const PrintOp& op : ops) EXPECT_LE(op.y, 32767);
  }
  jobs_.alsoPrintOn(nullptr);
}

// The report of 135 notes as the real printer writes it into an A4 PDF: two pages, and on each a
// 9-point caption is as tall as 9-point text printed on its own, times the one scale of the
// report's extent, which is no less than two-thirds. (LEDGER_KEEP_PDF names a folder that
// receives a copy, for looking at.)
TEST_F(Shdcx2Test, EveryPageOfTheReportPrintsItsTextAtOneScaleOfAtLeastTwoThirds) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
  db::Transaction t(*db_);
  for (int i = 1; i <= 135; ++i) addNote({QString("P%1").arg(i), "长单公司", "2026-04-01", "已打印", "1"});
  t.commit();
  auto pdfOf = [this](const QString& name) {
    print::Destination d;
    d.pdfFile = file(name);
    return d;
  };
  {  // The caption's height at 9 points, as the printer draws it at its own size.
    print::QtPrinter reference("reference", pdfOf("reference.pdf"));
    reference.setFontSize(9);
    reference.printAt(1000, 1000, "送货单编号");
    ASSERT_TRUE(reference.endDoc());
  }
  const std::vector<QRectF> alone = wordBoxes(file("reference.pdf"), "送货单编号");
  ASSERT_EQ(alone.size(), 1u);

  Shdcx2& f = shown<Shdcx2>();
  search(f, "长单", "2026-04-01", "2026-04-01");
  QSizeF printable;
  jobs_.alsoPrintOn([&pdfOf, &printable](const QString& name) {
    auto sheet = std::make_unique<print::QtPrinter>(name, pdfOf("report.pdf"));
    printable = sheet->printableArea();
    return sheet;
  });
  click(f, "Command4");
  jobs_.alsoPrintOn(nullptr);
  const PrintOp extent = jobs_.last().ops.front();
  ASSERT_EQ(extent.kind, PrintOp::PageExtent);
  const double scale = std::min({1.0, printable.width() / extent.x, printable.height() / extent.y});
  EXPECT_GE(scale, 2.0 / 3);
  EXPECT_LT(scale, 1.0);
  const std::vector<QRectF> captions = wordBoxes(file("report.pdf"), "送货单编号");
  ASSERT_EQ(captions.size(), 2u);
  // The font's size goes to whole pixels of the printer's resolution: within half a percent.
  for (const QRectF& box : captions) {
    EXPECT_NEAR(box.height(), alone[0].height() * scale, alone[0].height() * scale * 0.005);
  }
  EXPECT_NEAR(captions[0].height(), captions[1].height(), 0.001);
  testing_support::keepPdf(file("report.pdf"), "note-list-report");
}

// Through each queue, on its own default paper, the report of 5 and of 40 notes: every rule and
// text stands at its place from the corner of the printable area, at the report's own scale for
// its extent (the one scale it sets) and at no other, on the pages it should take, each the
// paper's exact size. (LEDGER_KEEP_PDF names a folder that receives the files, for looking at.)
TEST_F(Shdcx2Test, TheReportStandsAtItsPlacesOnThePaperOfEachPrinter) {
  using namespace testing_support;
  const std::vector<PaperQueue> queues = paperQueues();
  const std::optional<PaperQueue> shortForm = shortFormQueue();
  if (queues.empty() || !shortForm) GTEST_SKIP() << "no print queues (./test sets them up)";
  auto queue = [&queues](const QString& name) {
    return *std::find_if(queues.begin(), queues.end(), [&](const PaperQueue& q) { return q.name.startsWith(name); });
  };
  const PaperQueue a4 = queue("A4"), letter = queue("Letter"), form140 = queue("241 x 140");
  db::Transaction t(*db_);
  for (int i = 1; i <= 150; ++i) {
    addNote({QString("Z%1").arg(i), "纸张公司", i <= 5 ? "2026-05-02" : i <= 40 ? "2026-05-03" : "2026-05-04",
             "已打印", "3"});
  }
  t.commit();
  const struct {
    const PaperQueue& queue;
    int notes;
    int pages;
  } cases[] = {
      {*shortForm, 5, 1}, {*shortForm, 40, 3}, {form140, 5, 1}, {form140, 40, 2},
      {letter, 40, 1},    {a4, 40, 1},         {a4, 150, 2},
  };
  for (const auto& c : cases) {
    const PaperQueue& q = c.queue;
    SCOPED_TRACE(q.name.toStdString() + ", " + std::to_string(c.notes) + " notes");
    // The PDF queue names its file by the title (ASCII as it is, the rest in octal, 64 characters
    // at most): five Chinese characters.
    const QString title = c.notes == 5    ? QStringLiteral("位置报表甲")
                          : c.notes == 40 ? QStringLiteral("位置报表乙")
                                          : QStringLiteral("位置报表丙");
    const QStringList before = paperFilesIn(q);
    const print::Destination destination = print::destinationFor(q.queue);
    Shdcx2& f = shown<Shdcx2>();
    search(f, "纸张", "2026-05-01", c.notes == 5 ? "2026-05-02" : c.notes == 40 ? "2026-05-03" : "2026-05-31");
    {
      const AlsoPrinting also(jobs_, title, destination);
      click(f, "Command4");
    }
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{});
    f.unload();
    const std::vector<PrintOp> ops = jobs_.last().ops;
    const auto extent = std::find_if(ops.begin(), ops.end(),
                                     [](const PrintOp& op) { return op.kind == PrintOp::PageExtent; });
    ASSERT_NE(extent, ops.end());
    const double scale = std::min({1.0, q.printable().width() / extent->x,
                                   q.printable().height() / extent->y});
    EXPECT_GE(scale, 2.0 / 3);
    const int items = countDrawn(ops);

    const QString pdf = waitForPaper(q, before, title);
    ASSERT_FALSE(pdf.isEmpty()) << "no file of the report came out of " << q.queue.toStdString();
    keepPdf(pdf, QString("report-%1-%2").arg(q.queue).arg(c.notes));
    const OnPaper on = measureOnPaper(q, pdf, scaledOps(ops, scale), 0.05 * kPointsPerMm);
    tellLargestDeviation(QString("送货单报表 of %1 notes at scale %2").arg(c.notes).arg(scale), q, on);
    EXPECT_EQ(on.pages, c.pages);
    ASSERT_EQ(int(on.sheets.size()), on.pages) << pdf.toStdString();
    for (const QSizeF& sheet : on.sheets) {
      EXPECT_NEAR(sheet.width(), q.paper.width(), 0.01);
      EXPECT_NEAR(sheet.height(), q.paper.height(), 0.01);
    }
    EXPECT_EQ(on.placed.checked, items);  // the whole report lies on the paper
    EXPECT_TRUE(on.placed.wrong.isEmpty())
        << pdf.toStdString() << "\n" << on.placed.wrong.join("\n").toStdString();
    // Every sheet the report goes on from is filled: its lowest rule, the last row's, stands
    // within one row of the foot of the printable area on the paper, and not beyond it.
    const double foot = q.corner().y() + q.printable().height() / 20, row = 300 * scale / 20;
    for (int page = 1; page < on.pages; ++page) {
      const PdfMarks marks = pdfMarks(pdf, page);
      double lowest = 0;
      for (const QLineF& l : marks.lines) lowest = std::max({lowest, l.y1(), l.y2()});
      EXPECT_LE(lowest, foot + 0.05 * kPointsPerMm) << "page " << page;
      EXPECT_GT(lowest, foot - row) << "page " << page << ": the sheet is left empty below "
                                    << (foot - lowest) / kPointsPerMm << " mm up from its foot";
    }
  }
}

TEST_F(Shdcx2Test, TheExportWritesTheLastListAndAFailureLeavesNothing) {
  Shdcx2& f = shown<Shdcx2>();
  f.setText("Text15", folder() + "/notes.xlsx");
  click(f, "Command7");  // no list yet
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有可导出的送货单，请先查找送货单。"});
  EXPECT_FALSE(QFile::exists(folder() + "/notes.xlsx"));

  search(f, "", "2026-03-01", "2026-03-31", "Command9");
  prompts_.clear();
  f.setText("Text15", folder());  // a folder is no path
  click(f, "Command7");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请选择保存位置"});
  EXPECT_EQ(f.focusedName(), "Text15");
  prompts_.file(folder() + "/notes");
  click(f, "Command6");
  EXPECT_EQ(f.text("Text15"), folder() + "/notes.xlsx");
  prompts_.clear();
  click(f, "Command7");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据成功导出\n已保存为文件：\n" + folder() + "/notes.xlsx"});
  const auto sheet = testing_support::readXlsxSheet(folder() + "/notes.xlsx");
  ASSERT_EQ(sheet.size(), 4u);
  EXPECT_EQ(sheet[0], QStringList({"送货单号码", "客户名称", "送货日期", "合计", "送货人"}));
  EXPECT_EQ(sheet[1], QStringList({"12", "青山建材", "2026-03-01", "100.5", "李四"}));
  EXPECT_EQ(sheet[3].value(0), "15");

  // A folder that does not exist: the reason, and no file.
  prompts_.clear();
  f.setText("Text15", folder() + "/missing/notes.xlsx");
  click(f, "Command7");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith("数据没有导出")) << prompts_.messages()[0].toStdString();
  EXPECT_FALSE(QDir(folder() + "/missing").exists());
  EXPECT_EQ(QDir(folder()).entryList({"*.xlsx*", ".*xlsx*"}, QDir::Files | QDir::Hidden), QStringList{"notes.xlsx"});
}

// After a search the list shows its first columns, every date whole, and the numbers of column 0
// stay at the left edge however far the list is scrolled sideways.
TEST_F(Shdcx2Test, TheListKeepsItsFirstColumnsInViewAndItsNumbersFixed) {
  Shdcx2& f = shown<Shdcx2>();
  search(f, "", "2026-03-01", "2026-03-31");
  auto* view = f.ctl<QTableView>("MS1");
  testing_support::settle();
  EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view->columnAt(0), 0);
  EXPECT_GE(view->columnWidth(3), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(3));  // "2026-03-01", not "2026-0…"

  QScrollBar* sideways = view->horizontalScrollBar();
  ASSERT_GT(sideways->maximum(), 0);
  sideways->setValue(sideways->maximum());
  testing_support::settle();
  const QPoint edge(view->frameWidth() + 3,
                    view->frameWidth() + view->horizontalHeader()->height() + view->rowHeight(0) / 2);
  QWidget* under = view->childAt(edge);
  auto* shownBy = qobject_cast<QTableView*>(under ? under->parentWidget() : nullptr);
  ASSERT_NE(shownBy, nullptr);
  const QModelIndex cell = shownBy->indexAt(shownBy->viewport()->mapFrom(view, edge));
  EXPECT_EQ(cell.column(), 0);
  EXPECT_EQ(cell.data().toString(), "1");
}

// Tab visits the controls in the form's own order, one press each, and leaves the lists.
TEST_F(Shdcx2Test, TabVisitsTheControlsInTheFormsOrder) {
  Shdcx2& f = shown<Shdcx2>();
  search(f, "", "2026-03-01", "2026-03-31");
  f.focus("Text7");
  QStringList visited{f.focusedName()};
  for (int i = 0; i < 15; ++i) {
    QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
    visited << f.focusedName();
  }
  EXPECT_EQ(visited, QStringList({"Text7", "Command1", "Command7", "Command6", "Text15", "DTPicker1",
                                  "DTPicker2", "DataGrid2", "Text1", "Command2", "Command4", "MS1",
                                  "Command8", "Command9", "Text3", "Text7"}));
}

// The export: the total as a number, a workbook never under the old format's suffix, the path
// asked for first, and nothing but a searched list written.
TEST_F(Shdcx2Test, TheExportWritesOnlyASearchedListUnderAWorkbooksName) {
  shown<Shdcx2>().setText("Text15", "");
  click(ui::form<Shdcx2>(), "Command7");  // neither a path nor a list: the path is asked for
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请选择保存位置"});
  EXPECT_EQ(ui::form<Shdcx2>().focusedName(), "Text15");
  ui::form<Shdcx2>().unload();

  db_->exec("insert into shbmx (shdhm) values ('旧行')");
  Shdcx2& f = shown<Shdcx2>();
  prompts_.clear();
  f.setText("Text15", folder() + "/notes.xlsx");
  click(f, "Command7");  // no search made: the leftover rows are not written
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有可导出的送货单，请先查找送货单。"});
  EXPECT_FALSE(QFile::exists(folder() + "/notes.xlsx"));

  search(f, "", "2026-03-01", "2026-03-31", "Command9");
  prompts_.clear();
  prompts_.file(folder() + "/notes.xls");
  click(f, "Command6");
  EXPECT_EQ(f.text("Text15"), folder() + "/notes.xlsx");
  f.setText("Text15", folder() + "/typed.XLS");
  click(f, "Command7");
  // The file as written, with its new suffix.
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据成功导出\n已保存为文件：\n" + folder() + "/typed.xlsx"});
  EXPECT_EQ(f.text("Text15"), folder() + "/typed.xlsx");
  EXPECT_FALSE(QFile::exists(folder() + "/typed.XLS"));
  const auto kinds = testing_support::readXlsxSheet(folder() + "/typed.xlsx", true);
  ASSERT_EQ(kinds.size(), 4u);
  EXPECT_EQ(kinds[1], QStringList({"s", "s", "s", "n", "s"}));  // 合计 sums in a spreadsheet
}

}  // namespace

namespace {

TEST_F(Shdcx2Test, EmptyTablesAndNullColumnsNeverCrash) {
  db_->exec("delete from khb");
  db_->exec("delete from shb");
  db_->exec("insert into shb (shdhm, khmc, rq, shdzt) values ('N1', '', '2026-03-01', '已打印')");  // NULLs
  Shdcx2& f = shown<Shdcx2>();
  EXPECT_EQ(f.text("Text7"), "");
  EXPECT_EQ(gridRows(f, "DataGrid2"), 0);
  search(f, "", "2026-03-01", "2026-03-01");
  EXPECT_EQ(row(f, 1), QStringList({"1", "N1", "", "2026-03-01", "", "", "", ""}));
  EXPECT_EQ(f.text("Text3"), "0");
  click(f, "Command4");
  EXPECT_EQ(jobs_.size(), 1u);
  EXPECT_TRUE(prompts_.messages().empty());
}

}  // namespace
