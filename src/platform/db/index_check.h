#pragma once
// The check of a data source's members against a damaged index.
#include "platform/db/opened_source.h"

namespace db {

// Whether the record source's condition still finds, through the index it is answered by, every
// row of the table that matches it: a damaged index can end a list early, or leave rows out,
// without any read failing. Where the condition is answered through indexes on plain columns,
// every such index of the table is compared with the table as a whole (a digest of each entry's
// values and rowid, from one read of the table and one of each index), and the verdict is kept
// for the connection until the file changes (a commit of another connection, a row written
// through this one, or the file itself written): a find pays that read once after a change, not
// at every find. Where they differ, or an index on an expression answers, the matching rows are
// counted through the index and again by reading the whole table, in one read of the file;
// where the counts differ the file is damaged and DbError (isDamage()) is thrown. Nothing is
// read where no index answers the condition (the table was read itself), nor for the whole
// table.
void checkIndexes(const OpenedSource& source);

}  // namespace db
