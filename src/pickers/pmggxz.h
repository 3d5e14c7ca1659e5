#pragma once
// The catalogue picker `pmggxz` ("选择内件名称"): the product catalogue pmgg in a grid, searched by
// the pinyin initials of the product names. Its confirmation copies the chosen product into a
// note line of the stock-in note (rkddy2), the stocktaking gain note (ckpy), the half-page
// stock-in note (rkddy) or the delivery note on pre-printed stationery (stjyx6), or its name into
// the product filter of the stock-in query (rkcx) or the inventory query (kccx).
//
// Record boxes, by objectName: `Text1` hh, `Text2` pm, `Text7` gg (accepts typing), `Text3` dw,
// `Text4` dj, `Text6` bz and the hidden `Text8` pmzjm; the key label `Label1`, the search box
// `Text5`, `Command2` "简码查找(J)", `Command3` "刷新(&R)", `Command1` "确认选择(&Q)", `DataGrid1`.
#include <vector>

#include "pickers/picker.h"
#include "pickers/picker_keys.h"

namespace pickers {

class Pmggxz : public Picker {
  Q_OBJECT
 public:
  Pmggxz();
  // The whole configuration (window, list, record boxes, keys).
  static PickerConfig configuration();
  // The record boxes that hand over each value.
  static Sources sources();
};

// The key table, from the keys its callers declare (picker_keys.h) under the form name "pmggxz":
// for every key a calling form may pass, the boxes of that form that receive the chosen product
// and the box that gets the focus afterwards (none for most forms).
const std::vector<KeyAction>& catalogueKeys();

// Opens the catalogue picker with a calling form's key (returns once it is hidden or closed).
void pickProduct(const QString& key);

}  // namespace pickers
