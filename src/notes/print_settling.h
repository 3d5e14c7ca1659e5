#pragma once
// What a start does with the notes whose print the end of the program left unsettled (the
// records of print_journal.h), before any form opens:
// - a note not yet booked: its job asked about (with the print service): printed, printing or
//   waiting with its document, it is booked as the form would have booked it (its rows and
//   stock, one transaction; a note already in the books is not booked twice); canceled, aborted,
//   without its document (then taken away) or unknown to the service, it is dropped. Where the
//   service cannot be asked (or the print named no job), the note is shown and the user asked
//   whether it came out, as the form asks.
// - a note booked: its job asked about: one the printer canceled or aborted meanwhile is told
//   (to be printed again with 重打), one that printed goes quietly, one still waiting (or a
//   service that cannot be asked) is followed on (job_follower.h).
// Every note booked or dropped is told, by its number; its record goes once settled.
#include <QString>

namespace notes {

struct SettledPrints {
  QString message;       // what the user is told ("" when nothing)
  bool trouble = false;  // something was dropped, failed or could not be read
};

SettledPrints settlePrintsLeftOpen();

}  // namespace notes
