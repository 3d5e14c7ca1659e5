#pragma once
// Follows the print job of each booked note until it ends, for as long as the program runs: off
// the window's thread, asking the print service about the job every few seconds (each answer
// within the service's bound; a service that cannot be asked is asked again later). A job the
// printer cancels or aborts is told the moment it is known, naming the note and 重打; a job that
// printed, or that the service no longer knows, ends quietly. Either way the note's record
// (print_journal.h) goes once the user has been told; the records of jobs still running when the
// program ends stay, and the next start settles them (print_settling.h).
#include <QString>

#include "notes/print_journal.h"
#include "platform/print/cupsjob.h"

namespace notes {

class JobFollower {
 public:
  // Follows the job of the journal's record `id` (a booked note's). A record without a job (a
  // print that went to a file) has nothing to follow and goes at once.
  static void follow(const QString& id);
  // Whether a job of a record is followed now.
  static bool following(const QString& id);
};

// What the user is told of a booked note whose job came to nothing (`now`: canceled, aborted, or
// standing without its document): that nothing came out, why, and that the note, saved, is
// printed again with 重打.
QString droppedJobText(const PrintRecord& record, const print::JobNow& now);

}  // namespace notes
