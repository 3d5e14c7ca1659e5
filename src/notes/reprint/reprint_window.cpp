#include "notes/reprint/reprint_window.h"

#include <algorithm>

namespace notes {

using ui::Control;
using ui::ControlRow;
using ui::Kind;

namespace {
const QString kSong = QStringLiteral("宋体");
}  // namespace

ControlRow reprintLabel(const QString& name, const QString& caption, int left, int top,
                        int width, int height, double size) {
  ControlRow row(Kind::Label, name, caption, left, top, width, height);
  if (size > 0) row.withFont({kSong, size});
  row.background = QStringLiteral("palette(button)");
  return row;
}

ControlRow reprintBox(const QString& name, int left, int top, int width, double size,
                      int alignment) {
  ControlRow row(Kind::TextBox, name, QString(), left, top, width, 375);
  if (size > 0) row.withFont({kSong, size});
  row.alignment = alignment;
  return row;
}

std::vector<Control> reprintHeadings(const std::array<int, 7>& lefts, int top) {
  const struct {
    const char* name;
    const char* caption;
    int width, height;
  } heads[] = {{"Label18", "货号", 735, 375}, {"Label38", "品 名 规 格", 1215, 375},
               {"Label9", "单位", 615, 255},  {"Label39", "数量", 615, 375},
               {"Label40", "单价", 495, 255}, {"Label41", "金额", 495, 375},
               {"Label7", "备   注", 735, 255}};
  std::vector<Control> c;
  for (size_t k = 0; k < lefts.size(); ++k) {
    const auto& h = heads[k];
    c.push_back(reprintLabel(h.name, QString::fromUtf8(h.caption), lefts[k], top, h.width, h.height,
                         10.5));
  }
  return c;
}

std::vector<Control> reprintRows(const std::vector<LineBoxes>& lines, int left, int top) {
  const struct {
    int left, width, alignment;
  } columns[] = {{0, 1575, Qt::AlignCenter},    {1560, 2295, Qt::AlignCenter},
                 {3840, 735, 0},                {4560, 975, Qt::AlignCenter},
                 {5520, 975, Qt::AlignCenter},  {6480, 1095, Qt::AlignCenter},
                 {7560, 1455, 0}};
  std::vector<Control> c;
  for (size_t r = 0; r < lines.size(); ++r) {
    const QStringList boxes = lines[r].visible();
    for (int k = 0; k < boxes.size(); ++k) {
      c.push_back(reprintBox(boxes[k], left + columns[k].left, top + 360 * int(r), columns[k].width,
                         10.5, columns[k].alignment));
    }
  }
  return c;
}

int reprintWindowGrowth(const std::vector<LineBoxes>& lines) {
  return 360 * (int(lines.size()) - 5);
}

int reprintWindowHeight(const std::vector<LineBoxes>& lines) {
  return 8490 + reprintWindowGrowth(lines);
}

ReprintHandles reprintWindowHandles() {
  return {QStringLiteral("Text29"), QStringLiteral("Command8"), QStringLiteral("Command14"),
          QStringLiteral("Command7"), QStringLiteral("DataGrid1"), {1200, 1455, 2250}};
}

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
  for (auto [name, x] :
       {std::pair{"Line4", 1800}, {"Line5", 4080}, {"Line6", 4800}, {"Line7", 5760}}) {
    c.push_back(ui::rule(QString::fromLatin1(name), x, 4440, x, 3960).colored(black));
  }
  c.push_back(ui::rule("Line8", 6720, 4440, 6720, 3960).colored(black));
  c.push_back(ui::rule("Line9", 7800, 4440, 7800, 3960).colored(black));
  c.push_back(ui::rule("Line3", 960, 6600 + g, 240, 6600 + g).colored(black));
  c.push_back(ui::rule("Line2", 960, 6960 + g, 240, 6960 + g).colored(black));

  c.push_back(reprintLabel("Label5", w.title, 240, 360, w.titleWidth, 375, 0)
                  .withFont({kSong, 15.75, true})
                  .colored(blue));
  c.push_back(reprintLabel("Label30", w.prompt, w.promptLeft, w.promptTop, 1695, 255, 0)
                  .withFont({kSong, 9, true}));
  c.push_back(reprintLabel("Label37", w.viewTitle, 2880, 3120, 3975, 375, 15));
  c.push_back(reprintLabel("Label4", "编号", 7200, 3120, 495, 255, 10.5));
  c.push_back(reprintLabel("Label17", "客  户:", 480, 3480, 735, 255, 10.5));
  c.push_back(reprintLabel("Label3", "日期", 7200, 3600, 495, 255, 10.5));
  for (const Control& head : reprintHeadings({600, 2160, 4320, 4920, 6000, 6960, 8040}, 4080)) {
    c.push_back(head);
  }
  // The captions of the capitals and the total stand on their boxes' row, clear of the remark
  // row below and of the total box beside.
  c.push_back(reprintLabel("Label1", "金额大写", 360, 6255 + g, 975, 255, 10.5));
  ControlRow totalLabel = reprintLabel("Label49", "合计：", 5760, 6255 + g, 720, 255, 10.5);
  totalLabel.alignment = Qt::AlignHCenter | Qt::AlignTop;
  c.push_back(totalLabel);
  c.push_back(reprintLabel("Label2", "备注", 360, 6675 + g, 615, 255, 10.5));
  c.push_back(reprintLabel("Label46", "客户签名、盖章", 360, 7200 + g, 2055, 375, 0));
  c.push_back(reprintLabel("Label45", "制单人签名、盖章：", w.makerLabelLeft, 7320 + g, 1695, 255, 0));

  c.push_back(reprintBox("Text29", w.numberLeft, w.numberTop, 1335, 10.5));
  c.push_back(ControlRow(Kind::Button, "Command8", "查找(&F)", w.findLeft, 720, 1335, 495)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 1320, 5055, 1215)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, "Command14", "打印(&P)", 9960, 3600, 975, 615)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, "Command7", "退出(&X)", 9960, 5160, 975, 615)
                  .withFont({kSong, 10.5}));

  ControlRow company = reprintBox(b.company, 2880, 2640, 3930, 10.5, Qt::AlignCenter);
  company.readOnly = true;
  c.push_back(company);
  c.push_back(reprintBox(b.number, 7800, 3000, 855, 0));
  ControlRow customer = reprintBox(b.customer, 1200, 3480, 2970, 11.25);
  customer.readOnly = true;
  customer.background = QStringLiteral("#ffffff");
  c.push_back(customer);
  c.push_back(reprintBox(b.date, 7800, 3480, 1335, 0));

  for (const Control& box : reprintRows(lines, 240, 4440)) c.push_back(box);
  c.push_back(reprintBox(b.capitals, 1440, 6240 + g, 4095, 10.5));
  c.push_back(reprintBox(b.total, 6480, 6240 + g, 1095, 10.5, Qt::AlignCenter));
  c.push_back(reprintBox(b.remark, 960, 6600 + g, 8295, 10.5));
  c.push_back(reprintBox(b.maker, 7920, 7200 + g, 1215, 0));
  return c;
}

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

QStringList reprintUnitBoxes(const std::vector<LineBoxes>& lines, bool fromTop) {
  QStringList boxes;
  for (const LineBoxes& line : lines) boxes << line.unit;
  if (!fromTop) std::reverse(boxes.begin(), boxes.end());
  return boxes;
}


}  // namespace notes
