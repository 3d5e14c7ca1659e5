#pragma once
// The notice that a note's paper is void and to be thrown away. Such a paper bears a number that
// is offered again, so the next note's paper may bear it too: the notice names what tells the two
// apart, the note's customer and its first item.
#include <QString>

#include "notes/note.h"

namespace notes {

inline constexpr int kPaperMarkLength = 60;

// What is known of the void paper.
enum class VoidPaper {
  MayStillComeOut,  // not out as far as anyone knows
  MayHaveComeOut,   // perhaps out
  CameOut,          // out, the note not saved
};

// The one sentence that tells the clerk so, for the note `name` ("送货单 №1"):
//   MayStillComeOut "如果打印机之后仍打印出送货单 №1（客户：张三，第一项：A01 螺丝），那张作废，请丢掉。"
//   MayHaveComeOut  "如果它已打印出来，那张（客户：张三，第一项：A01 螺丝）作废，请丢掉。"
//   CameOut         "这张打印的单据（客户：张三，第一项：A01 螺丝）作废。"
// The marks name what the note has: its customer where it has one, its first line's item number
// and name where they are filled in; none where it has neither. Each text is cut to
// kPaperMarkLength characters ("…" in place of the rest), so that a notice stays within what the
// print record keeps of one (print_journal.h).
QString voidPaperText(VoidPaper when, const QString& name, const Note& note);

}  // namespace notes
