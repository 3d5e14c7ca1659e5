// The printed pages compared, operation by operation, with the positions their layouts give (base
// positions in twips plus the whole-print offsets): delivery note format two, the compact page
// (as format two's compact print, format one, the stocktaking-loss note, the stock-in note, the
// stocktaking gain note and the reprints print it) and the half page with its two copies, each
// from its own table of absolute positions; and the print routine's variants.
#include <gtest/gtest.h>

#include <QHash>

#include "notes/compact_page.h"
#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/delivery_pages.h"
#include "notes/delivery/stjyx2.h"
#include "notes/half_page.h"
#include "notes/preprinted/preprinted_settings.h"
#include "notes/reprint/stock_reprints.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy2.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"
#include "marker_note.h"
#include "support/print_jobs.h"

namespace {

struct Rule {
  double x1, y1, x2, y2;
};
struct Item {
  double x, y, size;  // size 0: the company-name size
  const char* what;   // a literal in quotes, or a box name
};

const Rule kFormatTwoRules[] = {
    {399, 3819, 10830, 3819}, {399, 4218, 10830, 4218},  {399, 4617, 10830, 4617},
    {399, 5016, 10830, 5016}, {399, 5415, 10830, 5415},  {399, 5814, 10830, 5814},
    {399, 6213, 10830, 6213}, {399, 6612, 10830, 6612},  {399, 7011, 10830, 7011},
    {399, 3819, 399, 7011},   {2052, 3819, 2052, 6213},  {5187, 3819, 5187, 6213},
    {5928, 3819, 5928, 6612}, {6783, 3819, 6783, 6213},  {7923, 3819, 7923, 6213},
    {9063, 3819, 9063, 6213}, {10830, 3819, 10830, 7011}};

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

const double kLineX[7] = {456, 2109, 5244, 5985, 6840, 7980, 9120};

// The expected texts: head, `lineCount` lines 399 twips apart, the foot; `lineY` the first line's
// y, `footShift` added to every y of the foot.
std::vector<Item> expectedTexts(const Item* head, size_t headCount, double lineY, const Item* foot,
                                size_t footCount, double footShift, int lineCount = 5) {
  std::vector<Item> items(head, head + headCount);
  for (int k = 0; k < lineCount; ++k) {
    for (int c = 0; c < 7; ++c) {
      items.push_back({kLineX[c], lineY + 399 * k, 12, note_testing::kLineBoxes[k][c]});
    }
  }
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

// Print settings with these offsets (twips) and the company name at 18 points.
notes::PrintSettings settingsWith(double h, double v) {
  notes::PrintSettings s(notes::noteSettingsSet("tjyx8.ini", "gs4"));
  s.setRaw(notes::setting::kOffsetX, QString::number(h));
  s.setRaw(notes::setting::kOffsetY, QString::number(v));
  s.setRaw(notes::setting::kCompanySize, "18");
  return s;
}

// The page drawn `shift` twips lower than its bases (a lower copy) against the expected bases.
void expectPage(const notes::PageLayout& page, const std::vector<Rule>& rules,
                const std::vector<Item>& texts, double h, double v, double shift = 0) {
  print::RecordingPrinter printer;
  notes::drawPage(printer, page, note_testing::markerNote(), settingsWith(h, v), shift);
  v += shift;
  std::vector<const print::PrintOp*> lines, prints;
  for (const print::PrintOp& op : printer.ops) {
    if (op.kind == print::PrintOp::Line) lines.push_back(&op);
    if (op.kind == print::PrintOp::Text) prints.push_back(&op);
    EXPECT_NE(op.kind, print::PrintOp::EndDoc);
    EXPECT_NE(op.kind, print::PrintOp::NewPage);
  }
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
const Offsets kOffsets[] = {{0, 0}, {570, -285}, {28.5, 62.7}, {-142.5, 1140}, {5.7, -114}};

TEST(DeliveryPages, FormatTwoStandsWhereItsLayoutSays) {
  const std::vector<Rule> rules(std::begin(kFormatTwoRules), std::end(kFormatTwoRules));
  const std::vector<Item> texts = expectedTexts(kFormatTwoHead, std::size(kFormatTwoHead), 4275,
                                                kFormatTwoFoot, std::size(kFormatTwoFoot), 0);
  ASSERT_EQ(texts.size(), 61u);
  for (Offsets o : kOffsets) {
    SCOPED_TRACE(testing::Message() << "offsets " << o.h << ", " << o.v);
    expectPage(notes::formatTwoPage(), rules, texts, o.h, o.v);
  }
}

// The compact page from its own table: the ruled table with its top-left corner at (399, 2109),
// the number on the title's line.
const Rule kCompactRules[] = {
    {399, 2109, 10830, 2109}, {399, 2508, 10830, 2508},  {399, 2907, 10830, 2907},
    {399, 3306, 10830, 3306}, {399, 3705, 10830, 3705},  {399, 4104, 10830, 4104},
    {399, 4503, 10830, 4503}, {399, 4902, 10830, 4902},  {399, 5301, 10830, 5301},
    {399, 2109, 399, 5301},   {2052, 2109, 2052, 4503},  {5187, 2109, 5187, 4503},
    {5928, 2109, 5928, 4902}, {6783, 2109, 6783, 4503},  {7923, 2109, 7923, 4503},
    {9063, 2109, 9063, 4503}, {10830, 2109, 10830, 5301}};

const Item kCompactFoot[] = {{456, 4617, 12, "\"金额大写：\""},
                             {1539, 4617, 12, "Text98"},
                             {7980, 4617, 12, "\"合计：\""},
                             {8550, 4617, 12, "Text99"},
                             {456, 5016, 12, "\"备注：\""},
                             {1140, 5016, 12, "Text36"},
                             {456, 5586, 12, "\"客户签名.盖章：\""},
                             {9633, 5586, 12, "Text103"},
                             {7467, 5586, 12, "\"制单人签名.盖章：\""}};

std::vector<Item> compactTexts(const char* title, const char* number) {
  const Item head[] = {
      {3990, 1026, 0, "Text25"},        {3705, 1425, 14, title},
      {8550, 1425, 12, "\"№：\""},      {9291, 1425, 12, number},
      {456, 1767, 12, "\"客   户：\""}, {1767, 1767, 12, "Text3"},
      {8550, 1767, 12, "\"日期：\""},   {9291, 1767, 12, "Text32"},
      {912, 2166, 12, "\"货 号\""},     {3078, 2166, 12, "\"品 名 规 格\""},
      {5244, 2166, 12, "\"单 位\""},    {6099, 2166, 12, "\"数 量\""},
      {6954, 2166, 12, "\"单 价\""},    {8094, 2166, 12, "\"金 额\""},
      {9405, 2166, 12, "\"备 注\""}};
  return expectedTexts(head, std::size(head), 2565, kCompactFoot, std::size(kCompactFoot), 0);
}

TEST(CompactPage, StandsWhereItsTablesSayWithItsTitleAndNumber) {
  const std::vector<Rule> rules(std::begin(kCompactRules), std::end(kCompactRules));
  const struct {
    const char* what;
    notes::PageLayout page;
    const char* expectedTitle;
    const char* expectedNumber;
  } cases[] = {
      {"format two's compact print", notes::Stjyx2::compactPrint().page,
       "\"出       库       单\"", "Text42"},
      {"format one", notes::Ckddy::configuration().print.page, "\"送       货       单\"",
       "Text42"},
      {"stocktaking loss", notes::Ckpk::configuration().print.page, "\"送       货       单\"",
       "Text42"},
      {"stock-in note", notes::Rkddy2::configuration().print.page, "\"入       库       单\"",
       "Text42"},
      {"stocktaking gain", notes::Ckpy::configuration().print.page, "\"入       库       单\"",
       "Text42"},
      // The reprints: the number shown, the stock-in reprint's own title.
      {"ckdcd", notes::Ckdcd::configuration().page, "\"出       库       单\"", "Text49"},
      {"rkdcd", notes::Rkdcd::configuration().page, "\"入       库       单(重打)\"", "Text49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Item> texts = compactTexts(c.expectedTitle, c.expectedNumber);
    ASSERT_EQ(texts.size(), 59u);
    for (Offsets o : kOffsets) {
      SCOPED_TRACE(testing::Message() << "offsets " << o.h << ", " << o.v);
      expectPage(c.page, rules, texts, o.h, o.v);
    }
  }
}

// The half page from its own tables: 22 rules and 94 texts, the same in the upper copy and, 7980
// twips lower, in the lower copy.
const Rule kHalfPageRules[] = {
    {399, 2109, 10830, 2109},   {399, 2508, 10830, 2508},  {399, 2907, 10830, 2907},
    {399, 3306, 10830, 3306},   {399, 3705, 10830, 3705},  {399, 4104, 10830, 4104},
    {399, 4503, 10830, 4503},   {399, 4902, 10830, 4902},  {399, 5301, 10830, 5301},
    {399, 5700, 10830, 5700},   {399, 6099, 10830, 6099},  {399, 6498, 10830, 6498},
    {399, 6897, 10830, 6897},   {399, 7296, 10830, 7296},  {399, 2109, 399, 7296},
    {2052, 2109, 2052, 6498},   {5187, 2109, 5187, 6498},  {5928, 2109, 5928, 6498},
    {6783, 2109, 6783, 6498},   {7923, 2109, 7923, 6897},  {9063, 2109, 9063, 6498},
    {10830, 2109, 10830, 7296}};

const Item kHalfPageHead[] = {
    {3990, 855, 0, "Text25"},         {3705, 1368, 14, "\"送       货       单\""},
    {8550, 1368, 12, "\"№：\""},      {9291, 1368, 12, "Text42"},
    {456, 1767, 12, "\"客   户：\""}, {1767, 1767, 12, "Text3"},
    {8550, 1767, 12, "\"日期：\""},   {9291, 1767, 12, "Text32"},
    {912, 2166, 12, "\"货 号\""},     {3078, 2166, 12, "\"品 名 规 格\""},
    {5244, 2166, 12, "\"单 位\""},    {6099, 2166, 12, "\"数 量\""},
    {6954, 2166, 12, "\"单 价\""},    {8094, 2166, 12, "\"金 额\""},
    {9405, 2166, 12, "\"备 注\""}};

const Item kHalfPageFoot[] = {{456, 6555, 12, "\"金额大写：\""},
                              {1539, 6555, 12, "Text98"},
                              {7980, 6555, 12, "\"合计：\""},
                              {8550, 6555, 12, "Text99"},
                              {456, 6954, 12, "\"备注：\""},
                              {1140, 6954, 12, "Text36"},
                              {456, 7410, 12, "\"客户签名.盖章：\""},
                              {9633, 7410, 12, "Text103"},
                              {7467, 7410, 12, "\"制单人签名.盖章：\""}};

TEST(HalfPage, BothCopiesStandWhereItsTablesSay) {
  const std::vector<Rule> rules(std::begin(kHalfPageRules), std::end(kHalfPageRules));
  const std::vector<Item> texts = expectedTexts(kHalfPageHead, std::size(kHalfPageHead), 2565,
                                                kHalfPageFoot, std::size(kHalfPageFoot), 0, 10);
  ASSERT_EQ(rules.size(), 22u);
  ASSERT_EQ(texts.size(), 94u);
  EXPECT_EQ(notes::kHalfPageCopyShift, 7980);
  for (double shift : {0.0, notes::kHalfPageCopyShift}) {
    for (Offsets o : kOffsets) {
      SCOPED_TRACE(testing::Message() << "copy shifted " << shift << ", offsets " << o.h << ", "
                                      << o.v);
      expectPage(notes::halfPage(), rules, texts, o.h, o.v, shift);
    }
  }
}

// The print routine: one job per note, ended in every variant.
TEST(PrintNote, VariantsPrintTheCopiesAndEndTheJob) {
  testing_support::PrintJobs jobs;
  notes::PageLayout page;
  page.offsetXKey = notes::setting::kOffsetX;
  page.offsetYKey = notes::setting::kOffsetY;
  page.rules.push_back({100, 200, 300, 200});
  page.texts.push_back(notes::fieldText(10, 20, 12, notes::NoteField::SystemNumber));
  page.texts.push_back(notes::fieldText(30, 40, 12, notes::NoteField::Customer));
  notes::Note note;
  note.header.systemNumber = "17";
  note.header.customer = "青山建材";
  const notes::PrintSettings settings = settingsWith(57, -114);
  QString error;
  // What the end of a print says is answered here, not left up on a screen nobody looks at.
  ui::ScriptedPrompts told;
  ui::setPrompts(&told);
  struct Restore {
    ~Restore() { ui::setPrompts(nullptr); }
  } restore;

  // One copy, ending the document: moved 114 twips up, the number stands above the printable
  // area, and the end of the print says so once.
  ASSERT_TRUE(notes::printNote("单", page, note, settings, notes::singleCopy(), &error));
  ASSERT_EQ(told.messages().size(), 1u);
  EXPECT_TRUE(told.messages()[0].startsWith("打印内容超出了纸张的可打印范围")) << told.messages()[0].toStdString();
  std::vector<print::PrintOp> ops = jobs.last().ops;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[1].text, "17");
  EXPECT_FLOAT_EQ(ops[1].x, 67);
  EXPECT_FLOAT_EQ(ops[1].y, -94);
  EXPECT_EQ(ops[3].kind, print::PrintOp::EndDoc);

  // Two copies without the number, ending with a new page: the lower copy 7980 twips down.
  const notes::PrintVariant variant{
      .withNumber = false, .copyShifts = {0, 7980}, .end = notes::PrintVariant::End::NewPage};
  ASSERT_TRUE(notes::printNote("单", page, note, settings, variant, &error));
  ops = jobs.last().ops;
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(jobs.last().texts(), (std::vector<QString>{"青山建材", "青山建材"}));
  EXPECT_FLOAT_EQ(ops[2].y2, 200 - 114 + 7980);
  EXPECT_FLOAT_EQ(ops[3].y, 40 - 114 + 7980);
  EXPECT_EQ(ops[4].kind, print::PrintOp::NewPage);
  EXPECT_EQ(ops[5].kind, print::PrintOp::EndDoc);

  // A printer that fails says why.
  jobs.failFromNow(true);
  EXPECT_FALSE(notes::printNote("单", page, note, settings, notes::singleCopy(), &error));
  EXPECT_FALSE(error.isEmpty());
}

// Items with offsets of their own and a size from a settings key (the pre-printed note's shape).
TEST(PrintNote, ItemsAddTheirOwnOffsetKeysAndTakeTheirSizeFromAKey) {
  notes::PageLayout page;
  page.offsetXKey = "text57";
  page.offsetYKey = "text58";
  notes::PageText qty = notes::lineText(6099, 3762, 12, 4, notes::LineColumn::Quantity);
  qty.xKey = "text94";
  qty.yKey = "text73";
  page.texts.push_back(qty);
  notes::PageText company = notes::companyText(3990, 1026);
  page.texts.push_back(company);
  notes::Note note;
  note.lines.resize(4);
  note.lines[3].qty = "8";
  notes::PrintSettings settings(notes::preprintedSettingsSet());
  settings.setRaw("text57", "57");
  settings.setRaw("text58", "-114");
  settings.setRaw("text94", "28.5");
  // text73 is not set: its offset counts as 0; gs4's company size is not part of this set.
  print::RecordingPrinter printer;
  notes::drawPage(printer, page, note, settings);
  ASSERT_EQ(printer.ops.size(), 2u);
  EXPECT_EQ(printer.ops[0].text, "8");
  EXPECT_FLOAT_EQ(printer.ops[0].x, 6099 + 57 + 28.5);
  EXPECT_FLOAT_EQ(printer.ops[0].y, 3762 - 114);
  EXPECT_DOUBLE_EQ(printer.ops[1].fontSize, notes::kDefaultCompanySize);
  // A line the note does not have prints empty.
  page.texts[0].line = 5;
  print::RecordingPrinter again;
  notes::drawPage(again, page, note, settings);
  EXPECT_EQ(again.ops[0].text, "");
}

}  // namespace
