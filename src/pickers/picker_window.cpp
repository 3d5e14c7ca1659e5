/*
 * Supplies the controls, handles and value sources that the list pickers share. The control names
 * tie the parts together: windowTop and the picker's own additions create the boxes and buttons
 * that commonSources, listPickerHandles and listPickerSearch refer to by name, so a renamed
 * control must be changed in each of them.
 */
#include "pickers/picker_window.h"

namespace pickers {

void addRecordBox(std::vector<ui::Control>& controls, const QString& labelName,
                  const QString& caption, const QString& box, int left, int top, int labelWidth,
                  int width, bool typing) {
  // The 60 twips centre the label on its box: (375 - 255) / 2.
  controls.push_back(
      ui::ControlRow(ui::Kind::Label, labelName, caption, left, top + 60, labelWidth, 255));
  // The box starts 105 twips after a label of 495 or wider: 495 gives left + 600, 975 gives left +
  // 1080. A narrower label still gets 600, which keeps the boxes of a column aligned.
  ui::Control t = ui::ControlRow(ui::Kind::TextBox, box, QString(),
                                 left + 600 + std::max(0, labelWidth - 495), top, width, 375);
  t.readOnly = !typing;
  controls.push_back(t);
}

void addButton(std::vector<ui::Control>& controls, const QString& name, const QString& caption,
               int left, int top, int width) {
  controls.push_back(ui::ControlRow(ui::Kind::Button, name, caption, left, top, width, 495));
}

// Initials and stock stay empty here, and keyAction skips a value without source boxes until a
// picker fills it in.
Sources commonSources() {
  Sources s;
  s.itemNumber = {"Text1"};
  s.nameAndSpecification = {"Text2", "Text7"};
  s.unit = {"Text3"};
  s.unitPrice = {"Text4"};
  s.name = {"Text2"};
  s.specification = {"Text7"};
  s.remark = {"Text6"};
  return s;
}

PickerHandles listPickerHandles() {
  return {.keyLabel = QStringLiteral("Label1"),
          .confirmButton = QStringLiteral("Command1"),
          .grid = QStringLiteral("DataGrid1")};
}

PickerSearch listPickerSearch(const QString& column, const QString& emptyMessage) {
  return {.column = column,
          .emptyMessage = emptyMessage,
          .box = QStringLiteral("Text5"),
          .button = QStringLiteral("Command2"),
          .refreshButton = QStringLiteral("Command3")};
}

std::vector<ui::Control> windowTop() {
  std::vector<ui::Control> c;
  c.push_back(ui::ControlRow(ui::Kind::Label, "Label1", "Label1", 240, 120, 6000, 375)
                  .withFont({QString(), 12})
                  .colored("#0000ff"));
  c.push_back(
      ui::ControlRow(ui::Kind::Label, "Label2", "请输入品名规格的简码", 240, 720, 2055, 255));
  c.push_back(ui::ControlRow(ui::Kind::TextBox, "Text5", QString(), 2400, 660, 2055, 375));
  addButton(c, "Command2", "简码查找(J)", 4560, 600, 1335);
  addButton(c, "Command3", "刷新(&R)", 6000, 600, 1095);
  addRecordBox(c, "Label3", "货号", "Text1", 240, 1260, 495, 1815, false);
  addRecordBox(c, "Label4", "品名", "Text2", 2880, 1260, 495, 2775, false);
  // The specification accepts typing, and since the hand-over reads the boxes, a typed text
  // reaches the calling form in place of the stored one.
  addRecordBox(c, "Label5", "规格", "Text7", 6480, 1260, 495, 2775, true);
  return c;
}

}  // namespace pickers
