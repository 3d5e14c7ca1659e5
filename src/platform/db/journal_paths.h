#pragma once
// What the journal of files that change together (file_journal.h) and the mark of a set begun
// (start_mark.h) share: paths as the program writes them, and the notes for the user gathered on
// the way. Inside platform/db only.
#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace db::dbfile::paths {

// The largest journal or mark the program writes.
constexpr qint64 kLargestJournal = 64 * 1024;

QString shown(const QString& path);
QByteArray encoded(const QString& path);

// The entry's kind on the disk (lstat, links not followed): 0 when there is none.
mode_t kindOf(const QString& path);

// A whole path as the program writes it: absolute, with no "." or ".." part and no doubled or
// trailing separator.
bool plainPath(const QString& path);

QString folderOf(const QString& path);
QString nameOf(const QString& path);

// Whether `path` has TempBeside's name for a file beside `target` with `suffix`
// (".<name>.XXXXXX<suffix>" in the target's folder), as today's naming keeps the target's name or
// as an earlier version's did (its first 32 characters), for the records it left.
bool tempNameOf(const QString& path, const QString& target, const QString& suffix);

// A file that is there is a plain file (not a link, a folder or a device).
bool plainFileOrNone(const QString& path);

// Why the folder `folder` could not be written through to its disk ("" when it was).
QString folderSyncFailure(const QString& folder);

// What went wrong on the way that the user is to be told beside the outcome (a record that could
// not be written, a file that could not be removed): gathered for the install or resume running
// on this thread while a `Noting` lives.
void note(const QString& text);
class Noting {
 public:
  explicit Noting(QStringList* notes);
  ~Noting();
  Noting(const Noting&) = delete;
  Noting& operator=(const Noting&) = delete;

 private:
  QStringList* before_;
};

// Removes a file of a set; one that stays is told (`note`).
void removeStep(const QString& path);

}  // namespace db::dbfile::paths
