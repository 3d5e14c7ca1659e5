/*
 * Configures the picker that copies a stock item of kcb into a calling form. The current record
 * fills the boxes of pickerWindow(), and the key the picker was opened with decides which boxes of
 * which form receive their texts. addLineKeys() makes the five line keys of a note form, and
 * configuration() joins them with the list and the window. The box names in the record and in the
 * keys have to exist in pickerWindow().
 */
#include "notes/delivery/ckdmcxz.h"

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "shared/note_lines.h"

namespace notes {
namespace {

using ui::Control;
using ui::Kind;

std::vector<Control> pickerWindow() {
  // Holds only the size; the blue is set separately through key.color.
  const ui::Font blue12{QString(), 12, false, false};
  std::vector<Control> c;
  auto label = [&](const QString& name, const QString& caption, int left, int top, int width) {
    Control l = ui::ControlRow(Kind::Label, name, caption, left, top, width, 255);
    c.push_back(l);
  };
  // `typing` false makes the box read only. Text7 and Text8 are filled from the record but can
  // also be typed into, unlike the other item boxes.
  auto box = [&](const QString& name, int left, int top, int width, bool typing) {
    Control t = ui::ControlRow(Kind::TextBox, name, QString(), left, top, width, 375);
    t.readOnly = !typing;
    c.push_back(t);
  };
  auto button = [&](const QString& name, const QString& caption, int left, int top, int width) {
    c.push_back(ui::ControlRow(Kind::Button, name, caption, left, top, width, 495));
  };
  Control key = ui::ControlRow(Kind::Label, "Label1", "Label1", 240, 120, 6000, 375);
  key.font = blue12;
  key.color = "#0000ff";
  c.push_back(key);
  label("Label2", "请输入品名规格的简码", 240, 720, 2055);
  box("Text5", 2400, 660, 2055, true);
  button("Command2", "简码查找(J)", 4560, 600, 1335);
  button("Command3", "刷新(&R)", 6000, 600, 1095);
  label("Label3", "货号", 240, 1320, 495);
  box("Text1", 840, 1260, 1815, false);
  label("Label4", "品名", 2880, 1320, 495);
  box("Text2", 3480, 1260, 2775, false);
  label("Label5", "规格", 6480, 1320, 495);
  box("Text7", 7080, 1260, 2775, true);
  label("Label6", "单位", 240, 1800, 495);
  box("Text3", 840, 1740, 1095, false);
  label("Label7", "单价", 2880, 1800, 495);
  box("Text4", 3480, 1740, 1335, false);
  label("Label8", "备注", 240, 2280, 495);
  box("Text6", 840, 2220, 3615, false);
  label("Label9", "库存数量", 4680, 2280, 855);
  box("Text8", 5640, 2220, 1335, true);
  button("Command1", "确认选择(&Q)", 7920, 2160, 1695);
  c.push_back(ui::ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 2880, 9960, 4425));
  return c;
}

// The boxes of a note line, the same on every note form that uses this picker.
void addLineKeys(std::vector<pickers::KeyAction>& keys, const QString& stem, const QString& form,
                 bool remark) {
  const auto& lines = shared::standardNoteLines();
  for (int k = 1; k <= 5; ++k) {
    // Keys count from 1 and the array from 0: key 3 uses lines[2].
    const shared::LineBoxes& b = lines[size_t(k - 1)];
    pickers::KeyAction a{stem + QString::number(k), form, {}, b.qty};
    // The visible box takes name and specification together, while two hidden boxes take them
    // apart. No item text goes into the quantity box.
    a.targets = {{b.hh, {"Text1"}},    {b.nameSpec, {"Text2", "Text7"}}, {b.unit, {"Text3"}},
                 {b.price, {"Text4"}}, {b.hiddenName, {"Text2"}},        {b.hiddenSpec, {"Text7"}}};
    if (k == 1) a.targets.push_back({"Text58", {"Text8"}});
    // The flag has to agree with pickerTakes.remark of the calling form: false for Ckddy, true for
    // Stjyx2.
    if (remark) a.targets.push_back({b.remark, {"Text6"}});
    keys.push_back(a);
  }
}

}  // namespace

pickers::PickerConfig StockItemPicker::configuration() {
  pickers::PickerConfig c;
  c.formName = "ckdmcxz";
  c.caption = "云杉账本 名称选择";
  c.clientWidth = 10200;
  c.clientHeight = 7425;
  c.controls = pickerWindow();
  c.dbFile = db::kMainDb;
  c.fullList = "select * from kcb ";
  c.searchColumn = "kczjm";
  c.emptySearchMessage = "请输入品名规格的简码，如青禾软件输入qhrj";
  // The remark bz and the other columns go to boxes here; the grid below leaves bz out.
  c.record = {{"hh", "Text1"}, {"pm", "Text2"}, {"gg", "Text7"}, {"dw", "Text3"},
              {"dj", "Text4"}, {"bz", "Text6"}, {"sl", "Text8"}};
  c.gridColumns = {"hh", "pm", "gg", "dw", "dj", "sl"};
  c.gridCaptions = {"货号", "品名", "规格", "单位", "单价", "数量"};
  addLineKeys(c.keys, "出库单", "ckddy", false);
  // The 2 belongs to the stem, so the keys run from 送货单21 to 送货单25, as Stjyx2 lists them.
  addLineKeys(c.keys, "送货单2", "stjyx2", true);
  addLineKeys(c.keys, "仓库盘亏", "ckpk", false);
  // This key passes on a single text, the product name, and no note line.
  c.keys.push_back({"出库单选择名称", "ckcx", {{"Text2", {"Text2"}}}, "Command1"});
  return c;
}

StockItemPicker::StockItemPicker() : pickers::Picker(configuration()) {}

void pickStockItem(const QString& key) { pickers::pick<StockItemPicker>(key); }

}  // namespace notes
