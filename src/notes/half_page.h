#pragma once
// The half-page note: the ruled note table of ten lines under the title 送货单, printed as an
// upper copy and, on the same sheet, a lower copy `kHalfPageCopyShift` twips further down. The
// half-page stock-in note prints it, and so do the reprints of the delivery notes kept in shdmx.
#include "notes/page_layout.h"

namespace notes {

// The page with the note's `number` field printed after "№：".
PageLayout halfPage(NoteField number = NoteField::SystemNumber);

// How far below the upper copy the lower copy stands (twips).
inline constexpr double kHalfPageCopyShift = 7980;

// The page as an upper and a lower copy on one sheet, with the note's number, the document ended.
inline PrintVariant upperAndLowerCopies() {
  return {.withNumber = true,
          .copyShifts = {0, kHalfPageCopyShift},
          .end = PrintVariant::End::Document};
}

}  // namespace notes
