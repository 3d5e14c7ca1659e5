/*
 * Lays out the controls shared by the stock-in note and the stocktaking gain note.
 * stockInControls() puts the tab control first, then the entry page on its first tab and the print
 * settings on its second. The result is a plain list, and the notes refer to its controls by name,
 * so a renamed box must also be changed in their configurations.
 */
#include "notes/stockin/stockin_page.h"

#include "notes/note_controls.h"
#include "notes/stockin/stockin_lines.h"

namespace notes {

using ui::Control;
using ui::Kind;

std::vector<Control> stockInEntryPage(const QString& p, const QString& heading, int buttonsLeft) {
  std::vector<Control> c;
  Control head = label(p, heading, 240, 360, 3015).named(QStringLiteral("Label10"));
  head.font = ui::Font{ui::kSong, 15.75, true, false};
  head.color = QStringLiteral("#0000ff");
  head.height = 375;
  c.push_back(head);
  Control searchCaption =
      label(p, QStringLiteral("请输入公司名称"), 240, 960, 1695).named(QStringLiteral("Label30"));
  searchCaption.font = ui::Font{ui::kSong, 9, true, false};
  c.push_back(searchCaption);
  c.push_back(box(p, QStringLiteral("Text29"), 1800, 840, 2295));
  c.push_back(
      button(p, QStringLiteral("Command8"), QStringLiteral("简码查找(&J)"), 4320, 720, 1335, 495));
  c.push_back(
      button(p, QStringLiteral("Command5"), QStringLiteral("查找(&F)"), 5640, 720, 1095, 495));
  c.push_back(
      button(p, QStringLiteral("Command4"), QStringLiteral("刷新(&R)"), 6720, 720, 1095, 495));
  // ControlRow takes no parent, unlike label(), box() and button(), so the grid is put on the page
  // with in(p).
  c.push_back(
      ui::ControlRow(Kind::Grid, QStringLiteral("DataGrid1"), QString(), 120, 1320, 5055, 1215)
          .in(p));

  Control company = box(p, QStringLiteral("Text25"), 2880, 2640, 3930);
  company.alignment = Qt::AlignCenter;
  c.push_back(company);
  // The title is fixed and does not follow `heading`: the gain note shows 入库单 here as well.
  Control title = label(p, QStringLiteral("入           库         单"), 2880, 3120, 3975)
                      .named(QStringLiteral("Label37"));
  title.font = ui::Font{QString(), 15, false, false};
  title.height = 375;
  c.push_back(title);
  c.push_back(label(p, QStringLiteral("№："), 7320, 3120, 480).named(QStringLiteral("Label48")));
  c.push_back(box(p, QStringLiteral("Text49"), 7920, 3000, 1455));
  c.push_back(label(p, QStringLiteral("日期："), 7320, 3480, 600).named(QStringLiteral("Label47")));
  c.push_back(box(p, QStringLiteral("Text32"), 7920, 3480, 1455));
  Control customer = label(p, QStringLiteral("客  户:"), 360, 3600, 735).named(QStringLiteral("Label17"));
  customer.color = QStringLiteral("#0000ff");
  c.push_back(customer);
  c.push_back(box(p, QStringLiteral("Text3"), 1200, 3480, 2970));

  // The rows come from the same stockInLines() that the configuration stores as its lines, so the
  // boxes drawn are the boxes read. Between the table's top at 4080 and the totals at 6240 there
  // are 2160 twips; more lines would mean moving everything below.
  for (const Control& row : noteLineTableControls(p, 4080, stockInLines())) c.push_back(row);
  for (const Control& row : noteTotalsControls(p, 6240)) c.push_back(row);
  for (const Control& row : noteAreaRules(p, QStringLiteral("#000000"), 1)) c.push_back(row);
  c.push_back(label(p, QStringLiteral("收货人签名："), 360, 7320, 1215));
  c.push_back(label(p, QStringLiteral("制单人签名、盖章："), 6000, 7320, 1800));
  c.push_back(box(p, QStringLiteral("Text103"), 8040, 7200, 1215));
  // `buttonsLeft` has to leave room for the button's 975 twips: the stock-in note passes 10800,
  // which ends at 11775 within its width of 12000, and the gain note 10440, which ends at 11415
  // within 11880.
  c.push_back(button(p, QStringLiteral("Command16"), QStringLiteral("打印(&P)"), buttonsLeft, 3840,
                     975, 615));
  c.push_back(button(p, QStringLiteral("Command7"), QStringLiteral("退出(&X)"), buttonsLeft, 4680,
                     975, 615));
  // These boxes are never shown but hold working values, such as the stock quantity in Text58 and
  // its value in Text63, so they must stay although nothing on the page displays them.
  for (const char* name : {"Text2", "Text42", "Text58", "Text63", "Text74"})
    c.push_back(hidden(p, QString::fromLatin1(name)));
  return c;
}

std::vector<Control> stockInControls(const QStringList& tabs, const QString& heading,
                                     int buttonsLeft, int width, int height) {
  Control tabControl =
      ui::ControlRow(Kind::Tabs, QStringLiteral("SSTab1"), QString(), 0, 0, width, height);
  tabControl.items = tabs;
  std::vector<Control> c{tabControl};
  for (const Control& control : stockInEntryPage(QStringLiteral("SSTab1:0"), heading, buttonsLeft))
    c.push_back(control);
  for (const Control& control : settingsTabControls(QStringLiteral("SSTab1:1"), false))
    c.push_back(control);
  return c;
}

}  // namespace notes
