#pragma once
// The note-line tables (ckb, rkb, shdmx): one row per line of a note, its 34 columns set by
// position. The rows of one note share the note-wide columns; every spare column holds its own
// name. A note is read back by its number for the reprint forms.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "notes/note.h"

namespace db {
class Database;
}

namespace notes {

// The 34 values of one row in column order: the header's numbers, customer, date, dz, payment,
// maker and state; the line's item number, saved name and specification (see NoteLine), unit,
// quantity, unit price, amount and remark.
QVariantList noteLineRow(const NoteHeader& header, const NoteLine& line);

class NoteStore {
 public:
  // `table` is one of the note-line tables of `db`'s file.
  NoteStore(db::Database& db, QString table);

  // Adds one row per line of the note, in line order (inside the caller's transaction when there
  // is one). Throws db::DbError.
  void write(const Note& note) const;

  // The note saved under `number`: the rows whose `column` reads as the same number as `number`
  // (both by their leading number, so "007" finds 7), in the order they were saved. The header
  // comes from the first row; every row gives one line, whose shown name and specification is
  // its name followed by its specification. A note without lines when no row matches. Throws
  // db::DbError.
  Note read(const QString& number, const QString& column = QStringLiteral("shdhm")) const;

 private:
  db::Database& db_;
  QString table_;
};

class StockEngine;
struct StockPlan;

// Books `plan` through `engine` and writes the note's rows into `table` of `db`'s file, in one
// write transaction: both or neither. Throws db::DbError, and BookingRefused (stock_engine.h)
// when the stock as it stands then no longer allows the plan.
void bookNote(db::Database& db, const QString& table, const StockEngine& engine, const StockPlan& plan,
              const Note& note);

// The note whose rows were already read (in the order they were saved), each row the texts of
// `columns` (names of a note-line table's columns, in any order), as NoteStore::read gives it.
// Throws db::DbError when a column the note needs is not among them.
Note noteFromRows(const QStringList& columns, const std::vector<QStringList>& rows);

}  // namespace notes
