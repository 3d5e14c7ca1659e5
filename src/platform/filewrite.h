#pragma once
// Writing whole files so that a failure never passes for success: every write, the flush to the
// disk and the close are checked, a new file is renamed into place only when it was written
// whole, and the reason of a failure comes back in Chinese for the user.
#include <QByteArray>
#include <QString>

namespace platform {

// Why a system call failed, in Chinese, for its errno (a full disk, a file too large, no
// permission, a name too long, ...).
QString systemErrorText(int error);

// Replaces the file at `path` (created where missing) with `bytes`: written to a temporary file
// beside it, which takes the old file's permissions and is renamed over it. "" on success;
// otherwise the reason, the old file is left byte for byte and the temporary file is removed.
QString replaceFile(const QString& path, const QByteArray& bytes);

// Why `path` cannot take a new file ("" when it can): a NUL in it, a name too long for the file
// system, or an existing entry that is not a regular file this user may write (a folder, a
// device, a read-only file).
QString targetRefusal(const QString& path);

// Lets a write beyond the process's file-size limit fail with EFBIG, reported like a full disk,
// instead of the signal ending the program. Called once at start-up.
void ignoreFileSizeSignal();

}  // namespace platform
