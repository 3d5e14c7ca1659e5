/*
 * Flattens the conditions into SQL text and a value list, both in vector order so placeholders and
 * values line up.
 */
#include "platform/db/record_source.h"

namespace db {

QString RecordSource::condition() const {
  QStringList parts;
  // Parentheses keep an "or" inside one condition from escaping the joining "and".
  for (const Condition& c : conditions) parts << '(' + c.sql + ')';
  return parts.join(QStringLiteral(" and "));
}

QVariantList RecordSource::params() const {
  QVariantList all;
  for (const Condition& c : conditions) all += c.params;
  return all;
}

QString RecordSource::sql() const {
  QString text = QStringLiteral("select * from ") + table;
  const QString where = condition();
  // Any '?' stays unfilled in this text.
  if (!where.isEmpty()) text += QStringLiteral(" where ") + where;
  if (!orderBy.isEmpty()) text += QStringLiteral(" order by ") + orderBy;
  return text;
}

}  // namespace db
