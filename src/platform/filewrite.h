#pragma once
// Writing whole files so that a failure never passes for success: every write, the flush to the
// disk and the close are checked, a new file is renamed into place only when it was written
// whole, and the reason of a failure comes back in Chinese for the user.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Why a system call failed, in Chinese, for its errno (a full disk, a file too large, no
// permission, a name too long, ...).
QString systemErrorText(int error);

// How much a size is, for the user: megabytes with one decimal, or kilobytes below a megabyte.
QString sizeText(qint64 bytes);

// Why a file may not be made under `name` (its name alone, without its folder) on every disk a
// file may travel to ("" when it may): a character that USB sticks' file systems refuse
// (" * / : < > ? \\ | or a control character), or a dot or a space at its end.
QString nameRefusal(const QString& name);

// Why a new file could not be made in `folder` (errno `error`), told for what it is: a folder
// that is there but whose disk refuses the name is not told as missing.
QString makeFailureText(const QString& folder, int error);

// Writes all of `bytes` to the descriptor, resuming after a signal; false with errno set on
// failure (ENOSPC when the disk takes nothing more).
bool writeAll(int fd, const QByteArray& bytes);

// Replaces the file at `path` (created where missing) with `bytes`: written to a temporary file
// beside it, synced, which takes the old file's permissions and is renamed over it, the folder
// then synced: "" once the new file is on the disk under the name. Otherwise the reason: the old
// file is left byte for byte and the temporary file is removed, or (a folder the disk did not
// confirm) the new file is in place but may not be on the disk yet.
QString replaceFile(const QString& path, const QByteArray& bytes);

// The program's own naming of a temporary file or folder beside `target`, written before it takes
// the target's place: ".<the target's name, at most 32 characters>.XXXXXX<suffix>", six letters
// or digits in place of the X. The writer holds a lock on it for as long as it writes (the
// system lets go of it when the writer ends in any way), so that a cleanup never takes a
// temporary file of a write still running, in this process or another.
//   ""       replaceFile
//   ".part"  a database copy, with SQLite's "-journal", "-wal" and "-shm" beside it
//   ".tmp"   a workbook export (a folder holding the workbook and the library's own files)
//   ".old"   a file kept aside until the files replacing it are all in place
class TempBeside {
 public:
  // Creates the file (or, with `folder`, the folder) and takes its lock. On failure path() is
  // empty and error() holds errno.
  TempBeside(const QString& target, const QString& suffix, bool folder = false);
  // Creates the file at exactly `path` (a name `unusedPath` made up and a record named before it
  // is made), never over anything there, and takes its lock. On failure path() is empty and
  // error() holds errno (EEXIST where something came there meanwhile).
  static std::unique_ptr<TempBeside> at(const QString& path);
  // The name such a file beside `target` has, with "XXXXXX" in place of the six letters.
  static QString nameLike(const QString& target, const QString& suffix);
  // A whole path of such a name beside `target` that nothing holds now, made up but not made
  // (for a file that a rename will put there, once a record names it).
  static QString unusedPath(const QString& target, const QString& suffix);
  // Of a name of this naming (".<target's name>.XXXXXX<suffix>", a log's ending after it): the
  // target's name as it stands there; none for any other name.
  static std::optional<QString> targetNamed(const QString& name);
  // The target's name as this naming keeps it (its first 32 characters).
  static QString keptName(const QString& targetName);
  // Lets go of the lock; the file or folder stays unless its owner removed it, or asked for that
  // (`removeAtEnd`).
  ~TempBeside();
  TempBeside(const TempBeside&) = delete;
  TempBeside& operator=(const TempBeside&) = delete;
  const QString& path() const { return path_; }
  int error() const { return error_; }
  // The open descriptor that holds the lock (a file's own descriptor can be written to).
  int fd() const { return fd_; }
  // The file goes when this ends, with the files named by its path followed by each of
  // `companions` ("-journal"), unless `keep` is called before.
  void removeAtEnd(const QStringList& companions = {});
  // The file stays where it is (renamed into place, or named by a journal).
  void keep();

 private:
  TempBeside() = default;
  // Opens the new file at `path` (O_EXCL) and locks it; false with errno where it cannot.
  bool make(const QString& path);
  QString path_;
  bool removeAtEnd_ = false;
  QStringList companions_;
  int fd_ = -1;
  int error_ = 0;
};

// Removes from `folder` what writes cut short left of their temporary files (TempBeside's
// naming, with one of `suffixes`) beside a file whose name matches one of `targets` (wildcards,
// "*.ini", or an exact name): only regular files of this user, or folders holding nothing but
// regular files, that no running write holds. Names that merely look alike (another count of
// letters, another suffix, no leading dot, a target name that does not match) stay, and so does
// everything else, and so does a name that `spared` accepts (one a record still names). Returns
// the names removed.
QStringList removeLeftovers(const QString& folder, const QStringList& targets,
                            const QStringList& suffixes,
                            const std::function<bool(const QString& name)>& spared = {});

// Whether the disk of `folder` takes a file named `name` (characters outside ASCII, say), asked
// of the disk itself: a hidden empty file of that name is made there and removed at once. False
// also where nothing can be made there.
bool takesName(const QString& folder, const QString& name);

// What removeLeftovers would take from `folder`: the names of the leftovers it finds there
// (before it asks whether a running write holds them).
QStringList leftoversIn(const QString& folder, const QStringList& targets,
                        const QStringList& suffixes,
                        const std::function<bool(const QString& name)>& spared = {});

// Flushes the folder `folder` itself to the disk (a rename or removal made in it). False on
// failure.
bool syncFolder(const QString& folder);

// Why the disk of the existing folder `folder` cannot take a file named `name` for its length
// ("" when it can). FAT's, exFAT's and NTFS's disks take 255 UTF-16 units, whatever their driver
// reports (the kernel's FAT and exFAT drivers report 1530 bytes, room for the widest character
// set, which the disk itself never takes); every other disk takes pathconf's longest name in
// bytes. The kind of disk is asked of the system (statfs, and the table of mounts for a FUSE
// driver). The text says the name's length and the limit.
QString nameLengthRefusal(const QString& folder, const QString& name);
// What the system says of the disk of `folder`: the kind of its file system as the table of
// mounts names it ("vfat", "exfat", "fuseblk", "fuse.fusefat"; "" where it cannot be told), its
// magic number (statfs's f_type, 0 where not known) and pathconf's longest name (0 where not
// known).
struct NameLimitLookup {
  QString kind;
  long magic = 0;
  long nameMax = 0;
};
// Tests: what the system says of a folder's disk, in place of asking it (unset: the system).
void setNameLimitLookupForTesting(std::function<NameLimitLookup(const QString& folder)> lookup);

// Why `path` cannot take a new file ("" when it can): a NUL in it, a name too long for the file
// system (`nameLengthRefusal`), or an existing entry that is not a regular file this user may write (a folder, a
// device, a read-only file).
QString targetRefusal(const QString& path);

// Lets a write beyond the process's file-size limit fail with EFBIG, reported like a full disk,
// instead of the signal ending the program. Called once at start-up.
void ignoreFileSizeSignal();

}  // namespace platform
