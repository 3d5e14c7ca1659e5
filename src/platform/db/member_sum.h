#pragma once
// Sums over a data source's members.
#include <QString>

#include "platform/db/opened_source.h"

namespace db {

// The sum of a numeric SQL expression over all members, each member's value as it is now; 0 when
// there are none. One aggregate over the record source's condition does the work (through its
// index where it has one), so a million members cost no walk. While no row of the file was
// written since open() and nearly every row of the table is a member, that aggregate is all;
// otherwise it runs with a membership test, and members that no longer match the condition
// (added or changed since open()) are read one by one. The expression is the program's own text,
// never the user's. Throws DbError.
double sumOverMembers(const OpenedSource& source, const QString& expression);

}  // namespace db
