/*
 * Describes the controls of the note forms as lists of values, which the callers join and hand on.
 * Small helpers make one label, box, hidden box, button or option inside a parent; the larger
 * functions combine them into the customer search, title, line table, totals, drawn rules and
 * settings tab. Line boxes take their names from LineBoxes and setting boxes from the settings
 * set, so these names follow the configuration. The headings and boxes of the line table are moved
 * together by the same left edge, measured against kLineTableLeft.
 */
#include "notes/note_controls.h"

namespace notes {

using ui::Control;
using ui::Kind;

// The label has no name of its own; a caller that needs to find it later adds one with named().
ui::ControlRow label(const QString& parent, const QString& caption, int left, int top, int width) {
  return ui::label(QString(), caption, left, top, width).in(parent);
}

ui::ControlRow box(const QString& parent, const QString& name, int left, int top, int width) {
  return ui::box(name, left, top, width).in(parent);
}

// Has no size or place but is a real text box with a name, so code can read and write it like a
// visible one.
ui::ControlRow hidden(const QString& parent, const QString& name) {
  return ui::ControlRow(Kind::TextBox, name, QString(), 0, 0, 0, 0).in(parent).hidden();
}

ui::ControlRow button(const QString& parent, const QString& name, const QString& caption,
                      int left, int top, int width, int height) {
  return ui::ControlRow(Kind::Button, name, caption, left, top, width, height).in(parent);
}

ui::ControlRow option(const QString& parent, const QString& name, const QString& caption,
                      int left, int top) {
  // The width grows with the caption: 300 for the button mark and 210 for each character, so five
  // characters give 300 + 1050 = 1350.
  return ui::ControlRow(Kind::Option, name, caption, left, top, 300 + 210 * int(caption.size()),
                        255)
      .in(parent);
}

std::vector<Control> lineHeadings(const QString& parent, int top, int left) {
  // The left edges are those of a table standing at kLineTableLeft; the loop adds the distance of
  // `left` from it. Moved 300 to the right, the first heading goes from 1320 to 1620.
  const struct {
    const char* name;
    int left;
    const char* caption;
  } heads[] = {{"Label18", 1320, "货号"}, {"Label38", 3000, "品 名 规 格"},
               {"Label9", 4920, "单位"},  {"Label39", 5760, "数量"},
               {"Label40", 6720, "单价"}, {"Label41", 7800, "金额"},
               {"Label7", 8880, "备   注"}};
  std::vector<Control> controls;
  for (const auto& h : heads) {
    controls.push_back(
        label(parent, QString::fromUtf8(h.caption), h.left + left - kLineTableLeft, top)
            .named(QString::fromLatin1(h.name)));
  }
  return controls;
}

std::vector<Control> noteLineControls(const QString& parent, int firstTop,
                                      const std::vector<LineBoxes>& lines, int left) {
  struct Column {
    int left, width;
  };
  // One column for each box of visible(), in its order, so visible() must not return more than
  // seven. Each column starts 15 before the one on its left ends (960 + 1575 = 2535 against 2520),
  // which lets neighbouring borders fall together; a changed width has to move the columns after
  // it.
  static const Column kColumns[] = {{960, 1575}, {2520, 2295}, {4800, 735}, {5520, 975},
                                    {6480, 975}, {7440, 1095}, {8520, 1455}};
  std::vector<Control> controls;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Lines stand 360 apart while the picker is 375 high, so rows overlap by 15 as the columns do.
    // With firstTop 4320 the third line stands at 5040.
    const int top = firstTop + 360 * int(k);
    const LineBoxes& b = lines[k];
    controls.push_back(button(parent, b.picker, QStringLiteral("··"), left, top, 735, 375));
    const QStringList boxes = b.visible();
    for (int c = 0; c < boxes.size(); ++c) {
      controls.push_back(
          box(parent, boxes[c], kColumns[c].left + left - kLineTableLeft, top, kColumns[c].width));
    }
    for (const QString& name : b.hidden()) controls.push_back(hidden(parent, name));
  }
  return controls;
}

// `left` and `top` place the search box, not the whole group: the caption and the grid begin 2040
// further left, so a smaller `left` would push them out of the parent.
std::vector<Control> customerSearchControls(const QString& p, int left, int top) {
  std::vector<Control> c;
  c.push_back(label(p, QStringLiteral("请输入收货人公司名称"), left - 2040, top + 120, 2055)
                  .named(QStringLiteral("Label30"))
                  .withFont({ui::kSong, 9, true, false}));
  // The search box ends where the initials button begins.
  c.push_back(box(p, QStringLiteral("Text29"), left, top, 2280));
  // The buttons follow one another with an overlap of 15: this one ends at left + 3615 and the
  // next begins at left + 3600.
  c.push_back(button(p, QStringLiteral("Command8"), QStringLiteral("简码查找(&J)"), left + 2280,
                     top, 1335, 495));
  c.push_back(button(p, QStringLiteral("Command5"), QStringLiteral("查找(&F)"), left + 3600, top,
                     1095, 495));
  c.push_back(button(p, QStringLiteral("Command4"), QStringLiteral("刷新(&R)"), left + 4680, top,
                     1095, 495));
  c.push_back(ui::ControlRow(Kind::Grid, QStringLiteral("DataGrid1"), QString(), left - 2040,
                             top + 480, 5055, 1215)
                  .in(p));
  return c;
}

std::vector<Control> deliveryTitleControls(const QString& p, int companyTop, int titleTop) {
  Control company = box(p, QStringLiteral("Text25"), 3240, companyTop, 3930);
  company.alignment = Qt::AlignCenter;
  Control title = label(p,
                        QStringLiteral("送") + QString(11, ' ') + QStringLiteral("货") +
                            QString(9, ' ') + QStringLiteral("单"),
                        3120, titleTop, 3975);
  title.font = ui::Font{QString(), 15, false, false};
  // Set afterwards because label() takes no height.
  title.height = 375;
  return {company, title};
}

std::vector<Control> customerAndDateControls(const QString& p, int top, int dateLeft) {
  // The captions stand 60 lower than their boxes. `dateLeft` is the edge of the date box, and its
  // caption, 600 wide, ends exactly there.
  Control customer = label(p, QStringLiteral("客  户:"), 480, top + 60, 735);
  customer.color = QStringLiteral("#0000ff");
  return {customer, box(p, QStringLiteral("Text3"), 1200, top, 2970),
          label(p, QStringLiteral("日期："), dateLeft - 600, top + 60, 600),
          box(p, QStringLiteral("Text32"), dateLeft, top, 1335)};
}

std::vector<Control> noteLineTableControls(const QString& p, int headTop,
                                           const std::vector<LineBoxes>& lines, int left) {
  std::vector<Control> c = lineHeadings(p, headTop, left);
  for (const Control& line : noteLineControls(p, headTop + 360, lines, left)) c.push_back(line);
  return c;
}

std::vector<Control> noteTotalsControls(const QString& p, int top) {
  return {label(p, QStringLiteral("金额大写："), 360, top + 120, 960).named(QStringLiteral("Label50")),
          box(p, QStringLiteral("Text98"), 1320, top, 4215),
          label(p, QStringLiteral("合计："), 5760, top + 120, 600).named(QStringLiteral("Label49")),
          box(p, QStringLiteral("Text99"), 6480, top, 1095),
          label(p, QStringLiteral("备注："), 360, top + 480, 600).named(QStringLiteral("Label44")),
          box(p, QStringLiteral("Text36"), 960, top + 360, 9015)};
}

Control settingBox(const QString& parent, const SettingsSet& set, const QString& suffix, int left,
                   int top, int width) {
  const Setting* setting = set.find(suffix);
  const QString name = set.box(suffix);
  // Only a setting of kind Size becomes a list. Other settings, and a suffix the set does not
  // have, get a plain text box.
  if (!setting || setting->kind != Setting::Kind::Size) return box(parent, name, left, top, width);
  Control size = ui::ControlRow(Kind::Combo, name, QString(), left, top, width, 375).in(parent);
  // Editable, so a size that is not among the items can still be typed in.
  size.editable = true;
  size.items = {"6",  "8",  "9",  "10", "11", "12", "14", "16",
                "18", "20", "22", "24", "26", "28", "36", "48"};
  return size;
}

std::vector<Control> noteAreaRules(const QString& p, const QString& color, int pixels) {
  const QString black = QStringLiteral("#000000");
  // A pixel is 15 twips at 96 dpi. With pixels = 2, thick is 30: the left rule moves out to 210,
  // horizontal rules run on to 9975 + 30 = 10005 and the side rules to 6975 + 30 = 7005, so that
  // the corners close.
  const int thick = 15 * pixels;
  const int left = 240 - thick, right = 9975, top = 2535, bottom = 6975;
  const int heads = 3960, underHeads = 4425;
  std::vector<Control> c;
  auto add = [&](const char* name, int x1, int y1, int x2, int y2, int width, const QString& colour) {
    c.push_back(ui::rule(QString::fromLatin1(name), x1, y1, x2, y2, width).colored(colour).in(p));
  };
  add("LineTop", left, top, right + thick, top, pixels, color);
  add("LineLeft", left, top, left, bottom + thick, pixels, color);
  add("LineRight", right, top, right, bottom + thick, pixels, color);
  add("LineBottom", left, bottom, right + thick, bottom, pixels, color);
  add("LineHeads", left, heads, right + thick, heads, pixels, color);
  add("LineUnderHeads", 240, underHeads, right, underHeads, 1, black);
  // These repeat the left edges of kColumns in noteLineControls and must change with them. They
  // are fixed, so they fit a line table that stands at kLineTableLeft.
  const int columns[] = {960, 2520, 4800, 5520, 6480, 7440, 8520};
  for (size_t k = 0; k < std::size(columns); ++k) {
    // Starts below the thick heading rule, at 3990 for two pixels, and ends at the thin rule under
    // the headings.
    c.push_back(ui::rule(QStringLiteral("LineColumn%1").arg(k + 1), columns[k], heads + thick,
                         columns[k], underHeads)
                    .colored(black)
                    .in(p));
  }
  return c;
}

// Builds either form of the settings tab: with the two content lines, or with a band round the
// remark in their place. The remaining rows keep the same positions in both.
std::vector<Control> settingsTabControls(const QString& p, bool contentLines) {
  // The boxes are the shared set's; which file and prefix it reads does not change them.
  const SettingsSet set = noteSettingsSet(QString(), QString(), !contentLines);
  auto place = [&](const QString& suffix, int left, int top, int width) {
    return settingBox(p, set, suffix, left, top, width);
  };
  std::vector<Control> c;
  // Thin rules make a small table of the company-name row and the whole-print row and, where the
  // tab has no content lines, a band round the remark; their edges stand just outside the boxes
  // whose borders meet them.
  const QString black = QStringLiteral("#000000");
  auto rule = [&](const char* name, int x1, int y1, int x2, int y2) {
    c.push_back(ui::rule(QString::fromLatin1(name), x1, y1, x2, y2).colored(black).in(p));
  };
  rule("LineTableTop", 1200, 600, 4095, 600);
  rule("LineTableLeft", 1200, 600, 1200, 2055);
  rule("LineTableRight", 4095, 600, 4095, 2070);
  rule("LineTableBottom", 1200, 2055, 4095, 2055);
  rule("LineTableRow", 1200, 1395, 4095, 1395);
  rule("LineTableCaptions", 2220, 600, 2220, 2055);
  if (!contentLines) {
    rule("LineBandTop", 1200, 3120, 9615, 3120);
    rule("LineBandLeft", 1200, 3120, 1200, 3855);
    rule("LineBandRight", 9615, 3120, 9615, 3870);
    rule("LineBandBottom", 1200, 3855, 9615, 3855);
  }
  c.push_back(label(p, QStringLiteral("本司名称"), 1320, 1080, 840).named(QStringLiteral("Label11")));
  c.push_back(label(p, QStringLiteral("左右"), 2520, 720, 480).named(QStringLiteral("Label1")));
  c.push_back(place(setting::kCompanyOffset, 2280, 960, 855));
  c.push_back(label(p, QStringLiteral("字体大小"), 3240, 720, 840).named(QStringLiteral("Label5")));
  c.push_back(place(setting::kCompanySize, 3120, 960, 975));
  c.push_back(label(p, QStringLiteral("整体调整"), 1320, 1800, 840).named(QStringLiteral("Label8")));
  c.push_back(label(p, QStringLiteral("左右"), 2400, 1440, 480).named(QStringLiteral("Label3")));
  c.push_back(place(setting::kOffsetX, 2280, 1680, 855));
  c.push_back(label(p, QStringLiteral("上下"), 3240, 1440, 480).named(QStringLiteral("Label4")));
  c.push_back(place(setting::kOffsetY, 3120, 1680, 975));
  for (const Control& control : settingsButtons(p)) c.push_back(control);
  // The heading stands above the content lines, or above the remark where there are none.
  c.push_back(label(p, QStringLiteral("内容设置"), 2640, contentLines ? 2400 : 3240, 840)
                  .named(QStringLiteral("Label6")));
  if (contentLines) {
    c.push_back(label(p, QStringLiteral("内容一"), 1320, 2760, 720));
    c.push_back(place(setting::kContentOne, 2280, 2760, 7335));
    c.push_back(label(p, QStringLiteral("内容二"), 1320, 3240, 720));
    c.push_back(place(setting::kContentTwo, 2280, 3120, 7335));
  }
  c.push_back(label(p, QStringLiteral("备注"), 1320, 3600, 600).named(QStringLiteral("Label2")));
  c.push_back(place(setting::kRemark, 2520, 3480, 7095));
  c.push_back(label(p, kOffsetNote, 1680, 4440, 6000).named(QStringLiteral("Label42")));
  // The free texts have no visible box on this tab, and the content lines join them where they are
  // not shown. Their boxes are still made, hidden, so a lookup by name finds them in both forms of
  // the tab.
  QStringList hiddenTexts(std::begin(setting::kFreeTexts), std::end(setting::kFreeTexts));
  if (!contentLines) hiddenTexts << setting::kContentOne << setting::kContentTwo;
  for (const QString& suffix : hiddenTexts) c.push_back(hidden(p, set.box(suffix)));
  return c;
}

// The positions are fixed in the parent, from 7320 to the right, so a tab that takes these buttons
// has to keep that area free.
std::vector<Control> settingsButtons(const QString& p) {
  return {option(p, QStringLiteral("Option1"), QStringLiteral("打印制单人"), 7320, 480),
          option(p, QStringLiteral("Option2"), QStringLiteral("不打印制单人"), 8640, 480),
          button(p, QStringLiteral("Command10"), QStringLiteral("修改"), 7320, 1200, 975, 495),
          button(p, QStringLiteral("Command11"), QStringLiteral("保存"), 9120, 1200, 975, 495)};
}

}  // namespace notes
