/*
 * Provides the picker that chooses an item from the inventory table kcb, searched by its short
 * code in kczjm. configuration() joins the window's controls, the column-to-box table and the keys
 * of the four calling forms, and pickStockItem() opens the picker for one such key. What a caller
 * can receive is set by sources(): the common boxes plus the stock quantity.
 */
#include "pickers/ckdmcxz.h"

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "pickers/picker_keys.h"
#include "pickers/picker_window.h"
#include "data/files.h"

namespace pickers {
namespace {

using ui::Control;
using ui::Kind;

std::vector<Control> pickerWindow() {
  std::vector<Control> c = windowTop();
  addRecordBox(c, "Label6", "单位", "Text3", 240, 1740, 495, 1095, false);
  addRecordBox(c, "Label7", "单价", "Text4", 2880, 1740, 495, 1335, false);
  addRecordBox(c, "Label8", "备注", "Text6", 240, 2220, 495, 3615, false);
  addRecordBox(c, "Label9", "库存数量", "Text8", 4680, 2220, 855, 1335, true);
  addButton(c, "Command1", "确认选择(&Q)", 7920, 2160, 1695);
  // The grid ends at 120 + 9960 = 10080 and 2880 + 4425 = 7305, which leaves 120 twips to the
  // right and below in the 10200 × 7425 window.
  c.push_back(ui::ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 2880, 9960, 4425));
  return c;
}

}  // namespace

Sources StockItemPicker::sources() {
  Sources s = commonSources();
  // Text8 is also the box that `record` fills from sl; the two names must stay equal for callers
  // to get the stock.
  s.stock = {"Text8"};
  return s;
}

PickerConfig StockItemPicker::configuration() {
  const QString name = QStringLiteral("ckdmcxz");
  // Designated initializers must follow the order in which PickerConfig declares its members. Grid
  // columns and captions pair up by position, so they are changed together; bz appears only in its
  // box, not in the grid.
  return {.formName = name,
          .caption = QStringLiteral("云杉账本 名称选择"),
          .clientWidth = 10200,
          .clientHeight = 7425,
          .controls = pickerWindow(),
          .dbFile = data::kMainDb,
          .fullList = db::RecordSource{QStringLiteral("kcb")},
          .search = listPickerSearch(QStringLiteral("kczjm"),
                                     QStringLiteral("请输入品名规格的简码，如青禾软件输入qhrj")),
          .record = {{"hh", "Text1"}, {"pm", "Text2"}, {"gg", "Text7"}, {"dw", "Text3"},
                     {"dj", "Text4"}, {"bz", "Text6"}, {"sl", "Text8"}},
          .gridColumns = {"hh", "pm", "gg", "dw", "dj", "sl"},
          .gridCaptions = {"货号", "品名", "规格", "单位", "单价", "数量"},
          .gridWidths = {},
          .keys = keyTable(name, {"ckddy", "stjyx2", "ckpk", "ckcx"}, sources()),
          .rereadAtShow = true,
          .handles = listPickerHandles()};
}

StockItemPicker::StockItemPicker() : Picker(configuration()) {}

void pickStockItem(const QString& key) { pick<StockItemPicker>(key); }

}  // namespace pickers
