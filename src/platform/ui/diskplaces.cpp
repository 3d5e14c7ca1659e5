#include "platform/ui/diskplaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <thread>

#include <pwd.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace ui {
namespace {

QStringList& rootsForTesting() {
  static QStringList roots;
  return roots;
}

// The user's name, as the desktop names the user's own mount folders.
QString userName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

QStringList removableDiskRoots() {
  if (!rootsForTesting().isEmpty()) return rootsForTesting();
  const QString user = userName();
  QStringList roots{QStringLiteral("/media"), QStringLiteral("/mnt")};
  if (!user.isEmpty()) roots << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
  return roots;
}

// A path as the table writes it: space, tab, newline and backslash as \ and three octal digits.
QString unescaped(const QByteArray& field) {
  QByteArray bytes;
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int c = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        bytes += char(c);
        i += 3;
        continue;
      }
    }
    bytes += field[i];
  }
  return QFile::decodeName(bytes);
}

}  // namespace

QStringList mountedUnder(const QByteArray& mountinfo, const QStringList& roots) {
  QStringList cleanRoots;
  for (const QString& root : roots) cleanRoots << QDir::cleanPath(root);
  QStringList found;
  for (const QByteArray& line : mountinfo.split('\n')) {
    // id, parent id, major:minor, root within the file system, mount point, ...
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 5) continue;
    const QString point = QDir::cleanPath(unescaped(fields[4]));
    if (cleanRoots.contains(point) || found.contains(point)) continue;
    if (cleanRoots.contains(QFileInfo(point).path())) found << point;
  }
  return found;
}

std::vector<Place> places() {
  std::vector<Place> list{{QStringLiteral("主文件夹"), QDir::homePath()}};
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  // The table comes from the system's own memory: reading it asks no disk.
  if (table.open(QIODevice::ReadOnly))
    for (const QString& point : mountedUnder(table.readAll(), removableDiskRoots()))
      list.push_back({QFileInfo(point).fileName(), point});
  return list;
}

std::shared_ptr<PlaceLook> lookAtPlace(const QString& path) {
  // Only the window thread starts looks.
  static std::map<QString, std::shared_ptr<PlaceLook>> looks;
  std::shared_ptr<PlaceLook>& look = looks[path];
  if (look) {
    std::lock_guard<std::mutex> lock(look->mutex);
    if (!look->answered) return look;
  }
  look = std::make_shared<PlaceLook>();
  std::thread([look, name = QFile::encodeName(path)] {
    // Both go to the disk's own driver: a stick that hangs holds this thread alone.
    struct statfs disk {};
    const bool usable = ::statfs(name.constData(), &disk) == 0 && ::access(name.constData(), R_OK | X_OK) == 0;
    std::lock_guard<std::mutex> lock(look->mutex);
    look->answered = true;
    look->usable = usable;
  }).detach();
  return look;
}

void setRemovableDiskRootsForTesting(const QStringList& roots) { rootsForTesting() = roots; }

}  // namespace ui
