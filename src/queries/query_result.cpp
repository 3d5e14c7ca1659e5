#include "queries/query_result.h"

#include <algorithm>

#include "platform/db/datasource.h"

namespace queries {

QStringList captionsOf(const GridColumns& columns) {
  QStringList captions;
  for (const GridColumn& c : columns) captions << c.caption;
  return captions;
}

QStringList fieldsOf(const GridColumns& columns) {
  QStringList fields;
  for (const GridColumn& c : columns) fields << c.field;
  return fields;
}

std::vector<QStringList> resultRows(const db::DataSource& result, const QStringList& fields,
                                    int from, int count) {
  // Only the columns shown are read; a field the table lacks, or none, stays an empty cell.
  const QStringList all = result.columns();
  std::vector<int> read;    // table positions read, in the order of the row's fields
  std::vector<int> source;  // per field: its place among those read, or -1
  for (const QString& f : fields) {
    int position = -1;
    for (int i = 0; !f.isEmpty() && i < all.size() && position < 0; ++i) {
      if (all[i].compare(f, Qt::CaseInsensitive) == 0) position = i;
    }
    if (position < 0) {
      source.push_back(-1);
      continue;
    }
    source.push_back(int(read.size()));
    read.push_back(position);
  }
  // Where every field is read, in its own place, the rows read are the rows given.
  bool asRead = true;
  for (size_t i = 0; i < source.size(); ++i) asRead = asRead && source[i] == int(i);
  std::vector<QStringList> rows;
  rows.reserve(size_t(std::max(count, 0)));
  for (db::DataSource::Row& row : result.rows(from, count, read)) {
    if (asRead) {
      rows.push_back(std::move(row.fields));
      continue;
    }
    QStringList cells;
    cells.reserve(int(source.size()));
    for (int p : source) cells << (p >= 0 ? row.fields[p] : QString());
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace queries
