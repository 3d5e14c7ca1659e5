#pragma once
// The stock-in note: a five-line note for one customer whose goods are taken into the inventory
// (raising the stock of each item, or adding an item the inventory lacks when the user agrees),
// printed on the compact page titled 入库单, and saved to rkb in the state "入库". Its print
// settings are its own rkddy2 set of tjyx8.ini.
#include "notes/note_form.h"

namespace notes {

class Rkddy2 : public NoteForm {
  Q_OBJECT
 public:
  Rkddy2();
  // The configuration of the form (controls, tables, keys, page), also for tests and for the
  // stocktaking gain note, which carries the same controls.
  static NoteKind configuration();
};

}  // namespace notes
