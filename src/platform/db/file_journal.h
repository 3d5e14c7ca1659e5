#pragma once
// The journal of files that change together (a backup's pair of copies, a restore's pair of live
// files): which new file goes onto which target, where the target's old bytes are kept meanwhile,
// and, after a kill or a power cut, what the next start makes of it. Plain files only: what makes
// a new file fit to be put in place (a database of the right shape) is the caller's check.
//
// A journal is read back as what it is, a file that anyone could have written: it is acted on
// only when every file it names is one the program itself writes there (`Places`); otherwise,
// or when it cannot be read, it is set aside under a name that says so and nothing it names is
// touched.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace db::dbfile {

// A failure, its text ready for a message box.
class Error : public std::runtime_error {
 public:
  explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString text() const { return QString::fromStdString(what()); }
};

// Tests: `hook` runs before every step on disk of a copy, a replacement or a resume (a file
// made, written to the disk, renamed or removed, a folder written to the disk, the journal
// written or removed), with the step in words ("sync <path>", "sync folder <path>",
// "rename <from> > <to>", "remove <path>", "make <path>", "journal <path>"), so
// that a test can end the process at each, or check their order.
void setStepHookForTesting(std::function<void(const QString& step)> hook);
// Runs the hook, before a step on disk.
void step(const QString& what);

// The file's identity on its disk, 0 when it is not there.
qulonglong inodeOf(const QString& path);
// Renames `from` onto `to`, replacing it at once. Throws Error.
void renameOnto(const QString& from, const QString& to);
// Writes the file `path` through to the disk. Throws Error.
void syncFile(const QString& path);
// Writes the folder `folder` (the names made, renamed or removed in it) through to the disk.
void syncFolderStep(const QString& folder);
// Gives the file `path`, written to take the place of `target`, the permissions of `target`, or
// those of an ordinary new file (read and write for its owner, read for the others) where there
// is none yet.
void takePermissionsOf(const QString& target, const QString& path);
// Copies the bytes of `source` to `target` through a temporary file beside it, written through
// to the disk before it is renamed into place. Throws Error (the target then stays as it was).
void copyFileBytes(const QString& source, const QString& target);
// A copy of the bytes of `target` beside it (".<name>.XXXXXX.old"), written through to the
// disk, kept until the files replacing it are in place. Returns its path. Throws Error.
QString keepAside(const QString& target);

// One file of a set that changes together.
struct Entry {
  QString staged;            // the new file, complete, beside its target (".<name>.XXXXXX.part")
  QString target;            // the file it replaces
  QString kept;              // the target's old bytes ("" when there was no target)
  qulonglong inode = 0;      // the staged file's identity, which the target has once replaced
  bool keptForGood = false;  // the kept copy stays once the set is in place (a restore's dated copy)
  QString holds;             // the program's database file whose data it holds ("mqzosjk.mdb")
};

// What a journal may name: the program's own files in the places it writes them.
struct Places {
  enum class Set {
    Restore,  // targets: the pair's files in `folder`; kept: their dated copies there
    Backup,   // the first target: the backup's named file (never a file of `live`), holding
              // pair[0]; each further one beside it, named after it ("b.mdb": "b.wvfesjk.mdb")
  };
  Set set = Set::Restore;
  QString folder;    // the application folder
  QStringList pair;  // the program's files that change together ("mqzosjk.mdb", "wvfesjk.mdb")
  QStringList live;  // every database file of the program in `folder`
};

// The copy of `holds` beside the backup `named`: "b.mdb" has "b.wvfesjk.mdb" beside it.
QString besideBackup(const QString& named, const QString& holds);

// A restore's dated copy of `holds` in `folder`, under a name not yet taken there:
// "mqzosjk-20261212-170501.mdb", with a number added when that is taken ("…-170501-2.mdb").
QString newDatedCopy(const QString& folder, const QString& holds);

// Whether every file the journal's entries name is one the program writes there: "" when so,
// otherwise which file was named as what.
QString foreignFile(const std::vector<Entry>& entries, const Places& places);

// Whether a new file may be put in place (the file, and the program's file whose data it
// holds): "" when so, otherwise why not.
using Check = std::function<QString(const QString& path, const QString& holds)>;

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
