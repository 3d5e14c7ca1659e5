#pragma once
// The journal of files that change together (a backup's pair of copies, a restore's pair of live
// files): which new file goes onto which target, where the target's old bytes are kept meanwhile,
// and, after a kill or a power cut, what the next start makes of it. Plain files only: what makes
// a new file fit to be put in place (a database of the right shape) is the caller's check.
//
// A journal is read back as what it is, a file that anyone could have written: it is acted on
// only when every file it names is one the program itself writes there (`Places`); otherwise,
// or when it cannot be read, it is set aside under a name that says so and nothing it names is
// touched. The steps on disk are platform/filesteps.h's.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/filesteps.h"

namespace db::dbfile {

// A failure, its text ready for a message box.
using Error = platform::FileError;

// Why something may not be done, or none when all is well.
using WhyNot = std::optional<QString>;

// One file of a set that changes together.
struct Entry {
  QString staged;            // the new file, complete, beside its target (".<name>.XXXXXX.part")
  QString target;            // the file it replaces
  QString kept;              // the target's old bytes ("" when there was no target)
  qulonglong inode = 0;      // the staged file's identity, which the target has once replaced
  bool keptForGood = false;  // the kept copy stays once the set is in place (a restore's dated copy)
  QString holds;             // the program's database file whose data it holds ("mqzosjk.mdb")
};

// What a journal may name: the files of a set as the program names them, handed in by the
// program (the journal knows no file of its own). Staged and kept copies beside a target have
// TempBeside's names (".part", ".old").
struct Places {
  struct File {
    QString holds;   // the program's file whose data it holds ("mqzosjk.mdb")
    QString target;  // its target; "" where it is named after the set's first target
                     // (`besideFirst`), or, for the first, chosen by the user (any plain file
                     // that is none of `neverTargets`)
    std::function<QString(const QString& firstTarget)> besideFirst;
    // Its kept copy, where the set keeps the target's old bytes for good (a restore's dated
    // copy): whether a path in the target's folder is such a copy. Unset: a ".old" copy beside
    // the target, kept until the set is in place.
    std::function<bool(const QString& name)> keptForGood;
  };
  std::vector<File> files;   // the set's files in the order its journal names them
  QStringList neverTargets;  // whole paths no target may be (the program's live files)
};

// Whether every file the journal's entries name is one the program writes there: none when so,
// otherwise which file was named as what.
WhyNot foreignFile(const std::vector<Entry>& entries, const Places& places);

// Whether a new file may be put in place (the file, and the program's file whose data it
// holds): none when so, otherwise why not.
using Check = std::function<WhyNot(const QString& path, const QString& holds)>;

// Replaces every target by its staged file as one step: every staged and kept file, and their
// folders, are written through to the disk, then the journal (when given) names them all before
// the first rename, so that a start after a kill finishes or undoes the set (`resume`). `named`
// runs once the journal holds the staged files. A rename that fails undoes what was done and
// throws Error. The journal then records the outcome (finished, or undone after a failure) and
// stays until `forget`, once the user has been told: a kill before that is told at the next start.
void install(const QString& journal, const std::vector<Entry>& entries,
             const std::function<void()>& named);

// What became of a set of files that was changing together when the program ended: called at
// start-up, before any of the files is opened. The set is finished when every new file is
// complete and passes `check`, beside its target or in its place, and undone otherwise (each
// target given back its kept bytes). The journal then records the outcome and stays until
// `forget` (once the user has been told), so that a kill in between tells it again at the next
// start.
struct Resumed {
  enum class Outcome {
    None,        // no journal: nothing was cut short
    Finished,    // every target now holds its new file
    Undone,      // every target holds what it held before
    Failed,      // neither could be done (why): the journal stays for the next start
    Unreadable,  // the journal could not be read: set aside as `setAside`, nothing touched
    Refused,     // the journal names a file the program does not write there (why): set aside
  };
  Outcome outcome = Outcome::None;
  QStringList targets;
  QString why;
  QString setAside;  // where the journal now is (Unreadable, Refused)
};
Resumed resume(const QString& journal, const Places& places, const Check& check);
// The journal of a set that was finished or undone (it records the outcome) goes, once the
// user has been told; any other journal stays.
void forget(const QString& journal);

}  // namespace db::dbfile
