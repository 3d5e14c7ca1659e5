#include "notes/reprint/reprint_window.h"

#include <algorithm>

namespace notes {
namespace {

using ui::Control;
using ui::ControlRow;
using ui::Kind;

const QString kSong = QStringLiteral("宋体");

// Labels are opaque in the button face, also on the white window.
ControlRow labelRow(const QString& name, const QString& caption, int left, int top, int width,
                    int height, double size) {
  ControlRow row(Kind::Label, name, caption, left, top, width, height);
  if (size > 0) row.withFont({kSong, size});
  row.background = QStringLiteral("palette(button)");
  return row;
}

ControlRow boxRow(const QString& name, int left, int top, int width, double size,
                  int alignment = 0) {
  ControlRow row(Kind::TextBox, name, QString(), left, top, width, 375);
  if (size > 0) row.withFont({kSong, size});
  row.alignment = alignment;
  return row;
}

}  // namespace

int reprintWindowGrowth(const std::vector<LineBoxes>& lines) {
  return 360 * (int(lines.size()) - 5);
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
  c.push_back(ui::rule("Line45", 240, 2520, 9240, 2520).colored(black));
  c.push_back(ui::rule("Line1", 225, 2520, 225, 6960 + g).colored(black));
  c.push_back(ui::rule("Line46", 9255, 6960 + g, 9255, 2520, 2).colored(blue));
  c.push_back(ui::rule("Line44", 240, 3960, 9240, 3960, 2).colored(blue));
  for (auto [name, x] :
       {std::pair{"Line4", 1800}, {"Line5", 4080}, {"Line6", 4800}, {"Line7", 5760}}) {
    c.push_back(ui::rule(QString::fromLatin1(name), x, 4440, x, 3960).colored(black));
  }
  c.push_back(ui::rule("Line8", 6720, 4440, 6720, 3960).colored(black));
  c.push_back(ui::rule("Line9", 7800, 4440, 7800, 3960).colored(black));
  c.push_back(ui::rule("Line3", 960, 6600 + g, 240, 6600 + g).colored(black));
  c.push_back(ui::rule("Line2", 960, 6960 + g, 240, 6960 + g).colored(black));

  c.push_back(labelRow("Label5", w.title, 240, 360, w.titleWidth, 375, 0)
                  .withFont({kSong, 15.75, true})
                  .colored(blue));
  c.push_back(labelRow("Label30", w.prompt, w.promptLeft, w.promptTop, 1695, 255, 0)
                  .withFont({kSong, 9, true}));
  c.push_back(labelRow("Label37", w.viewTitle, 2880, 3120, 3975, 375, 15));
  c.push_back(labelRow("Label4", "编号", 7200, 3120, 495, 255, 10.5));
  c.push_back(labelRow("Label17", "客  户:", 480, 3480, 735, 255, 10.5));
  c.push_back(labelRow("Label3", "日期", 7200, 3600, 495, 255, 10.5));
  const struct {
    const char* name;
    const char* caption;
    int left, width, height;
  } heads[] = {{"Label18", "货号", 600, 735, 375},   {"Label38", "品 名 规 格", 2160, 1215, 375},
               {"Label9", "单位", 4320, 615, 255},   {"Label39", "数量", 4920, 615, 375},
               {"Label40", "单价", 6000, 495, 255},  {"Label41", "金额", 6960, 495, 375},
               {"Label7", "备   注", 8040, 735, 255}};
  for (const auto& h : heads) {
    c.push_back(
        labelRow(h.name, QString::fromUtf8(h.caption), h.left, 4080, h.width, h.height, 10.5));
  }
  c.push_back(labelRow("Label1", "金额大写", 360, 6360 + g, 975, 255, 10.5));
  ControlRow totalLabel = labelRow("Label49", "合计：", 5760, 6360 + g, 975, 255, 10.5);
  totalLabel.alignment = Qt::AlignHCenter | Qt::AlignTop;
  c.push_back(totalLabel);
  c.push_back(labelRow("Label2", "备注", 360, 6675 + g, 615, 255, 10.5));
  c.push_back(labelRow("Label46", "客户签名、盖章", 360, 7200 + g, 2055, 375, 0));
  c.push_back(labelRow("Label45", "制单人签名、盖章：", w.makerLabelLeft, 7320 + g, 1695, 255, 0));

  c.push_back(boxRow("Text29", w.numberLeft, w.numberTop, 1335, 10.5));
  c.push_back(ControlRow(Kind::Button, "Command8", "查找(&F)", w.findLeft, 720, 1335, 495)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 1320, 5055, 1215)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, "Command14", "打印(&P)", 9960, 3600, 975, 615)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, "Command7", "退出(&X)", 9960, 5160, 975, 615)
                  .withFont({kSong, 10.5}));

  ControlRow company = boxRow(b.company, 2880, 2640, 3930, 10.5, Qt::AlignCenter);
  company.readOnly = true;
  c.push_back(company);
  c.push_back(boxRow(b.number, 7800, 3000, 855, 0));
  ControlRow customer = boxRow(b.customer, 1200, 3480, 2970, 11.25);
  customer.readOnly = true;
  customer.background = QStringLiteral("#ffffff");
  c.push_back(customer);
  c.push_back(boxRow(b.date, 7800, 3480, 1335, 0));

  // A row of seven boxes per line; neighbours overlap by 15 twips, so their borders rule the rows.
  const struct {
    int left, width, alignment;
  } columns[] = {{240, 1575, Qt::AlignCenter},
                 {1800, 2295, Qt::AlignCenter},
                 {4080, 735, 0},
                 {4800, 975, Qt::AlignCenter},
                 {5760, 975, Qt::AlignCenter},
                 {6720, 1095, Qt::AlignCenter},
                 {7800, 1455, 0}};
  for (size_t r = 0; r < lines.size(); ++r) {
    const QStringList boxes = lines[r].visible();
    for (int k = 0; k < boxes.size(); ++k) {
      c.push_back(boxRow(boxes[k], columns[k].left, 4440 + 360 * int(r), columns[k].width, 10.5,
                         columns[k].alignment));
    }
  }
  c.push_back(boxRow(b.capitals, 1440, 6240 + g, 4095, 10.5));
  c.push_back(boxRow(b.total, 6480, 6240 + g, 1095, 10.5, Qt::AlignCenter));
  c.push_back(boxRow(b.remark, 960, 6600 + g, 8295, 10.5));
  c.push_back(boxRow(b.maker, 7920, 7200 + g, 1215, 0));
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
