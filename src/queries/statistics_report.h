#pragma once
// The statistics report of a query result: a heading block on the first page, then a ruled table
// of 30 rows a page (the frame and column heads on every page), and a closing line with the total
// of the rows printed, in the place of the row after the last. Printed through the printer layer
// in twips and points; the job always ends, and a failed print is reported.
//
// What differs between the queries is configuration: the heading items (resolved texts at their
// places) and the columns (left rule, head, field). The geometry of the table is shared.
#include <QString>
#include <functional>
#include <vector>

namespace db {
class DataSource;
}
namespace print {
class Printer;
}

namespace queries {

// A text printed at a place, in a size (points).
struct ReportText {
  double x = 0, y = 0, size = 10;
  QString text;
};

// A column of the table: its left rule (its text starts 57 twips to the right), its head and the
// field of the result it prints.
struct ReportColumn {
  double ruleX = 0;
  QString head;
  QString field;
};

struct ReportLayout {
  std::vector<ReportColumn> columns;
  double rightRuleX = 10830;  // the table's right edge
  QString totalField;         // the field summed for the closing line (by its leading number)
  QString totalCaption = QStringLiteral("总计金额：");
  double totalCaptionX = 8208, totalX = 9519;
};

// Table geometry (twips): the head row between y 1710 and 2110, row i (1 to 30) of a page between
// 1710 + 400·i and 2110 + 400·i, texts 57 below a row's top rule, a full-width rule at 14570.
inline constexpr int kReportRowsPerPage = 30;
inline constexpr double kReportTop = 1710, kReportRowHeight = 400, kReportTextDrop = 57,
                        kReportBottomRule = 14570, kReportHeadSize = 10, kReportCellSize = 9;

// The title item every statistics report starts with ("统 计 报 表").
ReportText reportTitle();
// The note queries' report: the title, the company and the two dates (as given, yyyy-MM-dd) in
// the heading, columns 单号 to 金额, total of je.
std::vector<ReportText> noteQueryHeading(const QString& company, const QString& from,
                                         const QString& to);
const ReportLayout& noteQueryReport();

// Draws the report of every row of `result` on `printer` and returns the total printed (its
// text); ends no document. Throws db::DbError.
QString drawReport(print::Printer& printer, const std::vector<ReportText>& heading,
                   const ReportLayout& layout, const db::DataSource& result);

// 打印(&P): prints the report as one job, ends it, makes the first record of the result current
// and tells the user: "打印结束，按确定后退出" after a report with rows, nothing after an empty
// one, the reason after a failed print or a database failure. True when it printed.
// Every row printed passes through the form's current-row boxes: after a report with rows
// `showCurrent` (may be empty) runs with the last row current, before the first is made current
// again, so the boxes end on the last row printed.
bool StatisticsReport(const std::vector<ReportText>& heading, const ReportLayout& layout,
                      db::DataSource& result, const std::function<void()>& showCurrent = {});

}  // namespace queries
