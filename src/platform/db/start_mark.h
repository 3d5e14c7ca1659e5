#pragma once
// The mark of a set begun: written before anything of a set of files that change together is
// made (file_journal.h), it names each hidden copy the set's job will make by its whole path, as
// it will be made, so that whatever of them a kill, a pulled disk or a hang leaves is removed by
// the next start (or the next job, where its disk was away), and, for a restore, the dated
// copies it makes before its journal names them.
//
// The mark is read back as a file anyone could have written: a start removes a copy it names
// only where that is a hidden copy the program makes for the set the mark names (TempBeside's
// ".part" or ".old" beside a target of the set, in that target's folder, or the consistent copy
// of a file of the set, ".<file>.XXXXXX.part", in the folder of the mark or the system's temporary
// folder), a plain file, and one its job made: it carries the sign the mark records for it (the
// job's pair stamp in its header, its identity on a disk that keeps it, what it held as it was
// put there), or holds nothing yet but what the job writes before that sign (it is empty, or its
// header's place is still zeros). A file of a copy's name that is not the job's is left as it is,
// named to the user, and the mark set aside. A mark that names anything else, cannot be read or
// is larger than any the program writes is set aside under a name that says why, and nothing it
// names is touched. No name in a mark is ever taken as a pattern.
//
// A copy's disk is known by what it is (the file system's identity, where the system gives one),
// its folder by its real path as the copy was named: a copy on a disk that is not back stays
// named until it is.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/file_journal.h"
#include "platform/db/pair_stamp.h"

namespace db::dbfile {

QString beganMark(const QString& journal);

// A hidden copy a set's job will make (`path`, whole), and the sign it will carry that only this
// job can have put there ("" where it is not known yet: `signHiddenCopy`).
struct HiddenCopy {
  QString path;
  QString sign;
};
// The signs: the pair stamp the job writes into a copy's header as it makes it; the copy's
// identity on its disk now, just made ("" where its disk numbers its files anew at each mount); what a file
// renamed to a copy's name holds, by its sample (`platform::Found::sampled`).
QString stampSign(const PairStamp& stamp);
QString identitySign(const QString& path);
QString sampleSign(const platform::Content& sampled);
// The sample sign the database file `path` will carry once its pair stamp is taken out
// (`removePairStamp`), read before: "" where it cannot be read.
QString unstampedSign(const QString& path);
// A copy may carry several signs, joined by a space (any of them is its job's): its identity
// where its disk keeps it, and what it carries before and after a change the job makes to it.

// Marks the beginning of a set, before anything of it is made: the file `beganMark(journal)`,
// beside the set's journal, names the set (`target` and `holds` of each entry of `planned`), the
// hidden copies its job will make (`hiddenCopies`, whole paths, made up by
// `platform::TempBeside::unusedPath` and made only after this), and the copies kept for good that
// the set makes before its journal names them (a restore's dated copies, `kept` of each entry of
// `planned`), so that a start after a kill before the journal was written knows that nothing was
// changed and removes them (`Resumed::Outcome::Dropped`). What an earlier mark names of hidden
// copies not yet removed is looked for first, and what is still there (or cannot be seen) is named
// on, with the set it was made for. Returns what the user is to be told (an earlier mark set
// aside). Throws Error.
QStringList begin(const QString& journal, const std::vector<Entry>& planned,
                  const std::vector<HiddenCopy>& hiddenCopies = {});
// What the user is told of the mark of `journal` set aside as `aside` ("" where it could not be
// moved) for `why` (`Tidied`, `Resumed::markWhy`); `foreign`: it named files that are not the
// job's (`why` names them), which are left as they are, while the copies it named that are were
// taken away as ever.
QString markSetAsideText(const QString& journal, const QString& aside, const QString& why, bool foreign = false);

// Names one more hidden copy of the set begun (`path`, beside a target or in a local folder as
// above), with its sign where it is known already, before it is made. Throws Error.
void nameHiddenCopy(const QString& journal, const QString& path, const QString& sign = {});
// Before a job begins: what the mark of `journal` still names of an earlier job's hidden copies
// (their disk away then) is looked for and removed where it is that job's (`tidyTemporaries`).
// Returns what the user is to be told (the mark set aside).
QStringList tidyEarlier(const QString& journal);
// Records the sign of the hidden copy `path` the set begun names (`identitySign` once it is made,
// `sampleSign` before a file is renamed to it); "" changes nothing. Throws Error.
void signHiddenCopy(const QString& journal, const QString& path, const QString& sign);

// What a look at the hidden copies a mark names did.
struct Tidied {
  std::vector<Resumed::Removed> removed;  // the copies removed now, with their sizes and disks
  QString setAside, why;                  // a mark not of the program's shape, or naming files
                                          // that are not its job's: as Resumed's markSetAside,
  bool foreign = false;                   // markWhy and markForeign
};
// Removes what the mark's hidden copies left (with SQLite's files beside each), now (a job's end,
// a start): each that is its job's (above), a plain file no running write holds and that no
// journal names (the set's own, or one set aside beside it). A copy stays named until it is gone:
// it goes from the mark once it was removed, or found not there on its own disk (known by its
// identity, or where the system gives none, by being mounted where it was: a disk away leaves
// its mount point an empty folder, which says nothing). A file of a copy's name that is not the
// job's stays, and so does the rest of the mark: the mark as it was is set aside, naming it, and
// what is still to be looked for of the others is named on. The mark goes once it names nothing
// more. With `places` (a start), the files of the set must be ones the
// program writes there too.
Tidied tidyTemporaries(const QString& journal, const Places* places = nullptr);

// What a start makes of the mark where no journal was written (`resume`, after
// `tidyTemporaries`): None where its set kept nothing for good (a backup, or copies whose disk
// is away); otherwise the set was cut short before its journal named anything, so no target was
// changed (Dropped), and the copies it kept for good go where they hold exactly what their
// targets hold, only under the program's names beside the program's targets (`places`).
Resumed resumeMark(const QString& journal, const Places& places);

// The mark goes with what it says of the set; what it names of hidden copies not yet removed
// stays in it, with their sets, for the next start or job to remove. Nothing it names is looked
// at (the window's thread may call it).
void dropMark(const QString& journal);

}  // namespace db::dbfile
