#include "notes/delivery/delivery_pages.h"

#include "notes/compact_page.h"

namespace notes {

const PageLayout& formatTwoPage() {
  static const PageLayout page = [] {
    PageLayout p = compactPage(kDeliveryTitle);
    // The company name and the title keep their places; the rest moves down.
    for (PageRule& r : p.rules) {
      r.y1 += 1710;
      r.y2 += 1710;
    }
    for (size_t i = 2; i < p.texts.size(); ++i) p.texts[i].y += 1710;
    p.texts.insert(p.texts.begin() + 2, {extraText(912, 1995, 12, QStringLiteral("gs4Text41")),
                                         extraText(912, 2565, 12, QStringLiteral("gs4Text43"))});
    return p;
  }();
  return page;
}

}  // namespace notes
