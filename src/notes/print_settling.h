#pragma once
// What a start does with the notes whose print the end of the program left unsettled (the
// records of print_journal.h):
// - every record is checked first: one that names a file, table, number column or stock engine
//   that no note kind of the program prints to (print_targets.h) sets the file aside under a name
//   of its own, told once, and nothing is made, opened or booked for it; a file that cannot be
//   read is set aside the same way.
// - a note booked: its job followed at once (job_follower.h), with no wait; a printer that
//   canceled or aborted it meanwhile is told by the follower as soon as the service answers.
// - a note not yet booked: rows under its number that are this note (everything its rows would
//   hold: both numbers, customer, date, payment, maker, and line for line the item, name,
//   specification, unit, quantity, price, amount and remark) mean it was booked already: told,
//   and its job followed. A note whose
//   job was never made (the service never named one) never went out: dropped and told, where the
//   file is whole (in a file with a line that cannot be read, that line may have been its job:
//   the job is looked for by its document's name, the record's key, and settled as below; where
//   the service keeps no such job, the user is asked). The
//   others' jobs are asked about all at once, off the window's thread, within one answer's bound
//   (the window painting and taking clicks meanwhile): printed, printing or waiting with its
//   document, it is booked as the form would have booked it (its rows and stock, one
//   transaction), told as printed only where the service says it completed, else as printing or
//   as waiting in that printer's queue and why (print::waitingText), and its job followed; canceled, aborted or without its document (then taken away), it is dropped.
//   Where nobody can say (the service cannot be asked, or no longer knows the job), the note is
//   shown and the user asked whether it came out.
// - rows under its number that are another note: the number went to that note. The user is told
//   so, shown this note and asked whether it came out (unless the service says it did not; where
//   its job waits in the printer's queue, told so and asked whether it is kept): 是
//   books it under the next free number, taken as its record is put under the journal's lock (a
//   number a form took while the question was up gives way), and told for the paper to be
//   marked; 否 drops it. The paper keeps the number it bears (PrintRecord::paperNumber): every later
//   start that settles the record names it, and the clerk is told to change it.
// - what the clerk is to do to a paper (throw it away, change its number) is kept in the record
//   file with the change that settles the record, on the disk before the message shows, until the
//   message has been shown and closed; what an end of the program left unseen is said again first.
// - a note booked at the start is booked as the form would book it now: its stock planned again
//   from its item numbers. Where that plan books otherwise than the one recorded at the print (an
//   inventory row replaced, an item gone or added, a record naming another row), the user is told
//   line by line and asked (guarded) first: 是 books it as planned now, 否 drops it. What is told
//   of the stock is what the booking did (no stock kept, items not in stock, changed).
// Every note booked or dropped is told, by its number; its record goes once settled.
#include <QString>
#include <functional>

namespace notes {

struct SettledPrints {
  QString message;       // what the user is told ("" when nothing)
  bool trouble = false;  // something was dropped, failed or could not be read
};

// Settles the records; `done` is called on the window's thread once every one is settled (at
// once where no job needs asking), with what to tell, and shows it: once it returns, the message
// counts as seen. Returns at once.
void settlePrintsLeftOpen(std::function<void(const SettledPrints&)> done);
// The same, waited for in a local event loop; the message counts as seen as it returns.
SettledPrints settlePrintsLeftOpen();

}  // namespace notes
