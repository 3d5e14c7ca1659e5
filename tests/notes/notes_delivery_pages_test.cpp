// The printed pages of delivery note format two compared, operation by operation, with the
// positions the note's layout gives (base positions in twips plus the whole-print offsets).
#include <gtest/gtest.h>

#include <QHash>

#include "notes/delivery/delivery_pages.h"
#include "platform/print/printer.h"

namespace {

// One ruled line of the table, from (x1, y1) to (x2, y2), before the whole-print offsets are
// added.
struct Rule {
  double x1, y1, x2, y2;
};
struct Item {
  double x, y, size;  // size 0: the company-name size
  const char* what;   // a literal in quotes, or a box name
};

// Nine horizontals 399 apart, then eight verticals, in drawing order, since expectPage pairs rules
// with recorded lines by index. The outer verticals run the full height to 7011. The one at 5928
// stops at 6612 and the other inner ones at 6213, where the item rows end.
const Rule kFormatTwoRules[] = {
    {399, 3819, 10830, 3819}, {399, 4218, 10830, 4218},  {399, 4617, 10830, 4617},
    {399, 5016, 10830, 5016}, {399, 5415, 10830, 5415},  {399, 5814, 10830, 5814},
    {399, 6213, 10830, 6213}, {399, 6612, 10830, 6612},  {399, 7011, 10830, 7011},
    {399, 3819, 399, 7011},   {2052, 3819, 2052, 6213},  {5187, 3819, 5187, 6213},
    {5928, 3819, 5928, 6612}, {6783, 3819, 6783, 6213},  {7923, 3819, 7923, 6213},
    {9063, 3819, 9063, 6213}, {10830, 3819, 10830, 7011}};

// The order matters here too: texts are matched by index. The column headings stand 57 below the
// table's top rule, 3876 against 3819.
const Item kFormatTwoHead[] = {
    {3990, 1026, 0, "Text25"},        {3705, 1425, 14, "\"送       货       单\""},
    {912, 1995, 12, "gs4Text41"},     {912, 2565, 12, "gs4Text43"},
    {8550, 3135, 12, "\"№：\""},      {9291, 3135, 12, "Text42"},
    {456, 3477, 12, "\"客   户：\""}, {1767, 3477, 12, "Text3"},
    {8550, 3477, 12, "\"日期：\""},   {9291, 3477, 12, "Text32"},
    {912, 3876, 12, "\"货 号\""},     {3078, 3876, 12, "\"品 名 规 格\""},
    {5244, 3876, 12, "\"单 位\""},    {6099, 3876, 12, "\"数 量\""},
    {6954, 3876, 12, "\"单 价\""},    {8094, 3876, 12, "\"金 额\""},
    {9405, 3876, 12, "\"备 注\""}};

const Item kFormatTwoFoot[] = {{456, 6327, 12, "\"金额大写：\""},
                               {1539, 6327, 12, "Text98"},
                               {7980, 6327, 12, "\"合计：\""},
                               {8550, 6327, 12, "Text99"},
                               {456, 6726, 12, "\"备注：\""},
                               {1140, 6726, 12, "Text36"},
                               {456, 7296, 12, "\"客户签名.盖章：\""},
                               {9633, 7296, 12, "Text103"},
                               {7467, 7296, 12, "\"制单人签名.盖章：\""}};

// One row per note line, in the column order of the headings. The box numbers follow no regular
// step, so they are listed rather than computed.
const char* kLineBoxes[5][7] = {
    {"Text6", "Text8", "Text67", "Text9", "Text10", "Text11", "Text12"},
    {"Text14", "Text15", "Text100", "Text16", "Text17", "Text18", "Text19"},
    {"Text21", "Text22", "Text101", "Text23", "Text24", "Text26", "Text27"},
    {"Text31", "Text70", "Text102", "Text71", "Text72", "Text75", "Text76"},
    {"Text78", "Text79", "Text104", "Text80", "Text81", "Text82", "Text83"}};
// Each column's text starts 57 to the right of the vertical on its left, for example 2109 beside
// the rule at 2052.
const double kLineX[7] = {456, 2109, 5244, 5985, 6840, 7980, 9120};

// The expected texts: head, the five lines, the foot; `lineY` the first line's y, `shift` added
// to every y of the head from "№：" on and of the foot.
std::vector<Item> expectedTexts(const Item* head, size_t headCount, double lineY, const Item* foot,
                                size_t footCount, double footShift) {
  std::vector<Item> items(head, head + headCount);
  for (int k = 0; k < 5; ++k) {
    // The lines share the 399 pitch of the horizontals: with lineY 4275 the fifth line prints at
    // 4275 + 4 * 399 = 5871, between the rules at 5814 and 6213.
    for (int c = 0; c < 7; ++c) items.push_back({kLineX[c], lineY + 399 * k, 12, kLineBoxes[k][c]});
  }
  // Only the foot is moved here; the head is taken as passed, so a caller must give it in its
  // final positions.
  for (size_t i = 0; i < footCount; ++i) {
    Item it = foot[i];
    it.y += footShift;
    items.push_back(it);
  }
  return items;
}

QString valueOf(const QString& what) {
  if (what.startsWith('"')) return what.mid(1, what.size() - 2);
  return "<" + what + ">";  // a box prints its own text; the boxes are told apart by name here
}

// Draws the page on a recording printer and compares lines and texts as two separate sequences.
// The order within each counts, but how lines and texts interleave is not checked.
void expectPage(const shared::PageLayout& page, const std::vector<Rule>& rules,
                const std::vector<Item>& texts, double h, double v) {
  print::RecordingPrinter printer;
  // The 18 stands in for the company-name size. It differs from the fixed sizes 12 and 14, so an
  // item that took the wrong one would show. The lambda answers with the box's name in angle
  // brackets, so a literal cannot pass for a box.
  shared::drawPage(printer, page, h, v, 18, [](const QString& box) { return "<" + box + ">"; });
  std::vector<const print::PrintOp*> lines, prints;
  for (const print::PrintOp& op : printer.ops) {
    if (op.kind == print::PrintOp::Line) lines.push_back(&op);
    if (op.kind == print::PrintOp::Text) prints.push_back(&op);
    // Drawing a page must neither finish the job nor start another page.
    EXPECT_NE(op.kind, print::PrintOp::EndDoc);
    EXPECT_NE(op.kind, print::PrintOp::NewPage);
  }
  // An assertion, because the loop below indexes lines by the rule count; a mismatch leaves this
  // function before any read past the end.
  ASSERT_EQ(lines.size(), rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "rule " << i + 1);
    EXPECT_FLOAT_EQ(lines[i]->x, rules[i].x1 + h);
    EXPECT_FLOAT_EQ(lines[i]->y, rules[i].y1 + v);
    EXPECT_FLOAT_EQ(lines[i]->x2, rules[i].x2 + h);
    EXPECT_FLOAT_EQ(lines[i]->y2, rules[i].y2 + v);
  }
  ASSERT_EQ(prints.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "text " << i + 1 << " " << texts[i].what);
    EXPECT_FLOAT_EQ(prints[i]->x, texts[i].x + h);
    EXPECT_FLOAT_EQ(prints[i]->y, texts[i].y + v);
    EXPECT_DOUBLE_EQ(prints[i]->fontSize, texts[i].size == 0 ? 18 : texts[i].size);
    EXPECT_EQ(prints[i]->text, valueOf(QString::fromUtf8(texts[i].what)));
  }
}

struct Offsets {
  double h, v;
};
// No offset, whole and fractional ones, and both signs on each axis. With {570, -285} the company
// name moves from (3990, 1026) to (4560, 741).
const Offsets kOffsets[] = {{0, 0}, {570, -285}, {28.5, 62.7}, {-142.5, 1140}};

TEST(DeliveryPages, FormatTwoStandsWhereItsLayoutSays) {
  const std::vector<Rule> rules(std::begin(kFormatTwoRules), std::end(kFormatTwoRules));
  const std::vector<Item> texts = expectedTexts(kFormatTwoHead, std::size(kFormatTwoHead), 4275,
                                                kFormatTwoFoot, std::size(kFormatTwoFoot), 0);
  // 17 head texts, 5 * 7 line texts and 9 foot texts.
  ASSERT_EQ(texts.size(), 61u);
  for (Offsets o : kOffsets) {
    SCOPED_TRACE(testing::Message() << "offsets " << o.h << ", " << o.v);
    expectPage(notes::formatTwoPage(), rules, texts, o.h, o.v);
  }
}

TEST(DeliveryPages, TheCompactStockOutPageStandsWhereItsLayoutSays) {
  std::vector<Rule> rules;
  // The compact table is the same one raised by 1710, with x unchanged.
  for (Rule r : kFormatTwoRules) rules.push_back({r.x1, r.y1 - 1710, r.x2, r.y2 - 1710});
  EXPECT_FLOAT_EQ(rules.front().y1, 2109);  // the table's top-left corner at (399, 2109)
  // The company name and the title keep their height, and the two gs4 boxes are absent. From "№："
  // on everything is 1710 higher, as 3135 - 1710 = 1425, which puts the number on the title's row.
  const Item head[] = {
      {3990, 1026, 0, "Text25"},        {3705, 1425, 14, "\"出       库       单\""},
      {8550, 1425, 12, "\"№：\""},      {9291, 1425, 12, "Text42"},
      {456, 1767, 12, "\"客   户：\""}, {1767, 1767, 12, "Text3"},
      {8550, 1767, 12, "\"日期：\""},   {9291, 1767, 12, "Text32"},
      {912, 2166, 12, "\"货 号\""},     {3078, 2166, 12, "\"品 名 规 格\""},
      {5244, 2166, 12, "\"单 位\""},    {6099, 2166, 12, "\"数 量\""},
      {6954, 2166, 12, "\"单 价\""},    {8094, 2166, 12, "\"金 额\""},
      {9405, 2166, 12, "\"备 注\""}};
  const std::vector<Item> texts =
      expectedTexts(head, std::size(head), 2565, kFormatTwoFoot, std::size(kFormatTwoFoot), -1710);
  // Two fewer than format two: 15 + 35 + 9.
  ASSERT_EQ(texts.size(), 59u);
  EXPECT_FLOAT_EQ(texts.back().y, 5586);
  for (Offsets o : kOffsets) {
    SCOPED_TRACE(testing::Message() << "offsets " << o.h << ", " << o.v);
    expectPage(notes::compactStockOutPage(), rules, texts, o.h, o.v);
  }
}

}  // namespace
