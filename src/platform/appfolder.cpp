/*
 * Answers where the program and its files are, with an override for the folder and for the program
 * path that wins while it is not empty.
 */
#include "platform/appfolder.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/starter_line.h"

namespace platform {
namespace {
QString& overrideFolder() {
  static QString folder;
  return folder;
}
QString& overrideProgram() {
  static QString program;
  return program;
}
}  // namespace

QString appFolder() {
  if (!overrideFolder().isEmpty()) return overrideFolder();
  return QCoreApplication::applicationDirPath();
}

// An empty folder removes the override; others are normalised, so "/srv/a/../b/" is kept as
// "/srv/b".
void setAppFolder(const QString& folder) { overrideFolder() = QDir::cleanPath(folder); if (folder.isEmpty()) overrideFolder().clear(); }

// An absolute fileName comes back unchanged, as QDir::filePath does not prefix it.
QString appFile(const QString& fileName) { return QDir(appFolder()).filePath(fileName); }

QString programFile() {
  if (!overrideProgram().isEmpty()) return overrideProgram();
  return QCoreApplication::applicationFilePath();
}

void setProgramFile(const QString& path) { overrideProgram() = path; }

QString starterFile() {
  QString file = programFile();
  const QLatin1String suffix(kProgramSuffix);
  // Only a suffix at the very end is cut; a path without it is returned whole.
  if (file.endsWith(suffix)) file.chop(suffix.size());
  return file;
}

}  // namespace platform
