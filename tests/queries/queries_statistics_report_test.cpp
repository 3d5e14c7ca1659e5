#include "queries/statistics_report.h"

#include <QDir>
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"
#include "support/print_jobs.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

using print::PrintOp;

class StatisticsReportTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kMainDb);
  }
  void TearDown() override {
    db_.reset();
    AppFolderTest::TearDown();
  }
  // n note lines; line k (1-based) has the number "D<k>" and the amount k/10.
  void addLines(int n) {
    for (int k = 1; k <= n; ++k) {
      db_->exec("insert into rkb (shdhm, rq, hh, pm, gg, dw, sl, dj, je) "
                "values (?, '2026-03-01', 'A01', '螺丝', 'M6', '个', '1', '1', ?)",
                {QString("D%1").arg(k), QString::number(k / 10.0)});
    }
  }
  std::vector<PrintOp> print() {
    db::DataSource result(db_);
    result.open(db::RecordSource{"rkb"});
    result.moveLast();
    queries::StatisticsReport(queries::noteQueryHeading("青禾电器", "2026-03-01", "2026-03-31"),
                              queries::noteQueryReport(), result);
    EXPECT_EQ(result.position(), result.isEmpty() ? -1 : 0);  // the first record current again
    return jobs_.last().ops;
  }
  static std::vector<PrintOp> texts(const std::vector<PrintOp>& ops, double y) {
    std::vector<PrintOp> found;
    for (const PrintOp& op : ops) {
      if (op.kind == PrintOp::Text && op.y == y) found.push_back(op);
    }
    return found;
  }
  static int count(const std::vector<PrintOp>& ops, PrintOp::Kind kind) {
    int n = 0;
    for (const PrintOp& op : ops) n += op.kind == kind;
    return n;
  }

  std::shared_ptr<db::Database> db_;
  ui::ScriptedPrompts prompts_;
  testing_support::PrintJobs jobs_;
};

TEST_F(StatisticsReportTest, ThirtyRowsFillOnePageWithTheTotalInTheThirtyFirstPlace) {
  addLines(30);
  const auto ops = print();
  EXPECT_EQ(count(ops, PrintOp::NewPage), 0);
  EXPECT_EQ(ops.back().kind, PrintOp::EndDoc);
  // Heading block, exactly as placed.
  const std::vector<std::tuple<double, double, double, QString>> heading = {
      {4104, 855, 14, "统 计 报 表"}, {456, 1368, 10, "公司名称："}, {1368, 1368, 10, "青禾电器"},
      {7011, 1368, 10, "开始日期："}, {7923, 1368, 10, "2026-03-01"},
      {9006, 1368, 10, "结束日期："}, {9918, 1368, 10, "2026-03-31"}};
  for (size_t i = 0; i < heading.size(); ++i) {
    const auto& [x, y, size, text] = heading[i];
    EXPECT_EQ(ops[i].kind, PrintOp::Text);
    EXPECT_EQ(ops[i].x, x);
    EXPECT_EQ(ops[i].y, y);
    EXPECT_EQ(ops[i].fontSize, size);
    EXPECT_EQ(ops[i].text, text);
  }
  // Heads at y 1767 in 10 pt, each 57 right of its rule.
  const auto heads = texts(ops, 1767);
  ASSERT_EQ(heads.size(), 9u);
  EXPECT_EQ(heads[3].text, "品 名 ");
  EXPECT_EQ(heads[4].text, " 规 格");
  EXPECT_EQ(heads[8].x, 9519);
  EXPECT_EQ(heads[0].fontSize, 10);
  // Row 30 at 1767 + 400·30, its cells in 9 pt.
  const auto row30 = texts(ops, 1767 + 400 * 30);
  ASSERT_EQ(row30.size(), 9u);
  EXPECT_EQ(row30[0].text, "D30");
  EXPECT_EQ(row30[8].text, "3");
  EXPECT_EQ(row30[0].fontSize, 9);
  // The total of the rows printed (0.1 + ... + 3.0), in the place of a 31st row.
  const auto total = texts(ops, 1767 + 400 * 31);
  ASSERT_EQ(total.size(), 2u);
  EXPECT_EQ(total[0].text, "总计金额：");
  EXPECT_EQ(total[0].x, 8208);
  EXPECT_EQ(total[1].text, "46.5");
  EXPECT_EQ(total[1].x, 9519);
  // Rules: the frame's three, then per row the rule under it and ten verticals down to it.
  int frame = 0;
  for (const PrintOp& op : ops) {
    if (op.kind == PrintOp::Line && op.y == op.y2 &&
        (op.y == 1710 || op.y == 2110 || op.y == 14570) && op.x == 399 && op.x2 == 10830) {
      ++frame;
    }
  }
  EXPECT_EQ(frame, 3);
  EXPECT_EQ(count(ops, PrintOp::Line), 3 + 30 * 11);
  const PrintOp& lastVertical = *std::find_if(ops.rbegin(), ops.rend(), [](const PrintOp& op) {
    return op.kind == PrintOp::Line && op.x == op.x2;
  });
  EXPECT_EQ(lastVertical.x, 10830);
  EXPECT_EQ(lastVertical.y, 1710);
  EXPECT_EQ(lastVertical.y2, 2110 + 400 * 30);
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"打印结束，按确定后退出"});
  EXPECT_EQ(prompts_.lastMessage().title, "提示");
}

// Written to a PDF because the system has no printer, the report says where the file went after
// its own text; an empty one, which has no text of its own, says only where.
TEST_F(StatisticsReportTest, WithoutAPrinterTheEndSaysWhereTheFileWent) {
  const QString where = "系统中没有打印机，打印内容已保存为文件：\n" +
                        QDir::toNativeSeparators(file("prints/report.pdf"));
  jobs_.writeInPlaceOfPrinter(file("prints/report.pdf"));
  print();
  addLines(2);
  print();
  EXPECT_EQ(prompts_.messages(), (std::vector<QString>{where, "打印结束，按确定后退出\n" + where}));
}

TEST_F(StatisticsReportTest, TheThirtyFirstRowOpensASecondPageWithFrameAndHeads) {
  addLines(31);
  const auto ops = print();
  const auto page = std::find_if(ops.begin(), ops.end(),
                                 [](const PrintOp& op) { return op.kind == PrintOp::NewPage; });
  ASSERT_NE(page, ops.end());
  EXPECT_EQ(count(ops, PrintOp::NewPage), 1);
  const std::vector<PrintOp> second(page + 1, ops.end());
  EXPECT_TRUE(texts(second, 855).empty());   // no heading block
  EXPECT_TRUE(texts(second, 1368).empty());
  EXPECT_EQ(texts(second, 1767).size(), 9u);  // heads again
  EXPECT_EQ(count(second, PrintOp::Line), 3 + 11);
  const auto row1 = texts(second, 2167);
  ASSERT_EQ(row1.size(), 9u);
  EXPECT_EQ(row1[0].text, "D31");
  const auto total = texts(second, 2567);
  ASSERT_EQ(total.size(), 2u);
  EXPECT_EQ(total[1].text, "49.6");
}

TEST_F(StatisticsReportTest, AnEmptyResultPrintsTheHeadingOnlyAndSaysNothing) {
  const auto ops = print();
  ASSERT_EQ(ops.size(), 7u + 1);
  EXPECT_EQ(count(ops, PrintOp::Text), 7);
  EXPECT_EQ(ops.back().kind, PrintOp::EndDoc);
  EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(StatisticsReportTest, NullCellsPrintEmptyAndAFailedPrintIsReported) {
  db_->exec("insert into rkb (shdhm) values ('N1')");  // every other column NULL
  jobs_.failFromNow(true);
  const auto ops = print();
  const auto row1 = texts(ops, 2167);
  ASSERT_EQ(row1.size(), 9u);
  EXPECT_EQ(row1[0].text, "N1");
  EXPECT_EQ(row1[8].text, "");
  EXPECT_EQ(texts(ops, 2567).at(1).text, "0");
  EXPECT_EQ(ops.back().kind, PrintOp::EndDoc);
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].startsWith("报表没有打印")) << prompts_.messages()[0].toStdString();
}

}  // namespace

namespace {

// A report laid out by its own geometry, over rows from a callback: a bold heading item on every
// page, two rows a page below a head row, rules across each row only, a page extent per page and
// a closing rule and text under the last row.
TEST(ReportLayoutTest, RowsPerPageFrameExtentAndBoldHeadingComeFromTheLayout) {
  const queries::ReportLayout layout{
      .columns = {{570, "NO。", "", 600}, {1170, "单号", "", 1180}, {2270, "", "", -1, false}},
      .rightRuleX = 5000,
      .total = std::nullopt,
      .rowsPerPage = 2,
      .top = 800,
      .rowHeight = 300,
      .textDrop = 50,
      .headSize = 9,
      .cellSize = 9,
      .frameRules = {},
      .verticals = queries::ReportLayout::Verticals::PerRow,
      .skipEmptyCells = true,
      .headingOnEveryPage = true,
      .headingRules = {{570, 800, 9800, 800}},
      .pageWidth = 10000,
      .smallestScale = 0,
      .closingRules = {{570, 600, 5000, 600}},
      .closingTexts = {{870, 400, 10, "总计"}}};
  const std::vector<queries::ReportText> heading = {{600, 600, 10, "送货帐务清单", true}};
  std::vector<QStringList> all;
  for (int i = 1; i <= 5; ++i) all.push_back({QString::number(i), QString("D%1").arg(i), ""});
  print::RecordingPrinter printer;
  queries::drawReport(printer, heading, layout, [&all](int from, int count) {
    return std::vector<QStringList>(all.begin() + std::min<size_t>(from, all.size()),
                                    all.begin() + std::min<size_t>(from + count, all.size()));
  });

  std::vector<std::vector<PrintOp>> pages(1);
  for (const PrintOp& op : printer.ops) {
    if (op.kind == PrintOp::NewPage) {
      pages.emplace_back();
    } else {
      pages.back().push_back(op);
    }
  }
  ASSERT_EQ(pages.size(), 3u);  // 2 + 2 + 1 rows, none lost
  // The first page's extent, declared before anything is drawn, holds for every page: all are
  // drawn at one scale, the last with its fewer rows too.
  ASSERT_FALSE(pages[0].empty());
  EXPECT_EQ(pages[0][0].kind, PrintOp::PageExtent);
  EXPECT_EQ(pages[0][0].x, 10000);
  // As high as a page draws: the head row and two rows from 800, the closing text and rule under
  // them (down to 600 below the last row), on every page alike.
  EXPECT_EQ(pages[0][0].y, 800 + 300 * 3 + 600);
  pages[0].erase(pages[0].begin());
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::vector<PrintOp>& page = pages[i];
    ASSERT_GE(page.size(), 2u);
    for (const PrintOp& op : page) EXPECT_NE(op.kind, PrintOp::PageExtent) << "page " << i + 1;
    EXPECT_EQ(page[0].text, "送货帐务清单");
    EXPECT_TRUE(page[0].bold);
    EXPECT_EQ(page[0].fontSize, 10);
    EXPECT_EQ(page[1].kind, PrintOp::Line);  // the heading's own rule, to its own right end
    EXPECT_EQ(page[1].x2, 9800);
    QStringList texts;
    for (const PrintOp& op : page) {
      if (op.kind == PrintOp::Text && op.y == 850) texts << op.text;
      if (op.kind == PrintOp::Text && op.text != "送货帐务清单") EXPECT_FALSE(op.bold);
      // No rule reaches above its own row: the head row's rules start at 800.
      if (op.kind == PrintOp::Line && op.x == op.x2) EXPECT_GE(op.y, 800);
      EXPECT_FALSE(op.kind == PrintOp::Line && op.x == 2270);  // a column without its rule
    }
    EXPECT_EQ(texts, QStringList({"NO。", "单号"}));  // the head row again, empty head left out
  }
  // The last row (5) on the third page at 1100, then the closing under it at 1400.
  const std::vector<PrintOp>& last = pages[2];
  auto at = [&last](const QString& text) {
    return *std::find_if(last.begin(), last.end(), [&](const PrintOp& op) { return op.text == text; });
  };
  EXPECT_EQ(at("D5").y, 1150);
  EXPECT_EQ(at("D5").x, 1180);
  EXPECT_EQ(at("总计").y, 1400 + 400);
  const PrintOp& closing = *std::find_if(last.rbegin(), last.rend(),
                                         [](const PrintOp& op) { return op.kind == PrintOp::Line; });
  EXPECT_EQ(closing.y, 1400 + 600);
  EXPECT_EQ(closing.x2, 5000);
}

}  // namespace
