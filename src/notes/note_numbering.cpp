#include "notes/note_numbering.h"

#include <algorithm>

#include "platform/db/database.h"
#include "platform/numtext.h"

namespace notes {

QString NextNoteNumber(const QString& lastSystemNumber) {
  return num::str(num::val(lastSystemNumber) + 1);
}

QString numberPast(const QString& proposed, const QStringList& taken) {
  double next = num::val(proposed);
  for (const QString& number : taken) next = std::max(next, num::val(number) + 1);
  return num::str(next);
}

QString freeNumber(db::Database& db, const QString& table, const QString& column, const QString& number,
                   const QStringList& inDoubt) {
  const QString t = db::quoted(table), c = db::quoted(column);
  const auto taken = [&](const QString& n) {
    const double value = num::val(n);
    for (const QString& d : inDoubt) {
      if (num::val(d) == value) return true;
    }
    return db.scalar(QStringLiteral("select 1 from %1 where val(%2) = ? limit 1").arg(t, c), {value}).isValid();
  };
  if (!taken(number)) return number;
  const QVariant last = db.scalar(QStringLiteral("select %1 from %2 order by rowid desc limit 1").arg(c, t));
  QString next = numberPast(NextNoteNumber(last.toString()), inDoubt);
  while (taken(next)) next = NextNoteNumber(next);
  return next;
}

bool startsWithNumber(const QString& text) {
  int i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
  if (i < text.size() && text[i] == QLatin1Char('.')) ++i;
  return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
}

QString advanceNoteNumber(const QString& number, const QString& fallback) {
  return startsWithNumber(number) ? NextNoteNumber(number) : fallback;
}

}  // namespace notes
