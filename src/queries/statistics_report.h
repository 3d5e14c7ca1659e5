#pragma once
// The statistics report of a query result: a heading block on the first page, then a ruled table
// of 30 rows a page (the frame and column heads on every page), and a closing line with the total
// of the rows printed, in the place of the row after the last. Printed through the printer layer
// in twips and points; the job always ends, and a failed print is reported.
//
// What differs between the reports is configuration: the heading items (resolved texts at their
// places, bold or not) and the layout: the columns (left rule, head, field, where the text
// stands), and the table's geometry (rows a page, row height, the frame, the rules of each row,
// the page extent, what closes the table), which the statistics reports share.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class DataSource;
}
namespace print {
class Printer;
}

namespace queries {

// A text printed at a place, in a size (points), bold or not.
struct ReportText {
  double x = 0, y = 0, size = 10;
  QString text;
  bool bold = false;
};

struct ReportRule {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A column of the table: its left rule (none when `rule` is false), its head, the field of the
// result it prints, and where its texts start (by default the layout's text drop right of the
// rule).
struct ReportColumn {
  double ruleX = 0;
  QString head;
  QString field;
  double textX = -1;  // below 0: ruleX + the layout's textDrop
  bool rule = true;
};

// Table geometry of the statistics reports (twips): the head row between y 1710 and 2110, row i
// (1 to 30) of a page between 1710 + 400·i and 2110 + 400·i, texts 57 below a row's top rule, a
// full-width rule at 14570.
inline constexpr int kReportRowsPerPage = 30;
inline constexpr double kReportTop = 1710, kReportRowHeight = 400, kReportTextDrop = 57,
                        kReportBottomRule = 14570, kReportHeadSize = 10, kReportCellSize = 9;

// The closing line's total: `field` summed (by its leading number), printed after `caption`.
struct ReportTotal {
  QString field, caption;
  double captionX, x;
};

// Every field is named where a layout is made; the statistics reports take statisticsLayout().
struct ReportLayout {
  std::vector<ReportColumn> columns;
  double rightRuleX;    // the table's right edge
  std::optional<ReportTotal> total;  // none: no closing total line

  // Rows a page, and where they stand: the head row's top rule at `top`, each row `rowHeight`
  // high, its texts `textDrop` below its top.
  int rowsPerPage;
  double top, rowHeight, textDrop;
  double headSize, cellSize;
  // The frame of every page: full-width rules at these heights, from the first column's rule to
  // the right edge.
  std::vector<double> frameRules;
  // The column rules of a row run down from the table's top (a frame), or only across the row,
  // the head row with its own rules like the others.
  enum class Verticals { FromTop, PerRow } verticals;
  bool skipEmptyCells;        // an empty cell prints nothing (else an empty text)
  bool headingOnEveryPage;    // the heading items on every page (else the first only)
  std::vector<ReportRule> headingRules;  // drawn with the heading items, after them
  // Above 0: the first page declares the extent of every page, `pageWidth` wide and as high as
  // what that page draws (reportPageHeight).
  double pageWidth;
  // Above 0, with a page extent: how much smaller than its own size a page may be drawn to fit
  // the printer's printable area (2/3: its text at two-thirds of its size at the least). A page
  // then takes as many rows (up to rowsPerPage) as fill the sheet's printable height at that
  // size, the last page with the closing items under them, so a report that fits at that size is
  // one page drawn smaller to fit, and a longer one goes on over pages of that size. A sheet
  // narrower than the page at that size draws it smaller still, to its width. 0: rowsPerPage rows
  // a page, whatever the sheet.
  double smallestScale;
  // What closes the table after the last row, placed by their y below its bottom rule.
  std::vector<ReportRule> closingRules;
  std::vector<ReportText> closingTexts;
};

// The table of the statistics reports: `columns`, the right edge at 10830, the total of
// `totalField` after "总计金额：" at `totalCaptionX` and `totalX`; the geometry above
// (kReportRowsPerPage rows from kReportTop, the frame at the head row's rules and at
// kReportBottomRule, the column rules from the table's top); empty cells printed, the heading
// on the first page only, no heading rules, no page extent, nothing after the closing line.
ReportLayout statisticsLayout(std::vector<ReportColumn> columns, const QString& totalField,
                              double totalCaptionX, double totalX);

// Rows [from, from + count) of a report, each as the texts of its columns in order and, where the
// layout names a total field, that field's text last. Fewer rows than asked for: the end.
// May throw db::DbError.
using ReportRows = std::function<std::vector<QStringList>(int from, int count)>;

// The title item every statistics report starts with ("统 计 报 表").
ReportText reportTitle();
// The note queries' report: the title, the company and the two dates (as given, yyyy-MM-dd) in
// the heading, columns 单号 to 金额, total of je.
std::vector<ReportText> noteQueryHeading(const QString& company, const QString& from,
                                         const QString& to);
const ReportLayout& noteQueryReport();

// How high a page of `layout` with `rows` rows under `heading` is drawn (twips, from the top of
// the page): down to the lowest of the heading's items, the frame, the last row (its bottom rule,
// or its text where that stands lower) and, with `closing`, the closing items under it; a text
// takes its em square below where it is printed.
double reportPageHeight(const ReportLayout& layout, const std::vector<ReportText>& heading, int rows,
                        bool closing);

// The rows a page of `layout` under `heading` takes on a printable area of this size (twips):
// `full` on a page the report goes on after, `last` on the page that holds the closing items too.
// With a smallest scale (see smallestScale) as many as leave the page, at that scale, within the
// printable height (one at the least, rowsPerPage at most); without, rowsPerPage both.
struct ReportPageRows {
  int full, last;
};
ReportPageRows reportRowsPerPage(const ReportLayout& layout, const std::vector<ReportText>& heading,
                                 QSizeF printableArea);

// Draws the report of every row on `printer` and returns the total printed (its text); ends no
// document. Throws db::DbError.
QString drawReport(print::Printer& printer, const std::vector<ReportText>& heading,
                   const ReportLayout& layout, const ReportRows& rows);
QString drawReport(print::Printer& printer, const std::vector<ReportText>& heading,
                   const ReportLayout& layout, const db::DataSource& result);

// 打印(&P): prints the report as one job, ends it, makes the first record of the result current
// and tells the user: "打印结束，按确定后退出" after a report with rows, nothing after an empty
// one (either way followed by where the file went when it was written in place of a missing
// printer), the reason after a failed print or a database failure. True when it printed.
// Every row printed passes through the form's current-row boxes: after a report with rows
// `showCurrent` (may be empty) runs with the last row current, before the first is made current
// again, so the boxes end on the last row printed.
bool StatisticsReport(const std::vector<ReportText>& heading, const ReportLayout& layout,
                      db::DataSource& result, const std::function<void()>& showCurrent = {});

}  // namespace queries
