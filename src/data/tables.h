#pragma once
// The tables of each of the program's database files, their columns in order (new rows are
// filled by position), the columns stored as numbers and the rows a new file starts with. Handed
// to the database layer at start-up (see platform/db/schema.h), which creates a missing file or
// table from them.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/schema.h"

namespace data {

// The tables of a database file by its name (db::kMainDb, ...); empty for an unknown name.
const std::vector<db::TableDef>& tablesOf(const QString& fileName);
// The definition of a table by name, looked up across all files; nullptr when unknown.
const db::TableDef* tableDef(const QString& table);
// The column layout shared by the note-line tables ckb, rkb and shdmx (34 columns).
const QStringList& noteLineColumns();

}  // namespace data
