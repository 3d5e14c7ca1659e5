#include "notes/note_store.h"

#include <memory>

#include "data/tables.h"
#include "platform/db/database.h"
#include "platform/numtext.h"

namespace notes {
namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

QVariantList noteLineRow(const NoteHeader& h, const NoteLine& l) {
  return data::rowFilledByName(
      data::noteLineColumns(),
      {{"shdxtbh", h.systemNumber}, {"shdhm", h.number}, {"khmc", h.customer}, {"rq", h.date},
       {"dz", h.dz},  {"fkfs", h.payment}, {"hh", l.hh}, {"pm", l.savedName()},
       {"gg", l.savedSpecification()}, {"dw", l.unit}, {"sl", l.qty}, {"dj", l.price},
       {"je", l.amount}, {"bz", l.remark}, {"shr", h.maker}, {"shdzt", h.state}});
}

NoteStore::NoteStore(db::Database& db, QString table) : db_(db), table_(std::move(table)) {}

void NoteStore::write(const Note& note) const {
  const QStringList& columns = data::noteLineColumns();
  QStringList names, marks;
  for (const QString& column : columns) {
    names << quoted(column);
    marks << QStringLiteral("?");
  }
  const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(quoted(table_), names.join(QLatin1Char(',')),
                               marks.join(QLatin1Char(',')));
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

Note NoteStore::read(const QString& number, const QString& column) const {
  Note note;
  db::Statement rows(db_,
                     QStringLiteral("select shdxtbh, shdhm, khmc, rq, dz, fkfs, hh, pm, gg, dw, sl, "
                                    "dj, je, bz, shr, shdzt from %1 where val(%2) = ? order by rowid")
                         .arg(quoted(table_), quoted(column)),
                     {num::val(number)});
  bool first = true;
  while (rows.step()) {
    if (first) {
      NoteHeader& h = note.header;
      h.systemNumber = rows.text(0);
      h.number = rows.text(1);
      h.customer = rows.text(2);
      h.date = rows.text(3);
      h.dz = rows.text(4);
      h.payment = rows.text(5);
      h.maker = rows.text(14);
      h.state = rows.text(15);
      first = false;
    }
    NoteLine l;
    l.hh = rows.text(6);
    l.hiddenName = rows.text(7);
    l.hiddenSpecification = rows.text(8);
    l.nameAndSpecification = l.hiddenName + l.hiddenSpecification;
    l.unit = rows.text(9);
    l.qty = rows.text(10);
    l.price = rows.text(11);
    l.amount = rows.text(12);
    l.remark = rows.text(13);
    note.lines.push_back(l);
  }
  return note;
}

}  // namespace notes
