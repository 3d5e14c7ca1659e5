#include "notes/reprint/stock_reprints.h"

#include <algorithm>
#include <cstdlib>

#include "notes/compact_page.h"
#include "platform/db/database.h"

namespace notes {
namespace {

using ui::Control;
using ui::ControlRow;
using ui::Kind;

const QString kSong = QStringLiteral("宋体");

// What the stock-in window does differently from the stock-out window.
struct Window {
  QString title;  // Label5
  int titleWidth;
  QString prompt;  // Label30
  int promptLeft, promptTop;
  int numberLeft, numberTop;  // Text29
  int findLeft;               // Command8
  QString viewTitle;          // Label37
  int makerLabelLeft;         // Label45
};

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

std::vector<Control> windowControls(const Window& w) {
  std::vector<Control> c;
  const QString blue = QStringLiteral("#0000ff");
  // The ruled frame of the note view; rules without a colour of their own take the window's text
  // colour. The left and right edges stand just outside the boxes whose borders meet them, so that
  // no rule runs under a box.
  const QString black = QStringLiteral("#000000");
  c.push_back(ui::rule("Line45", 240, 2520, 9240, 2520).colored(black));
  c.push_back(ui::rule("Line1", 225, 2520, 225, 6960).colored(black));
  c.push_back(ui::rule("Line46", 9255, 6960, 9255, 2520, 2).colored(blue));
  c.push_back(ui::rule("Line44", 240, 3960, 9240, 3960, 2).colored(blue));
  for (auto [name, x] :
       {std::pair{"Line4", 1800}, {"Line5", 4080}, {"Line6", 4800}, {"Line7", 5760}}) {
    c.push_back(ui::rule(QString::fromLatin1(name), x, 4440, x, 3960).colored(black));
  }
  c.push_back(ui::rule("Line8", 6720, 4440, 6720, 3960).colored(black));
  c.push_back(ui::rule("Line9", 7800, 4440, 7800, 3960).colored(black));
  c.push_back(ui::rule("Line3", 960, 6600, 240, 6600).colored(black));
  c.push_back(ui::rule("Line2", 960, 6960, 240, 6960).colored(black));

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
  c.push_back(labelRow("Label1", "金额大写", 360, 6360, 975, 255, 10.5));
  ControlRow totalLabel = labelRow("Label49", "合计：", 5760, 6360, 975, 255, 10.5);
  totalLabel.alignment = Qt::AlignHCenter | Qt::AlignTop;
  c.push_back(totalLabel);
  c.push_back(labelRow("Label2", "备注", 360, 6675, 615, 255, 10.5));
  c.push_back(labelRow("Label46", "客户签名、盖章", 360, 7200, 2055, 375, 0));
  c.push_back(labelRow("Label45", "制单人签名、盖章：", w.makerLabelLeft, 7320, 1695, 255, 0));

  c.push_back(boxRow("Text29", w.numberLeft, w.numberTop, 1335, 10.5));
  c.push_back(ControlRow(Kind::Button, "Command8", "查找(&F)", w.findLeft, 720, 1335, 495)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 1320, 5055, 1215)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, "Command14", "打印(&P)", 9960, 3600, 975, 615)
                  .withFont({kSong, 10.5}));
  c.push_back(ControlRow(Kind::Button, "Command7", "退出(&X)", 9960, 5160, 975, 615)
                  .withFont({kSong, 10.5}));

  ControlRow company = boxRow("Text25", 2880, 2640, 3930, 10.5, Qt::AlignCenter);
  company.readOnly = true;
  c.push_back(company);
  c.push_back(boxRow("Text49", 7800, 3000, 855, 0));
  ControlRow customer = boxRow("Text3", 1200, 3480, 2970, 11.25);
  customer.readOnly = true;
  customer.background = QStringLiteral("#ffffff");
  c.push_back(customer);
  c.push_back(boxRow("Text32", 7800, 3480, 1335, 0));

  // Five rows of seven boxes; neighbours overlap by 15 twips, so their borders rule the rows.
  const struct {
    int left, width, alignment;
  } columns[] = {{240, 1575, Qt::AlignCenter},
                 {1800, 2295, Qt::AlignCenter},
                 {4080, 735, 0},
                 {4800, 975, Qt::AlignCenter},
                 {5760, 975, Qt::AlignCenter},
                 {6720, 1095, Qt::AlignCenter},
                 {7800, 1455, 0}};
  const std::vector<LineBoxes> lines = noteViewLines();
  for (size_t r = 0; r < lines.size(); ++r) {
    const QStringList boxes = lines[r].visible();
    for (int k = 0; k < boxes.size(); ++k) {
      c.push_back(boxRow(boxes[k], columns[k].left, 4440 + 360 * int(r), columns[k].width, 10.5,
                         columns[k].alignment));
    }
  }
  c.push_back(boxRow("Text98", 1440, 6240, 4095, 10.5));
  c.push_back(boxRow("Text99", 6480, 6240, 1095, 10.5, Qt::AlignCenter));
  c.push_back(boxRow("Text36", 960, 6600, 8295, 10.5));
  c.push_back(boxRow("Text103", 7920, 7200, 1215, 0));
  return c;
}

// The row boxes in Tab order: by rows from the top left (or from the bottom right), the unit
// column left out; and the unit column from the top (or the bottom).
QStringList rowBoxes(bool fromTop) {
  QStringList boxes;
  for (const LineBoxes& line : noteViewLines()) {
    for (const QString& box : line.visible()) {
      if (box != line.unit) boxes << box;
    }
  }
  if (!fromTop) std::reverse(boxes.begin(), boxes.end());
  return boxes;
}

QStringList unitBoxes(bool fromTop) {
  QStringList boxes;
  for (const LineBoxes& line : noteViewLines()) boxes << line.unit;
  if (!fromTop) std::reverse(boxes.begin(), boxes.end());
  return boxes;
}

ReprintKind common() {
  ReprintKind k;
  k.dbFile = QString::fromLatin1(db::kMainDb);
  k.boxes = reprintBoxes();
  k.declinedPrintFocus = k.find;
  return k;
}

}  // namespace

ReprintKind Ckdcd::configuration() {
  ReprintKind k = common();
  k.formName = QStringLiteral("ckdcd");
  k.caption = QStringLiteral("出库单重打");
  k.controls = windowControls({k.caption, 1935, QStringLiteral("请输入出库单单号"), 600, 960, 2400,
                               840, 3720, QStringLiteral("出          库         单"), 6120});
  k.whiteBackground = true;
  k.tabOrder =
      QStringList{"Text32", "Text49", "Command7", "Text36", "Text103", "Text99", "Text98"} +
      rowBoxes(false) + QStringList{"Text3", "Text25", "Text29", "Command8"} + unitBoxes(true) +
      QStringList{"Command14", "DataGrid1"};
  k.firstFocus = QStringLiteral("Text32");
  k.lineTable = QStringLiteral("ckb");
  k.emptyNumberMessage = QStringLiteral("请输入出库单单号！");
  k.notFoundQuestion = QStringLiteral("没有查询到您所要的出库单，是否重新查询？");
  k.confirmTitle = QStringLiteral("出库单重打");
  k.page = compactPage(kStockOutTitle, NoteField::Number);
  k.jobName = k.caption;
  return k;
}

ReprintKind Rkdcd::configuration() {
  ReprintKind k = common();
  k.formName = QStringLiteral("rkdcd");
  k.caption = QStringLiteral("入库单重打");
  k.controls = windowControls({k.caption, 2415, QStringLiteral("请输入入库单单号"), 480, 840, 2280,
                               720, 3600, QStringLiteral("入          库         单"), 6000});
  k.minMaxButtons = false;
  k.tabOrder = QStringList{"Command14"} + unitBoxes(false) +
               QStringList{"Command8", "Text29", "Text25", "Text3"} + rowBoxes(true) +
               QStringList{"Text98",   "Text99",    "Text103", "Text36",
                           "Command7", "DataGrid1", "Text49",  "Text32"};
  k.firstFocus = QStringLiteral("Command14");
  k.lineTable = QStringLiteral("rkb");
  k.emptyNumberMessage = QStringLiteral("请输入库单单号！");
  k.notFoundQuestion = QStringLiteral("没有查询到您所要的入库单，是否重新查询？");
  k.confirmTitle = QStringLiteral("松石账房");
  k.page = compactPage(kStockInReprintTitle, NoteField::Number);
  k.jobName = k.caption;
  return k;
}

Ckdcd::Ckdcd() : ReprintForm(configuration()) {}
Rkdcd::Rkdcd() : ReprintForm(configuration()) {}

LEDGER_REGISTER_FORM(Ckdcd, "ckdcd");
LEDGER_REGISTER_FORM(Rkdcd, "rkdcd");

}  // namespace notes
