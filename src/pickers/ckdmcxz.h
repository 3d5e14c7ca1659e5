#pragma once
// The stock item picker: the inventory kcb in a grid, searched by the pinyin initials of the
// product names; its confirmation fills a note line of a delivery note (formats one and two) or of
// the stocktaking-loss note, or the product filter of the stock-out query. Its key table is built
// from the keys its callers declare (picker_keys.h), under the form name "ckdmcxz".
#include "pickers/picker.h"
#include "pickers/picker_keys.h"

namespace pickers {

class StockItemPicker : public Picker {
  Q_OBJECT
 public:
  StockItemPicker();
  // The whole configuration (window, list, record boxes, keys), also for tests.
  static PickerConfig configuration();
  // The record boxes that hand over each value.
  static Sources sources();
};

// Opens the stock item picker with a calling form's key.
void pickStockItem(const QString& key);

}  // namespace pickers
