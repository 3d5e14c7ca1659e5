#include "platform/filewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <csignal>
#include <climits>
#include <cstring>

namespace platform {
namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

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

QString sizeText(qint64 bytes) {
  if (bytes < 1024 * 1024) return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
  return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString nameRefusal(const QString& name) {
  static const QString refused = QStringLiteral("\"*/:<>?\\|");
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      return QStringLiteral("含有控制字符，U 盘等磁盘不接受");
    if (refused.contains(c))
      return QStringLiteral("含有 %1，U 盘等磁盘不接受文件名中的 \" * / : < > ? \\ | 这些字符").arg(c);
  }
  if (name.endsWith('.') || name.endsWith(' '))
    return QStringLiteral("以%1结尾，U 盘等磁盘和别的电脑不接受这样的文件名")
        .arg(name.endsWith('.') ? QStringLiteral("点") : QStringLiteral("空格"));
  return {};
}

QString makeFailureText(const QString& folder, int error) {
  struct stat st {};
  const bool there = ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
  // A disk that refuses a name says the name is not there, or not allowed, in a folder that is.
  const bool refusedName = error == ENOENT || error == EINVAL ||
                           ((error == EPERM || error == EACCES) &&
                            ::access(QFile::encodeName(folder).constData(), W_OK) == 0);
  if (there && refusedName)
    return QStringLiteral("磁盘不接受这个文件名，请换一个文件名");
  return systemErrorText(error);
}

namespace {
QString tempStem(const QString& target) {
  const QFileInfo info(target);
  return info.absolutePath() + QStringLiteral("/.") + TempBeside::keptName(info.fileName()) + '.';
}
}  // namespace

QString TempBeside::nameLike(const QString& target, const QString& suffix) {
  return QFileInfo(tempStem(target) + QStringLiteral("XXXXXX") + suffix).fileName();
}

namespace {
// Six letters or digits at random, for a temporary name.
QString sixRandomLetters() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString random;
  for (int i = 0; i < 6; ++i)
    random += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
  return random;
}
}  // namespace

QString TempBeside::unusedPath(const QString& target, const QString& suffix) {
  const QString stem = tempStem(target);
  QString path;
  struct stat st {};
  do {
    path = stem + sixRandomLetters() + suffix;
  } while (::lstat(QFile::encodeName(path).constData(), &st) == 0);
  return path;
}

bool takesName(const QString& folder, const QString& name) {
  TempBeside probe(QDir(folder).filePath(name), QString());
  if (probe.path().isEmpty()) return false;
  probe.removeAtEnd();
  return true;
}

TempBeside::TempBeside(const QString& target, const QString& suffix) {
  const QString stem = tempStem(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (make(stem + sixRandomLetters() + suffix)) return;
    if (errno == EEXIST) continue;
    error_ = errno;
    return;
  }
  error_ = EEXIST;
}

bool TempBeside::make(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  path_ = path;
  fd_ = fd;
  return true;
}

std::unique_ptr<TempBeside> TempBeside::at(const QString& path) {
  std::unique_ptr<TempBeside> temp(new TempBeside());
  if (!temp->make(path)) temp->error_ = errno;
  return temp;
}

TempBeside::~TempBeside() {
  if (removeAtEnd_ && !path_.isEmpty()) {
    ::unlink(QFile::encodeName(path_).constData());
    for (const QString& companion : companions_) ::unlink(QFile::encodeName(path_ + companion).constData());
  }
  if (fd_ >= 0) ::close(fd_);
}

void TempBeside::removeAtEnd(const QStringList& companions) {
  removeAtEnd_ = true;
  companions_ = companions;
}

void TempBeside::keep() { removeAtEnd_ = false; }

QString TempBeside::keptName(const QString& targetName) {
  // The longest name a hidden file beside the target gets: its six letters, the longest suffix
  // and SQLite's longest ending after it. Every disk takes 255 bytes (or more: UTF-16 units).
  constexpr qsizetype kLongestAround = 1 + 1 + 6 + 5 + 8, kDiskTakes = 255;
  if (QFile::encodeName(targetName).size() + kLongestAround <= kDiskTakes) return targetName;
  QString head = targetName.left(32);
  if (!head.isEmpty() && head.back().isHighSurrogate()) head.chop(1);
  return head + QLatin1Char('~') +
         QString::fromLatin1(QCryptographicHash::hash(targetName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

namespace {

// What a name of TempBeside's naming is made of: the target's name, the six letters, the suffix.
const QRegularExpression& leftoverName() {
  static const QRegularExpression re(
      QStringLiteral(R"(^\.(.+)\.[A-Za-z0-9]{6}(\.part|\.tmp|\.old)?(-journal|-wal|-shm)?$)"),
      QRegularExpression::DotMatchesEverythingOption);
  return re;
}
}  // namespace

std::optional<QString> TempBeside::targetNamed(const QString& name) {
  const QRegularExpressionMatch m = leftoverName().match(name);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1);
}

bool syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

NewFile::NewFile(const QString& target, Unnamed unnamed) : target_(QFileInfo(target).absoluteFilePath()) {
  const QString folder = QFileInfo(target_).absolutePath();
  // Linked to its name through /proc (a link of the descriptor itself asks for a privilege).
  static const bool procThere = ::access("/proc/self/fd", X_OK) == 0;
  if (procThere) {
    fd_ = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    // Only a disk that makes no unnamed file is written through a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) {
      error_ = errno;
      return;
    }
  }
  if (unnamed == Unnamed::Only) {
    error_ = EOPNOTSUPP;
    return;
  }
  temp_ = std::make_unique<TempBeside>(target_, QString());
  if (temp_->path().isEmpty()) {
    error_ = temp_->error();
    return;
  }
  temp_->removeAtEnd();
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

int NewFile::fd() const { return temp_ ? temp_->fd() : fd_; }

QString NewFile::openablePath() const {
  return temp_ ? temp_->path() : QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

int NewFile::putInPlace(bool replace) {
  if (error_ != 0) return error_;
  const QByteArray to = QFile::encodeName(target_);
  if (temp_) {
    const QByteArray from = QFile::encodeName(temp_->path());
    int moved = replace ? ::rename(from.constData(), to.constData())
                        : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // A disk that cannot rename without replacing: a link where it takes links, else a look first.
    if (moved != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
      if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        moved = 0;
      } else if (errno == EEXIST || QFileInfo::exists(target_)) errno = EEXIST;
      else moved = ::rename(from.constData(), to.constData());
    }
    if (moved != 0) return errno;
    temp_->keep();
    return 0;
  }
  // Linked straight to its name where nothing is there: a kill at any moment leaves the file
  // under its name or nothing.
  const QByteArray self = QFile::encodeName(openablePath());
  if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (!replace || errno != EEXIST) return errno;
  // A link cannot replace: the file gets a hidden name beside the target for the moment of a
  // rename, which replaces at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray hidden = QFile::encodeName(TempBeside::unusedPath(target_, QString()));
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, hidden.constData(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (::rename(hidden.constData(), to.constData()) == 0) return 0;
    const int error = errno;
    ::unlink(hidden.constData());
    return error;
  }
  return EEXIST;
}

namespace {
// The user's umask as the process was loaded with it, read while it is still one thread (the
// umask is asked by setting it, which no other thread may see): for a system without /proc.
const mode_t umaskAtLoad = [] {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}();

// The process's umask now, read without changing it ("Umask:" of /proc/self/status).
mode_t currentUmask() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return umaskAtLoad;
  char text[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, text, sizeof text - 1)) < 0 && errno == EINTR) {
  }
  ::close(fd);
  if (n <= 0) return umaskAtLoad;
  text[n] = '\0';
  const char* line = std::strstr(text, "\nUmask:");
  if (!line) return umaskAtLoad;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(line + 7, &end, 8);
  return end == line + 7 ? umaskAtLoad : mode_t(mask & 0777);
}
}  // namespace

mode_t newFileMode() { return 0666 & ~currentUmask(); }

mode_t modeToReplace(const QString& target) {
  struct stat st {};
  return ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
}

std::function<int(NewFile&)> writingAll(const QByteArray& bytes) {
  return [bytes](NewFile& file) { return writeAll(file.fd(), bytes) ? 0 : errno; };
}

NewFileWritten writeNewFile(const QString& target, const NewFileWrite& how) {
  using Failed = NewFileWritten::Failed;
  using Step = NewFileWrite::Step;
  const auto failed = [](Failed at, int error) { return NewFileWritten{at, error}; };
  const QString path = QFileInfo(target).absoluteFilePath();
  NewFile file(path);
  if (file.error() != 0) return failed(Failed::Make, file.error());
  // Flushed through a descriptor of its own, whose close is checked as well; the new file keeps
  // its own descriptor until it is put in place (linked by it where it has no name).
  const int fd = ::dup(file.fd());
  if (fd < 0) return failed(Failed::Write, errno);
  int error = 0;
  {
    const auto closing = qScopeGuard([&] {
      if (::close(fd) != 0 && error == 0) error = errno;
    });
    const auto told = [&](Step step) {
      if (how.before) how.before(step, file);
    };
    told(Step::Fill);
    if (how.fill) error = how.fill(file);
    if (error == 0) {
      told(Step::Mode);
      if (::fchmod(fd, modeToReplace(path)) != 0 &&
          !(how.modeMayBeRefused && (errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)))
        error = errno;
    }
    if (error == 0) {
      told(Step::Sync);
      if (::fsync(fd) != 0) error = errno;
    }
  }
  if (error != 0) return failed(Failed::Write, error);
  if (how.beforePlacing) {
    if (const int refused = how.beforePlacing(); refused != 0) return failed(Failed::BeforePlacing, refused);
  }
  if (how.before) how.before(Step::Place, file);
  if (const int refused = file.putInPlace(how.replace); refused != 0) return failed(Failed::Place, refused);
  // The rename is on the disk only once the folder is: until then a power cut can give back what
  // was there under the name.
  if (how.syncFolder && !syncFolder(QFileInfo(path).absolutePath())) return failed(Failed::SyncFolder, errno ? errno : EIO);
  return {};
}

Replacement replaceFileTelling(const QString& path, const QByteArray& bytes) {
  NewFileWrite how;
  how.fill = writingAll(bytes);
  const NewFileWritten written = writeNewFile(path, how);
  switch (written.failed) {
    case NewFileWritten::Failed::Nothing:
      return {{}, true, 0};
    case NewFileWritten::Failed::SyncFolder:
      return {QStringLiteral("新文件已换上，但磁盘没有确认已写好（%1）").arg(systemErrorText(written.error)), true,
              written.error};
    default:
      return {systemErrorText(written.error), false, written.error};
  }
}

QString replaceFile(const QString& path, const QByteArray& bytes) { return replaceFileTelling(path, bytes).why; }

QString replaceFailureText(const QString& shown, const Replacement& failed) {
  if (failed.inPlace) {
    return QStringLiteral("%1 已写好，但磁盘没有确认它已保存（%2）").arg(shown, systemErrorText(failed.error));
  }
  return QStringLiteral("无法写入 %1（%2）").arg(shown, failed.why);
}

namespace {

// The kind of file system `folder` is on, as the system's table of mounts names it ("ext4",
// "vfat", "fuseblk", "fuse.fusefat"): the mount whose point is the longest start of the folder.
QString fileSystemOf(const QString& folder) {
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  if (!mounts.open(QIODevice::ReadOnly)) return {};
  const QString at = QFileInfo(folder).canonicalFilePath();
  QString kind;
  qsizetype longest = -1;
  for (const QByteArray& line : mounts.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3) continue;
    // Spaces and other bytes of a mount point are written as octal escapes ("\040").
    QByteArray point;
    for (qsizetype i = 0; i < fields[1].size(); ++i) {
      if (fields[1][i] == '\\' && i + 3 < fields[1].size()) {
        bool ok = false;
        const int c = fields[1].mid(i + 1, 3).toInt(&ok, 8);
        if (ok) {
          point += char(c);
          i += 3;
          continue;
        }
      }
      point += fields[1][i];
    }
    const QString p = QFile::decodeName(point);
    const bool under = p == QLatin1String("/") || at == p || at.startsWith(p + QLatin1Char('/'));
    if (under && p.size() >= longest) {
      longest = p.size();
      kind = QString::fromLatin1(fields[2]);
    }
  }
  return kind;
}

}  // namespace

namespace {

std::function<NameLimitLookup(const QString&)>& nameLimitLookup() {
  static std::function<NameLimitLookup(const QString&)> lookup;
  return lookup;
}

NameLimitLookup askTheSystem(const QString& folder) {
  NameLimitLookup found;
  const QByteArray path = QFile::encodeName(folder);
  found.nameMax = std::max(0L, ::pathconf(path.constData(), _PC_NAME_MAX));
  struct statfs fs {};
  if (::statfs(path.constData(), &fs) == 0) found.magic = long(fs.f_type);
  found.kind = fileSystemOf(folder);
  return found;
}

// Whether a disk counts its names in UTF-16 units, 255 of them at most: FAT (the kernel's vfat
// and msdos, fusefat), exFAT and NTFS (the kernel's drivers, or a FUSE driver over a block
// device, which the table of mounts names "fuseblk").
bool countsUtf16Units(const NameLimitLookup& disk) {
  static const QStringList kinds{"vfat",       "msdos",           "exfat",          "fuseblk",
                                 "ntfs",       "ntfs3",           "fuse.fusefat",   "fuse.exfat",
                                 "fuse.exfat-fuse", "fuse.ntfs-3g", "fuse.ntfs", "fuseblk.exfat"};
  constexpr long kMsdos = 0x4d44, kExfat = 0x2011bab0, kNtfs = 0x5346544e;
  return kinds.contains(disk.kind) || disk.magic == kMsdos || disk.magic == kExfat ||
         disk.magic == kNtfs;
}

}  // namespace

void setNameLimitLookupForTesting(std::function<NameLimitLookup(const QString& folder)> lookup) {
  nameLimitLookup() = std::move(lookup);
}

QString nameLengthRefusal(const QString& folder, const QString& name) {
  const NameLimitLookup disk = nameLimitLookup() ? nameLimitLookup()(folder) : askTheSystem(folder);
  // Every other disk counts bytes; on one of a kind not known that is also the stricter count
  // (a name has at least as many bytes as UTF-16 units).
  const bool countsUnits = countsUtf16Units(disk);
  constexpr long kUnitsAtMost = 255;
  const long nameMax = countsUnits ? kUnitsAtMost : disk.nameMax > 0 ? disk.nameMax : long(NAME_MAX);
  const qsizetype inUnits = name.size(), inBytes = QFile::encodeName(name).size();
  if (countsUnits && inUnits > nameMax)
    return QStringLiteral("文件名太长（有 %1 个字符，这个磁盘上的文件名最多 %2 个）").arg(inUnits).arg(nameMax);
  if (!countsUnits && inBytes > nameMax)
    return QStringLiteral("文件名太长（有 %1 个字节，这个磁盘上的文件名最多 %2 个字节，一个汉字占三个）")
        .arg(inBytes)
        .arg(nameMax);
  return {};
}

QString targetRefusal(const QString& path) {
  if (path.contains(QChar(0))) return QStringLiteral("文件名中含有不允许的空字符。");
  const QFileInfo target(path);
  const QByteArray encoded = QFile::encodeName(target.absoluteFilePath());
  if (const QString why = nameLengthRefusal(target.absolutePath(), target.fileName()); !why.isEmpty())
    return why + QStringLiteral("。");
  if (encoded.size() >= PATH_MAX) return QStringLiteral("路径太长。");
  struct stat st {};
  // A link is not written through, nor replaced by a file: the backup refuses one too.
  if (::lstat(encoded.constData(), &st) == 0 && S_ISLNK(st.st_mode))
    return QStringLiteral("“%1”是一个链接，不能覆盖。请直接给出它指向的文件，或换一个文件名。").arg(shown(path));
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
