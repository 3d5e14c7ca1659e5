/*
 * Builds the compact note by giving ruledNotePage() only title and number.
 */
#include "notes/compact_page.h"

#include "notes/ruled_note_page.h"

namespace notes {

PageLayout compactPage(const QString& title, NoteField number) {
  return ruledNotePage({.title = title, .number = number});
}

}  // namespace notes
