#pragma once
// The half-page stock-in note: a ten-line note for one customer, printed twice on one sheet (the
// half page, an upper and a lower copy) and saved to rkb in the state "已打印", without touching
// the inventory. Its print settings are six keys of the gs4 set in tjyx2.ini: the company name's
// size, its offset (kept, not printed), the whole-print offsets, the default remark and the maker
// choice. The main window never offers it; it opens by its name.
#include "notes/note_form.h"

namespace notes {

class Rkddy : public NoteForm {
  Q_OBJECT
 public:
  Rkddy();
  // The configuration of the form (controls, tables, keys, settings, page), also for tests.
  static NoteKind configuration();
  // Enter steps beyond the ones along each line: from the remark of lines 8 and 9 to the next
  // line's item number.
  static const std::vector<QStringList>& enterSteps();
};

}  // namespace notes
