/*
 * Turns a printed note into table rows: noteLineRow lays out one line's values by position and
 * SaveNoteLines adds such a row for each line, so an empty list adds nothing.
 */
#include "shared/save_note_lines.h"

#include "platform/db/datasource.h"

namespace shared {

QVariantList noteLineRow(const NoteHeader& h, const SavedLine& l) {
  // The order here is the table's column order, so a value moved or left out shifts those after it
  // into wrong columns.
  QVariantList row{h.systemNumber,
                   h.number,
                   h.customer,
                   h.date,
                   h.dz,
                   QStringLiteral("shch"),
                   h.payment,
                   QStringLiteral("lxr"),
                   QStringLiteral("hthm"),
                   QStringLiteral("shfs"),
                   QStringLiteral("lxdh"),
                   l.hh,
                   l.pm,
                   l.gg,
                   l.dw,
                   l.sl,
                   l.dj,
                   l.je,
                   l.bz,
                   QStringLiteral("cbj"),
                   QStringLiteral("ys"),
                   QStringLiteral("zk"),
                   h.maker,
                   h.state};
  // Columns 25 to 34, after the 24 values above: by1 to by10.
  for (int i = 1; i <= 10; ++i) row << QStringLiteral("by%1").arg(i);
  return row;
}

void SaveNoteLines(db::DataSource& table, const NoteHeader& header,
                   const std::vector<SavedLine>& lines) {
  for (const SavedLine& line : lines) table.addNew(noteLineRow(header, line));
}

}  // namespace shared
