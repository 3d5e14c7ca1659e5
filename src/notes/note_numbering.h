#pragma once
// Note numbers. A note form proposes the system number of the last row of its note-line table
// plus one, past any number whose print is still in doubt; after each saved note its number boxes
// each continue from their own value.
//
// Numbers are counted exactly up to 15 digits before the point: a number is kept as text, written
// with 15 significant digits and found again in the books by its value as a double, so beyond 15
// digits a number plus one may be written as the same number (or a smaller one), and two numbers
// may read as one value. A note number of 16 digits or more, or beyond a double, is refused before
// anything prints, and no number is proposed after one.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {
class Database;
}

namespace notes {

// Whether the leading number of a text, read as num::val() reads it (its sign, and blanks, tabs and
// line feeds inside it: "- 1 234" is -1234), is one the program counts exactly: finite, and fewer
// than 16 digits before the point, either sign. A text without a number ("", "x1") reads as 0 and
// counts. The one check of a note's number.
bool countsExactly(const QString& number);

// The number proposed for the next note: the leading number of the last saved note's system
// number plus one, as plain decimal text ("35" → "36", "0099" → "100", "" or "x1" → "1"). Always
// above the last; empty where the last is not counted exactly (no number can be proposed after it).
QString NextNoteNumber(const QString& lastSystemNumber);

// A number box after a saved note: its own number plus one, read as num::val() reads it ("- 5" is
// -5). A box that holds no number (empty, or letters typed by the user) continues from `fallback`
// instead, the note's new system number.
QString advanceNoteNumber(const QString& number, const QString& fallback);

// `proposed`, or the number past the largest of `taken` where that is larger ("5", {"7"} → "8").
// Empty where `proposed` is empty or where it or a number of `taken` is not counted exactly.
QString numberPast(const QString& proposed, const QStringList& taken);

// No free number can be given: the number, or the next free one, is not counted exactly. Its
// text says so to the user.
struct NoFreeNumber : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The number a note goes under at its print, checked at that moment: `number` where no saved note
// of `table` holds it in `column` (by its value, as a note is found again) and no note in doubt
// does (`inDoubt`, the saved numbers of the records in doubt for the same rows); otherwise the
// first number past the last saved note's and past every number in doubt that no saved note
// holds either. Every step of that search passes one taken number, so it looks at no more numbers
// than the table has rows and the numbers in doubt, plus one. Throws NoFreeNumber where `number`
// or the number it would give is not counted exactly, db::DbError where the books cannot be read.
QString freeNumber(db::Database& db, const QString& table, const QString& column, const QString& number,
                   const QStringList& inDoubt);

// The refusal of a typed note number that is not counted exactly: why, and what to type.
QString tooLargeNumberText(const QString& number);

}  // namespace notes
