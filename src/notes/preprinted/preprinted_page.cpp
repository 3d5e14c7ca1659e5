/*
 * Lays out a note's values as text items, without any rules. Each item starts from a base position
 * and is given, through withKeys, the settings keys that move it, taken from the rows of
 * preprintedOffsets. The finished page is one shared constant.
 */
#include "notes/preprinted/preprinted_page.h"

#include "notes/preprinted/preprinted_settings.h"

namespace notes {
namespace {

constexpr double kSize = 12;

PageText withKeys(PageText t, const QString& xKey, const QString& yKey) {
  t.xKey = xKey;
  t.yKey = yKey;
  return t;
}

// A field moved by its settings row.
PageText field(double x, double y, NoteField f, const OffsetRow& row) {
  return withKeys(fieldText(x, y, kSize, f), row.xKey, row.yKey);
}

}  // namespace

const PageLayout& preprintedPage() {
  // Built once, on first use. It holds the keys and not their values, so drawPage looks up the
  // offsets afresh at each print.
  static const PageLayout page = [] {
    PageLayout p;
    const PreprintedOffsets& o = preprintedOffsets();
    p.offsetXKey = o.whole.xKey;
    p.offsetYKey = o.whole.yKey;
    // The rows lie on a grid of 399 twips from the number's row.
    auto row = [](int n) { return 1368.0 + 399.0 * n; };
    // row(0) is 1368 and row(10), the maker's, is 5358.
    p.texts.push_back(field(9291, row(0), NoteField::Number, o.number));
    p.texts.push_back(field(1767, row(1), NoteField::Customer, o.customer));
    p.texts.push_back(field(9291, row(1), NoteField::Date, o.date));
    const struct {
      LineColumn column;
      double x;
      const QString& key;
    } columns[] = {{LineColumn::ItemNumber, 456, o.lines[0].xKey},
                   {LineColumn::NameAndSpecification, 2109, o.name.xKey},
                   {LineColumn::Unit, 5244, o.unit.xKey},
                   {LineColumn::Quantity, 5985, o.quantity.xKey},
                   {LineColumn::UnitPrice, 6840, o.unitPrice.xKey},
                   {LineColumn::Amount, 7980, o.amount.xKey},
                   {LineColumn::Remark, 9120, o.lineRemark.xKey}};
    for (int k = 1; k <= 5; ++k) {
      for (const auto& c : columns) {
        // The stationery's quantity column stands further right on its last two lines.
        const double x = c.column == LineColumn::Quantity && k >= 4 ? 6099 : c.x;
        p.texts.push_back(
            withKeys(lineText(x, row(k + 2), kSize, k, c.column), c.key, o.lines[k - 1].yKey));
      }
    }
    p.texts.push_back(field(1539, row(8), NoteField::Capitals, o.capitals));
    p.texts.push_back(field(8550, row(8), NoteField::Total, o.total));
    p.texts.push_back(field(1140, row(9), NoteField::Remark, o.remark));
    p.texts.push_back(field(9633, row(10), NoteField::Maker, o.maker));
    return p;
  }();
  return page;
}

}  // namespace notes
