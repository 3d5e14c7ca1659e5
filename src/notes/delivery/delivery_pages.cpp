#include "notes/delivery/delivery_pages.h"

#include "shared/note_lines.h"

namespace notes {
namespace {

// Format two, with everything from the note number down moved by `shift` twips (the compact
// page moves it 1710 twips up) and the content lines printed or not.
shared::PageLayout deliveryPage(const QString& title, bool contentLines, double shift) {
  using shared::boxText;
  using shared::literalText;
  shared::PageLayout page;
  const double top = 3819 + shift, bottom = 7011 + shift, linesEnd = 6213 + shift,
               totalEnd = 6612 + shift;
  for (int row = 0; row < 9; ++row) {
    page.rules.push_back({399, top + 399 * row, 10830, top + 399 * row});
  }
  page.rules.push_back({399, top, 399, bottom});
  for (double x : {2052.0, 5187.0}) page.rules.push_back({x, top, x, linesEnd});
  page.rules.push_back({5928, top, 5928, totalEnd});
  for (double x : {6783.0, 7923.0, 9063.0}) page.rules.push_back({x, top, x, linesEnd});
  page.rules.push_back({10830, top, 10830, bottom});

  shared::PageText company = boxText(3990, 1026, 0, QStringLiteral("Text25"));
  company.companySize = true;
  page.texts.push_back(company);
  page.texts.push_back(literalText(3705, 1425, 14, title));
  if (contentLines) {
    page.texts.push_back(boxText(912, 1995, 12, QStringLiteral("gs4Text41")));
    page.texts.push_back(boxText(912, 2565, 12, QStringLiteral("gs4Text43")));
  }
  page.texts.push_back(literalText(8550, 3135 + shift, 12, QStringLiteral("№：")));
  page.texts.push_back(boxText(9291, 3135 + shift, 12, QStringLiteral("Text42")));
  page.texts.push_back(literalText(456, 3477 + shift, 12, QStringLiteral("客   户：")));
  page.texts.push_back(boxText(1767, 3477 + shift, 12, QStringLiteral("Text3")));
  page.texts.push_back(literalText(8550, 3477 + shift, 12, QStringLiteral("日期：")));
  page.texts.push_back(boxText(9291, 3477 + shift, 12, QStringLiteral("Text32")));
  const std::pair<double, const char*> headers[] = {
      {912, "货 号"},  {3078, "品 名 规 格"}, {5244, "单 位"}, {6099, "数 量"},
      {6954, "单 价"}, {8094, "金 额"},       {9405, "备 注"}};
  for (auto [x, caption] : headers) {
    page.texts.push_back(literalText(x, 3876 + shift, 12, QString::fromUtf8(caption)));
  }
  std::vector<QStringList> lines;
  for (const shared::LineBoxes& b : shared::standardNoteLines()) lines.push_back(b.printed());
  shared::addLineTexts(page, {456, 2109, 5244, 5985, 6840, 7980, 9120}, 4275 + shift, 399, 12,
                       lines);
  page.texts.push_back(literalText(456, 6327 + shift, 12, QStringLiteral("金额大写：")));
  page.texts.push_back(boxText(1539, 6327 + shift, 12, QStringLiteral("Text98")));
  page.texts.push_back(literalText(7980, 6327 + shift, 12, QStringLiteral("合计：")));
  page.texts.push_back(boxText(8550, 6327 + shift, 12, QStringLiteral("Text99")));
  page.texts.push_back(literalText(456, 6726 + shift, 12, QStringLiteral("备注：")));
  page.texts.push_back(boxText(1140, 6726 + shift, 12, QStringLiteral("Text36")));
  page.texts.push_back(literalText(456, 7296 + shift, 12, QStringLiteral("客户签名.盖章：")));
  page.texts.push_back(boxText(9633, 7296 + shift, 12, QStringLiteral("Text103")));
  page.texts.push_back(literalText(7467, 7296 + shift, 12, QStringLiteral("制单人签名.盖章：")));
  return page;
}

}  // namespace

const shared::PageLayout& formatTwoPage() {
  static const shared::PageLayout page =
      deliveryPage(QStringLiteral("送       货       单"), true, 0);
  return page;
}

const shared::PageLayout& compactStockOutPage() {
  static const shared::PageLayout page =
      deliveryPage(QStringLiteral("出       库       单"), false, -1710);
  return page;
}

}  // namespace notes
