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
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/diskid.h"
#include "platform/filesteps.h"

namespace db::dbfile {

// A failure, its text ready for a message box.
using Error = platform::FileError;

// A failure once every file of a set was put in place: the disk did not confirm the renames (its
// folder could not be written through), so the set may not be on it yet. The journal stays as
// it was written, for a start to finish.
class NotOnDisk : public Error {
 public:
  using Error::Error;
};

// The notes gathered on the way (a record that could not be written, a file that could not be
// removed), as they follow a message's text ("" when there are none).
QString notesText(const QStringList& notes);

// Why something may not be done, or none when all is well.
using WhyNot = std::optional<QString>;

// One file of a set that changes together.
struct Entry {
  QString staged;            // the new file, complete, beside its target (".<name>.XXXXXX.part")
  QString target;            // the file it replaces
  QString kept;              // the target's old bytes ("" when there was no target): a copy kept
                             // for good, made by the caller, or (`keptForGood` false) a hidden
                             // name beside the target (".<name>.XXXXXX.old", not yet there) that
                             // the target itself is renamed to until the set is in place
  qulonglong inode = 0;      // the staged file's identity on its disk when written (recorded for
                             // whoever reads the journal; a file is known by what it holds)
  bool keptForGood = false;  // the kept copy stays once the set is in place (a restore's dated copy)
  QString holds;             // the program's database file whose data it holds ("mqzosjk.mdb")
  platform::Content made;    // what the new file holds (`install` takes it as it syncs the file,
                             // unless it is known: a copy streamed and read back)
  platform::Content old;     // what the kept copy holds, taken as it was copied; or its sample
                             // (`platform::Found::sampled`), where the target itself is renamed
                             // aside: see `install`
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
  // Where the copies of the old bytes beside the targets (".old") stay for good when the set is
  // left as it is: visible names beside their targets that say what they hold and from when, as a
  // pair ("b.备份前-20261213-171500.mdb" and its partner), in the order of `files`, for the set whose
  // first target is `firstTarget`, begun at `began`; `n` > 1 asks for another pair of names (the
  // first taken by other files). Unset where every kept copy is kept for good already.
  std::function<QStringList(const QString& firstTarget, const QDateTime& began, int n)> olderPair;
};

// Whether `places` names `target` as the target of `file`, the `index`th of the set whose first
// target is `first`.
bool targetOf(const Places::File& file, const QString& target, size_t index, const QString& first,
              const Places& places);

// Whether every file the journal's entries name is one the program writes there: none when so,
// otherwise which file was named as what.
WhyNot foreignFile(const std::vector<Entry>& entries, const Places& places);

// Whether a new file may be put in place (the file, and the program's file whose data it
// holds): none when so, otherwise why not. `resume` asks it of each file it reads whole, as it
// reads it, before it knows what the file holds (the check's read through of the file is the read
// that tells it, platform::LooksKept): it must only read the file.
using Check = std::function<WhyNot(const QString& path, const QString& holds)>;

// Throws Error when the file `journal` is there: the set it names is not yet finished or undone (its
// disk was away at the start, say), and a new set would write over the only record of it.
// Called before anything of a new set is made ("" is no journal).
void refuseWhileOpen(const QString& journal);

// Whether a journal set aside in `folder` (unreadable, refused or given up) names the file
// `name` (a name in any folder): a cleanup leaves such a file where it is. A set-aside journal
// that cannot be read at all counts as naming every file.
bool namedBySetAside(const QString& folder, const QString& name);

// Replaces every target by its staged file as one step: every staged and kept file, and their
// folders, are written through to the disk (what each new file holds is read as it is), then the
// journal (when given) names them all, with what each new file and kept copy holds, before the
// first rename, so that a start after a kill finishes or undoes the set (`resume`). `named` runs
// once the journal holds the staged files. A journal that cannot be written throws Error before
// anything is renamed, the kept copies removed. A rename that fails undoes what was done and
// throws Error; where it was the first and every target is as it was, the set's files and its
// journal go (nothing changed, nothing is left to tell). The journal then records the outcome
// (finished, or undone after a failure) as the job's own and stays until `forget`, once the user
// has been told: a kill before that is told at the next start, as the job's outcome
// (`Resumed::byJob`). A target whose old bytes are kept only until the set is in place is
// renamed to its `kept` name just before its new file takes its place (nothing is copied), and
// an undo renames it back. Folders that cannot be written through after the renames throw
// NotOnDisk, the journal left as it is. Returns the notes for the user beside the outcome (a
// record not written, a file not removed); a failure carries them in its text.
QStringList install(const QString& journal, std::vector<Entry> entries,
                    const std::function<void()>& named);

// How far an install went, by the steps its thread began (platform::step's words, in order: the
// last may be under way still), for a job left while its disk did not answer. Each place is
// judged by the step after it having begun: a step begun is not a step done.
enum class Reached {
  NotNamed,  // the journal does not name the set (no journal was begun): no target was changed
  Named,     // the journal names the set, nothing is renamed yet: every target is as it was
  Renaming,  // in the renames (one may be under way), or taking them back after a failure: the
             // targets may hold new and old files mixed
  Renamed,   // every new file renamed onto its target, the disk's confirmation not had (a
             // folder sync under way, or refused): the set may not be on the disk yet
  OnDisk,    // the disk confirmed the renames: every target holds its new file on the disk; what
             // was left is the clean-up (the kept copies removed, the outcome recorded), which
             // a start does (`resume`)
};
Reached reached(const QStringList& steps, const QString& journal);

// What became of a set of files that was changing together when the program ended: called at
// start-up, before any of the files is opened. Every file is known by what it holds (the new
// file, the old bytes, or something else), never by its place or its identity on the disk. The
// set is finished when every target holds its new file or its old bytes with the new file
// complete beside it and the copy of the old bytes still there, each new file passing `check`; otherwise it is undone: a target is
// given back its old bytes (or removed, where it had none) only when it holds exactly its new
// file and passes `check`. Kept copies go only once every target holds what it held before. The
// journal then records the outcome and stays until `forget` (once the user has been told), so
// that a kill in between tells it again at the next start.
struct Resumed {
  enum class Outcome {
    None,        // no journal: nothing was cut short
    Finished,    // every target now holds its new file
    Undone,      // every target holds what it held before
    Failed,      // neither could be done (why): the journal stays for the next start
    Away,        // a file of the set cannot be seen (`away`, its folder): nothing touched, the
                 // journal stays for a start with the disk there (or `giveUp`)
    Untouched,   // a target holds neither its new file nor its old bytes: it is left as it is
                 // (`untouched`), with the copies of the old bytes (`keptCopies`); the targets
                 // that held their new file have their old bytes back; the journal is set aside
    Dropped,     // no journal, but the set's mark (`begin`): it was cut short before its journal
                 // named its files, so no target was changed; the copies it made are gone (the
                 // mark stays until `forget`)
    Unreadable,  // the journal could not be read (why, where known: an earlier version's, which
                 // records nothing of what its files hold): set aside as `setAside`, nothing touched
    Refused,     // the journal names a file the program does not write there (why): set aside
  };
  // A target left as it is (Untouched), and why it could not be given what it held before.
  struct Left {
    enum class Why {
      Other,              // it holds something else, neither its new file nor its old bytes
      OtherWhereNoneWas,  // it holds something else, where there was no file before the set
      NewUnfit,           // it holds its new file, which does not pass `check`
      OldCopyLost,        // the copy of its old bytes is gone or holds something else
    };
    QString target;
    Why why = Why::Other;
    bool operator==(const Left&) const = default;
  };
  Outcome outcome = Outcome::None;
  QStringList targets;
  QString why;
  QString away;              // the folder to reconnect (Away)
  QString unreadable;        // Away with that folder there: the file that cannot be read, and why
                             // ("<path>（<reason>）")
  bool notAnswering = false;  // Away: its disk did not answer (the caller's word: it stopped
                              // waiting for `resume`), rather than not being there
  std::vector<Left> untouched;  // the targets left as they are (Untouched)
  // Where the old bytes stay: under the visible names of `Places::olderPair` (Untouched); or, as
  // the journal recorded them, where they were when the set was cut short (Away: not seen now).
  QStringList keptCopies;
  // Untouched: the targets whose old bytes are nowhere any more (each looked at, by what it
  // holds, before it is named).
  QStringList lostCopies;
  QString setAside;        // where the journal now is (Unreadable, Refused, Untouched)
  // Finished or Undone as the set's own job recorded it before telling the user (the program
  // ended while it told it, or before), not by a start; the targets that do not hold now what
  // that outcome left there (cannot be seen, or hold something else).
  bool byJob = false;
  QStringList changedSince;
  // The set's own job put every file in place and told the user that the disk did not confirm
  // it (`NotOnDisk`): the program did not end there.
  bool unconfirmed = false;
  // What went wrong on the way, for the message beside the outcome (a record not written, a
  // file not removed).
  QStringList notes;
  // The hidden copies a job cut short left that this start removed (start_mark.h), whatever the
  // outcome, each with its size and the kind of disk it was on.
  struct Removed {
    QString path;
    qint64 size = 0;
    platform::DiskIdentity::Kind disk = platform::DiskIdentity::Kind::Removable;
  };
  std::vector<Removed> removedCopies;
  // The set's mark where it was not one the program writes (it names a file that is no hidden
  // copy of its set, cannot be read, or is larger than any the program writes): where it was set
  // aside ("" where it could not be moved), and why. Nothing it names was touched; where it named
  // files of its copies' names that its job did not make (`markForeign`), those were left as they
  // are and the copies that were its job's were removed as ever.
  QString markSetAside, markWhy;
  bool markForeign = false;
};
Resumed resume(const QString& journal, const Places& places, const Check& check);
// The targets of a set that its journal keeps open (no outcome recorded): for a message about
// it. None when there is no such journal, or it cannot be read.
QStringList openTargets(const QString& journal);
// What each target of a set that its journal keeps open (no outcome recorded) holds now, by its
// bytes, told apart as `resume` tells them (for a message about the set; its disk may not answer:
// off the window thread). Empty when there is no such journal, or it cannot be read.
struct TargetNow {
  enum class Holds {
    New,           // the new file the journal recorded
    Old,           // its old bytes the journal recorded
    NoneAsBefore,  // nothing, as before the set (it had no file)
    Other,         // something else
    Aside,         // nothing, its old bytes kept beside it under their hidden name (renamed
                   // aside, the new file not yet in their place)
    Gone,          // nothing, and its old bytes not where they are kept either
    Unseen,        // it cannot be seen (its disk not mounted, or it cannot be read)
  };
  QString target;
  Holds holds = Holds::Unseen;
  bool operator==(const TargetNow&) const = default;
};
std::vector<TargetNow> lookAtOpenTargets(const QString& journal);
// The targets the journal names, read from it alone (nothing it names is looked at): empty when
// it cannot be read.
QStringList targetsNamed(const QString& journal);
// The staged and kept files a journal names while its set is open (no outcome recorded): none
// where there is no such journal (or no plain file in its place); nothing where a journal is
// there that cannot be read (it may name any file). A cleanup leaves them where they are.
std::optional<QStringList> filesOfOpenSet(const QString& journal);
// A set whose files will not be seen again (the user's word): its journal is set aside, as an
// unreadable one is, and nothing it names is touched (a later cleanup leaves what it names:
// `namedBySetAside`). Returns where it now is ("" when it could not be moved).
QString giveUp(const QString& journal);
// The journal of a set that was finished or undone (it records the outcome) goes, once the
// user has been told, and so does the set's mark (`begin`), also where no journal was written;
// any other journal stays, with its mark.
void forget(const QString& journal);

}  // namespace db::dbfile
