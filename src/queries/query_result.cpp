#include "queries/query_result.h"

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"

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
  const QStringList all = result.columns();
  std::vector<int> positions;
  for (const QString& f : fields) {
    int position = -1;
    for (int i = 0; !f.isEmpty() && i < all.size() && position < 0; ++i) {
      if (all[i].compare(f, Qt::CaseInsensitive) == 0) position = i;
    }
    positions.push_back(position);
  }
  std::vector<QStringList> rows;
  for (db::DataSource::Row& row : result.rows(from, count)) {
    QStringList cells;
    for (int p : positions) cells << (p >= 0 && p < row.fields.size() ? row.fields[p] : QString());
    rows.push_back(std::move(cells));
  }
  return rows;
}

QString totalOf(db::Database& database, const db::RecordSource& source, const QString& column) {
  QString sql = QStringLiteral("select sum(val(\"%1\")) from \"%2\"").arg(column, source.table);
  const QString where = source.condition();
  if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
  return num::str(database.scalar(sql, source.params()).toDouble());
}

}  // namespace queries
