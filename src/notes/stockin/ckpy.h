#pragma once
// The stocktaking gain note: goods found in excess at a stocktaking, booked into the inventory as
// the stock-in note books them but without touching an item's stored remark; a pick does not fill
// the line's remark. It prints and saves as a stock-in note (the same page, rkb in the state
// "入库", one numbering with the stock-in note) under the gs4 print settings it shares with the
// delivery and stocktaking notes.
#include "notes/note_form.h"

namespace notes {

class Ckpy : public NoteForm {
  Q_OBJECT
 public:
  Ckpy();
  // The stock-in note's configuration with the gain note's differences, also for tests.
  static NoteKind configuration();
};

}  // namespace notes
