// What of a print lies beyond the printable area is told once at its end, edge by edge, what does
// not print at all apart from what prints cut, with the whole-print offset that brings it in;
// printed again at that offset, nothing is told.
#include <QRegularExpression>
#include <optional>

#include "platform/print/printer.h"
#include "support/test_support.h"

namespace {

using print::PrintMove;
using print::RecordingPrinter;

// A 24-pin printer's 241 × 140 mm form: 228.3 × 127.3 mm printable, in twips.
const QSizeF kForm(12943, 7217);

struct Item {
  const char* text;  // "" : a ruled line from (x, y) to (x2, y2)
  double x, y, size = 12, x2 = 0, y2 = 0;
};

struct Case {
  const char* name;
  std::vector<Item> items;
  std::optional<PrintMove> move;
  std::vector<const char*> told;  // in what is told, in order; none: nothing is told
  // The offset told as bringing them in (the settings' units); nothing: none is told.
  std::optional<double> offset;
  QSizeF extent;  // a page extent set first (none: the area as it is)
};

PrintMove moved(double x, double y) {
  return {.group = "整体调整", .across = "左右", .down = "上下", .x = x, .y = y};
}

QString printed(const Case& c, const std::optional<PrintMove>& move) {
  RecordingPrinter p;
  p.printable = kForm;
  if (!c.extent.isEmpty()) p.setPageExtent(c.extent.width(), c.extent.height());
  const double dx = move && c.move ? move->x - c.move->x : 0, dy = move && c.move ? move->y - c.move->y : 0;
  if (move) p.setPrintMove(*move);
  for (const Item& i : c.items) {
    if (*i.text) {
      p.setFontSize(i.size);
      p.printAt(i.x + dx, i.y + dy, QString::fromUtf8(i.text));
    } else {
      p.line(i.x + dx, i.y + dy, i.x2 + dx, i.y2 + dy);
    }
  }
  EXPECT_TRUE(p.endDoc());
  return print::endOfPrintText(p, QString(), "送货单已保存。");
}

TEST(PrintPaperFitTest, WhatLiesBeyondThePrintableAreaIsToldWithTheOffsetThatBringsItIn) {
  // The last row of a note at 7296 twips, its cells 240 high: 319 twips (5.6 mm) below the area.
  // A move told keeps 3.5 mm (198 twips) of room beyond the edge where the print has it: the
  // note's title leaves it 81 twips, the others all of it.
  const std::vector<Item> note = {{"送 货 单", 3705, 400, 14},
                                  {"", 399, 3819, 12, 10830, 3819},
                                  {"客户签名.盖章：", 456, 7296},
                                  {"制单人签名.盖章：", 7467, 7296},
                                  {"张三", 9633, 7296}};
  const Case cases[] = {
      {"everything within", {{"送 货 单", 3705, 285, 14}, {"", 399, 3819, 12, 10830, 3819}}, moved(0, 0), {}, {}, {}},
      {"the last row below the paper",
       note,
       moved(0, 0),
       {"打印内容超出了纸张的可打印范围（228.3 × 127.3 毫米）：\n"
        "超出下边 5.6 毫米，没有打印出来：“客户签名.盖章：”、“制单人签名.盖章：”、“张三”\n",
        "把整体调整的“上下”改为 -7.1（现在是 0），它们就都能打印在纸上。送货单已保存。"},
       -7.1,
       {}},
      {"moved off the left edge by its offset",
       {{"客   户：", -114, 1767}, {"", -171, 2109, 12, 10260, 2109}},
       moved(-570, 0),
       {"超出左边最多 3.0 毫米，只打印出一部分：“客   户：”、表格线", "把整体调整的“左右”改为 -3.5（现在是 -10）"},
       -3.5,
       {}},
      {"a long text beyond the right edge, named by its start",
       {{"备注：一二三四五六七八九十一二三四五六七八九十", 7830, 1000}},
       moved(0, 0),
       {"超出右边 7.2 毫米，只打印出一部分：“备注：一二三四五六七八九十一二三…”", "把整体调整的“左右”改为 -10.7（现在是 0）"},
       -10.7,
       {}},
      {"taller than the paper: no offset brings it in",
       {{"送 货 单", 3705, 57, 14}, {"客户签名.盖章：", 456, 7296}},
       moved(0, 0),
       {"超出下边 5.6 毫米，没有打印出来：“客户签名.盖章：”",
        "整体调整的“上下”改为多少都不能把它们都移进来：打印内容上下共 131.9 毫米，纸张的可打印范围只有 127.3 毫米。"},
       {},
       {}},
      {"a row cut through by the edge, and a row and a rule wholly beyond it",
       {{"合计：", 456, 7100}, {"", 399, 7400, 12, 10830, 7400}, {"客户签名.盖章：", 456, 7296}},
       moved(0, 0),
       {"超出下边最多 5.6 毫米，没有打印出来：表格线、“客户签名.盖章：”\n",
        "超出下边 2.2 毫米，只打印出一部分：“合计：”\n", "把整体调整的“上下”改为 -9.1（现在是 0）"},
       -9.1,
       {}},
      {"a print that names no offset", note, std::nullopt, {"超出下边 5.6 毫米"}, {}, {}},
      {"within a tenth of a millimetre of the edge", {{"客户签名.盖章：", 456, 7217 - 240 + 5}}, moved(0, 0), {}, {}, {}},
      {"a report drawn smaller to fit", {{"统 计 报 表", 4000, 0, 16}, {"", 0, 9990, 12, 17000, 9990}},
       std::nullopt, {}, {}, {17000, 10000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString told = printed(c, c.move);
    if (c.told.empty()) {
      EXPECT_EQ(told, QString());
      continue;
    }
    qsizetype at = 0;
    for (const char* part : c.told) {
      const qsizetype found = told.indexOf(QString::fromUtf8(part), at);
      EXPECT_GE(found, 0) << part << " in\n" << told.toStdString();
      if (found >= 0) at = found;
    }
    const QRegularExpressionMatch offset = QRegularExpression("改为 (-?[0-9.]+)（").match(told);
    ASSERT_EQ(offset.hasMatch(), c.offset.has_value()) << told.toStdString();
    if (!c.offset) continue;
    EXPECT_DOUBLE_EQ(offset.captured(1).toDouble(), *c.offset);
    // Printed again at the offset told: everything lies on the paper, and nothing is said.
    PrintMove again = *c.move;
    (told.contains("“上下”") ? again.y : again.x) = *c.offset * again.twipsPerUnit;
    EXPECT_EQ(printed(c, again), QString());
  }
}

}  // namespace
