#include <gtest/gtest.h>

#include "notes/note_lines.h"
#include "notes/stockin/stockin_lines.h"

namespace {

using notes::NoteLine;

NoteLine withQuantity(const QString& qty, const QString& hh = "A1") {
  NoteLine l;
  l.hh = hh;
  l.qty = qty;
  return l;
}

TEST(NoteLines, AmountIsQuantityTimesPriceAsTheBoxesStand) {
  EXPECT_EQ(notes::lineAmount("3", "1.333"), "3.999");
  EXPECT_EQ(notes::lineAmount("2", "0.1"), "0.2");
  EXPECT_EQ(notes::lineAmount("-2", "5"), "-10");
  EXPECT_EQ(notes::lineAmount("7", ""), "0");
  EXPECT_EQ(notes::lineAmount("2件", "4.5"), "9");
  EXPECT_EQ(notes::lineAmount("", ""), "");
  // A product beyond a double shows nothing rather than an infinity's text.
  EXPECT_EQ(notes::lineAmount("1e200", "1e200"), "");
  EXPECT_EQ(notes::lineAmount("1e309", "0"), "");
}

TEST(NoteLines, TotalIsTheSumOfEveryLine) {
  EXPECT_EQ(notes::noteTotal({"0.1", "0.2", "", "", ""}), "0.3");
  EXPECT_EQ(notes::noteTotal({"", "", "", "", "7"}), "7");  // a line below a gap counts too
  EXPECT_EQ(notes::noteTotal({"-10", "15", "", "", ""}), "5");
  EXPECT_EQ(notes::noteTotal({"", "", "", "", ""}), "");
  EXPECT_EQ(notes::noteTotal({"1.7e308", "1.7e308", "", "", ""}), "");
}

TEST(NoteLines, TheNoteTakesLinesUntilAQuantityReadsZero) {
  const struct {
    std::vector<const char*> quantities;
    int taken;
  } cases[] = {
      {{"5", "", "", "", ""}, 1},     {{"", "", "", "", ""}, 1},     {{"0", "3", "", "", ""}, 2},
      {{"1", "2", "3", "4", "5"}, 5}, {{"1", "2", "x", "4", ""}, 2}, {{"1", "-2", "0", "", ""}, 2},
  };
  for (const auto& c : cases) {
    std::vector<NoteLine> lines;
    for (const char* q : c.quantities) lines.push_back(withQuantity(QString::fromUtf8(q)));
    EXPECT_EQ(notes::takenLineCount(lines), c.taken) << c.quantities[1] << c.quantities[2];
  }
}

TEST(NoteLines, AFilledLineTheNoteWouldNotTakeIsFound) {
  std::vector<NoteLine> lines(5);
  lines[0] = withQuantity("1");
  EXPECT_FALSE(notes::findStrayLine(lines));
  lines[2] = withQuantity("4");  // line 3 filled after an empty line 2
  notes::StrayLine stray = notes::findStrayLine(lines);
  EXPECT_EQ(stray.line, 3);
  EXPECT_EQ(stray.gap, 2);
  EXPECT_TRUE(notes::strayLineMessage(stray).contains("第3行"));
  EXPECT_TRUE(notes::strayLineMessage(stray).contains("第2行"));

  lines[2] = NoteLine{};
  lines[1].hh = "B7";  // line 2 has an item but no quantity
  stray = notes::findStrayLine(lines);
  EXPECT_EQ(stray.line, 2);
  EXPECT_EQ(stray.gap, 2);

  lines[1] = NoteLine{};
  lines[1].amount = "0";  // a computed amount alone is no content
  lines[1].remark = "  ";
  EXPECT_FALSE(notes::findStrayLine(lines));

  lines[3].amount = "100";  // typed into line 4's amount: it would count in the total unsaved
  stray = notes::findStrayLine(lines);
  EXPECT_EQ(stray.line, 4);
  EXPECT_EQ(stray.gap, 2);
}

TEST(NoteLines, ALineIsSavedWithTheProductItShows) {
  NoteLine picked;
  picked.nameAndSpecification = "螺丝M6";
  picked.hiddenName = "螺丝";
  picked.hiddenSpecification = "M6";
  EXPECT_EQ(picked.savedName(), "螺丝");
  EXPECT_EQ(picked.savedSpecification(), "M6");

  NoteLine retyped = picked;
  retyped.nameAndSpecification = "垫片";  // typed over after the pick
  EXPECT_EQ(retyped.savedName(), "垫片");
  EXPECT_EQ(retyped.savedSpecification(), "");

  NoteLine byHand;
  byHand.nameAndSpecification = "手写品名";
  EXPECT_EQ(byHand.savedName(), "手写品名");
  EXPECT_EQ(byHand.savedSpecification(), "");
}

}  // namespace

namespace {

// A gap line taken by its unit price is refused for its missing unit price, not a quantity.
TEST(NoteLines, TheStrayLineMessageNamesWhatDecidesTheGapLine) {
  const std::vector<notes::LineBoxes> lines = notes::halfPageLines();
  const struct {
    int gap;
    const char* lacks;
  } cases[] = {{2, "数量"}, {6, "单价"}, {10, "单价"}};
  for (const auto& c : cases) {
    const QString caption = notes::decidingCaption(lines[size_t(c.gap - 1)]);
    EXPECT_EQ(caption, QString::fromUtf8(c.lacks));
    const QString message = notes::strayLineMessage({c.gap + 1, c.gap}, caption);
    EXPECT_TRUE(message.contains(QStringLiteral("没有%1").arg(caption))) << message.toStdString();
    EXPECT_EQ(message.contains(QStringLiteral("数量")), c.gap < 6) << message.toStdString();
  }
}

}  // namespace
