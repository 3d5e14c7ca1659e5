#pragma once
// How the program names the files of a backup and of a restore, and what their journals may
// therefore name (handed to the journal of files that change together, which knows no name of
// its own).
//
// A backup holds the shop's data mqzosjk.mdb and the pre-printed delivery note's wvfesjk.mdb.
// The backup file the user names is the copy of mqzosjk.mdb; wvfesjk.mdb travels beside it in
// the same folder, named after it: "备份.mdb" has "备份.wvfesjk.mdb" beside it. A restore
// replaces the two files of the application folder and keeps each replaced one as a dated copy
// there: "mqzosjk-20261212-170501.mdb".
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/db/file_journal.h"

namespace app {

// The copy of `holds` beside the backup `named`: "b.mdb" has "b.wvfesjk.mdb" beside it.
QString besideBackup(const QString& named, const QString& holds);

// A restore's dated copy of `holds` in `folder`, under a name not yet taken there:
// "mqzosjk-20261212-170501.mdb", with a number added when that is taken ("…-170501-2.mdb").
QString newDatedCopy(const QString& folder, const QString& holds);

// The older pair of a backup that was left as it is or given up: the copies of the files it was
// to replace, kept for good beside them under names that say so and from when:
// "b.备份前-20261213-171500.mdb" and "b.备份前-20261213-171500.wvfesjk.mdb" beside "b.mdb"
// (`n` > 1 adds "-n" to the time), or, on a disk that takes no such name (asked of the disk
// itself), "b.before-20261213-171500.mdb" and its partner. In the order of a backup's files.
QStringList olderPair(const QString& backup, const QDateTime& began, int n);
// The newest older pair kept beside the backup `backup` with both its files there: the copy
// of mqzosjk.mdb ("" when there is none).
QString olderPairBeside(const QString& backup);

// Every name a backup to `backup` may write in its folder, made `now`: the file named, the
// notes' copy beside it, their hidden copies (".part", ".old") and the older pair's names
// (under either mark). Nothing is asked of the disk.
QStringList namesOfBackup(const QString& backup, const QDateTime& now);

// What the journal of a backup, or of a restore, may name in the application folder `folder`.
db::dbfile::Places backupPlaces(const QString& folder);
db::dbfile::Places restorePlaces(const QString& folder);

}  // namespace app
