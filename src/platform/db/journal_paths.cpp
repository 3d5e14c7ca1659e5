/*
 * Tests paths by their text, asks the disk for an entry's kind, and gathers messages for the user
 * in a list set per thread. The temporary-name test builds on the plain-path test. A failed
 * removal goes through note(), which drops the text while no list is set.
 */
#include "platform/db/journal_paths.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include "platform/filesteps.h"
#include "platform/filewrite.h"

namespace db::dbfile::paths {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

mode_t kindOf(const QString& path) {
  struct stat st {};
  // Any lstat failure gives 0, a folder that may not be searched as well as an absent entry.
  return ::lstat(encoded(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

bool plainPath(const QString& path) {
  // cleanPath turns "/a/../b" into "/b", so the comparison refuses it.
  return !path.isEmpty() && path.size() < 4096 && !path.contains(QChar(0)) &&
         QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && path != QLatin1String("/");
}

QString folderOf(const QString& path) { return QFileInfo(path).path(); }
QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

bool tempNameOf(const QString& path, const QString& target, const QString& suffix) {
  if (!plainPath(path) || folderOf(path) != folderOf(target)) return false;
  // The naming of today, or of an earlier version (the target's first 32 characters), which a
  // record left by it names: a record names a file by its whole path, never as a pattern.
  for (const QString& kept : {platform::TempBeside::keptName(nameOf(target)), nameOf(target).left(32)}) {
    // Escaping keeps the name's dots literal: for target "a.db" and suffix ".new",
    // ".a.db.x7Kp2Q.new" matches.
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.") + QRegularExpression::escape(kept) + QStringLiteral("\\.[A-Za-z0-9]{6}") +
        QRegularExpression::escape(suffix)));
    if (name.match(nameOf(path)).hasMatch()) return true;
  }
  return false;
}

bool plainFileOrNone(const QString& path) {
  const mode_t kind = kindOf(path);
  return kind == 0 || kind == S_IFREG;
}

QString folderSyncFailure(const QString& folder) {
  if (platform::syncFolderStep(folder)) return {};
  return QStringLiteral("%1 所在的磁盘没有确认文件夹已写好（%2）").arg(shown(folder), platform::systemErrorText(errno));
}

namespace {
thread_local QStringList* tNotes = nullptr;
}  // namespace

void note(const QString& text) {
  if (tNotes && !tNotes->contains(text)) *tNotes << text;
}

// A nested Noting puts the outer list back when it ends, so they must end in reverse order, on the
// thread that made them, and before their lists do.
Noting::Noting(QStringList* notes) : before_(tNotes) { tNotes = notes; }
Noting::~Noting() { tNotes = before_; }

void removeStep(const QString& path) {
  if (const QString why = platform::removeStep(path); !why.isEmpty()) note(why);
}

}  // namespace db::dbfile::paths
