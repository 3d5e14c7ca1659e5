#include "notes/note_numbering.h"

#include <algorithm>
#include <cmath>

#include "platform/db/database.h"
#include "platform/numtext.h"

namespace notes {
namespace {

// Below 10^15 a number plus one is exact in a double, is written exactly with 15 significant
// digits (or rounded by less than one half) and reads back above the number; the values compare
// exactly, as the books find a note by them.
constexpr double kCountedBelow = 1e15;

bool counts(double value) { return std::isfinite(value) && std::fabs(value) < kCountedBelow; }

}  // namespace

bool countsExactly(const QString& number) { return counts(num::val(number)); }

QString NextNoteNumber(const QString& lastSystemNumber) {
  const double last = num::val(lastSystemNumber);
  return counts(last) ? num::str(last + 1) : QString();
}

QString numberPast(const QString& proposed, const QStringList& taken) {
  if (proposed.isEmpty() || !countsExactly(proposed)) return {};
  double next = num::val(proposed);
  for (const QString& number : taken) {
    const double value = num::val(number);
    if (!counts(value)) return {};
    next = std::max(next, value + 1);
  }
  return num::str(next);
}

QString tooLargeNumberText(const QString& number) {
  return QStringLiteral("单号%1太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。").arg(number);
}

QString freeNumber(db::Database& db, const QString& table, const QString& column, const QString& number,
                   const QStringList& inDoubt) {
  if (!countsExactly(number)) throw NoFreeNumber(tooLargeNumberText(number).toStdString());
  const QString t = db::quoted(table), c = db::quoted(column);
  const auto taken = [&](const QString& n) {
    const double value = num::val(n);
    for (const QString& d : inDoubt) {
      if (num::val(d) == value) return true;
    }
    return db.scalar(QStringLiteral("select 1 from %1 where val(%2) = ? limit 1").arg(t, c), {value}).isValid();
  };
  if (!taken(number)) return number;
  const QString last = db.scalar(QStringLiteral("select %1 from %2 order by rowid desc limit 1").arg(c, t)).toString();
  QString next = numberPast(NextNoteNumber(last), inDoubt);
  // Every step raises the value, so each taken number it meets is another saved row's or number
  // in doubt's: no more than those, plus the free one, are looked at.
  const qint64 bound = db.scalar(QStringLiteral("select count(*) from %1").arg(t)).toLongLong() + inDoubt.size() + 1;
  for (qint64 step = 0; step < bound; ++step) {
    if (next.isEmpty() || !countsExactly(next)) {
      throw NoFreeNumber(QStringLiteral("单号%1已被别的单据用了，它后面的单号超出了15位，程序无法准确计数，没有空着的单号可用。")
                             .arg(number)
                             .toStdString());
    }
    if (!taken(next)) return next;
    next = NextNoteNumber(next);
  }
  throw NoFreeNumber(QStringLiteral("单号%1已被别的单据用了，程序在它后面的%2个单号里没有找到空着的单号。")
                         .arg(number)
                         .arg(bound)
                         .toStdString());
}

QString advanceNoteNumber(const QString& number, const QString& fallback) {
  return num::hasNumber(number) ? NextNoteNumber(number) : fallback;
}

}  // namespace notes
