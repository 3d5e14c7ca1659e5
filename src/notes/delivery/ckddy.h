#pragma once
// The delivery note of format one: a five-line note for one customer without a payment method,
// checked against the stock and taken out of it, printed on the compact third-of-a-page note and
// saved to ckb in the numbering of every stock-out note. A button empties the prices, so that a
// note can go out without them. Its print settings are the gs4 set of tjyx8.ini.
#include "notes/note_form.h"

namespace notes {

class Ckddy : public NoteForm {
  Q_OBJECT
 public:
  Ckddy();
  // The configuration of the form (controls, tables, keys, page), also for tests and for the
  // stocktaking-loss note, which is this note under another name.
  static NoteKind configuration();
};

}  // namespace notes
