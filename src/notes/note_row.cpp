/*
 * Turns the current record of a one-row-per-note table into a Note: header columns first, then the
 * extras, then the numbered item columns.
 */
#include "notes/note_row.h"

#include "platform/db/datasource.h"

namespace notes {

Note readNoteRow(const db::DataSource& notes) {
  Note note;
  // Here the note has no lines at all, whereas a record that is found gives seven even where its
  // items are blank.
  if (notes.eof() || notes.bof()) return note;
  NoteHeader& h = note.header;
  h.number = notes.field(QStringLiteral("shdhm"));
  h.customer = notes.field(QStringLiteral("khmc"));
  h.date = notes.field(QStringLiteral("rq"));
  h.capitals = notes.field(QStringLiteral("jedx"));
  h.total = notes.field(QStringLiteral("hj"));
  h.remark = notes.field(QStringLiteral("ly1"));
  h.maker = notes.field(QStringLiteral("shrqm"));
  h.state = notes.field(QStringLiteral("shdzt"));
  h.dz = notes.field(QStringLiteral("dz"));
  // The same text as the header's dz, kept under a key as well because showNote fills its extra
  // boxes by key.
  note.extras.insert(QString::fromLatin1(kAddressExtra), h.dz);
  note.extras.insert(QString::fromLatin1(kRemark2Extra), notes.field(QStringLiteral("ly2")));
  note.extras.insert(QString::fromLatin1(kRemark3Extra), notes.field(QStringLiteral("ly3")));
  for (int k = 1; k <= kNoteRowItems; ++k) {
    // Joins stem and row number into the column name: "sl" with k = 3 reads sl3.
    auto column = [&notes, k](const char* stem) {
      return notes.field(QString::fromLatin1(stem) + QString::number(k));
    };
    NoteLine line;
    line.hh = column("hh");
    line.nameAndSpecification = column("pmgg");
    line.unit = column("dw");
    line.qty = column("sl");
    line.price = column("dj");
    line.amount = column("je");
    line.remark = column("bz");
    note.lines.push_back(line);
  }
  return note;
}

}  // namespace notes
