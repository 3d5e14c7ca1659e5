/*
 * Matches the whole text against one pattern and builds the result from its three captures,
 * throwing where the text does not fit.
 */
#include "platform/db/record_source_text.h"

#include <QRegularExpression>

#include "platform/program_error.h"

namespace db {

RecordSource recordSourceFromText(const QString& sql, const QVariantList& params) {
  // The lazy condition stops at the first "order by" it can: "a=1 order by b" gives "a=1" and "b".
  static const QRegularExpression shape(
      R"(^\s*select\s*\*\s*from\s+(\[[^\]]+\]|"[^"]+"|\w+)(?:\s+where\s+(.+?))?)"
      R"((?:\s+order\s+by\s+(.+?))?\s*$)",
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
          QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch match = shape.match(sql);
  if (!match.hasMatch()) {
    throw platform::ProgramError(
        QStringLiteral("数据源“%1”不是“select * from <表> [where ...] [order by ...]”").arg(sql));
  }
  RecordSource source;
  source.table = match.captured(1);
  // The pattern ensures the closing mark, so [My Table] becomes My Table.
  if (source.table.startsWith('[') || source.table.startsWith('"')) {
    source.table = source.table.mid(1, source.table.size() - 2);
  }
  const QString condition = match.captured(2).trimmed();
  if (!condition.isEmpty()) {
    source.where(condition, params);
  } else if (!params.isEmpty()) {
    throw platform::ProgramError(QStringLiteral("数据源“%1”没有条件来用给它的值").arg(sql));
  }
  // Empty where the text has no "order by": an unmatched group captures nothing.
  source.orderBy = match.captured(3).trimmed();
  return source;
}

}  // namespace db
