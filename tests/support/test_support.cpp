#include "support/test_support.h"

#include <QDir>

#include "platform/appfolder.h"

namespace testing_support {

void AppFolderTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  platform::setAppFolder(dir_.path());
}

void AppFolderTest::TearDown() { platform::setAppFolder(QString()); }

QString AppFolderTest::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

}  // namespace testing_support
