#pragma once
// The delivery note of format two: a five-line note for one customer with a payment method,
// checked against the stock and taken out of it, printed with two content lines under its title,
// and saved to ckb. Its print settings are the gs4 set of tjyx8.ini, shared with the other
// delivery and stocktaking notes.
#include "notes/note_form.h"

namespace notes {

class Stjyx2 : public NoteForm {
  Q_OBJECT
 public:
  Stjyx2();
  // The configuration of the form (controls, tables, keys, page), also for tests.
  static NoteKind configuration();

  // The hidden compact print "打" (Command14): prints the note on the compact stock-out page
  // (ending with a new page) and saves it without touching the inventory; the payment method is
  // not saved.
  static PrintCommand compactPrint();
};

}  // namespace notes
