#include "notes/note_numbering.h"

#include <algorithm>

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
