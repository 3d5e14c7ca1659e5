#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/appfolder.h"

namespace testing_support {

void AppFolderTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  platform::setAppFolder(dir_.path());
}

void AppFolderTest::TearDown() { platform::setAppFolder(QString()); }

QString AppFolderTest::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

QString sourceFolder(const char* file) {
  const QString path = QString::fromUtf8(file);
  if (QFileInfo(path).isAbsolute()) return QFileInfo(path).absolutePath();
  QDir buildFolder(QCoreApplication::applicationDirPath());
  buildFolder.cdUp();
  return QFileInfo(buildFolder.filePath(path)).absolutePath();
}

}  // namespace testing_support
