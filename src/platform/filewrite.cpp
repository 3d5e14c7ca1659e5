#include "platform/filewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>

namespace platform {
namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Writes all of `bytes` to fd, resuming after a signal; false with errno set on failure.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

QString systemErrorText(int error) {
  switch (error) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case EDQUOT: return QStringLiteral("磁盘配额已用完");
    case EFBIG: return QStringLiteral("文件超过了系统允许的大小");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case ENOENT: return QStringLiteral("文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有一部分不是文件夹");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EMFILE:
    case ENFILE: return QStringLiteral("同时打开的文件太多");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件正被使用");
    case EEXIST: return QStringLiteral("文件已存在");
    case EINVAL: return QStringLiteral("文件名无效");
    default:
      return QStringLiteral("系统错误 %1（%2）")
          .arg(error)
          .arg(QString::fromLocal8Bit(std::strerror(error)));
  }
}

QString replaceFile(const QString& path, const QByteArray& bytes) {
  const QFileInfo target(path);
  const QByteArray temp = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") +
                                            target.fileName().left(32) +
                                            QStringLiteral(".XXXXXX"));
  QByteArray name = temp;
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return systemErrorText(errno);
  struct stat old {};
  const bool existed = ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0;
  bool ok = ::fchmod(fd, existed ? (old.st_mode & 07777) : 0644) == 0 && writeAll(fd, bytes) &&
            ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(name.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) !=
                0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(name.constData());
    return systemErrorText(error);
  }
  return {};
}

QString targetRefusal(const QString& path) {
  if (path.contains(QChar(0))) return QStringLiteral("文件名中含有不允许的空字符。");
  const QFileInfo target(path);
  const QByteArray encoded = QFile::encodeName(target.absoluteFilePath());
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  for (const QString& part : target.absoluteFilePath().split(QLatin1Char('/'))) {
    if (QFile::encodeName(part).size() > nameMax) {
      return QStringLiteral("文件名太长（最多 %1 个字节，一个汉字占三个）。").arg(nameMax);
    }
  }
  if (encoded.size() >= PATH_MAX) return QStringLiteral("路径太长。");
  struct stat st {};
  if (::stat(encoded.constData(), &st) != 0) return {};  // a new file
  if (S_ISDIR(st.st_mode)) {
    return QStringLiteral("“%1”是一个文件夹，请给出要保存的文件名。").arg(shown(path));
  }
  if (!S_ISREG(st.st_mode)) {
    return QStringLiteral("“%1”不是普通文件，不能覆盖。").arg(shown(path));
  }
  // Even where the system would let this user write (as administrator), a file without write
  // permission is taken as meant to stay as it is.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(encoded.constData(), W_OK) != 0) {
    return QStringLiteral("文件“%1”是只读的，不能覆盖。").arg(shown(path));
  }
  return {};
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
