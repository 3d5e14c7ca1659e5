#include "platform/filesteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Writes the bytes of `source` to the descriptor `fd` (written for `target`). Throws Error.
void writeBytesTo(const QString& source, int fd, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("无法读取 %1（%2）").arg(source, systemErrorText(errno)));
  QByteArray chunk;
  while (!(chunk = in.read(1 << 20)).isEmpty()) {
    if (!writeAll(fd, chunk))
      throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, systemErrorText(errno)));
  }
  if (in.error() != QFileDevice::NoError)
    throw Error(QStringLiteral("无法读取 %1（%2）").arg(source, in.errorString()));
}

// A copy of the bytes of `source` made beside `target` under TempBeside's naming with `suffix`,
// on the disk. Returns its path. Throws Error (nothing is left behind).
QString copyBeside(const QString& source, const QString& target, const QString& suffix) {
  TempBeside temp(target, suffix);
  if (temp.path().isEmpty())
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, systemErrorText(temp.error())));
  try {
    step(QStringLiteral("make ") + temp.path());
    writeBytesTo(source, temp.fd(), target);
    step(QStringLiteral("sync ") + temp.path());
    if (::fsync(temp.fd()) != 0)
      throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, systemErrorText(errno)));
  } catch (...) {
    QFile::remove(temp.path());
    throw;
  }
  return temp.path();
}

}  // namespace

void setStepHookForTesting(std::function<void(const QString&)> hook) {
  stepHook() = std::move(hook);
}

void step(const QString& what) {
  if (stepHook()) stepHook()(what);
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

void syncFile(const QString& path) {
  step(QStringLiteral("sync ") + path);
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  const bool ok = fd >= 0 && ::fsync(fd) == 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw Error(QStringLiteral("无法写入 %1（%2）").arg(path, systemErrorText(error)));
}

void syncFolderStep(const QString& folder) {
  step(QStringLiteral("sync folder ") + folder);
  syncFolder(folder);
}

void takePermissionsOf(const QString& target, const QString& path) {
  const QFileInfo existing(target);
  QFile::setPermissions(path, existing.exists()
                                  ? existing.permissions()
                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                        QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
}

void copyFileBytes(const QString& source, const QString& target) {
  const QString temp = copyBeside(source, target, QStringLiteral(".part"));
  takePermissionsOf(target, temp);
  try {
    renameOnto(temp, target);
  } catch (...) {
    QFile::remove(temp);
    throw;
  }
}

QString keepAside(const QString& target) {
  return copyBeside(target, target, QStringLiteral(".old"));
}

}  // namespace platform
