// The delivery note on pre-printed stationery: its page on the recording printer against the
// stationery's table of 42 items, at the bases with no settings and with a mixed set of negative
// and fractional offsets, with and without the note number.
#include <gtest/gtest.h>

#include "notes/preprinted/preprinted_page.h"
#include "notes/preprinted/preprinted_settings.h"
#include "platform/print/printer.h"

namespace {

// The stationery's items in print order: the box printed, its bases and its offset keys (the
// whole-print pair text57/text58 comes on top of every one).
struct Item {
  const char* box;
  double x;
  const char* xKey;
  double y;
  const char* yKey;
};
const Item kItems[] = {
    {"Text42", 9291, "text59", 1368, "text60"},  {"Text3", 1767, "text61", 1767, "text62"},
    {"Text32", 9291, "text63", 1767, "text64"},  {"Text6", 456, "text65", 2565, "text66"},
    {"Text8", 2109, "text92", 2565, "text66"},   {"Text67", 5244, "text93", 2565, "text66"},
    {"Text9", 5985, "text94", 2565, "text66"},   {"Text10", 6840, "text95", 2565, "text66"},
    {"Text11", 7980, "text96", 2565, "text66"},  {"Text12", 9120, "text97", 2565, "text66"},
    {"Text14", 456, "text65", 2964, "text68"},   {"Text15", 2109, "text92", 2964, "text68"},
    {"Text100", 5244, "text93", 2964, "text68"}, {"Text16", 5985, "text94", 2964, "text68"},
    {"Text17", 6840, "text95", 2964, "text68"},  {"Text18", 7980, "text96", 2964, "text68"},
    {"Text19", 9120, "text97", 2964, "text68"},  {"Text21", 456, "text65", 3363, "text69"},
    {"Text22", 2109, "text92", 3363, "text69"},  {"Text101", 5244, "text93", 3363, "text69"},
    {"Text23", 5985, "text94", 3363, "text69"},  {"Text24", 6840, "text95", 3363, "text69"},
    {"Text26", 7980, "text96", 3363, "text69"},  {"Text27", 9120, "text97", 3363, "text69"},
    {"Text31", 456, "text65", 3762, "text73"},   {"Text70", 2109, "text92", 3762, "text73"},
    {"Text102", 5244, "text93", 3762, "text73"}, {"Text71", 6099, "text94", 3762, "text73"},
    {"Text72", 6840, "text95", 3762, "text73"},  {"Text75", 7980, "text96", 3762, "text73"},
    {"Text76", 9120, "text97", 3762, "text73"},  {"Text78", 456, "text65", 4161, "text77"},
    {"Text79", 2109, "text92", 4161, "text77"},  {"Text104", 5244, "text93", 4161, "text77"},
    {"Text80", 6099, "text94", 4161, "text77"},  {"Text81", 6840, "text95", 4161, "text77"},
    {"Text82", 7980, "text96", 4161, "text77"},  {"Text83", 9120, "text97", 4161, "text77"},
    {"Text98", 1539, "text84", 4560, "text85"},  {"Text99", 8550, "text86", 4560, "text87"},
    {"Text36", 1140, "text88", 4959, "text89"},  {"Text103", 9633, "text90", 5358, "text91"}};

const char* kLines[5][7] = {
    {"Text6", "Text8", "Text67", "Text9", "Text10", "Text11", "Text12"},
    {"Text14", "Text15", "Text100", "Text16", "Text17", "Text18", "Text19"},
    {"Text21", "Text22", "Text101", "Text23", "Text24", "Text26", "Text27"},
    {"Text31", "Text70", "Text102", "Text71", "Text72", "Text75", "Text76"},
    {"Text78", "Text79", "Text104", "Text80", "Text81", "Text82", "Text83"}};

QString marker(const char* box) { return "<" + QString::fromLatin1(box) + ">"; }

// A note whose every value names the box that holds it.
notes::Note markerNote() {
  notes::Note note;
  notes::NoteHeader& h = note.header;
  h.systemNumber = h.number = marker("Text42");
  h.customer = marker("Text3");
  h.date = marker("Text32");
  h.capitals = marker("Text98");
  h.total = marker("Text99");
  h.remark = marker("Text36");
  h.maker = marker("Text103");
  h.company = marker("Text25");  // shown on the form, never printed
  for (const auto& boxes : kLines) {
    notes::NoteLine l;
    l.hh = marker(boxes[0]);
    l.nameAndSpecification = marker(boxes[1]);
    l.unit = marker(boxes[2]);
    l.qty = marker(boxes[3]);
    l.price = marker(boxes[4]);
    l.amount = marker(boxes[5]);
    l.remark = marker(boxes[6]);
    note.lines.push_back(l);
  }
  return note;
}

std::vector<print::PrintOp> drawn(const notes::PrintSettings& settings, bool withNumber) {
  print::RecordingPrinter printer;
  notes::drawPage(printer, notes::preprintedPage(), markerNote(), settings, 0, withNumber);
  return printer.ops;
}

TEST(PreprintedPage, EveryItemStandsAtItsBasePlusTheWholePrintAndItsOwnOffsets) {
  // No settings at all: the bases. A mixed set: each of the 28 keys its own offset, as the
  // settings tab stores millimetres (× 57), negative and fractional among them.
  notes::PrintSettings unset("tjyxtd.ini", "", notes::preprintedSettingKeys());
  notes::PrintSettings mixed = unset;
  QHash<QString, double> twips;
  const QStringList& keys = notes::preprintedOffsetKeys();
  ASSERT_EQ(keys.size(), 28);
  for (int i = 0; i < keys.size(); ++i) {
    const double mm = (i % 2 ? -1 : 1) * (0.5 + 0.25 * i);  // 0.5, -0.75, 1, -1.25, …
    mixed.setRaw(keys[i], notes::PrintSettings::twipsFromMillimetres(QString::number(mm)));
    twips.insert(keys[i], mm * 57);
  }
  EXPECT_EQ(mixed.raw("text58"), "-42.75");
  const struct {
    const char* what;
    const notes::PrintSettings& settings;
  } cases[] = {{"all unset", unset}, {"mixed", mixed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool isMixed = &c.settings == &mixed;
    auto offset = [&](const char* key) { return isMixed ? twips.value(key) : 0.0; };
    const std::vector<print::PrintOp> ops = drawn(c.settings, true);
    ASSERT_EQ(ops.size(), std::size(kItems));
    for (size_t i = 0; i < std::size(kItems); ++i) {
      const Item& it = kItems[i];
      SCOPED_TRACE(testing::Message() << "item " << i + 1 << " " << it.box);
      EXPECT_EQ(ops[i].kind, print::PrintOp::Text);
      EXPECT_EQ(ops[i].text, marker(it.box));
      EXPECT_FLOAT_EQ(ops[i].x, it.x + offset("text57") + offset(it.xKey));
      EXPECT_FLOAT_EQ(ops[i].y, it.y + offset("text58") + offset(it.yKey));
      EXPECT_DOUBLE_EQ(ops[i].fontSize, 12);
      EXPECT_FALSE(ops[i].bold);
    }

    // Without the number: the same page lacking exactly item 1.
    const std::vector<print::PrintOp> without = drawn(c.settings, false);
    ASSERT_EQ(without.size(), ops.size() - 1);
    for (size_t i = 0; i < without.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "item " << i + 2);
      EXPECT_EQ(without[i].text, ops[i + 1].text);
      EXPECT_DOUBLE_EQ(without[i].x, ops[i + 1].x);
      EXPECT_DOUBLE_EQ(without[i].y, ops[i + 1].y);
      EXPECT_DOUBLE_EQ(without[i].fontSize, ops[i + 1].fontSize);
    }
  }
}

}  // namespace
