#pragma once
// Durable steps on whole files, for work that must survive a kill or a power cut: a copy written
// through to the disk before it is renamed into place, a rename, a file or folder written through
// to the disk, a file removed. Each step can be watched by a test (`setStepHookForTesting`),
// which ends the process there or checks their order. Files are opened without following links
// and used only when the open descriptor is a regular file.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace platform {

// A failure, its text ready for a message box.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString text() const { return QString::fromStdString(what()); }
};

// Tests: `hook` runs before every step on disk (a file made, given its permissions, written to
// the disk, renamed or removed, a folder written to the disk, a journal written or removed), with
// the step in words ("make <path>", "make folder <path>", "mode <path>", "sync <path>", "sync folder <path>",
// "rename <from> > <to>", "remove <path>", "journal <path>", "mark <path>" for a set's mark of its
// beginning), so that a test can end the process
// at each, or check their order.
void setStepHookForTesting(std::function<void(const QString& step)> hook);
// Runs the hook, before a step on disk.
void step(const QString& what);

// What the thread that runs a job on another device's disk is told of its own work (set for that
// thread alone, by whoever runs the job there): `step` before every step on disk (it may throw
// FileError, which stops the job before that step), `alive` as each slice of a file is read or
// written, so that a disk that goes on answering is seen to, and `reading` as each slice of a
// whole file is read (its path, the bytes read of it so far and its size), so that what a long
// read has come to can be shown.
struct StepWatch {
  std::function<void(const QString& step)> step;
  std::function<void()> alive;
  std::function<void(const QString& path, qint64 done, qint64 size)> reading;
  std::function<void(qint64 bytes)> planned = {};
};
void watchThisThread(StepWatch watch);
// Tells this thread's watch that the work goes on.
void alive();
// Tells this thread's watch how many bytes more the work is to read whole (the files it reads
// through, all together), so that what it shows of its reads counts all of them.
void planReading(qint64 bytes);

// What a file holds: its size and a hash of its bytes (SHA-256), taken as the bytes are written
// or read, so that the file is known again wherever its disk has put it since.
struct Content {
  qint64 size = -1;  // -1: not known
  QByteArray sha256;
  bool operator==(const Content& other) const {
    return size >= 0 && size == other.size && sha256 == other.sha256;
  }
};

// What is at `path` now: a regular file (and what it holds, whole and as sampled), nothing, or
// something that cannot be seen (its folder is missing, as on a disk not mounted, or cannot be
// read). Anything else there (a link, a folder, a device) is a file whose content is not known.
//
// The sample of a file knows a large file on a slow disk again at the cost of a few reads: its
// size and the SHA-256 of its first 64 KiB, of eight slices of 4 KiB spread through it and of
// its last 4 KiB; of all its bytes where it is at most 1 MiB (so that the sample of a small file
// is its content). It says nothing of bytes changed outside those slices: it is relied on only
// for files whose first bytes change with every write that matters (a database's header), never
// to check a copy.
struct Found {
  enum class Is { File, Nothing, Unseen } is = Is::Nothing;
  Content content;
  int error = 0;          // Unseen: why it cannot be seen (errno), where its folder is there
  Content sampled = {};  // File: its sample, taken in the same read
};
Found look(const QString& path);
// The same, with only the sample of a file read (`sampled`; `content` not known): its slices
// alone, a few reads however large it is.
Found lookAtSample(const QString& path);
// The sample `lookAtSample` will find in the file `path` once a change is made to it, before it is
// made: `change` changes each slice read (its offset in the file, its bytes) as the change will.
// Its size is -1 where the file cannot be read.
Content sampleAsChanged(const QString& path, const std::function<void(qint64 from, QByteArray& bytes)>& change);
// While one lives, this thread keeps what it reads whole of a file (`look`, `readThrough`) until
// its next step on disk (which may change any file): a look at that file again, or at its sample,
// is given what that read found instead of reading the file once more. A start that checks a file
// as it reads it through, and then looks at what it holds, reads it once.
class LooksKept {
 public:
  LooksKept();
  ~LooksKept();
  LooksKept(const LooksKept&) = delete;
  LooksKept& operator=(const LooksKept&) = delete;
};

// The bytes of the regular file `path` (links not followed), when it holds at most `largest`;
// none when it cannot be read or is larger.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 largest);

// Reads the regular file `path` (links not followed) to its end, each slice a sign of life to the
// thread's watch, so that what reads it next here and there (SQLite, page by page) finds it in the
// system's memory instead of asking a slow disk for each page. False when it cannot be read.
// While looks are kept (`LooksKept`), what it holds is taken as it is read, and kept.
bool readThrough(const QString& path);

// Copies the bytes of the regular file `source` (links not followed) into the new file `target`,
// a private file of the caller's (no step: nothing of the user's changes), each slice a sign of
// life to the thread's watch. False when it cannot (a `target` begun is removed).
bool copyPrivately(const QString& source, const QString& target);

// The file's identity on its disk, 0 when it is not there. A disk may number its files anew at
// every mount: it tells where to look first, never what a file holds.
qulonglong inodeOf(const QString& path);
// Renames `from` onto `to`, replacing it at once. Throws FileError.
void renameOnto(const QString& from, const QString& to);
// Writes the file `path` through to the disk. Throws FileError.
void syncFile(const QString& path);
// The same, and returns what the file holds (read as it is written through). Throws FileError.
Content syncAndRead(const QString& path);
// Bytes read in order: `read` hands each slice to its argument until that returns false, and
// returns false, errno set, where a read failed (or the argument refused a slice).
struct ByteSource {
  QString name;  // what a failure to read it names
  qint64 size;   // the bytes it holds, for the progress
  std::function<bool(const std::function<bool(const QByteArray& slice)>&)> read;
};
// The bytes of the regular file `path` (links not followed).
ByteSource fileSource(const QString& path);
// The bytes of the file open as `fd` (one that may have no name), from its start (the offset it
// shares is moved: nothing else reads it meanwhile); `name` is what a failure to read it names.
// The descriptor must stay open while it is read.
ByteSource descriptorSource(int fd, const QString& name);
// Writes the bytes of `source` into `fd`, the open empty file `path` (a copy on another disk, a
// USB stick's, to take the place of `target`, which the messages name), in order and in large
// writes and nothing else between them, then writes it through to the disk and reads it back past
// what the system holds of it in memory (directly from the disk where its file system takes
// direct reads; the device's cache let go of first where a driver of its own reads the disk
// through it, `letGoOfDeviceCache`): what it holds must be what was written, its size and its
// SHA-256 taken of the bytes as they were written and as they were read back.
// `progress` is told the bytes done out of the bytes to write and read back. Returns what it
// holds. Throws FileError saying what it found (a disk that took the bytes and gives back
// others, or fewer, is told so).
Content streamInto(const ByteSource& source, int fd, const QString& path, const QString& target,
                   const std::function<void(qint64 done, qint64 total)>& progress = {});
// Writes the folder `folder` (the names made, renamed or removed in it) through to the disk.
// False when the disk refused (a name made, renamed or removed there may then not be on it).
[[nodiscard]] bool syncFolderStep(const QString& folder);
// What became of `makeFolder`: the step that failed, its errno and the folder it failed at.
struct FolderMade {
  enum class Failed { Nothing, Make, SyncParent } failed = Failed::Nothing;
  int error = 0;
  QString at;
  // Whether the folder asked for is there (perhaps not on the disk yet).
  bool there() const { return failed != Failed::Make; }
  // The failure in words ("" for none): a folder that could not be made, or one made whose
  // parent the disk did not confirm.
  QString text() const;
};
// Makes the folder `path` and each missing folder above it, each written into its parent on the
// disk as soon as it is made (the step "make folder <path>", then the parent's "sync folder"), so
// that nothing is called saved in a folder a power cut may take away. A folder already there is
// taken as it is, unless `mustBeNew` (then it fails with EEXIST, as does any other file there).
FolderMade makeFolder(const QString& path, bool mustBeNew = false);
// Removes the file `path` (nothing there is no failure): "" when it is gone, otherwise why not.
QString removeStep(const QString& path);
// Gives the file `path`, written to take the place of `target`, the permissions of `target`, or
// those of an ordinary new file (read and write for its owner, read for the others) where there
// is none yet.
void takePermissionsOf(const QString& target, const QString& path);
// Copies the bytes of `source` to `target` through a new file that has no name until it is
// whole where the disk allows it (`NewFile`), given its permissions (`takePermissionsOf`) and
// written through to the disk before it is renamed into place. Returns what it holds. Throws
// FileError (the target then stays as it was, and nothing is left beside it but, on a disk that
// makes no unnamed file, after a kill).
Content copyFileBytes(const QString& source, const QString& target);

}  // namespace platform
