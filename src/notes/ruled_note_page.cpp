/*
 * Composes the ruled note page as lists of rules and texts. The vertical positions of the table
 * are derived from the line count first, then the rules are drawn from them, and the texts are
 * placed against the same values, so a longer note pushes totals, remark and signatures down
 * together.
 */
#include "notes/ruled_note_page.h"

namespace notes {

PageLayout ruledNotePage(const RuledNoteShape& shape) {
  PageLayout page;
  page.offsetXKey = setting::kOffsetX;
  page.offsetYKey = setting::kOffsetY;
  const double left = 399, right = 10830, top = 2109, row = 399, inset = 57;
  const int rows = shape.lineCount + 3;  // header, lines, totals, remark
  // With five lines there are 8 rows: the lines end at 2109 + 399 * 6 = 4503, the totals at 4902
  // and the table at 5301.
  const double linesEnd = top + row * (shape.lineCount + 1);
  const double totalsEnd = linesEnd + row;
  const double bottom = top + row * rows;
  // Runs to rows inclusive, since 8 rows need 9 rules.
  for (int k = 0; k <= rows; ++k) page.rules.push_back({left, top + row * k, right, top + row * k});
  page.rules.push_back({left, top, left, bottom});
  for (double x : {2052.0, 5187.0, 5928.0, 6783.0, 7923.0, 9063.0}) {
    // The comparison is exact, so totalsRuleX has to be one of the listed values; with another
    // number no column rule reaches into the totals row.
    page.rules.push_back({x, top, x, x == shape.totalsRuleX ? totalsEnd : linesEnd});
  }
  page.rules.push_back({right, top, right, bottom});

  const double customerY = 1767;
  page.texts.push_back(companyText(3990, shape.companyY));
  page.texts.push_back(literalText(3705, shape.titleY, 14, shape.title));
  page.texts.push_back(literalText(8550, shape.titleY, 12, QStringLiteral("№：")));
  page.texts.push_back(fieldText(9291, shape.titleY, 12, shape.number));
  page.texts.push_back(literalText(456, customerY, 12, QStringLiteral("客   户：")));
  page.texts.push_back(fieldText(1767, customerY, 12, NoteField::Customer));
  page.texts.push_back(literalText(8550, customerY, 12, QStringLiteral("日期：")));
  page.texts.push_back(fieldText(9291, customerY, 12, NoteField::Date));
  const std::pair<double, const char*> headers[] = {
      {912, "货 号"},  {3078, "品 名 规 格"}, {5244, "单 位"}, {6099, "数 量"},
      {6954, "单 价"}, {8094, "金 额"},       {9405, "备 注"}};
  for (auto [x, caption] : headers) {
    page.texts.push_back(literalText(x, top + inset, 12, QString::fromUtf8(caption)));
  }
  // Each x is its column's rule plus 57; the 2109 here is 2052 + 57 and not the table's top. The
  // first line prints at 2109 + 399 + 57 = 2565.
  addLineTexts(page, {456, 2109, 5244, 5985, 6840, 7980, 9120}, top + row + inset, row, 12,
               shape.lineCount);
  // With the default insets and five lines: totals at 4617, remark at 5016, signatures at 5586.
  const double totalsY = linesEnd + shape.footInset, remarkY = totalsEnd + shape.footInset;
  const double signatureY = bottom + shape.signatureGap;
  page.texts.push_back(literalText(456, totalsY, 12, QStringLiteral("金额大写：")));
  page.texts.push_back(fieldText(1539, totalsY, 12, NoteField::Capitals));
  page.texts.push_back(literalText(7980, totalsY, 12, QStringLiteral("合计：")));
  page.texts.push_back(fieldText(8550, totalsY, 12, NoteField::Total));
  page.texts.push_back(literalText(456, remarkY, 12, QStringLiteral("备注：")));
  page.texts.push_back(fieldText(1140, remarkY, 12, NoteField::Remark));
  page.texts.push_back(literalText(456, signatureY, 12, QStringLiteral("客户签名.盖章：")));
  page.texts.push_back(fieldText(9633, signatureY, 12, NoteField::Maker));
  page.texts.push_back(literalText(7467, signatureY, 12, QStringLiteral("制单人签名.盖章：")));
  return page;
}

}  // namespace notes
