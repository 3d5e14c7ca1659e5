/*
 * Sets the shared ruled note table to the half page's measures: ten lines, the delivery title, its
 * own positions, and the number field the caller chose.
 */
#include "notes/half_page.h"

#include "notes/compact_page.h"
#include "notes/ruled_note_page.h"

namespace notes {

PageLayout halfPage(NoteField number) {
  return ruledNotePage({.title = kDeliveryTitle,
                        .number = number,
                        .lineCount = 10,
                        .companyY = 855,
                        .titleY = 1368,
                        .totalsRuleX = 7923,
                        .footInset = 57,
                        .signatureGap = 114});
}

}  // namespace notes
