/*
 * Builds the control table of a reprint window from the texts and positions in a ReprintWindow,
 * the view lines and the header box names. reprintWindowControls lays everything out in fixed
 * twips; what stands below the rows is shifted by reprintWindowGrowth, and reprintWindowHeight
 * adds the same amount, so window and contents stretch together. The two tab-order helpers flatten
 * view lines into box names, so height, layout and focus order have to be worked out from the same
 * set of lines.
 */
#include "notes/reprint/reprint_window.h"

#include <algorithm>

namespace notes {

using ui::Control;
using ui::ControlRow;
using ui::Kind;

namespace {
using ui::kSong;
}  // namespace

// Takes the table by value, so a caller can move its own in and get it back changed. A label loses
// whatever background it had; other kinds keep theirs, which is why the white customer box can
// pass through here.
std::vector<Control> labelsOnButtonFace(std::vector<Control> table) {
  for (Control& c : table) {
    if (c.kind == Kind::Label) c.background = QStringLiteral("palette(button)");
  }
  return table;
}

// Pairs lefts[k] with heads[k], so both run in column order. The loop counts over lefts and
// indexes heads unchecked: a column more needs an entry in both. The captions are UTF-8 literals
// and have to go through fromUtf8.
std::vector<Control> reprintHeadings(const std::array<int, 7>& lefts, int top) {
  const struct {
    const char* name;
    const char* caption;
    int width, height;
  } heads[] = {{"Label18", "货号", 735, 375}, {"Label38", "品 名 规 格", 1215, 375},
               {"Label9", "单位", 480, 255},  {"Label39", "数量", 615, 375},
               {"Label40", "单价", 495, 255}, {"Label41", "金额", 495, 375},
               {"Label7", "备   注", 735, 255}};
  std::vector<Control> c;
  for (size_t k = 0; k < lefts.size(); ++k) {
    const auto& h = heads[k];
    c.push_back(ui::label(h.name, QString::fromUtf8(h.caption), lefts[k], top, h.width, h.height)
                    .withFont({kSong, 10.5}));
  }
  return c;
}

// Each entry gives the left offset in the row, the width and the alignment. Added to the 240 where
// the rows start, the offsets fall on the frame's column rules: 240 + 1560 = 1800 is Line4, and
// the last column ends at 240 + 7560 + 1455 = 9255, the right edge Line46. A column moved here
// needs its rule and its heading moved in reprintWindowControls too.
const std::array<ViewColumn, 7>& reprintColumns() {
  static const std::array<ViewColumn, 7> columns{{{0, 1575, Qt::AlignCenter},
                                                  {1560, 2295, Qt::AlignCenter},
                                                  {3840, 735, 0},
                                                  {4560, 975, Qt::AlignCenter},
                                                  {5520, 975, Qt::AlignCenter},
                                                  {6480, 1095, Qt::AlignCenter},
                                                  {7560, 1455, 0}}};
  return columns;
}

// Eight lines give 360 * 3 = 1080; three give -720 and pull the foot up. The size becomes an int
// before 5 is taken off, because in size_t fewer than five lines would wrap round to a huge
// number.
int reprintWindowGrowth(const std::vector<LineBoxes>& lines) {
  return 360 * (int(lines.size()) - 5);
}

int reprintWindowHeight(const std::vector<LineBoxes>& lines) {
  return 8490 + reprintWindowGrowth(lines);
}

// The layout takes its control names from here, while the tab orders of the reprint forms spell
// them out as literals, so a rename has to reach both.
ReprintHandles reprintWindowHandles() {
  return {QStringLiteral("Text29"), QStringLiteral("Command8"), QStringLiteral("Command14"),
          QStringLiteral("Command7"), QStringLiteral("DataGrid1"), {1200, 1455, 2250}};
}

// Empties the names in a copy; the caller's lines keep theirs.
std::vector<LineBoxes> viewLines(const std::vector<LineBoxes>& lines) {
  std::vector<LineBoxes> view = lines;
  for (LineBoxes& line : view) {
    line.picker.clear();
    line.hiddenName.clear();
    line.hiddenSpecification.clear();
    line.hiddenInitials.clear();
  }
  return view;
}

std::vector<Control> reprintWindowControls(const ReprintWindow& w,
                                           const std::vector<LineBoxes>& lines,
                                           const HeaderBoxes& b) {
  const int g = reprintWindowGrowth(lines);
  std::vector<Control> c;
  const QString blue = QStringLiteral("#0000ff");
  // The ruled frame of the note view; rules without a colour of their own take the window's text
  // colour. The left and right edges stand just outside the boxes whose borders meet them, so that
  // no rule runs under a box.
  const QString black = QStringLiteral("#000000");
  c.push_back(ui::rule("Line45", 240, 2535, 9240, 2535).colored(black));
  c.push_back(ui::rule("Line1", 225, 2535, 225, 6960 + g).colored(black));
  c.push_back(ui::rule("Line46", 9255, 6960 + g, 9255, 2535, 2).colored(blue));
  c.push_back(ui::rule("Line44", 240, 3960, 9240, 3960, 2).colored(blue));
  // The column rules cross only the heading band, from 3960 to 4440. Below it the borders of the
  // row boxes carry the columns on.
  for (auto [name, x] :
       {std::pair{"Line4", 1800}, {"Line5", 4080}, {"Line6", 4800}, {"Line7", 5760}}) {
    c.push_back(ui::rule(QString::fromLatin1(name), x, 4440, x, 3960).colored(black));
  }
  c.push_back(ui::rule("Line8", 6720, 4440, 6720, 3960).colored(black));
  c.push_back(ui::rule("Line9", 7800, 4440, 7800, 3960).colored(black));
  // These two rules cross only the caption's cell, from 240 to 960. From there the remark box
  // takes over and reaches the right edge: 960 + 8295 = 9255.
  c.push_back(ui::rule("Line3", 960, 6600 + g, 240, 6600 + g).colored(black));
  c.push_back(ui::rule("Line2", 960, 6960 + g, 240, 6960 + g).colored(black));

  c.push_back(ui::label("Label5", w.title, 240, 360, w.titleWidth, 375)
                  .withFont({kSong, 15.75, true})
                  .colored(blue));
  c.push_back(
      ui::label("Label30", w.prompt, w.promptLeft, w.promptTop, 1695).withFont({kSong, 9, true}));
  c.push_back(ui::label("Label37", w.viewTitle, 2880, 3120, 3975, 375).withFont({kSong, 15}));
  c.push_back(ui::label("Label4", "编号", 7200, 3120, 495).withFont({kSong, 10.5}));
  c.push_back(ui::label("Label17", "客  户:", 480, 3480, 735).withFont({kSong, 10.5}));
  c.push_back(ui::label("Label3", "日期", 7200, 3600, 495).withFont({kSong, 10.5}));
  for (const Control& head : reprintHeadings({600, 2160, 4320, 4920, 6000, 6960, 8040}, 4080)) {
    c.push_back(head);
  }
  // The captions of the capitals and the total stand on their boxes' row, clear of the remark
  // row below and of the total box beside.
  c.push_back(ui::label("Label1", "金额大写", 360, 6255 + g, 975).withFont({kSong, 10.5}));
  ControlRow totalLabel =
      ui::label("Label49", "合计：", 5760, 6255 + g, 720).withFont({kSong, 10.5});
  totalLabel.alignment = Qt::AlignHCenter | Qt::AlignTop;
  c.push_back(totalLabel);
  // The remark's caption stands inside its cell of the frame (6600 to 6960), whose rules its
  // background would otherwise hide.
  c.push_back(ui::label("Label2", "备注", 360, 6615 + g, 600).withFont({kSong, 10.5}));
  c.push_back(ui::label("Label46", "客户签名、盖章", 360, 7200 + g, 2055, 375));
  c.push_back(ui::label("Label45", "制单人签名、盖章：", w.makerLabelLeft, 7320 + g, 1695));

  const ReprintHandles h = reprintWindowHandles();
  c.push_back(ui::box(h.numberBox, w.numberLeft, w.numberTop, 1335).withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, h.find, "查找(&F)", w.findLeft, 720, 1335, 495)
                  .withFont({kSong, 10.5}));
  // The grid ends at 1320 + 1215 = 2535, exactly on the frame's top rule, so a taller grid would
  // cover the note view.
  c.push_back(ControlRow(Kind::Grid, h.grid, QString(), 120, 1320, 5055, 1215)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, h.print, "打印(&P)", 9960, 3600, 975, 615)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, h.exit, "退出(&X)", 9960, 5160, 975, 615)
                  .withFont({kSong, 10.5}));

  ControlRow company =
      ui::box(b.company, 2880, 2640, 3930).withFont({kSong, 10.5}).aligned(Qt::AlignCenter);
  company.readOnly = true;
  c.push_back(company);
  c.push_back(ui::box(b.number, 7800, 3000, 855));
  ControlRow customer = ui::box(b.customer, 1200, 3480, 2970).withFont({kSong, 11.25});
  customer.readOnly = true;
  customer.background = QStringLiteral("#ffffff");
  c.push_back(customer);
  c.push_back(ui::box(b.date, 7800, 3480, 1335));

  for (const Control& box : viewRows(lines, reprintColumns(), 240, 4440)) c.push_back(box);
  // The foot starts where the rows end: 6240 + g equals 4440 + 360 * n. With eight lines both come
  // to 7320.
  c.push_back(ui::box(b.capitals, 1440, 6240 + g, 4095).withFont({kSong, 10.5}));
  c.push_back(
      ui::box(b.total, 6480, 6240 + g, 1095).withFont({kSong, 10.5}).aligned(Qt::AlignCenter));
  c.push_back(ui::box(b.remark, 960, 6600 + g, 8295).withFont({kSong, 10.5}));
  c.push_back(ui::box(b.maker, 7920, 7200 + g, 1215));
  return labelsOnButtonFace(std::move(c));
}

// Gathers the boxes line by line in the order visible() gives, then turns the whole list round,
// which reverses the lines and the boxes within each line alike. Lines of a, unit, b and c, unit,
// d give a b c d from the top and d c b a from the bottom.
QStringList reprintRowBoxes(const std::vector<LineBoxes>& lines, bool fromTop) {
  QStringList boxes;
  for (const LineBoxes& line : lines) {
    for (const QString& box : line.visible()) {
      if (box != line.unit) boxes << box;
    }
  }
  if (!fromTop) std::reverse(boxes.begin(), boxes.end());
  return boxes;
}

// Gives one name a line. A tab order needs this list beside reprintRowBoxes, which skips the unit
// boxes.
QStringList reprintUnitBoxes(const std::vector<LineBoxes>& lines, bool fromTop) {
  QStringList boxes;
  for (const LineBoxes& line : lines) boxes << line.unit;
  if (!fromTop) std::reverse(boxes.begin(), boxes.end());
  return boxes;
}


}  // namespace notes
