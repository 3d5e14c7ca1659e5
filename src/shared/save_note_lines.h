#pragma once
// Saving a printed note: one row per line in a note-line table (ckb, rkb, shdmx), its 34 columns
// set by position. The rows of one note share the note-wide columns; every spare column holds its
// own name.
#include <QString>
#include <QVariantList>
#include <vector>

namespace db {
class DataSource;
}

namespace shared {

struct NoteHeader {
  QString systemNumber;                      // shdxtbh, the number printed after "№："
  QString number;                            // shdhm, the number the user sees
  QString customer;                          // khmc
  QString date;                              // rq
  QString payment = QStringLiteral("fkfs");  // fkfs: the payment method where the note has one
  QString maker;                             // shr
  QString state = QStringLiteral("已打印");  // shdzt
  QString dz = QStringLiteral("dz");         // dz: spare, its own name unless a note says otherwise
};

struct SavedLine {
  QString hh, pm, gg, dw, sl, dj, je, bz;
};

// The 34 values of one row in column order.
QVariantList noteLineRow(const NoteHeader& header, const SavedLine& line);
// Adds one row per line through `table` (a data source on the note-line table), in line order.
// Throws db::DbError.
void SaveNoteLines(db::DataSource& table, const NoteHeader& header,
                   const std::vector<SavedLine>& lines);

}  // namespace shared
