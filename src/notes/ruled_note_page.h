#pragma once
// The ruled note page that the compact note and the half-page note print: the own company's name,
// the title with the note number on its line, the customer and the date, then a table ruled 399
// twips a row with its top-left corner at (399, 2109) — a header row, the note lines, the amount
// in capitals with the total, the remark — and the two signature captions with the maker below
// it. The heads and the lines' texts stand 57 twips (1 mm) right of their column's rule and below
// their row's rule.
#include <QString>

#include "notes/page_layout.h"

namespace notes {

struct RuledNoteShape {
  QString title;  // printed at 14 points
  NoteField number = NoteField::SystemNumber;  // printed after "№："
  int lineCount = 5;
  double companyY = 1026;  // the own company's name
  double titleY = 1425;    // the title and the number
  // The column rule that runs on through the totals row, parting the capitals from the total.
  double totalsRuleX = 5928;
  // How far below their rows' rules the totals row and the remark row print.
  double footInset = 114;
  // How far below the table the signature line stands.
  double signatureGap = 285;
};

PageLayout ruledNotePage(const RuledNoteShape& shape);

}  // namespace notes
