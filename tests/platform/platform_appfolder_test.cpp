/*
 * Checks that appFolder and appFile both resolve to the fixture's folder.
 */
#include <QDir>

#include "platform/appfolder.h"
#include "support/test_support.h"

using testing_support::AppFolderTest;

TEST_F(AppFolderTest, FilesLiveInTheOverriddenFolder) {
  // The folder must come back normalized, without doubled or trailing slashes.
  EXPECT_EQ(platform::appFolder(), QDir::cleanPath(folder()));
  EXPECT_EQ(platform::appFile("x.ini"), QDir(folder()).filePath("x.ini"));
}
