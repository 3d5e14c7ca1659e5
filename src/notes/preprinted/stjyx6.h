#pragma once
// The delivery note on pre-printed stationery `stjyx6` ("货单打印六(套打1/3)"): a five-line note for
// one customer, without stock, printed as bare values onto stationery that carries the rules and
// captions, and saved to shdmx of wvfesjk.mdb, the file that also holds its own company, its
// customers and its printer table. Lines come from the catalogue picker. "打印(&P)" prints with
// the note number, "打印(不含单号)" without it; both save the note and advance the number. Its 30
// print settings are tjyxtd.ini (preprinted_settings.h); with the maker choice not 1 the maker
// box stays empty wherever the form would fill it.
#include "notes/note_form.h"

namespace notes {

class Stjyx6 : public NoteForm {
  Q_OBJECT
 public:
  Stjyx6();
  // The configuration of the form (controls, tables, keys, page), also for tests.
  static NoteKind configuration();
  // "打印(不含单号)" Command2: the same print and save without the number.
  static PrintCommand printWithoutNumber();
};

}  // namespace notes
