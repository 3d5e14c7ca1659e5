#include "platform/devicecache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>

namespace platform {
namespace {

// The file systems whose driver is a program of its own (FUSE).
constexpr long kFuseMagic = 0x65735546;

// The device node of the block device numbered `device`, from the system's list of devices; ""
// when there is none.
QString deviceNode(dev_t device) {
  QFile uevent(QStringLiteral("/sys/dev/block/%1:%2/uevent").arg(major(device)).arg(minor(device)));
  if (!uevent.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : uevent.readAll().split('\n'))
    if (line.startsWith("DEVNAME=")) return QStringLiteral("/dev/") + QFile::decodeName(line.mid(8));
  return {};
}

}  // namespace

bool onDriverOfItsOwn(const QString& path) {
  struct statfs fs {};
  return ::statfs(QFile::encodeName(path).constData(), &fs) == 0 && long(fs.f_type) == kFuseMagic;
}

bool letGoOfDeviceCache(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  struct statfs fs {};
  struct stat st {};
  // A driver of that kind over no device has a number of the system's own (major 0).
  if (::statfs(file.constData(), &fs) != 0 || long(fs.f_type) != kFuseMagic ||
      ::stat(file.constData(), &st) != 0 || major(st.st_dev) == 0)
    return false;
  const QString node = deviceNode(st.st_dev);
  if (node.isEmpty()) return false;
  const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat device {};
  // What is written of the device goes to it first: only what it holds is let go of.
  const bool done = ::fstat(fd, &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == st.st_dev &&
                    ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return done;
}

}  // namespace platform
