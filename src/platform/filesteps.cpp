#include "platform/filesteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/filewrite.h"

namespace platform {
namespace {

using Error = FileError;

std::function<void(const QString&)>& stepHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

StepWatch& threadWatch() {
  thread_local StepWatch watch;
  return watch;
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Opens the regular file `path` to read, links not followed. -1 with errno set when it cannot
// (ELOOP for a link, EINVAL for anything that is no regular file).
int openRegular(const QString& path) {
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const int error = errno;
  if (regular) return fd;
  ::close(fd);
  errno = S_ISREG(st.st_mode) ? error : EINVAL;
  return -1;
}

// Reads the descriptor `fd` to its end, handing each slice to `slice`. False with errno set on
// a read error.
bool readAll(int fd, const std::function<bool(const QByteArray&)>& slice) {
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    alive();
    if (!slice(QByteArray::fromRawData(buffer.constData(), n))) return false;
  }
}

// What a file holds, taken slice by slice as it is read or written.
class Taken {
 public:
  void add(const QByteArray& slice) {
    hash_.addData(slice);
    size_ += slice.size();
  }
  Content content() const { return {size_, hash_.result().toHex()}; }

 private:
  QCryptographicHash hash_{QCryptographicHash::Sha256};
  qint64 size_ = 0;
};

// The mode a file written to take the place of `target` gets: the target's, or an ordinary new
// file's (read and write for its owner, read for the others).
mode_t modeFor(const QString& target) {
  struct stat st {};
  return ::stat(encoded(target).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

// A copy of the bytes of `source` made beside `target` under TempBeside's naming with `suffix`,
// with the permissions of `target` (when `asTarget`), on the disk. Returns its path and what it
// holds. Throws Error (nothing is left behind).
KeptCopy copyBeside(const QString& source, const QString& target, const QString& suffix,
                    bool asTarget) {
  TempBeside temp(target, suffix);
  if (temp.path().isEmpty())
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, makeFailureText(QFileInfo(target).absolutePath(), temp.error())));
  KeptCopy copy{temp.path(), {}};
  try {
    step(QStringLiteral("make ") + temp.path());
    const int in = openRegular(source);
    if (in < 0) throw Error(QStringLiteral("无法读取 %1（%2）").arg(source, systemErrorText(errno)));
    Taken taken;
    int writeError = 0;
    const bool read = readAll(in, [&](const QByteArray& slice) {
      if (!writeAll(temp.fd(), slice)) {
        writeError = errno;
        return false;
      }
      taken.add(slice);
      return true;
    });
    const int readError = errno;
    ::close(in);
    if (writeError != 0)
      throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, systemErrorText(writeError)));
    if (!read) throw Error(QStringLiteral("无法读取 %1（%2）").arg(source, systemErrorText(readError)));
    copy.content = taken.content();
    // Its permissions are on the disk with its bytes.
    if (asTarget) {
      step(QStringLiteral("mode ") + temp.path());
      if (::fchmod(temp.fd(), modeFor(target)) != 0)
        throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, systemErrorText(errno)));
    }
    step(QStringLiteral("sync ") + temp.path());
    if (::fsync(temp.fd()) != 0)
      throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, systemErrorText(errno)));
  } catch (...) {
    QFile::remove(temp.path());
    throw;
  }
  return copy;
}

}  // namespace

void setStepHookForTesting(std::function<void(const QString&)> hook) {
  stepHook() = std::move(hook);
}

void step(const QString& what) {
  if (threadWatch().step) threadWatch().step(what);
  if (stepHook()) stepHook()(what);
}

void watchThisThread(StepWatch watch) { threadWatch() = std::move(watch); }

void alive() {
  if (threadWatch().alive) threadWatch().alive();
}

qulonglong inodeOf(const QString& path) {
  struct stat st {};
  return ::lstat(encoded(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

void renameOnto(const QString& from, const QString& to) {
  step(QStringLiteral("rename ") + from + QStringLiteral(" > ") + to);
  if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(to, systemErrorText(errno)));
}

namespace {

// Writes the file through to the disk; reads what it holds first, when asked. Throws Error.
Content sync(const QString& path, bool read) {
  step(QStringLiteral("sync ") + path);
  const int fd = openRegular(path);
  Content content;
  bool ok = fd >= 0;
  if (ok && read) {
    Taken taken;
    ok = readAll(fd, [&](const QByteArray& slice) {
      taken.add(slice);
      return true;
    });
    content = taken.content();
  }
  ok = ok && ::fsync(fd) == 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw Error(QStringLiteral("无法写入 %1（%2）").arg(path, systemErrorText(error)));
  return content;
}

}  // namespace

void syncFile(const QString& path) { sync(path, false); }

Content syncAndRead(const QString& path) { return sync(path, true); }

Found look(const QString& path) {
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0) {
    // Nothing there is known only where its folder is.
    struct stat folder {};
    const bool seen = errno == ENOENT &&
                      ::stat(encoded(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
                      S_ISDIR(folder.st_mode);
    return {seen ? Found::Is::Nothing : Found::Is::Unseen, {}};
  }
  if (!S_ISREG(st.st_mode)) return {Found::Is::File, {}};
  const int fd = openRegular(path);
  if (fd < 0) return {errno == ENOENT ? Found::Is::Nothing : Found::Is::Unseen, {}};
  Taken taken;
  const bool read = readAll(fd, [&](const QByteArray& slice) {
    taken.add(slice);
    return true;
  });
  ::close(fd);
  if (!read) return {Found::Is::Unseen, {}};
  return {Found::Is::File, taken.content()};
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 largest) {
  const int fd = openRegular(path);
  if (fd < 0) return std::nullopt;
  QByteArray bytes;
  const bool read = readAll(fd, [&](const QByteArray& slice) {
    bytes += slice;
    return bytes.size() <= largest;
  });
  ::close(fd);
  if (!read) return std::nullopt;
  return bytes;
}

bool copyPrivately(const QString& source, const QString& target) {
  const int in = openRegular(source);
  if (in < 0) return false;
  const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = out >= 0 && readAll(in, [&](const QByteArray& slice) { return writeAll(out, slice); });
  ::close(in);
  if (out >= 0) ok = ::close(out) == 0 && ok;
  if (!ok && out >= 0) QFile::remove(target);
  return ok;
}

void syncFolderStep(const QString& folder) {
  step(QStringLiteral("sync folder ") + folder);
  syncFolder(folder);
}

void takePermissionsOf(const QString& target, const QString& path) {
  step(QStringLiteral("mode ") + path);
  ::chmod(encoded(path).constData(), modeFor(target));
}

Content copyFileBytes(const QString& source, const QString& target) {
  const KeptCopy temp = copyBeside(source, target, QStringLiteral(".part"), true);
  try {
    renameOnto(temp.path, target);
  } catch (...) {
    QFile::remove(temp.path);
    throw;
  }
  return temp.content;
}

KeptCopy keepAside(const QString& target) {
  return copyBeside(target, target, QStringLiteral(".old"), false);
}

}  // namespace platform
