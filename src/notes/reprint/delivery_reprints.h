#pragma once
// The reprints of the delivery notes kept in shdmx of tjyxsjk.mdb: the half-page reprint, one
// copy with eight side texts right of the note, and the A4 reprint, the same page twice on one
// sheet. One window in two configurations, ten rows, registered as "hdcd2" and "hdcda4"; both
// read the company size, the offsets and the default remark of the gs4 set in tjyx2.ini, the
// half-page reprint its side texts too, and write nothing.
#include "notes/reprint/reprint_form.h"

namespace notes {

class Hdcd2 : public ReprintForm {
  Q_OBJECT
 public:
  Hdcd2();
  static ReprintKind configuration();
};

class Hdcda4 : public ReprintForm {
  Q_OBJECT
 public:
  Hdcda4();
  static ReprintKind configuration();
};

}  // namespace notes
