#pragma once
// What a database file holds, as the program declares it: its tables, their columns in order,
// and the rows a new file starts with. The declarations themselves live above the platform layer
// (src/data) and are handed over once at start-up; this layer only creates what it is told.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {

struct TableDef {
  QString name;
  QStringList columns;                   // in their order; new rows are filled by position
  QStringList numericColumns;            // columns stored as numbers (REAL); the rest are text
  std::vector<QStringList> initialRows;  // rows a new file starts with, by position
  QStringList indexedColumns = {};       // an index each (<table>_<column>)
  // Columns searched by their numeric value, val(column) (an index on that expression each).
  // Declared indexes are built at open, for new and existing files alike.
  QStringList indexedValues = {};
  // Columns compared without their surrounding blanks, trim(column) (an index on that expression).
  QStringList indexedTrimmed = {};
};

// The tables of a file by its name (case ignored); empty for a file nothing is declared for.
using TableDeclarations = std::function<const std::vector<TableDef>&(const QString& fileName)>;

// Hands over the program's declarations (replacing earlier ones).
void declareTables(TableDeclarations declarations);
// The declared tables of a file; empty when none are declared.
const std::vector<TableDef>& tablesOf(const QString& fileName);

}  // namespace db
