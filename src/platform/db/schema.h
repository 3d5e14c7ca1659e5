#pragma once
// The tables of each database file, their columns in order, and the rows a new file starts with.
#include <QString>
#include <QStringList>
#include <vector>

namespace db {

struct TableDef {
  QString name;
  QStringList columns;                   // in their order; new rows are filled by position
  QStringList numericColumns;            // columns stored as numbers (REAL); the rest are text
  std::vector<QStringList> initialRows;  // rows a new file starts with, by position
  QStringList indexedColumns;            // columns searched by value (an index each)
};

// The tables of a database file by its name (kMainDb, ...); empty for an unknown name.
const std::vector<TableDef>& tablesOf(const QString& fileName);
// The definition of a table by name, looked up across all files; nullptr when unknown.
const TableDef* tableDef(const QString& table);
// The column layout shared by ckb, rkb and shdmx (34 columns).
const QStringList& noteLineColumns();

}  // namespace db
