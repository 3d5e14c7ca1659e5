#include "queries/statistics_report.h"

#include <memory>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"
#include "queries/query_result.h"

namespace queries {
namespace {

const QString kTitle = QStringLiteral("提示");

double rowTop(int i) { return kReportTop + kReportRowHeight * i; }

void drawFrame(print::Printer& p, const ReportLayout& layout) {
  const double left = layout.columns.empty() ? layout.rightRuleX : layout.columns.front().ruleX;
  for (double y : {kReportTop, kReportTop + kReportRowHeight, kReportBottomRule}) {
    p.line(left, y, layout.rightRuleX, y);
  }
  p.setFontSize(kReportHeadSize);
  for (const ReportColumn& c : layout.columns) {
    p.printAt(c.ruleX + kReportTextDrop, kReportTop + kReportTextDrop, c.head);
  }
}

void drawRow(print::Printer& p, const ReportLayout& layout, int i, const QStringList& cells) {
  const double left = layout.columns.empty() ? layout.rightRuleX : layout.columns.front().ruleX;
  const double bottom = rowTop(i + 1);
  p.line(left, bottom, layout.rightRuleX, bottom);
  for (const ReportColumn& c : layout.columns) p.line(c.ruleX, kReportTop, c.ruleX, bottom);
  p.line(layout.rightRuleX, kReportTop, layout.rightRuleX, bottom);
  p.setFontSize(kReportCellSize);
  for (size_t c = 0; c < layout.columns.size(); ++c) {
    p.printAt(layout.columns[c].ruleX + kReportTextDrop, rowTop(i) + kReportTextDrop,
              c < size_t(cells.size()) ? cells[int(c)] : QString());
  }
}

}  // namespace

ReportText reportTitle() { return {4104, 855, 14, QStringLiteral("统 计 报 表")}; }

std::vector<ReportText> noteQueryHeading(const QString& company, const QString& from,
                                         const QString& to) {
  return {reportTitle(),
          {456, 1368, 10, QStringLiteral("公司名称：")},
          {1368, 1368, 10, company},
          {7011, 1368, 10, QStringLiteral("开始日期：")},
          {7923, 1368, 10, from},
          {9006, 1368, 10, QStringLiteral("结束日期：")},
          {9918, 1368, 10, to}};
}

const ReportLayout& noteQueryReport() {
  static const ReportLayout layout = [] {
    ReportLayout l;
    l.columns = {{399, QStringLiteral("单号"), "shdhm"},    {1539, QStringLiteral("送货日期"), "rq"},
                 {2679, QStringLiteral("货号"), "hh"},      {4104, QStringLiteral("品 名 "), "pm"},
                 {5529, QStringLiteral(" 规 格"), "gg"},    {6954, QStringLiteral("单 位"), "dw"},
                 {7524, QStringLiteral("数 量"), "sl"},     {8208, QStringLiteral("单 价"), "dj"},
                 {9462, QStringLiteral("金 额"), "je"}};
    l.totalField = QStringLiteral("je");
    return l;
  }();
  return layout;
}

QString drawReport(print::Printer& p, const std::vector<ReportText>& heading,
                   const ReportLayout& layout, const db::DataSource& result) {
  for (const ReportText& t : heading) {
    p.setFontSize(t.size);
    p.printAt(t.x, t.y, t.text);
  }
  QStringList fields;
  for (const ReportColumn& c : layout.columns) fields << c.field;
  const int totalIndex = layout.totalField.isEmpty() ? -1 : int(fields.size());
  if (totalIndex >= 0) fields << layout.totalField;

  double total = 0;
  int row = 0;  // the row of the page last printed (1 to 30)
  bool any = false;
  for (int from = 0;; from += kReportRowsPerPage) {
    const std::vector<QStringList> rows = resultRows(result, fields, from, kReportRowsPerPage);
    for (const QStringList& cells : rows) {
      if (row == kReportRowsPerPage) {
        p.newPage();
        row = 0;
      }
      if (row == 0) drawFrame(p, layout);
      drawRow(p, layout, ++row, cells);
      if (totalIndex >= 0) total += num::val(cells[totalIndex]);
      any = true;
    }
    if (int(rows.size()) < kReportRowsPerPage) break;
  }
  if (!any) return {};
  const QString totalText = num::str(total);
  p.setFontSize(kReportCellSize);
  const double y = rowTop(row + 1) + kReportTextDrop;
  p.printAt(layout.totalCaptionX, y, layout.totalCaption);
  p.printAt(layout.totalX, y, totalText);
  return totalText;
}

bool StatisticsReport(const std::vector<ReportText>& heading, const ReportLayout& layout,
                      db::DataSource& result, const std::function<void()>& showCurrent) {
  std::unique_ptr<print::Printer> printer = print::newJob(QStringLiteral("统计报表"));
  QString readError;
  bool any = false;
  try {
    drawReport(*printer, heading, layout, result);
    any = !result.isEmpty();
  } catch (const db::DbError& e) {
    readError = QString::fromUtf8(e.what());
  }
  // The job ends whatever happened, so that nothing stays in the queue half begun.
  const bool ended = printer->endDoc();
  try {
    if (any && readError.isEmpty() && showCurrent) {
      result.moveLast();
      showCurrent();
    }
    result.moveFirst();
  } catch (const db::DbError&) {
  }
  if (!readError.isEmpty()) {
    ui::inform(QStringLiteral("报表没有打印完整：读取查询结果失败。%1").arg(readError), kTitle,
               ui::Icon::Critical);
    return false;
  }
  if (!ended || printer->failed()) {
    ui::inform(QStringLiteral("报表没有打印：%1").arg(printer->lastError()), kTitle,
               ui::Icon::Critical);
    return false;
  }
  if (any) {
    ui::prompts().message(QStringLiteral("打印结束，按确定后退出"), kTitle, ui::Icon::Question,
                          ui::Buttons::Ok);
  }
  return true;
}

}  // namespace queries
