/*
 * Copies named columns of a data source's current record into form boxes, pair by pair in list
 * order, so a box listed twice ends with the later text.
 */
#include "shared/current_records.h"

#include "platform/db/datasource.h"
#include "platform/ui/form.h"

namespace shared {

void copyCurrentRecords(ui::Form& form, const std::vector<FieldCopy>& copies) {
  for (const FieldCopy& copy : copies) {
    form.setText(copy.box, copy.source->field(copy.column));
  }
}

void ShowCurrentRecord(ui::Form& form, const db::DataSource& source,
                       const std::vector<std::pair<QString, QString>>& columnsToBoxes) {
  for (const auto& [column, box] : columnsToBoxes) {
    form.setText(box, source.field(column));
  }
}

}  // namespace shared
