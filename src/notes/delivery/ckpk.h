#pragma once
// The stocktaking-loss note: goods found missing at a stocktaking, written up as the delivery note
// of format one under its own caption and picker keys. It takes the goods out of stock, prints
// the compact delivery note and saves to ckb in the numbering of every stock-out note; nothing
// printed or saved marks it as a loss.
#include "notes/note_form.h"

namespace notes {

class Ckpk : public NoteForm {
  Q_OBJECT
 public:
  Ckpk();
  static NoteKind configuration();
};

}  // namespace notes
