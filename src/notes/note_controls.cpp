#include "notes/note_controls.h"

namespace notes {

using ui::Control;
using ui::Kind;

ui::ControlRow label(const QString& parent, const QString& caption, int left, int top, int width) {
  return ui::ControlRow(Kind::Label, QString(), caption, left, top,
                        width ? width : 200 * int(caption.size()), 255)
      .in(parent);
}

ui::ControlRow box(const QString& parent, const QString& name, int left, int top, int width) {
  return ui::ControlRow(Kind::TextBox, name, QString(), left, top, width, 375).in(parent);
}

ui::ControlRow hidden(const QString& parent, const QString& name) {
  return ui::ControlRow(Kind::TextBox, name, QString(), 0, 0, 0, 0).in(parent).hidden();
}

ui::ControlRow button(const QString& parent, const QString& name, const QString& caption,
                      int left, int top, int width, int height) {
  return ui::ControlRow(Kind::Button, name, caption, left, top, width, height).in(parent);
}

ui::ControlRow option(const QString& parent, const QString& name, const QString& caption,
                      int left, int top) {
  return ui::ControlRow(Kind::Option, name, caption, left, top, 300 + 210 * int(caption.size()),
                        255)
      .in(parent);
}

std::vector<Control> lineHeadings(const QString& parent, int top) {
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
    controls.push_back(label(parent, QString::fromUtf8(h.caption), h.left, top)
                           .named(QString::fromLatin1(h.name)));
  }
  return controls;
}

std::vector<Control> noteLineControls(const QString& parent, int firstTop,
                                      const std::vector<LineBoxes>& lines) {
  struct Column {
    int left, width;
  };
  static const Column kColumns[] = {{960, 1575}, {2520, 2295}, {4800, 735}, {5520, 975},
                                    {6480, 975}, {7440, 1095}, {8520, 1455}};
  std::vector<Control> controls;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int top = firstTop + 360 * int(k);
    const LineBoxes& b = lines[k];
    controls.push_back(button(parent, b.picker, QStringLiteral("··"), 240, top, 735, 375));
    const QStringList boxes = b.visible();
    for (int c = 0; c < boxes.size(); ++c) {
      controls.push_back(box(parent, boxes[c], kColumns[c].left, top, kColumns[c].width));
    }
    for (const QString& name : b.hidden()) controls.push_back(hidden(parent, name));
  }
  return controls;
}

std::vector<Control> customerSearchControls(const QString& p, int left, int top) {
  std::vector<Control> c;
  c.push_back(label(p, QStringLiteral("请输入收货人公司名称"), left - 2040, top + 120, 2055)
                  .named(QStringLiteral("Label30"))
                  .withFont({QStringLiteral("宋体"), 9, true, false}));
  c.push_back(box(p, QStringLiteral("Text29"), left, top, 2295));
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

std::vector<Control> deliveryTitleControls(const QString& p, int companyTop) {
  Control company = box(p, QStringLiteral("Text25"), 3240, companyTop, 3930);
  company.alignment = Qt::AlignCenter;
  Control title = label(p,
                        QStringLiteral("送") + QString(11, ' ') + QStringLiteral("货") +
                            QString(9, ' ') + QStringLiteral("单"),
                        3120, companyTop + 480, 3975);
  title.font = ui::Font{QString(), 15, false, false};
  title.height = 375;
  return {company, title};
}

std::vector<Control> customerAndDateControls(const QString& p, int top, int dateLeft) {
  Control customer = label(p, QStringLiteral("客  户:"), 480, top + 60, 735);
  customer.color = QStringLiteral("#0000ff");
  return {customer, box(p, QStringLiteral("Text3"), 1200, top, 2970),
          label(p, QStringLiteral("日期："), dateLeft - 600, top + 60, 600),
          box(p, QStringLiteral("Text32"), dateLeft, top, 1335)};
}

std::vector<Control> noteLineTableControls(const QString& p, int headTop,
                                           const std::vector<LineBoxes>& lines) {
  std::vector<Control> c = lineHeadings(p, headTop);
  for (const Control& line : noteLineControls(p, headTop + 360, lines)) c.push_back(line);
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

std::vector<Control> settingsTabControls(const QString& p, bool contentLines) {
  std::vector<Control> c;
  c.push_back(label(p, QStringLiteral("本司名称"), 1320, 1080, 840).named(QStringLiteral("Label11")));
  c.push_back(label(p, QStringLiteral("左右"), 2520, 720, 480).named(QStringLiteral("Label1")));
  c.push_back(box(p, QStringLiteral("Text52"), 2280, 960, 855));
  c.push_back(label(p, QStringLiteral("字体大小"), 3240, 720, 840).named(QStringLiteral("Label5")));
  Control size =
      ui::ControlRow(Kind::Combo, QStringLiteral("Combo1"), QString(), 3120, 960, 975, 375).in(p);
  size.editable = true;
  size.items = {"6",  "8",  "9",  "10", "11", "12", "14", "16",
                "18", "20", "22", "24", "26", "28", "36", "48"};
  c.push_back(size);
  c.push_back(label(p, QStringLiteral("整体调整"), 1320, 1800, 840).named(QStringLiteral("Label8")));
  c.push_back(label(p, QStringLiteral("左右"), 2400, 1440, 480).named(QStringLiteral("Label3")));
  c.push_back(box(p, QStringLiteral("Text33"), 2280, 1680, 855));
  c.push_back(label(p, QStringLiteral("上下"), 3240, 1440, 480).named(QStringLiteral("Label4")));
  c.push_back(box(p, QStringLiteral("Text34"), 3120, 1680, 975));
  c.push_back(option(p, QStringLiteral("Option1"), QStringLiteral("打印制单人"), 7320, 480));
  c.push_back(option(p, QStringLiteral("Option2"), QStringLiteral("不打印制单人"), 8640, 480));
  c.push_back(button(p, QStringLiteral("Command10"), QStringLiteral("修改"), 7320, 1200, 975, 495));
  c.push_back(button(p, QStringLiteral("Command11"), QStringLiteral("保存"), 9120, 1200, 975, 495));
  // The heading stands above the content lines, or above the remark where there are none.
  c.push_back(label(p, QStringLiteral("内容设置"), 2640, contentLines ? 2400 : 3240, 840)
                  .named(QStringLiteral("Label6")));
  if (contentLines) {
    c.push_back(label(p, QStringLiteral("内容一"), 1320, 2760, 720));
    c.push_back(box(p, QStringLiteral("Text51"), 2280, 2760, 7335));
    c.push_back(label(p, QStringLiteral("内容二"), 1320, 3240, 720));
    c.push_back(box(p, QStringLiteral("Text54"), 2280, 3120, 7335));
  }
  c.push_back(label(p, QStringLiteral("备注"), 1320, 3600, 600).named(QStringLiteral("Label2")));
  c.push_back(box(p, QStringLiteral("Text48"), 2520, 3480, 7095));
  c.push_back(label(p, QStringLiteral("注：数字减小为左或上，反之下或右，单位为毫米，可为负数"),
                    1680, 4440, 6000)
                  .named(QStringLiteral("Label42")));
  QStringList hiddenBoxes{"Text55", "Text56", "Text59", "Text60", "Text61", "Text64"};
  if (!contentLines) hiddenBoxes << "Text51" << "Text54";
  for (const QString& name : hiddenBoxes) c.push_back(hidden(p, name));
  return c;
}

}  // namespace notes
