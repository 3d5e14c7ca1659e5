/*
 * Draws a page described as rules and texts, shifting everything by one pair of offsets, and adds
 * rows of box texts to such a page. Those items hold box names, so their text is looked up when
 * the page is drawn.
 */
#include "shared/page_layout.h"

#include "platform/print/printer.h"

namespace shared {
namespace {
// Positions reach the printer as single-precision numbers.
double single(double v) { return double(float(v)); }
}  // namespace

void drawPage(print::Printer& printer, const PageLayout& page, double offsetX, double offsetY,
              double companySize, const std::function<QString(const QString& box)>& boxValue) {
  for (const PageRule& r : page.rules) {
    // The offset is added in double and the sum then narrowed, so the position is narrowed once.
    printer.line(single(r.x1 + offsetX), single(r.y1 + offsetY), single(r.x2 + offsetX),
                 single(r.y2 + offsetY));
  }
  for (const PageText& t : page.texts) {
    printer.setCurrentX(single(t.x + offsetX));
    printer.setCurrentY(single(t.y + offsetY));
    printer.setFontSize(single(t.companySize ? companySize : t.size));
    printer.print(t.box.isEmpty() ? t.literal : boxValue(t.box));
  }
}

}  // namespace shared

namespace shared {

void addLineTexts(PageLayout& page, const std::vector<double>& xs, double firstY, double step,
                  double size, const std::vector<QStringList>& lineBoxes) {
  for (size_t k = 0; k < lineBoxes.size(); ++k) {
    const QStringList& boxes = lineBoxes[k];
    for (size_t c = 0; c < xs.size() && c < size_t(boxes.size()); ++c) {
      page.texts.push_back(boxText(xs[c], firstY + step * double(k), size, boxes[int(c)]));
    }
  }
}

}  // namespace shared
