#pragma once
// One note as the form shows it when it is printed: read from the boxes once, then handed to the
// stock engine, the printed page and the note store alike, so that what is booked, printed and
// saved is the same note. The reprint forms read a saved note back into the same value.
#include <QHash>
#include <QString>
#include <vector>

#include "notes/note_lines.h"

namespace notes {

struct NoteHeader {
  QString systemNumber;  // shdxtbh, the number printed after "№："
  QString number;        // shdhm, the number the user sees (and may change)
  QString customer;      // khmc
  QString date;          // rq
  QString company;       // the own company's name, printed at the head of the note
  QString maker;         // shr
  QString remark;        // the note's remark (printed, not saved)
  QString total;         // the total and its capitals (printed, not saved)
  QString capitals;
  QString payment = QStringLiteral("fkfs");  // fkfs: the payment method where the note has one
  QString state = QStringLiteral("已打印");  // shdzt
  QString dz = QStringLiteral("dz");         // dz: spare, its own name unless a kind says otherwise
};

struct Note {
  NoteHeader header;
  std::vector<NoteLine> lines;    // the lines the note takes, in line order
  QHash<QString, QString> extras;  // further printed texts of a kind (content lines), by box name
};

}  // namespace notes
