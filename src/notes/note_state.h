#pragma once
// The state of a saved note (shdzt: "已打印" printed, "已作废" void) on the note-line tables.
#include <QString>

namespace db {
class Database;
}

namespace notes {

inline constexpr char kPrintedState[] = "已打印";
inline constexpr char kVoidState[] = "已作废";

// Writes `state` into shdzt of every line of the note whose `numberColumn` reads as the same
// number as `number` (both by their leading number, as the note store finds a note), in one
// statement inside a transaction of its own (a savepoint inside the caller's), and no other line.
// Returns the number of lines changed. Throws db::DbError; nothing is changed then.
int setNoteState(db::Database& db, const QString& table, const QString& number,
                 const QString& state, const QString& numberColumn = QStringLiteral("shdhm"));

}  // namespace notes
