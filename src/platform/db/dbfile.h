#pragma once
// Whole database files: copies, checks and repair, below the data sources. Backup, restore and
// repair work on files, not on tables; every copy goes through SQLite's online backup, so it is
// complete and consistent even while other connections use the source, and is written to a
// temporary file beside its target and renamed into place, so a target is never half written.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/db/file_journal.h"
#include "platform/db/pair_stamp.h"

namespace db::dbfile {

// Called as the copy goes on: pages done out of pages in all (done == total at the end). The
// total may change when the source is written meanwhile (the copy then starts over).
using Progress = std::function<void(int done, int total)>;

// Copies the database file `source` to `target`, replacing what the target held. A log of
// SQLite's left beside the target (by a program that had it open and ended) is folded into the
// old file first and goes, so that the copy reads back as the data copied. Throws Error (the
// target then stays as it was).
void copy(const QString& source, const QString& target, const Progress& progress = {});

// Files that travel together: each source to its target, all or none. Every copy is made into
// its temporary file first (what an earlier copy to the same target cut short left beside it
// goes before), each target there was is kept aside, and only when all copies are complete are
// they renamed into place, with the file `journal` naming them all meanwhile (see `resume`; the
// journal stays, recording the outcome, until `forget`).
// The progress runs once over all of them, weighted by the sources' sizes. Throws Error (every
// target then stays as it was), at once while the journal of an earlier set is still there.
// What an earlier set named in a journal set aside beside `journal` stays (`namedBySetAside`).
// With a `stamp`, every copy carries it (`writePairStamp`) before any is put in place.
// With a journal, its mark names every hidden copy before it is made (`begin`), with the sign
// only this job puts there (a copy beside a target carries a stamp of its own where none is
// given), and each target there was is renamed aside, not copied (`install`). Returns the notes for the user beside the
// outcome (`install`).
struct CopyPair {
  QString source, target;
};
[[nodiscard]] QStringList copy(const std::vector<CopyPair>& files, const QString& journal,
                               const Progress& progress = {}, const std::optional<PairStamp>& stamp = {});

// Copies the file `source` byte for byte to `target` (a damaged database is kept as it is),
// through a temporary file beside the target, on the disk before it takes the target's place. Throws Error (the target then stays as it was).
void copyBytes(const QString& source, const QString& target);

// Whether `path` is a database file holding every table of the program's database file
// `fileName` ("mqzosjk.mdb", ...) with all its columns. `why` receives the reason when not.
bool isProgramDatabase(const QString& path, const QString& fileName, QString* why = nullptr);

// Replaces the database file `live` by a copy of `chosen`, which must be a database of the
// program's file `fileName`. The file it replaces is first kept, byte for byte (damaged or
// not), as the copy `keepAs`; the replacement is a rename, so `live` holds either the old or the
// new data, never a mixture.
// Throws Error, leaving `live` as it was and no `keepAs` behind.
void replace(const QString& chosen, const QString& live, const QString& fileName,
             const QString& keepAs, const Progress& progress = {});

// Several live files replaced together, all or none: every chosen file is checked and copied
// before any live file is touched, every replaced file is kept as its `keepAs`, the file
// `journal` names them all while they are renamed (see `install`), and when a rename fails the
// live files already replaced get their kept bytes back. Throws Error, leaving every `live` as
// it was and no `keepAs` behind; at once while the journal of an earlier set is still there.
// Before anything is made, the set's mark names the `keepAs` copies (`begin`). The copies must
// carry one backup's stamp, or none of them any (`notOnePair`, read from what was copied); the
// stamp is taken out of them before they are put in place.
struct Replacement {
  QString chosen, live, fileName, keepAs;
};
[[nodiscard]] QStringList replace(const std::vector<Replacement>& files, const QString& journal,
                                  const Progress& progress = {});

// What became of a backup or a restore that the end of the program cut short (see the other
// `resume`): a new file is put in place only when it is a sound database of the program's file
// whose data it holds.
Resumed resume(const QString& journal, const Places& places);

// SQLite's integrity check of `path`: the problems it reports, empty when the file is sound.
// The file is read through in slices first, each a sign of life, and every page the check reads
// is one too, so that a check of a large file on a slow stick shows life while the stick answers
// (the start's check of a copy there). Throws Error when the file cannot be read as a database
// at all.
QStringList integrityProblems(const QString& path);
// Rebuilds the file `path` (VACUUM). Throws Error.
void vacuum(const QString& path);

}  // namespace db::dbfile
