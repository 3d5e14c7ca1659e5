#pragma once
// The stock item picker: the inventory kcb in a grid, searched by the pinyin initials of the
// product names; its confirmation fills a note line of a delivery note (formats one and two) or of
// the stocktaking-loss note, or the product filter of the stock-out query.
#include "shared/picker.h"

namespace notes {

class StockItemPicker : public pickers::Picker {
  Q_OBJECT
 public:
  StockItemPicker();
  // The whole configuration (window, list, record boxes, keys), also for tests.
  static pickers::PickerConfig configuration();
};

// Opens the stock item picker with a calling form's key.
void pickStockItem(const QString& key);

}  // namespace notes
