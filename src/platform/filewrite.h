#pragma once
// Writing whole files so that a failure never passes for success: every write, the flush to the
// disk and the close are checked, a new file is renamed into place only when it was written
// whole, and the reason of a failure comes back in Chinese for the user.
#include <sys/types.h>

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

// Replaces the file at `path` (created where missing) with `bytes`: written to a new file
// (`NewFile`: unnamed where the disk allows it), synced, which takes the old file's permissions
// and is renamed over it, the folder then synced: "" once the new file is on the disk under the
// name. Otherwise the reason: the old file is left byte for byte and the new file goes, or (a
// folder the disk did not confirm) the new file is in place but may not be on the disk yet.
QString replaceFile(const QString& path, const QByteArray& bytes);
// What `replaceFileTelling` did: `why` as `replaceFile` returns it, and whether the new file took
// the name (true also where its folder was not confirmed on the disk; false where the name holds
// what it held before, or nothing).
struct Replacement {
  QString why;           // "" where it is written and on the disk
  bool inPlace = false;  // the new file took the name (whether or not its folder was confirmed)
  int error = 0;  // the errno of the step that failed
};
// `replaceFile`, telling whether a failure came before or after the new file took the name: a
// writer that must take back a file of its own that failed (a print) removes only that.
Replacement replaceFileTelling(const QString& path, const QByteArray& bytes);
// What a failed `replaceFileTelling` of `shown` (the path as the user is told it) says of it:
// "无法写入 <shown>（why）", or, where the new file took the name and only the disk's confirmation
// of its folder failed, that it is written and the disk did not confirm it.
QString replaceFailureText(const QString& shown, const Replacement& failed);

// The permissions an ordinary program's new file gets: 0666 less the user's umask (read as it is
// now, without changing it: the program has threads).
mode_t newFileMode();
// The permissions of a file written to take the place of `target`: the target's own, or a new
// file's (`newFileMode`) where there is none.
mode_t modeToReplace(const QString& target);

// The program's own naming of a hidden file beside `target`, written before it takes the
// target's place: ".<the target's name>.XXXXXX<suffix>", six letters or digits in place of the X.
// The target's name is kept whole, so that no two targets share a hidden name; where the whole
// name would make a name longer than a disk takes (255 bytes, with the longest suffix and log
// ending), its first 32 characters and a digest of the whole name stand for it. The writer holds
// a lock on it for as long as it writes (the system lets go of it when the writer ends in any
// way). Such a file is made only where a record names it first (a backup's or a restore's mark)
// or where nothing can be made unnamed (`NewFile`); nothing is ever removed for its name alone.
//   ""       a new file put in place whole (`NewFile`, where the disk makes no unnamed file)
//   ".part"  a database copy
//   ".old"   a file kept aside until the files replacing it are all in place
class TempBeside {
 public:
  // Creates the file and takes its lock. On failure path() is empty and error() holds errno.
  TempBeside(const QString& target, const QString& suffix);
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
  // The target's name as this naming keeps it: whole, or its first 32 characters and a digest of
  // the whole name where whole it would be too long for a disk.
  static QString keptName(const QString& targetName);
  // Lets go of the lock; the file stays unless its owner removed it, or asked for that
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

// A new file for `target`, written whole before it has a name: made unnamed in the target's
// folder (O_TMPFILE), so that a program ended in any way while it writes leaves nothing, and
// linked to its name only when whole. Where the disk makes no unnamed file (a USB stick's FAT or
// exFAT, a FUSE driver), it is a hidden file of TempBeside's naming (suffix ""), removed when
// this ends unless put in place: only a kill or a power cut while it is written leaves it, and
// nothing removes it then but the user.
class NewFile {
 public:
  // Where a hidden file would stand in: by default, as above; `Unnamed::Only`, nothing is made on a
  // disk that makes no unnamed file (error() EOPNOTSUPP), for a file that no record names and
  // that a kill must never leave.
  enum class Unnamed { OrHidden, Only };
  explicit NewFile(const QString& target, Unnamed unnamed = Unnamed::OrHidden);
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // Where it could not be made: errno; 0 otherwise.
  int error() const { return error_; }
  // The descriptor to write it through.
  int fd() const;
  // A path that opens this very file, for a library that takes a file's name
  // ("/proc/self/fd/N" for an unnamed one).
  QString openablePath() const;
  // Whether it has no name yet (the disk made it unnamed).
  bool unnamed() const { return !temp_; }
  // Gives it the target's name: linked straight to it where nothing is there; otherwise
  // replacing what is (through a hidden name and a rename, which replaces at once), or not
  // (`replace` false: EEXIST). 0 on success, otherwise errno, and the target is as it was.
  int putInPlace(bool replace);
  ~NewFile();

 private:
  QString target_;
  int fd_ = -1;
  int error_ = 0;
  std::unique_ptr<TempBeside> temp_;
};

// How `writeNewFile` writes a new file and gives it its name.
struct NewFileWrite {
  // The steps after the file is made, as `before` is told of each.
  enum class Step { Fill, Mode, Sync, Place };
  // Fills the file made (through its descriptor, or by `openablePath()`): 0, or why not (an
  // errno; a filler that keeps a reason of its own returns any other number).
  std::function<int(NewFile& file)> fill;
  // Once filled it is given the target's permissions, or a new file's where there is no target
  // (`modeToReplace`): the 0600 it is made with lasts only while it has no name of its own.
  // A disk that keeps no permissions (no such call, or one refused, as a FAT driver does) takes
  // the file without them.
  bool modeMayBeRefused = false;
  // Told before each step (a record of steps); may throw, which ends the write.
  std::function<void(Step step, const NewFile& file)> before;
  // Once the file is on the disk, before it takes its name: 0, or an errno that stops there.
  std::function<int()> beforePlacing;
  // Over what is at the target, or only where nothing is (`NewFile::putInPlace`).
  bool replace = true;
  // The folder flushed to the disk once the file has its name.
  bool syncFolder = true;
};
// What became of a `writeNewFile`: the step that failed and its errno.
struct NewFileWritten {
  enum class Failed { Nothing, Make, Write, BeforePlacing, Place, SyncFolder };
  Failed failed = Failed::Nothing;
  int error = 0;
  // Whether the file has its name (its folder perhaps not on the disk yet).
  bool inPlace() const { return failed == Failed::Nothing || failed == Failed::SyncFolder; }
};
// Writes a new file for `target` whole and gives it its name, each step checked and the first
// that fails ending the write, in this order: made (`NewFile`), filled, given its permissions
// (`modeToReplace`), flushed to the disk (through a descriptor of its own, whose close is checked
// as well), `beforePlacing`, put in place, its folder flushed. Until it is in place the target is as it
// was, and the new file goes when this returns or throws.
NewFileWritten writeNewFile(const QString& target, const NewFileWrite& how);
// A filler that writes all of `bytes` (`writeAll`).
std::function<int(NewFile& file)> writingAll(const QByteArray& bytes);

// Whether the disk of `folder` takes a file named `name` (characters outside ASCII, say), asked
// of the disk itself: a hidden empty file of that name is made there and removed at once. False
// also where nothing can be made there.
bool takesName(const QString& folder, const QString& name);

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
// system (`nameLengthRefusal`), a link (whatever it names), or an existing entry that is not a
// regular file this user may write (a folder, a device, a read-only file).
QString targetRefusal(const QString& path);

// Lets a write beyond the process's file-size limit fail with EFBIG, reported like a full disk,
// instead of the signal ending the program. Called once at start-up.
void ignoreFileSizeSignal();

}  // namespace platform
