#pragma once
// The mark of a set begun: written before anything of a set of files that change together is
// made (file_journal.h), it names the hidden copies the set's job will make, so that whatever of
// them a kill, a pulled disk or a hang leaves is removed by the next start (or the next job,
// where its disk was away), and, for a restore, the dated copies it makes before its journal
// names them.
#include <QString>
#include <vector>

#include "platform/db/file_journal.h"

namespace db::dbfile {

// The hidden copies a job makes of the file `name` in `folder` (TempBeside's ".part" naming,
// with SQLite's files beside them): a copy beside the live files or in the system's temporary
// folder, a new file beside its target.
struct Temporary {
  QString folder, name;
};

// Marks the beginning of a set, before anything of it is made: the file `beganMark(journal)`,
// the start of the set's journal, names the hidden copies its job will make (`temporaries`), so
// that whatever of them a kill, a pulled disk or a hang leaves is removed by the next start (or
// the next job, where its disk was away), and the copies kept for good that a set makes before
// its journal names them (a restore's dated copies, `kept` of each entry of `planned` with
// `target` and `holds`), so that a start after a kill before the journal was written knows that
// nothing was changed and removes them (`Resumed::Outcome::Dropped`). What an earlier mark names
// of hidden copies not yet found is looked for first, and named on. The mark goes with the
// journal (`forget`), or when the journal is set aside, except what it names of hidden copies
// not yet removed. Throws Error.
void begin(const QString& journal, const std::vector<Entry>& planned,
           const std::vector<Temporary>& temporaries = {});
QString beganMark(const QString& journal);
// Removes what the mark's hidden copies left, now (the job's end), and keeps in the mark only
// those whose disk could not be looked at (what the journal names stays).
void tidyTemporaries(const QString& journal);

// What a start makes of the mark where no journal was written (`resume`, after
// `tidyTemporaries`): None where it names only hidden copies (their disk away); otherwise the set
// was cut short before its journal named anything, so no target was changed (Dropped), and the
// copies it kept for good go where they hold exactly what their targets hold, only under the
// program's names beside the program's targets (`places`).
Resumed resumeMark(const QString& journal, const Places& places);

// The mark goes with what it says of the set; what it names of hidden copies not yet removed
// stays in it, alone, for the next start or job to remove.
void dropMark(const QString& journal);

}  // namespace db::dbfile
