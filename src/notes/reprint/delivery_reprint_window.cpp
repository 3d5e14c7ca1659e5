/*
 * Builds the description of the delivery reprint window as plain data: its controls, the names of
 * the controls that get handlers, the Enter chains and the Tab order. The one thing kept between
 * calls is the constant side-text table. delivery_reprints.cpp puts the results into a
 * ReprintKind, from which ReprintForm makes the window. The parts are tied together by control
 * names, so a box renamed in deliveryWindowControls() must be renamed in the handles, chains and
 * Tab order too.
 */
#include "notes/reprint/delivery_reprint_window.h"

#include <algorithm>

#include "notes/print_settings.h"
#include "notes/reprint/reprint_window.h"
#include "notes/stockin/stockin_lines.h"

namespace notes {
namespace {

using ui::Control;
using ui::ControlRow;
using ui::Kind;

using ui::kSong;

ControlRow buttonRow(const QString& name, const QString& caption, int left, int width) {
  return ControlRow(Kind::Button, name, caption, left, 0, width, 495).withFont({kSong, 10.5});
}

}  // namespace

std::vector<LineBoxes> deliveryViewLines() { return viewLines(halfPageLines()); }

// The number in each entry is the printed position, 285 twips from one text to the next (2850,
// 3135, up to 4845); the boxes on the window are spaced separately in deliveryWindowControls().
// The order matters, since an entry's index sets its box's height there and its place in the Tab
// order.
const std::vector<SideText>& sideTexts() {
  static const std::vector<SideText> texts{
      {"Text1", setting::kContentOne, 2850},     {"Text4", setting::kContentTwo, 3135},
      {"Text5", setting::kFreeTexts[0], 3420},   {"Text13", setting::kFreeTexts[1], 3705},
      {"Text20", setting::kFreeTexts[2], 3990},  {"Text28", setting::kFreeTexts[3], 4275},
      {"Text30", setting::kFreeTexts[4], 4560},  {"Text35", setting::kFreeTexts[5], 4845}};
  return texts;
}

std::vector<Control> deliveryWindowControls(const DeliveryWindow& w) {
  // Added to both x and y of whatever belongs to the note, but not to the button row and the grid.
  // With a shift of 240 the top rule runs from (240, 1920) to (9960, 1920), while the number box
  // stays at (2040, 0).
  const int d = w.shift;
  std::vector<Control> c;

  // The frame of the note: blue along the top, the right edge and under the column
  // headings, thin black lines inside. The boxes lie above them and hide what they cover.
  const QString blue = QStringLiteral("#0000ff");
  const QString black = QStringLiteral("#000000");
  c.push_back(ui::rule("Line1", d, 1680 + d, 9720 + d, 1680 + d, 2).colored(blue));
  if (w.blueLeftEdge) c.push_back(ui::rule("Line2", d, 1680 + d, d, 7920 + d, 2).colored(blue));
  c.push_back(ui::rule("Line3", 9720 + d, 1680 + d, 9720 + d, 7920 + d, 2).colored(blue));
  c.push_back(ui::rule("Line4", 720 + d, 3120 + d, 9720 + d, 3120 + d, 2).colored(blue));
  c.push_back(ui::rule("Line5", 720 + d, 1680 + d, 720 + d, 7920 + d).colored(black));
  c.push_back(ui::rule("Line6", 720 + d, 3600 + d, 9240 + d, 3600 + d).colored(black));
  c.push_back(ui::rule("Line7", 720 + d, 7560 + d, 1920 + d, 7560 + d).colored(black));
  c.push_back(ui::rule("Line8", 720 + d, 7920 + d, 1920 + d, 7920 + d).colored(black));
  const struct {
    const char* name;
    int x, bottom;
  } separators[] = {{"Line9", 2280, 5400},  {"Line10", 4560, 5400}, {"Line11", 6240, 5400},
                    {"Line12", 5280, 3840}, {"Line13", 7200, 5760}, {"Line14", 8280, 3600}};
  // Each separator starts on Line4 and ends at its own depth: with a shift of 240, Line12 stands
  // at x 5520 and runs from y 3360 to 4080.
  for (const auto& s : separators) {
    c.push_back(ui::rule(QString::fromLatin1(s.name), s.x + d, 3120 + d, s.x + d, s.bottom + d)
                    .colored(black));
  }

  // The number box, its buttons and the list of note lines.
  c.push_back(ui::label("Label30", "请输入送货单单号", 120, 120, 1695).withFont({kSong, 9, true}));
  // The names come from the handles so that the controls built here are the ones ReprintForm
  // wires.
  const ReprintHandles h = deliveryWindowHandles();
  c.push_back(ui::box(h.numberBox, 2040, 0, 1335).withFont({kSong, 10.5}));
  c.push_back(buttonRow(h.find, "查找(&F)", 3360, 1095));
  c.push_back(buttonRow("Command4", "刷新(&R)", 4440, 1095));
  c.push_back(buttonRow(h.print, "打印(&P)", 5520, 975));
  c.push_back(buttonRow(h.exit, "退出(&X)", 6480, 975));
  c.push_back(ControlRow(Kind::Grid, h.grid, QString(), 0, 480, 5055, 1215)
                  .withFont({kSong, 10.5}));

  // The heading of the note.
  ControlRow company =
      ui::box("Text25", 2640 + d, 1800 + d, 3930).withFont({kSong, 10.5}).aligned(Qt::AlignCenter);
  company.readOnly = true;
  c.push_back(company);
  c.push_back(ui::label("Label37", "送           货         单", 2640 + d, 2280 + d, 3975, 375)
                  .withFont({kSong, 15}));
  c.push_back(ui::label("Label48", "№：", 7080 + d, 2280 + d, 495).withFont({kSong, 10.5}));
  ControlRow number = ui::box("Text42", 7680 + d, 2160 + d, 1455).withFont({kSong, 10.5});
  number.readOnly = true;
  c.push_back(number);
  ControlRow customerLabel =
      ui::label("Label17", "客  户:", 750 + d, 2760 + d, 735).withFont({kSong, 10.5});
  if (w.blueCustomerLabel) customerLabel.colored(blue);
  c.push_back(customerLabel);
  ControlRow customer = ui::box("Text3", 1560 + d, 2640 + d, 2970).withFont({kSong, 11.25});
  customer.readOnly = true;
  customer.background = QStringLiteral("#ffffff");
  c.push_back(customer);
  c.push_back(ui::label("Label47", "日期：", 7080 + d, 2640 + d, 615).withFont({kSong, 10.5}));
  ControlRow date = ui::box("Text32", 7680 + d, 2640 + d, 1455).withFont({kSong, 10.5});
  date.readOnly = true;
  c.push_back(date);

  // The column headings and the ten rows.
  for (const Control& head : reprintHeadings({1080 + d, 2760 + d, 4680 + d, 5400 + d, 6480 + d,
                                               7560 + d, 8640 + d},
                                              3240 + d)) {
    c.push_back(head);
  }
  for (const Control& box : viewRows(deliveryViewLines(), reprintColumns(), 720 + d, 3600 + d))
    c.push_back(box);

  // Below the rows. The captions stand inside the frame's cells, clear of its rules, which
  // their backgrounds would otherwise hide: right of the left edge and above the rules under them.
  c.push_back(ui::label("Label50", "金额大写：", 750 + d, 7230 + d, 975));
  c.push_back(ui::box("Text98", 1800 + d, 7200 + d, 3615).withFont({kSong, 10.5}));
  // The total's caption stands on its box's row, clear of the remark box below.
  ControlRow totalLabel =
      ui::label("Label49", "合计：", 5520 + d, 7215 + d, 720).withFont({kSong, 10.5});
  totalLabel.alignment = Qt::AlignHCenter | Qt::AlignTop;
  c.push_back(totalLabel);
  c.push_back(
      ui::box("Text99", 6480 + d, 7200 + d, 1095).withFont({kSong, 10.5}).aligned(Qt::AlignCenter));
  c.push_back(ui::label("Label44", "备注：", 840 + d, 7605 + d, 735));
  c.push_back(ui::box("Text36", 1920 + d, 7560 + d, 7815).withFont({kSong, 10.5}));
  c.push_back(ui::label("Label46", "客户签名、盖章", 480 + d, 8160 + d, 2055, 375));
  c.push_back(ui::label("Label45", "制单人签名、盖章：", 6120 + d, 8160 + d, 1695));
  c.push_back(ui::box("Text103", 7920 + d, 8040 + d, 1215));

  if (w.sideTexts) {
    // The boxes go down in steps of 360 twips from 3360, so the eighth stands at 5880 without a
    // shift.
    for (size_t k = 0; k < sideTexts().size(); ++k) {
      c.push_back(ControlRow(Kind::TextBox, sideTexts()[k].box, QString(), 9720 + d,
                             3360 + 360 * int(k) + d, 615, 375));
    }
  }
  // Both passes work on the finished list, so a control added after this point would miss them.
  return ui::withRulesUnderBoxes(labelsOnButtonFace(std::move(c)));
}

// The values are positional: number box, find, print, exit, grid, column widths. Find, print and
// exit are all strings, so two swapped names would still compile and wire the wrong buttons.
ReprintHandles deliveryWindowHandles() {
  return {QStringLiteral("Text29"), QStringLiteral("Command5"), QStringLiteral("Command14"),
          QStringLiteral("Command7"), QStringLiteral("DataGrid1"), {1200, 1200, 2295}};
}

// A box may end one chain and begin another, which joins them: Text77 leads to Text78, whose own
// chain runs on to Text81.
std::vector<QStringList> deliveryEnterChains(bool withSideTexts) {
  std::vector<QStringList> chains{
      {"Text6", "Text8", "Text67", "Text9"},
      {"Text14", "Text15", "Text100", "Text16", "Text17"},
      {"Text21", "Text22", "Text101", "Text23", "Text24"},
      {"Text31", "Text70", "Text102", "Text71", "Text72"},
      {"Text78", "Text79", "Text104", "Text80", "Text81"},
      {"Text40", "Text41"},
      {"Text49", "Text50"},
      {"Text68", "Text73"},
      {"Text77", "Text78"},
      {"Text84", "Text85"},
      {"Text85", "Text86", "Text87"},
      {"Text91", "Text92"},
      {"Text92", "Text93", "Text94", "Text95", "Text96"},
  };
  if (withSideTexts) {
    for (const QStringList& chain : std::vector<QStringList>{
             {"Text1", "Text6"}, {"Text13", "Text14"}, {"Text20", "Text21"}, {"Text28", "Text31"}}) {
      chains.push_back(chain);
    }
  }
  return chains;
}

// Each chain is split behind every box found in `ends`, and the parts go on as chains of their
// own. With Text95 as an end, Text92 to Text96 becomes Text92 to Text95 and the lone Text96 is
// dropped; the chain Text49, Text50 with Text49 as an end leaves nothing.
std::vector<QStringList> chainsEndingAt(const std::vector<QStringList>& chains,
                                        const QStringList& ends) {
  std::vector<QStringList> cut;
  for (const QStringList& chain : chains) {
    QStringList piece;
    for (const QString& box : chain) {
      piece << box;
      if (!ends.contains(box)) continue;
      if (piece.size() > 1) cut.push_back(piece);
      piece.clear();
    }
    if (piece.size() > 1) cut.push_back(piece);
  }
  return cut;
}

QStringList deliveryTabOrder(bool withSideTexts, const QString& first) {
  const std::vector<LineBoxes> lines = deliveryViewLines();
  QStringList order{"Command7", "Text36"};
  if (withSideTexts) {
    for (auto it = sideTexts().rbegin(); it != sideTexts().rend(); ++it) order << it->box;
  }
  order << "Text42" << "Text32" << "Text103" << "Text99" << "Text98";
  // Indexes count from 0, so r = 4 is row 5, and the view must have at least five rows. The unit
  // boxes are left out here and follow after the buttons.
  for (int r = 4; r >= 0; --r) {
    const LineBoxes& b = lines[size_t(r)];
    order << b.remark << b.amount << b.price << b.qty << b.nameAndSpecification << b.hh;
  }
  order << "Text3" << "Text25" << "Text29" << "Command4" << "Command5";
  for (int r = 0; r < 5; ++r) order << lines[size_t(r)].unit;
  for (size_t r = 5; r < lines.size(); ++r) order += lines[r].visible();
  order << "Command14" << "DataGrid1";
  if (!first.isEmpty()) {
    // Taken out before it is put in front, so the control stands in the order once: Command14
    // moves from near the end to the head, before Command7.
    order.removeAll(first);
    order.prepend(first);
  }
  return order;
}

}  // namespace notes
