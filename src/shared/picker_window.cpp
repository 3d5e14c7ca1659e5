/*
 * Builds the upper part of a picker window as control rows: a heading, a search line with two
 * buttons, then three labelled record boxes. The helpers append to the vector they are given, so
 * rows come out in call order.
 */
#include "shared/picker_window.h"

#include "shared/control_table.h"

namespace pickers {

void addRecordBox(std::vector<ui::Control>& controls, const QString& labelName,
                  const QString& caption, const QString& box, int left, int top, int labelWidth,
                  int width, bool typing) {
  // The 60 centres a label 255 high beside a box 375 high: (375 - 255) / 2.
  controls.push_back(
      shared::makeControl(labelName, ui::Kind::Label, caption, left, top + 60, labelWidth, 255));
  // A label wider than 495 pushes its box right by the excess: left 240 with width 495 gives 840,
  // with width 795 gives 1140.
  ui::Control t = shared::makeControl(box, ui::Kind::TextBox, QString(),
                                      left + 600 + std::max(0, labelWidth - 495), top, width, 375);
  t.readOnly = !typing;
  controls.push_back(t);
}

void addButton(std::vector<ui::Control>& controls, const QString& name, const QString& caption,
               int left, int top, int width) {
  controls.push_back(shared::makeControl(name, ui::Kind::Button, caption, left, top, width, 495));
}

std::vector<ui::Control> windowTop() {
  std::vector<ui::Control> c;
  ui::Control key = shared::makeControl("Label1", ui::Kind::Label, "Label1", 240, 120, 6000, 375);
  key.font.size = 12;
  key.color = "#0000ff";
  c.push_back(key);
  c.push_back(
      shared::makeControl("Label2", ui::Kind::Label, "请输入品名规格的简码", 240, 720, 2055, 255));
  ui::Control search =
      shared::makeControl("Text5", ui::Kind::TextBox, QString(), 2400, 660, 2055, 375);
  c.push_back(search);
  addButton(c, "Command2", "简码查找(J)", 4560, 600, 1335);
  addButton(c, "Command3", "刷新(&R)", 6000, 600, 1095);
  addRecordBox(c, "Label3", "货号", "Text1", 240, 1260, 495, 1815, false);
  addRecordBox(c, "Label4", "品名", "Text2", 2880, 1260, 495, 2775, false);
  // Of the three record boxes this one alone can be typed in.
  addRecordBox(c, "Label5", "规格", "Text7", 6480, 1260, 495, 2775, true);
  return c;
}

}  // namespace pickers
