#pragma once
// The result of a note or inventory query as its grid shows it: columns with a caption and the
// field they show ("" for a column without a field, whose cells stay empty), read by range.
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class DataSource;
}

namespace queries {

struct GridColumn {
  QString caption;
  QString field;  // "" : no field
};
using GridColumns = std::vector<GridColumn>;

QStringList captionsOf(const GridColumns& columns);
QStringList fieldsOf(const GridColumns& columns);

// Rows [from, from + count) of the result, each as the texts of `fields` in order (NULL as an
// empty text). Throws db::DbError.
std::vector<QStringList> resultRows(const db::DataSource& result, const QStringList& fields,
                                    int from, int count);

}  // namespace queries
