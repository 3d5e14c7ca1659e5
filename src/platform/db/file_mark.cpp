/*
 * Reads two counters of one connection; marks compare meaningfully only when taken on the same
 * one.
 */
#include "platform/db/file_mark.h"

#include <sqlite3.h>

#include "platform/db/database.h"

namespace db {

FileMark markOf(Database& db) {
  return {db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
          static_cast<qint64>(sqlite3_total_changes64(db.handle()))};
}

}  // namespace db
