#include "notes/preprinted/preprinted_page.h"

namespace notes {
namespace {

constexpr double kSize = 12;

PageText withKeys(PageText t, const char* xKey, const char* yKey) {
  t.xKey = QString::fromLatin1(xKey);
  t.yKey = QString::fromLatin1(yKey);
  return t;
}

PageText field(double x, double y, NoteField f, const char* xKey, const char* yKey) {
  return withKeys(fieldText(x, y, kSize, f), xKey, yKey);
}

}  // namespace

const PageLayout& preprintedPage() {
  static const PageLayout page = [] {
    PageLayout p;
    p.offsetXKey = QStringLiteral("text57");
    p.offsetYKey = QStringLiteral("text58");
    // The rows lie on a grid of 399 twips from the number's row.
    auto row = [](int n) { return 1368.0 + 399.0 * n; };
    p.texts.push_back(field(9291, row(0), NoteField::Number, "text59", "text60"));
    p.texts.push_back(field(1767, row(1), NoteField::Customer, "text61", "text62"));
    p.texts.push_back(field(9291, row(1), NoteField::Date, "text63", "text64"));
    const struct {
      LineColumn column;
      double x;
      const char* key;
    } columns[] = {{LineColumn::ItemNumber, 456, "text65"},
                   {LineColumn::NameAndSpecification, 2109, "text92"},
                   {LineColumn::Unit, 5244, "text93"},
                   {LineColumn::Quantity, 5985, "text94"},
                   {LineColumn::UnitPrice, 6840, "text95"},
                   {LineColumn::Amount, 7980, "text96"},
                   {LineColumn::Remark, 9120, "text97"}};
    const char* lineKeys[] = {"text66", "text68", "text69", "text73", "text77"};
    for (int k = 1; k <= 5; ++k) {
      for (const auto& c : columns) {
        // The stationery's quantity column stands further right on its last two lines.
        const double x = c.column == LineColumn::Quantity && k >= 4 ? 6099 : c.x;
        p.texts.push_back(
            withKeys(lineText(x, row(k + 2), kSize, k, c.column), c.key, lineKeys[k - 1]));
      }
    }
    p.texts.push_back(field(1539, row(8), NoteField::Capitals, "text84", "text85"));
    p.texts.push_back(field(8550, row(8), NoteField::Total, "text86", "text87"));
    p.texts.push_back(field(1140, row(9), NoteField::Remark, "text88", "text89"));
    p.texts.push_back(field(9633, row(10), NoteField::Maker, "text90", "text91"));
    return p;
  }();
  return page;
}

}  // namespace notes
