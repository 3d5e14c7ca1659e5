#pragma once
// The tables of each of the program's database files, their columns in order (new rows are
// filled by position), the columns stored as numbers and the rows a new file starts with. Handed
// to the database layer at start-up (see platform/db/schema.h), which creates a missing file or
// table from them.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

#include "platform/db/schema.h"
#include "data/files.h"

namespace data {

// The tables of a database file by its name (data::kMainDb, ...); empty for an unknown name.
const std::vector<db::TableDef>& tablesOf(const QString& fileName);
// The definition of a table by name, looked up across all files; nullptr when unknown.
const db::TableDef* tableDef(const QString& table);
// The column layout shared by the note-line tables ckb, rkb and shdmx (34 columns).
const QStringList& noteLineColumns();
// The most characters a text of a note takes: each text column of the note-line tables, and
// each text of a note's print record (the record of a whole note then stays within a few hundred
// kilobytes, and the notice that names its paper within what a notice takes). The note forms'
// boxes take no more (a text pasted or put into one is cut there).
inline constexpr int kNoteTextLength = 500;

// A new row of `columns` in their order: each column named in `values` holds its value, every
// other column its own name (the spare columns of the note and inventory rows). A column named in
// `values` that `columns` lacks is the program's mistake (platform::ProgramError), never dropped.
QVariantList rowFilledByName(const QStringList& columns,
                             const std::vector<std::pair<QString, QVariant>>& values);

}  // namespace data
