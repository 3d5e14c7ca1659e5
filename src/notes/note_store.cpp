/*
 * Converts notes into rows of a note-line table and back. On the way in, noteLineRow lays out the
 * header and one line as a row, and NoteStore::write inserts such rows one after another; bookNote
 * joins this with the stock booking. On the way out, NoteStore::read and noteFromRows both pass
 * their texts to noteFrom, which picks them by position in noteColumns(). That list and the
 * indexes in noteFrom therefore have to change together.
 */
#include "notes/note_store.h"

#include <memory>

#include "data/tables.h"
#include "notes/stock_engine.h"
#include "platform/db/database.h"
#include "platform/numtext.h"

namespace notes {
namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

// Every row repeats the note-wide values. pm and gg take the line's saved texts, so a picked
// product keeps its name and specification apart while a line typed by hand goes in as shown.
QVariantList noteLineRow(const NoteHeader& h, const NoteLine& l) {
  return data::rowFilledByName(
      data::noteLineColumns(),
      {{"shdxtbh", h.systemNumber}, {"shdhm", h.number}, {"khmc", h.customer}, {"rq", h.date},
       {"dz", h.dz},  {"fkfs", h.payment}, {"hh", l.hh}, {"pm", l.savedName()},
       {"gg", l.savedSpecification()}, {"dw", l.unit}, {"sl", l.qty}, {"dj", l.price},
       {"je", l.amount}, {"bz", l.remark}, {"shr", h.maker}, {"shdzt", h.state}});
}

// The booking comes first, so a refused plan throws before any row is inserted. An exception from
// either step leaves before the commit, and write relies on this transaction to undo rows it has
// already added.
void bookNote(db::Database& db, const QString& table, const StockEngine& engine, const StockPlan& plan,
              const Note& note) {
  db::Transaction transaction(db);
  engine.book(db, plan);
  NoteStore(db, table).write(note);
  transaction.commit();
}

NoteStore::NoteStore(db::Database& db, QString table) : db_(db), table_(std::move(table)) {}

void NoteStore::write(const Note& note) const {
  // The same list noteLineRow is filled from, so the nth mark receives the value of the nth name.
  const QStringList& columns = data::noteLineColumns();
  QStringList names, marks;
  for (const QString& column : columns) {
    names << quoted(column);
    marks << QStringLiteral("?");
  }
  const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(quoted(table_), names.join(QLatin1Char(',')),
                               marks.join(QLatin1Char(',')));
  // Created at the first line and rebound for the later ones; a note without lines runs no insert.
  std::unique_ptr<db::Statement> insert;
  for (const NoteLine& line : note.lines) {
    const QVariantList row = noteLineRow(note.header, line);
    if (!insert) {
      insert = std::make_unique<db::Statement>(db_, sql, row);
    } else {
      insert->rebind(row);
    }
    insert->step();
  }
}

namespace {

// The columns a note is read from, in the order noteFromRows() takes them.
const QStringList& noteColumns() {
  static const QStringList columns{"shdxtbh", "shdhm", "khmc", "rq", "dz", "fkfs", "hh", "pm",
                                   "gg", "dw", "sl", "dj", "je", "bz", "shr", "shdzt"};
  return columns;
}

// `cell(row, i)` the text of noteColumns()[i] in row `row` of `count`.
template <typename Cell>
Note noteFrom(int count, const Cell& cell) {
  // Positions 0 to 5, 14 and 15 are note-wide and read from the first row only; 6 to 13 belong to
  // the line.
  Note note;
  for (int r = 0; r < count; ++r) {
    if (r == 0) {
      NoteHeader& h = note.header;
      h.systemNumber = cell(r, 0);
      h.number = cell(r, 1);
      h.customer = cell(r, 2);
      h.date = cell(r, 3);
      h.dz = cell(r, 4);
      h.payment = cell(r, 5);
      h.maker = cell(r, 14);
      h.state = cell(r, 15);
    }
    NoteLine l;
    l.hh = cell(r, 6);
    l.hiddenName = cell(r, 7);
    l.hiddenSpecification = cell(r, 8);
    // Joining the two saved parts makes showsPicked() true, so saving the line again keeps them
    // apart: "A" and "10mm" show as "A10mm".
    l.nameAndSpecification = l.hiddenName + l.hiddenSpecification;
    l.unit = cell(r, 9);
    l.qty = cell(r, 10);
    l.price = cell(r, 11);
    l.amount = cell(r, 12);
    l.remark = cell(r, 13);
    note.lines.push_back(l);
  }
  return note;
}

}  // namespace

Note NoteStore::read(const QString& number, const QString& column) const {
  db::Statement rows(db_,
                     QStringLiteral("select %1 from %2 where val(%3) = ? order by rowid")
                         .arg(noteColumns().join(QStringLiteral(", ")), quoted(table_), quoted(column)),
                     {num::val(number)});
  // The rows are collected first because noteFrom needs their count.
  std::vector<QStringList> texts;
  while (rows.step()) {
    QStringList row;
    for (int i = 0; i < noteColumns().size(); ++i) row << rows.text(i);
    texts.push_back(std::move(row));
  }
  return noteFrom(int(texts.size()), [&texts](int r, int i) { return texts[size_t(r)][i]; });
}

Note noteFromRows(const QStringList& columns, const std::vector<QStringList>& rows) {
  // place[i] is where noteColumns()[i] stands in `columns`: if those begin with hh, shdxtbh, then
  // place[0] is 1 and place[6] is 0.
  std::vector<int> place;
  for (const QString& name : noteColumns()) {
    int at = -1;
    for (int i = 0; i < columns.size() && at < 0; ++i) {
      if (columns[i].compare(name, Qt::CaseInsensitive) == 0) at = i;
    }
    if (at < 0) throw db::DbError("no column " + name.toStdString() + " among the note's rows");
    place.push_back(at);
  }
  return noteFrom(int(rows.size()),
                  [&](int r, int i) { return rows[size_t(r)].value(place[size_t(i)]); });
}

}  // namespace notes
