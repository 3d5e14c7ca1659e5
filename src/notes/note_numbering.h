#pragma once
// Note numbers. A note form proposes the system number of the last row of its note-line table
// plus one, past any number whose print is still in doubt; after each saved note its number boxes
// each continue from their own value.
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace notes {

// The number proposed for the next note: the leading number of the last saved note's system
// number plus one, as plain decimal text ("35" → "36", "0099" → "100", "" or "x1" → "1").
QString NextNoteNumber(const QString& lastSystemNumber);

// A number box after a saved note: its own number plus one. A box that holds no number (empty, or
// letters typed by the user) continues from `fallback` instead, the note's new system number.
QString advanceNoteNumber(const QString& number, const QString& fallback);

// `proposed`, or the number past the largest of `taken` where that is larger ("5", {"7"} → "8").
QString numberPast(const QString& proposed, const QStringList& taken);

// The number a note goes under at its print, checked at that moment: `number` where no saved note
// of `table` holds it in `column` (by its value, as a note is found again) and no note in doubt
// does (`inDoubt`, the saved numbers of the records in doubt for the same rows); otherwise the
// first number past the last saved note's and past every number in doubt that no saved note
// holds either. Throws db::DbError.
QString freeNumber(db::Database& db, const QString& table, const QString& column, const QString& number,
                   const QStringList& inDoubt);

// Whether a text starts with a number (blanks and a sign allowed in front).
bool startsWithNumber(const QString& text);

}  // namespace notes
