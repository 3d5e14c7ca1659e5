#include "queries/query_result.h"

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
  // Only the fields asked for are read, each once: a wide table's rows cost what they show.
  const QStringList all = result.columns();
  QStringList read;
  std::vector<int> positions;
  for (const QString& f : fields) {
    int position = -1;
    for (int i = 0; !f.isEmpty() && i < all.size() && position < 0; ++i) {
      if (all[i].compare(f, Qt::CaseInsensitive) == 0) position = i;
    }
    if (position >= 0) {
      const int place = int(read.indexOf(all[position]));
      if (place >= 0) {
        position = place;
      } else {
        read << all[position];
        position = int(read.size()) - 1;
      }
    }
    positions.push_back(position);
  }
  std::vector<QStringList> rows;
  for (db::DataSource::Row& row : result.rows(from, count, read)) {
    QStringList cells;
    for (int p : positions) cells << (p >= 0 && p < row.fields.size() ? row.fields[p] : QString());
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace queries
