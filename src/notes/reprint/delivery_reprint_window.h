#pragma once
// The window of the delivery-note reprints over shdmx: the number box and its buttons above the
// list of note lines, and below them the note drawn like the paper note, ten rows of seven boxes.
// The half-page reprint has eight side texts right of the note; the A4 reprint draws the same
// note 240 twips further right and down, without them.
#include <QString>
#include <QStringList>
#include <vector>

#include "notes/note_lines.h"
#include "notes/reprint/reprint_form.h"
#include "platform/ui/controls.h"

namespace notes {

// The ten rows of the view: the half-page note's line boxes, without pickers and hidden boxes.
std::vector<LineBoxes> deliveryViewLines();

// One side text: its box, the settings suffix it is read from, where it prints.
struct SideText {
  QString box;
  QString suffix;  // of the gs4 set (setting::kContentOne : gs4text41)
  double printY;   // base y on the page (twips); every side text prints at x 10887, 9 points
};
// The eight side texts, top to bottom.
const std::vector<SideText>& sideTexts();

// Every option is named by the window that takes it.
struct DeliveryWindow {
  int shift;           // twips the note stands right of and below the half-page window's
  bool sideTexts;      // the eight side-text boxes right of the note
  bool blueCustomerLabel;
  bool blueLeftEdge;   // a blue rule along the window's left edge too
};
std::vector<ui::Control> deliveryWindowControls(const DeliveryWindow& window);
// The window's number box Text29, its buttons Command5 查找, Command14 打印 and Command7 退出 (its
// Command4 刷新 is a kind's to wire), and its grid DataGrid1 of three columns.
ReprintHandles deliveryWindowHandles();

// Enter chains of the view: along rows 1 to 5 and 10 (item number, name, unit, quantity, unit
// price), row 6's and row 7's and row 8's quantity to its unit price, row 9's item number to its
// name and unit; from row 8's amount to row 5's item number, from row 8's and row 9's remarks to
// the item numbers below. With the side texts, side texts 1, 4, 5 and 6 lead to the item numbers
// of rows 1 to 4.
std::vector<QStringList> deliveryEnterChains(bool withSideTexts);
// The chains cut after each box of `ends`: Enter there moves the focus nowhere. A chain left with
// one box is dropped.
std::vector<QStringList> chainsEndingAt(const std::vector<QStringList>& chains,
                                        const QStringList& ends);

// The half-page window's controls in Tab order: the exit button first, the rows 5 to 1 from the
// right, the number box and its buttons, the unit boxes, rows 6 to 10 from the left, print, the
// list. `first` goes to the front (the A4 reprint's print button).
QStringList deliveryTabOrder(bool withSideTexts, const QString& first);

}  // namespace notes
