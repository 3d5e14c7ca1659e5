#include "notes/delivery/ckdmcxz.h"

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "shared/note_lines.h"
#include "shared/picker_window.h"

namespace notes {
namespace {

using ui::Control;
using ui::Kind;

std::vector<Control> pickerWindow() {
  std::vector<Control> c = pickers::windowTop();
  pickers::addRecordBox(c, "Label6", "单位", "Text3", 240, 1740, 495, 1095, false);
  pickers::addRecordBox(c, "Label7", "单价", "Text4", 2880, 1740, 495, 1335, false);
  pickers::addRecordBox(c, "Label8", "备注", "Text6", 240, 2220, 495, 3615, false);
  pickers::addRecordBox(c, "Label9", "库存数量", "Text8", 4680, 2220, 855, 1335, true);
  pickers::addButton(c, "Command1", "确认选择(&Q)", 7920, 2160, 1695);
  c.push_back(ui::ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 2880, 9960, 4425));
  return c;
}

// The boxes of a note line, the same on every note form that uses this picker.
void addLineKeys(std::vector<pickers::KeyAction>& keys, const QString& stem, const QString& form,
                 bool remark) {
  const auto& lines = shared::standardNoteLines();
  for (int k = 1; k <= 5; ++k) {
    const shared::LineBoxes& b = lines[size_t(k - 1)];
    pickers::KeyAction a{stem + QString::number(k), form, {}, b.qty};
    a.targets = {{b.hh, {"Text1"}},    {b.nameSpec, {"Text2", "Text7"}}, {b.unit, {"Text3"}},
                 {b.price, {"Text4"}}, {b.hiddenName, {"Text2"}},        {b.hiddenSpec, {"Text7"}}};
    if (k == 1) a.targets.push_back({"Text58", {"Text8"}});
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
  c.record = {{"hh", "Text1"}, {"pm", "Text2"}, {"gg", "Text7"}, {"dw", "Text3"},
              {"dj", "Text4"}, {"bz", "Text6"}, {"sl", "Text8"}};
  c.gridColumns = {"hh", "pm", "gg", "dw", "dj", "sl"};
  c.gridCaptions = {"货号", "品名", "规格", "单位", "单价", "数量"};
  addLineKeys(c.keys, "出库单", "ckddy", false);
  addLineKeys(c.keys, "送货单2", "stjyx2", true);
  addLineKeys(c.keys, "仓库盘亏", "ckpk", false);
  c.keys.push_back({"出库单选择名称", "ckcx", {{"Text2", {"Text2"}}}, "Command1"});
  return c;
}

StockItemPicker::StockItemPicker() : pickers::Picker(configuration()) {}

void pickStockItem(const QString& key) { pickers::pick<StockItemPicker>(key); }

}  // namespace notes
