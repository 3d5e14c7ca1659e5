/*
 * Sets the state on the rows of one saved note, matched by the value of their number.
 */
#include "notes/note_state.h"

#include "platform/db/database.h"
#include "platform/numtext.h"

namespace notes {

int setNoteState(db::Database& db, const QString& table, const QString& number,
                 const QString& state, const QString& numberColumn) {
  db::Transaction transaction(db);
  db.exec(QStringLiteral("update \"%1\" set shdzt = ? where val(\"%2\") = ?").arg(table, numberColumn),
          {state, num::val(number)});
  // Taken right after the update; 0 means no row carried that number.
  const int changed = db.changes();
  transaction.commit();
  return changed;
}

}  // namespace notes
