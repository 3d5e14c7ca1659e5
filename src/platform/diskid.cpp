#include "platform/diskid.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <iterator>
#include <QFileInfo>

namespace platform {
namespace {

// One disk reads alike however it was learnt: its UUID's or serial's hex digits, as the system
// shows them ("1A2B-3C4D" of a FAT disk), in capitals.
QString identity(const QString& shown) {
  QString digits;
  for (const QChar c : shown)
    if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) digits += c.toUpper();
  return digits.isEmpty() ? QString() : QStringLiteral("uuid:") + digits;
}

// The kernel's answer to "which file system is this" (FS_IOC_GETFSUUID), where the file system
// sets one.
struct FsUuid {
  unsigned char len;
  unsigned char uuid[16];
};
const unsigned long kGetFsUuid = _IOR(0x15, 0, FsUuid);

constexpr long kFuse = 0x65735546, kTmpfs = 0x01021994, kRamfs = 0x858458f6;
// File systems whose number for themselves (statfs's f_fsid) is taken from their UUID.
constexpr long kExt = 0xEF53, kBtrfs = 0x9123683E;
// File systems that keep a file's number across mounts.
constexpr long kKeepingNumbers[] = {kExt,       kBtrfs,     0x58465342 /* xfs */, 0xF2F52010 /* f2fs */,
                                    0x2FC12FC1 /* zfs */,   0x52654973 /* reiserfs */,
                                    0x3153464a /* jfs */,   0xca451a4e /* bcachefs */,
                                    0x7366746e /* ntfs3 */, kTmpfs};

QString fromKernel(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  FsUuid u{};
  const bool got = ::ioctl(fd, kGetFsUuid, &u) == 0 && u.len > 0 && u.len <= sizeof u.uuid;
  ::close(fd);
  if (!got) return {};
  const QByteArray bytes(reinterpret_cast<const char*>(u.uuid), u.len);
  if (bytes.count('\0') == bytes.size()) return {};
  return identity(QString::fromLatin1(bytes.toHex()));
}

QString blockName(dev_t device) { return QStringLiteral("%1:%2").arg(major(device)).arg(minor(device)); }

// What the desktop's device manager found on the block device when it came.
QString fromDeviceManager(dev_t device) {
  QFile data(QStringLiteral("/run/udev/data/b") + blockName(device));
  if (!data.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : data.readAll().split('\n'))
    if (line.startsWith("E:ID_FS_UUID=") && line.size() > 13)
      return identity(QString::fromLatin1(line.mid(13)));
  return {};
}

quint64 littleEndian(const QByteArray& b, int at, int size) {
  quint64 v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

QString serial(quint64 v, int digits) { return identity(QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0'))); }

// The identity written in the first sectors of the device or image `node`: an exFAT, NTFS or FAT
// volume's serial, an ext file system's UUID.
QString fromSectors(const QString& node) {
  const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return {};
  struct stat st {};
  QByteArray b(2048, '\0');
  const bool read = ::fstat(fd, &st) == 0 && (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode)) &&
                    ::pread(fd, b.data(), b.size(), 0) == b.size();
  ::close(fd);
  if (!read) return {};
  if (b.mid(3, 8) == "EXFAT   ") return serial(littleEndian(b, 100, 4), 8);
  if (b.mid(3, 8) == "NTFS    ") return serial(littleEndian(b, 72, 8), 16);
  if (b.mid(82, 5) == "FAT32") return serial(littleEndian(b, 67, 4), 8);
  if (b.mid(54, 3) == "FAT") return serial(littleEndian(b, 39, 4), 8);
  if (littleEndian(b, 1024 + 56, 2) == 0xEF53) {
    const QByteArray uuid = b.mid(1024 + 104, 16);
    if (uuid.count('\0') != uuid.size()) return identity(QString::fromLatin1(uuid.toHex()));
  }
  return {};
}

// The block device numbered `device` in the system's list: its folder there ("" where there is
// none) and its node.
QString deviceNode(dev_t device) {
  QFile uevent(QStringLiteral("/sys/dev/block/%1/uevent").arg(blockName(device)));
  if (!uevent.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : uevent.readAll().split('\n'))
    if (line.startsWith("DEVNAME=")) return QStringLiteral("/dev/") + QFile::decodeName(line.mid(8));
  return {};
}

// What the mount of the disk numbered `device` names as its source (an image file or a device,
// for a driver that runs as a program of its own): "" where it names no file.
QString mountSource(dev_t device) {
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  if (!table.open(QIODevice::ReadOnly)) return {};
  const QByteArray number = blockName(device).toLatin1();
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3 || fields[2] != number) continue;
    const qsizetype dash = fields.indexOf("-");
    if (dash < 0 || dash + 2 >= fields.size()) continue;
    const QString source = QFile::decodeName(fields[dash + 2]);
    if (source.startsWith(QLatin1Char('/'))) return source;
  }
  return {};
}

QByteArray firstLine(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

DiskIdentity::Kind kindOf(dev_t device, long type) {
  using K = DiskIdentity::Kind;
  struct stat root {};
  if (::stat("/", &root) == 0 && root.st_dev == device) return K::Own;
  if (major(device) == 0) return type == kTmpfs || type == kRamfs ? K::Own : K::Removable;
  const QString sys = QFileInfo(QStringLiteral("/sys/dev/block/") + blockName(device)).canonicalFilePath();
  if (sys.isEmpty()) return K::Removable;
  // A partition's folder lies in its whole disk's, which says whether the disk can be taken out.
  const QString disk = QFileInfo::exists(sys + QStringLiteral("/partition")) ? QFileInfo(sys).path() : sys;
  if (firstLine(disk + QStringLiteral("/removable")) == "1") return K::Stick;
  if (sys.contains(QLatin1String("/usb"))) return K::Drive;
  // A disk image on a loop device may be anything.
  if (sys.contains(QLatin1String("/virtual/block/loop"))) return K::Removable;
  return K::Own;
}

}  // namespace

DiskIdentity diskIdentity(const QString& folder) {
  DiskIdentity d;
  const QByteArray name = QFile::encodeName(folder);
  struct stat st {};
  struct statfs fs {};
  if (::stat(name.constData(), &st) != 0 || ::statfs(name.constData(), &fs) != 0) return d;
  d.kind = kindOf(st.st_dev, long(fs.f_type));
  d.keepsFileNumbers = std::find(std::begin(kKeepingNumbers), std::end(kKeepingNumbers), long(fs.f_type)) !=
                       std::end(kKeepingNumbers);
  // A disk in memory lives as long as its mount: its files go with it, whatever it is called.
  if (long(fs.f_type) == kTmpfs || long(fs.f_type) == kRamfs) return d;
  d.id = fromKernel(name);
  if (d.id.isEmpty() && major(st.st_dev) != 0) d.id = fromDeviceManager(st.st_dev);
  if (d.id.isEmpty() && major(st.st_dev) != 0) d.id = fromSectors(deviceNode(st.st_dev));
  if (d.id.isEmpty() && long(fs.f_type) == kFuse) d.id = fromSectors(mountSource(st.st_dev));
  if (d.id.isEmpty() && (long(fs.f_type) == kExt || long(fs.f_type) == kBtrfs) &&
      (fs.f_fsid.__val[0] != 0 || fs.f_fsid.__val[1] != 0))
    d.id = QStringLiteral("fsid:%1-%2").arg(quint32(fs.f_fsid.__val[0]), 8, 16, QLatin1Char('0'))
               .arg(quint32(fs.f_fsid.__val[1]), 8, 16, QLatin1Char('0'));
  return d;
}

}  // namespace platform
