#pragma once
// Helpers every test may use: a temporary application folder per test.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_support {

// Points the application folder at a fresh temporary folder for the test's lifetime.
class AppFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  QString folder() const { return dir_.path(); }
  QString file(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

// The folder of a source file as __FILE__ names it. A compiler cache shared between work trees
// makes that name relative to the build folder, the parent of the test programs' folder.
QString sourceFolder(const char* file);

}  // namespace testing_support
