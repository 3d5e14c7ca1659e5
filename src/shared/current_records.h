#pragma once
// Copying the current records of a form's data sources into its boxes.
//
// `ShowCurrentRecord` of the forms that list or edit one table and `LoadCurrentRecords` of the
// note forms are the same step: a fixed list of (data source, column, box), walked in order; each
// column is read by name from its source's current record and written into its box as text (an
// empty text when the source has no current record).
#include <QString>
#include <vector>

namespace db {
class DataSource;
}
namespace ui {
class Form;
}

namespace shared {

struct FieldCopy {
  const db::DataSource* source;
  QString column;
  QString box;
};

void copyCurrentRecords(ui::Form& form, const std::vector<FieldCopy>& copies);

// The one-table case: `columnsToBoxes` as (column, box) pairs.
void ShowCurrentRecord(ui::Form& form, const db::DataSource& source,
                       const std::vector<std::pair<QString, QString>>& columnsToBoxes);

}  // namespace shared
