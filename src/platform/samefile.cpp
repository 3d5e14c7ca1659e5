#include "platform/samefile.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

// The links a path may go through before it is taken as it stands (the system's own limit).
constexpr int kMostLinks = 40;

bool statOf(const QString& path, struct stat& st) { return ::stat(QFile::encodeName(path).constData(), &st) == 0; }
bool entryThere(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// `path` absolute, with every link on it followed: an existing file or folder by its canonical
// path; a link whose file is not there by the path it points to; a name not there in its folder,
// resolved the same way.
QString resolved(const QString& path, int links = 0) {
  const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  if (info.exists()) {
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.filePath() : canonical;
  }
  if (info.isSymLink() && links < kMostLinks) return resolved(info.symLinkTarget(), links + 1);
  const QString folder = info.path();
  if (info.fileName().isEmpty() || folder == info.filePath()) return info.filePath();
  const QString base = resolved(folder, links);
  return base.endsWith(QLatin1Char('/')) ? base + info.fileName() : base + QLatin1Char('/') + info.fileName();
}

bool sameResolved(const QString& a, const QString& b);

// Whether `a` and `b`, two names of the same folder `folder`, name one entry there.
bool sameName(const QString& a, const QString& b, const QString& folder) {
  if (a == b) return true;
  return foldedName(a) == foldedName(b) && foldsCase(folder);
}

bool sameResolved(const QString& a, const QString& b) {
  if (a == b) return true;
  struct stat sa, sb;
  if (statOf(a, sa) && statOf(b, sb)) {
    if (sa.st_dev != sb.st_dev) return false;
    if (sa.st_ino == sb.st_ino) return true;
    // A driver that numbers a file by the name it was asked by (FUSE does) gives the same file
    // two numbers under two spellings: their folders and names are compared below.
  }
  const QFileInfo fa(a), fb(b);
  if (fa.fileName().isEmpty() || fb.fileName().isEmpty()) return false;
  if (foldedName(fa.fileName()) != foldedName(fb.fileName())) return false;
  return sameResolved(fa.path(), fb.path()) && sameName(fa.fileName(), fb.fileName(), fa.path());
}

}  // namespace

bool sameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  return sameResolved(resolved(a), resolved(b));
}

QString resolvedPath(const QString& path) { return path.isEmpty() ? path : resolved(path); }

bool foldsCase(const QString& folder) {
  const QDir dir(folder);
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QString& name : names) {
    const QString upper = name.toUpper();
    const QString other = upper != name ? upper : name.toLower();
    if (other == name || names.contains(other)) continue;
    return entryThere(dir.filePath(other));
  }
  struct statfs disk;
  if (::statfs(QFile::encodeName(folder).constData(), &disk) != 0) return false;
  constexpr long kFat = 0x4d44, kExFat = 0x2011BAB0;
  return long(disk.f_type) == kFat || long(disk.f_type) == kExFat;
}

QString foldedName(QString name) {
  while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
  return name.toCaseFolded();
}

}  // namespace platform
