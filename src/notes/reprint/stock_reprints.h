#pragma once
// The reprints of the notes saved in the main database: the stock-out note reprint over ckb
// (delivery notes of formats one and two, stocktaking-loss notes) and the stock-in note reprint
// over rkb (stock-in and stocktaking-gain notes). One window in two configurations; both read
// the company size, the offsets and the default remark of the gs4 set in tjyx8.ini.
#include "notes/reprint/reprint_form.h"

namespace notes {

class Ckdcd : public ReprintForm {
  Q_OBJECT
 public:
  Ckdcd();
  static ReprintKind configuration();
};

class Rkdcd : public ReprintForm {
  Q_OBJECT
 public:
  Rkdcd();
  static ReprintKind configuration();
};

}  // namespace notes
