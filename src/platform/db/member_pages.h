#pragma once
// A grid's page of a data source's members: their rows read in one read of the file.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/opened_source.h"

namespace db {

// A member's rowid and the texts of the columns asked for.
struct Row {
  qint64 rowid = 0;
  QStringList fields;
};

// The rows of a page, and whether no member follows them (known from the end of the read, never
// from a short page).
struct Page {
  std::vector<Row> rows;
  bool last = false;
};

// Members [from, from+count) with the named columns of the table (names it has), in that order.
// The rows are read by rowid ranges (by sets of rowids where the members lie far apart), a few
// statements a page. A member that cannot be read is damage, thrown as DbError (isDamage()); only
// a member removed elsewhere since open() is passed over.
Page readPage(const OpenedSource& source, int from, int count, const QStringList& columns);

}  // namespace db
