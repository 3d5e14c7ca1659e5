#include "queries/statistics_report.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"
#include "platform/print/printer.h"
#include "platform/ui/print_end.h"
#include "platform/ui/prompts.h"
#include "queries/query_result.h"

namespace queries {
namespace {

const QString kTitle = QStringLiteral("提示");

double leftOf(const ReportLayout& layout) {
  return layout.columns.empty() ? layout.rightRuleX : layout.columns.front().ruleX;
}

double textXOf(const ReportLayout& layout, const ReportColumn& c) {
  return c.textX >= 0 ? c.textX : c.ruleX + layout.textDrop;
}

void drawTexts(print::Printer& p, const std::vector<ReportText>& texts, double dy = 0) {
  for (const ReportText& t : texts) {
    p.setBold(t.bold);
    p.setFontSize(t.size);
    p.printAt(t.x, t.y + dy, t.text);
  }
  p.setBold(false);
}

// A row of cells whose top rule is at `top`, in `size` points.
void drawRow(print::Printer& p, const ReportLayout& layout, double top, const QStringList& cells,
             double size) {
  const double bottom = top + layout.rowHeight;
  const double from = layout.verticals == ReportLayout::Verticals::FromTop ? layout.top : top;
  p.line(leftOf(layout), bottom, layout.rightRuleX, bottom);
  for (const ReportColumn& c : layout.columns) {
    if (c.rule) p.line(c.ruleX, from, c.ruleX, bottom);
  }
  p.line(layout.rightRuleX, from, layout.rightRuleX, bottom);
  p.setFontSize(size);
  for (size_t c = 0; c < layout.columns.size(); ++c) {
    const QString text = c < size_t(cells.size()) ? cells[int(c)] : QString();
    if (text.isEmpty() && layout.skipEmptyCells) continue;
    p.printAt(textXOf(layout, layout.columns[c]), top + layout.textDrop, text);
  }
}

// The page's frame and head row; the top of its first row.
double drawFrame(print::Printer& p, const ReportLayout& layout) {
  for (double y : layout.frameRules) p.line(leftOf(layout), y, layout.rightRuleX, y);
  QStringList heads;
  for (const ReportColumn& c : layout.columns) heads << c.head;
  if (layout.verticals == ReportLayout::Verticals::PerRow) {
    drawRow(p, layout, layout.top, heads, layout.headSize);
  } else {
    p.setFontSize(layout.headSize);
    for (const ReportColumn& c : layout.columns) {
      p.printAt(textXOf(layout, c), layout.top + layout.textDrop, c.head);
    }
  }
  return layout.top + layout.rowHeight;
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

ReportLayout statisticsLayout(std::vector<ReportColumn> columns, const QString& totalField,
                              double totalCaptionX, double totalX) {
  return {.columns = std::move(columns),
          .rightRuleX = 10830,
          .total = ReportTotal{totalField, QStringLiteral("总计金额："), totalCaptionX, totalX},
          .rowsPerPage = kReportRowsPerPage,
          .top = kReportTop,
          .rowHeight = kReportRowHeight,
          .textDrop = kReportTextDrop,
          .headSize = kReportHeadSize,
          .cellSize = kReportCellSize,
          .frameRules = {kReportTop, kReportTop + kReportRowHeight, kReportBottomRule},
          .verticals = ReportLayout::Verticals::FromTop,
          .skipEmptyCells = false,
          .headingOnEveryPage = false,
          .headingRules = {},
          .pageWidth = 0,
          .smallestScale = 0,
          .closingRules = {},
          .closingTexts = {}};
}

const ReportLayout& noteQueryReport() {
  static const ReportLayout layout = statisticsLayout(
      {{399, QStringLiteral("单号"), "shdhm"},    {1539, QStringLiteral("送货日期"), "rq"},
       {2679, QStringLiteral("货号"), "hh"},      {4104, QStringLiteral("品 名 "), "pm"},
       {5529, QStringLiteral(" 规 格"), "gg"},    {6954, QStringLiteral("单 位"), "dw"},
       {7524, QStringLiteral("数 量"), "sl"},     {8208, QStringLiteral("单 价"), "dj"},
       {9462, QStringLiteral("金 额"), "je"}},
      QStringLiteral("je"), 8208, 9519);
  return layout;
}

double reportPageHeight(const ReportLayout& layout, const std::vector<ReportText>& heading,
                        int rows, bool closing) {
  // A text takes its cell, its em square, from where it is printed down.
  auto textBottom = [](const ReportText& t) { return t.y + t.size * 20; };
  rows = std::max(0, rows);
  // The last row's bottom rule (the head row is the first), or its text where that stands lower.
  const double lastRowTop = layout.top + layout.rowHeight * rows;
  double height = lastRowTop + std::max(layout.rowHeight,
                                        layout.textDrop + std::max(layout.headSize, layout.cellSize) * 20);
  if (closing) {
    const double bottom = layout.top + layout.rowHeight * (rows + 1);
    for (const ReportRule& r : layout.closingRules) height = std::max({height, bottom + r.y1, bottom + r.y2});
    for (const ReportText& t : layout.closingTexts) height = std::max(height, bottom + textBottom(t));
  }
  for (const ReportText& t : heading) height = std::max(height, textBottom(t));
  for (const ReportRule& r : layout.headingRules) height = std::max({height, r.y1, r.y2});
  for (double y : layout.frameRules) height = std::max(height, y);
  return height;
}

ReportPageRows reportRowsPerPage(const ReportLayout& layout, const std::vector<ReportText>& heading,
                                 QSizeF printableArea) {
  const int most = std::max(1, layout.rowsPerPage);
  if (layout.smallestScale <= 0 || layout.pageWidth <= 0 || printableArea.isEmpty()) return {most, most};
  const double scale = std::min(layout.smallestScale, printableArea.width() / layout.pageWidth);
  // As many rows as fit the printable height at that scale (a part of a twip over is rounding).
  auto fitting = [&](bool closing) {
    int rows = most;
    while (rows > 1 &&
           reportPageHeight(layout, heading, rows, closing) * scale > printableArea.height() + 0.01) {
      --rows;
    }
    return rows;
  };
  return {fitting(false), fitting(true)};
}

QString drawReport(print::Printer& p, const std::vector<ReportText>& heading,
                   const ReportLayout& layout, const ReportRows& source) {
  const int totalIndex = layout.total ? int(layout.columns.size()) : -1;
  const ReportPageRows perPage = reportRowsPerPage(layout, heading, p.printableArea());
  double total = 0;
  int pages = 0;
  double top = 0;  // the top rule of the next row
  // One page's rows at a time, and the next page's, so a page knows its extent, and whether it is
  // the last, before anything is drawn on it.
  qint64 read = 0;
  auto readPage = [&] {
    std::vector<QStringList> rows = source(int(read), perPage.full);
    read += qint64(rows.size());
    return rows;
  };
  std::vector<QStringList> next = readPage();
  for (;;) {
    std::vector<QStringList> rows = std::move(next);
    next.clear();
    if (int(rows.size()) == perPage.full) next = readPage();
    if (next.empty() && int(rows.size()) > perPage.last) {
      // The closing does not fit under all of them: the last row goes on with it to one more page.
      next.push_back(rows.back());
      rows.pop_back();
    }
    if (pages > 0) p.newPage();
    // The first page's extent holds for the pages after it, so every page is drawn at one scale:
    // a full page's, or the last's with its closing, whichever is higher.
    if (layout.pageWidth > 0 && pages == 0) {
      p.setPageExtent(layout.pageWidth,
                      next.empty() ? reportPageHeight(layout, heading, int(rows.size()), true)
                                   : std::max(reportPageHeight(layout, heading, perPage.full, false),
                                              reportPageHeight(layout, heading, perPage.last, true)));
    }
    if (pages == 0 || layout.headingOnEveryPage) {
      drawTexts(p, heading);
      for (const ReportRule& r : layout.headingRules) p.line(r.x1, r.y1, r.x2, r.y2);
    }
    ++pages;
    if (rows.empty()) return {};
    top = drawFrame(p, layout);
    for (const QStringList& cells : rows) {
      drawRow(p, layout, top, cells, layout.cellSize);
      top += layout.rowHeight;
      if (totalIndex >= 0) total += num::val(cells.value(totalIndex));
    }
    if (next.empty()) break;
  }
  for (const ReportRule& r : layout.closingRules) p.line(r.x1, top + r.y1, r.x2, top + r.y2);
  drawTexts(p, layout.closingTexts, top);
  if (totalIndex < 0) return {};
  const QString totalText = num::str(total);
  p.setFontSize(layout.cellSize);
  const double y = top + layout.textDrop;
  p.printAt(layout.total->captionX, y, layout.total->caption);
  p.printAt(layout.total->x, y, totalText);
  return totalText;
}

QString drawReport(print::Printer& p, const std::vector<ReportText>& heading,
                   const ReportLayout& layout, const db::DataSource& result) {
  QStringList fields;
  for (const ReportColumn& c : layout.columns) fields << c.field;
  if (layout.total) fields << layout.total->field;
  return drawReport(p, heading, layout, [&result, &fields](int from, int count) {
    return resultRows(result, fields, from, count);
  });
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
    ui::inform(QStringLiteral("%1：%2")
                   .arg(print::failedPrintOpening(printer->mayPrintAnyway(), QStringLiteral("报表没有打印")),
                        printer->lastError()),
               kTitle, ui::Icon::Critical);
    return false;
  }
  // A printer that stopped or dropped the job is told first, in place of the end of the print.
  if (!printer->jobFate().isEmpty()) {
    ui::tellPrintEnded(*printer, QString(), kTitle, ui::Icon::Warning, any ? QStringLiteral("按确定后退出") : QString());
  } else {
    ui::tellPrintEnded(*printer, any ? QStringLiteral("打印结束，按确定后退出") : QString(), kTitle,
                       any ? ui::Icon::Question : ui::Icon::Information);
  }
  return true;
}

}  // namespace queries
