/*
 * Prints the delivery-note list as it stands in the grid on screen. printNoteList starts the job,
 * has noteListLayout turn the grid's column widths into positions on paper, and passes both to
 * drawReport, which calls back for the rows of a page. A column of zero width on screen is left
 * blank in print. Only after endDoc is the outcome known and told to the user.
 */
#include "lookup/note_list_report.h"

#include <memory>

#include "platform/print/printer.h"
#include "platform/ui/cellgrid.h"
#include "platform/ui/print_end.h"
#include "platform/ui/prompts.h"

namespace lookup {
namespace {

constexpr int kColumns = 6;
constexpr double kPageWidth = 10000, kRowHeight = 300;

// The width of a list column in twips; 0 for a column the list does not have.
double widthOf(const ui::CellGrid& list, int col) { return col < list.cols() ? list.colWidth(col) : 0; }

}  // namespace

queries::ReportLayout noteListLayout(const ui::CellGrid& list, const QString& total,
                                     const QDateTime& printedAt) {
  // Each rule stands at the one before plus the column's width and a fixed allowance. With every
  // width 600 the rules fall at 570, 1770, 2570, 4170, 5270 and 6370, and the right edge at 7970.
  // The fifth text hangs from b3, so the fourth column's width moves the rule b4 but not that
  // text.
  double w[kColumns];
  for (int k = 0; k < kColumns; ++k) w[k] = widthOf(list, k);
  const double b0 = 570;
  const double b1 = b0 + 2 * w[0];
  const double b2 = b1 + w[1] + 200;
  const double b3 = b2 + w[2] + 1000;
  const double b4 = b3 + w[3] + 500;
  const double b5 = b4 + w[4] + 500;
  const double b6 = b5 + w[5] + 1000;
  const double rules[kColumns] = {b0, b1, b2, b3, b4, b5};
  const double textX[kColumns] = {600, b1 + 10, b2 + 50, b3 + 300, b3 + 1600, b5 + 600};

  std::vector<queries::ReportColumn> columns;
  for (int k = 0; k < kColumns; ++k) {
    queries::ReportColumn c;
    c.ruleX = rules[k];
    c.textX = textX[k];
    // A hidden or absent column keeps its place among the six, so indexes still agree with the
    // grid; it merely loses its rule, heading and cells. Its fixed allowance remains in the
    // positions.
    c.rule = w[k] > 0;
    c.head = w[k] > 0 ? list.text(0, k) : QString();
    columns.push_back(c);
  }
  // The total stands in the closing text; no closing line of its own.
  return {.columns = std::move(columns),
          .rightRuleX = b6,
          .total = std::nullopt,
          .rowsPerPage = kNoteListRowsPerPage,
          .top = 800,
          .rowHeight = kRowHeight,
          .textDrop = 50,
          .headSize = 9,
          .cellSize = 9,
          .frameRules = {},
          .verticals = queries::ReportLayout::Verticals::PerRow,
          .skipEmptyCells = true,
          .headingOnEveryPage = true,
          .headingRules = {{570, 800, 9800, 800}},
          .pageWidth = kPageWidth,
          .smallestScale = kNoteListSmallestScale,
          .closingRules = {{570, 600, b6, 600}},
          .closingTexts = {{870, 400, 10,
                            QStringLiteral("打印日期和时间:") +
                                printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                QStringLiteral("    总计金额：") + total +
                                QStringLiteral("  元       公司盖章：")}}};
}

std::vector<queries::ReportText> noteListHeading(const QString& from, const QString& to) {
  return {{4000, 10, 12, QStringLiteral("送  货  单  报  表")},
          {600, 600, 10, QStringLiteral("送货帐务清单"), true},
          {5100, 600, 10,
           QStringLiteral("开始日期： ") + from + QStringLiteral("结束日期： ") + to, true}};
}

bool printNoteList(const ui::CellGrid& list, const QString& from, const QString& to,
                   const QString& total) {
  std::unique_ptr<print::Printer> printer = print::newJob(QStringLiteral("送货单报表"));
  // Built once for the whole job, so the printed time is that of the start. The callback below
  // borrows the layout and the list, which both outlive the drawReport call.
  const queries::ReportLayout layout = noteListLayout(list, total, QDateTime::currentDateTime());
  queries::drawReport(*printer, noteListHeading(from, to), layout, [&list, &layout](int from, int count) {
    std::vector<QStringList> rows;
    // Grid row 0 holds the headings, so data row `from` is grid row from + 1. This `from` is a row
    // index, not the start date outside. With 50 notes, from 30 and count 30 give grid rows 31 to
    // 50, a short last page.
    for (int r = 1 + from; r < list.rows() && r < 1 + from + count; ++r) {
      QStringList cells;
      for (int k = 0; k < kColumns; ++k) cells << (layout.columns[size_t(k)].rule ? list.text(r, k) : QString());
      rows.push_back(cells);
    }
    return rows;
  });
  const bool ended = printer->endDoc();
  // Both are asked, since a job counts as printed only if it ended and the printer reports no
  // failure.
  if (ended && !printer->failed()) {
    ui::tellPrintEnded(*printer, QString(), QStringLiteral("提示"));
    return true;
  }
  // The opening words depend on whether paper may still come out despite the failure, so that the
  // user does not print a second copy unawares.
  ui::inform(QStringLiteral("%1：%2")
                 .arg(print::failedPrintOpening(printer->mayPrintAnyway(), QStringLiteral("报表没有打印")),
                      printer->lastError()),
             QStringLiteral("提示"), ui::Icon::Critical);
  return false;
}

}  // namespace lookup
