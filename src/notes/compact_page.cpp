#include "notes/compact_page.h"

namespace notes {

PageLayout compactPage(const QString& title, NoteField number) {
  PageLayout page;
  // The table: nine rules 399 twips apart from y 2109, the borders, and the column rules down to
  // the last line (the one between unit and quantity on through the totals row).
  const double top = 2109, bottom = 5301, linesEnd = 4503, totalEnd = 4902;
  for (int row = 0; row < 9; ++row) page.rules.push_back({399, top + 399 * row, 10830, top + 399 * row});
  page.rules.push_back({399, top, 399, bottom});
  for (double x : {2052.0, 5187.0}) page.rules.push_back({x, top, x, linesEnd});
  page.rules.push_back({5928, top, 5928, totalEnd});
  for (double x : {6783.0, 7923.0, 9063.0}) page.rules.push_back({x, top, x, linesEnd});
  page.rules.push_back({10830, top, 10830, bottom});

  page.texts.push_back(companyText(3990, 1026));
  page.texts.push_back(literalText(3705, 1425, 14, title));
  page.texts.push_back(literalText(8550, 1425, 12, QStringLiteral("№：")));
  page.texts.push_back(fieldText(9291, 1425, 12, number));
  page.texts.push_back(literalText(456, 1767, 12, QStringLiteral("客   户：")));
  page.texts.push_back(fieldText(1767, 1767, 12, NoteField::Customer));
  page.texts.push_back(literalText(8550, 1767, 12, QStringLiteral("日期：")));
  page.texts.push_back(fieldText(9291, 1767, 12, NoteField::Date));
  const std::pair<double, const char*> headers[] = {
      {912, "货 号"},  {3078, "品 名 规 格"}, {5244, "单 位"}, {6099, "数 量"},
      {6954, "单 价"}, {8094, "金 额"},       {9405, "备 注"}};
  for (auto [x, caption] : headers) {
    page.texts.push_back(literalText(x, 2166, 12, QString::fromUtf8(caption)));
  }
  addLineTexts(page, {456, 2109, 5244, 5985, 6840, 7980, 9120}, 2565, 399, 12, 5);
  page.texts.push_back(literalText(456, 4617, 12, QStringLiteral("金额大写：")));
  page.texts.push_back(fieldText(1539, 4617, 12, NoteField::Capitals));
  page.texts.push_back(literalText(7980, 4617, 12, QStringLiteral("合计：")));
  page.texts.push_back(fieldText(8550, 4617, 12, NoteField::Total));
  page.texts.push_back(literalText(456, 5016, 12, QStringLiteral("备注：")));
  page.texts.push_back(fieldText(1140, 5016, 12, NoteField::Remark));
  page.texts.push_back(literalText(456, 5586, 12, QStringLiteral("客户签名.盖章：")));
  page.texts.push_back(fieldText(9633, 5586, 12, NoteField::Maker));
  page.texts.push_back(literalText(7467, 5586, 12, QStringLiteral("制单人签名.盖章：")));
  return page;
}

}  // namespace notes
