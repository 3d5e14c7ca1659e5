/*
 * Lists the controls of a two-tab form as data: the tab control, then the rows of the note page,
 * then those of the settings page. Each row names the page it stands on. The offset boxes are made
 * from the same OffsetRow blocks that tie boxes to settings keys, so a row added to a block gets
 * its boxes here without further work.
 */
#include "notes/preprinted/preprinted_controls.h"

#include "notes/note_controls.h"
#include "notes/preprinted/preprinted_lines.h"
#include "notes/preprinted/preprinted_settings.h"

namespace notes {
namespace {

using ui::Control;
using ui::Kind;

// The part before the colon is the name of the tab control made in preprintedControls, and the
// number is the place of the page's caption in its items, counted from 0. Reordering the captions
// means changing these too.
const QString kNotePage = QStringLiteral("SSTab1:0");
const QString kSettingsPage = QStringLiteral("SSTab1:1");

// The button column's left edge: nothing of the note runs under it.
constexpr int kButtonColumn = 9960;

std::vector<Control> notePage() {
  const QString p = kNotePage;
  std::vector<Control> c = customerSearchControls(p, 2280, 240);
  for (const Control& row : deliveryTitleControls(p, 1980, 2460)) c.push_back(row);
  c.push_back(label(p, QStringLiteral("№："), 7560, 2940, 480));
  c.push_back(box(p, QStringLiteral("Text42"), 8040, 2880, 1335));
  for (const Control& row : customerAndDateControls(p, 3360, 8040)) c.push_back(row);
  for (const Control& row : noteLineTableControls(p, 3840, preprintedLines())) c.push_back(row);
  for (const Control& row : noteTotalsControls(p, 6120)) c.push_back(row);
  c.push_back(label(p, QStringLiteral("客户签名、盖章"), 360, 7020, 1500));
  c.push_back(label(p, QStringLiteral("制单人签名、盖章："), 5640, 7020, 1800));
  c.push_back(box(p, QStringLiteral("Text103"), 7440, 6960, 1335));
  // Narrows visible rows that would run into the button column, leaving a gap of 60. A box at 8040
  // with width 2000 would end at 10040, so it is cut to 1860 and ends at 9900. This must come
  // after the last of the note's rows has been added; the buttons start at the column itself and
  // are not meant to be touched.
  for (Control& row : c) {
    if (row.visible && row.left < kButtonColumn && row.left + row.width > kButtonColumn - 60)
      row.width = kButtonColumn - 60 - row.left;
  }
  c.push_back(button(p, QStringLiteral("Command14"), QStringLiteral("打印(&P)"), kButtonColumn,
                     4680, 975, 615));
  c.push_back(button(p, QStringLiteral("Command2"), QStringLiteral("打印(不含单号)"), kButtonColumn,
                     5400, 1695, 615));
  c.push_back(button(p, QStringLiteral("Command7"), QStringLiteral("退出(&X)"), kButtonColumn, 6480,
                     975, 615));
  c.push_back(hidden(p, QStringLiteral("Text2")));
  return c;
}

std::vector<Control> settingsPage() {
  const QString p = kSettingsPage;
  std::vector<Control> c;
  constexpr int kFirstRow = 720, kRowStep = 420;
  // The left block: a row per field or line, 左右 and 上下.
  c.push_back(label(p, QStringLiteral("左右"), 2280, 360, 480));
  c.push_back(label(p, QStringLiteral("上下"), 3360, 360, 480));
  int top = kFirstRow;
  for (const OffsetRow& row : preprintedLeftBlock()) {
    c.push_back(label(p, row.caption, 600, top + 60, 1440));
    if (!row.xBox.isEmpty()) c.push_back(box(p, row.xBox, 2040, top, 975));
    c.push_back(box(p, row.yBox, 3120, top, 975));
    top += kRowStep;
  }
  // The right block: a row per line column, 左右.
  c.push_back(label(p, QStringLiteral("左右"), 5880, 360, 480));
  // Starts again at the first row, so the two blocks stand side by side on the same row heights.
  top = kFirstRow;
  for (const OffsetRow& row : preprintedRightBlock()) {
    c.push_back(label(p, row.caption, 4680, top + 60, 960));
    c.push_back(box(p, row.xBox, 5640, top, 975));
    top += kRowStep;
  }
  c.push_back(option(p, QStringLiteral("Option1"), QStringLiteral("打印制单人"), 7560, 360));
  c.push_back(option(p, QStringLiteral("Option2"), QStringLiteral("不打印制单人"), 9360, 360));
  c.push_back(button(p, QStringLiteral("Command10"), QStringLiteral("修改"), 7560, 960, 975, 495));
  c.push_back(button(p, QStringLiteral("Command11"), QStringLiteral("保存"), 9360, 960, 975, 495));
  c.push_back(label(p, QStringLiteral("数字减小为左或上，反之为右或下(数值可为负,单位为毫米)"), 4680,
                    3480, 6900));
  c.push_back(label(p, QStringLiteral("设置完成请重启软件"), 4680, 3900));
  c.push_back(label(p, QStringLiteral("即使不打印单号也要输入单号"), 4680, 4320)
                  .colored(QStringLiteral("#ff0000")));
  // Below the blocks: the default remark under its heading, and the note on the offsets.
  const int below = kFirstRow + kRowStep * int(preprintedLeftBlock().size()) + 120;
  // Everything from here down hangs on the length of the left block: 13 rows give 720 + 420 × 13 +
  // 120 = 6300. A further row moves it all down by 420, and the window height has to leave room
  // for that.
  c.push_back(label(p, QStringLiteral("内容设置"), 2640, below, 840));
  c.push_back(label(p, QStringLiteral("备注"), 600, below + 480, 600));
  c.push_back(box(p, QStringLiteral("Text48"), 1440, below + 420, 8535));
  c.push_back(label(p, QStringLiteral("注：数字减小为左或上，反之下或右，单位为毫米，可为负数"), 1440,
                    below + 960, 6000));
  // preprintedSettingsSet names this box for the maker flag, so it must exist under this name
  // although the user sees only the two options.
  c.push_back(hidden(p, QStringLiteral("Text74")));
  return c;
}

}  // namespace

std::vector<Control> preprintedControls() {
  Control tabs = ui::ControlRow(Kind::Tabs, QStringLiteral("SSTab1"), QString(), 0, 0,
                                kPreprintedWidth, kPreprintedHeight);
  tabs.items = {QStringLiteral("货单打印（套打1/3）"), QStringLiteral("送货单打印设置")};
  std::vector<Control> c{tabs};
  for (const Control& row : notePage()) c.push_back(row);
  for (const Control& row : settingsPage()) c.push_back(row);
  return c;
}

}  // namespace notes
