/*
 * Pairs a note kind's picker keys with its line boxes, so that each key names the form and the
 * boxes that a pick fills.
 */
#include "notes/note_picker_keys.h"

namespace notes {

std::vector<pickers::CallerKey> lineKeys(const QString& form, const QStringList& keys,
                                         const std::vector<LineBoxes>& lines,
                                         const PickerTakes& takes, const QString& stockBox) {
  std::vector<pickers::CallerKey> result;
  // The shorter list ends the pairing: three keys for five lines give three entries, and the last
  // two lines get none.
  for (size_t k = 0; k < lines.size() && k < size_t(keys.size()); ++k) {
    const LineBoxes& b = lines[k];
    pickers::Targets t;
    t.itemNumber = b.hh;
    t.nameAndSpecification = b.nameAndSpecification;
    t.unit = b.unit;
    t.unitPrice = b.price;
    t.name = b.hiddenName;
    t.specification = b.hiddenSpecification;
    t.initials = b.hiddenInitials;
    if (k == 0) t.stock = stockBox;
    if (takes.remark) t.remark = b.remark;
    result.push_back({keys[qsizetype(k)], form, t, takes.focusQuantity ? b.qty : QString()});
  }
  return result;
}

}  // namespace notes
