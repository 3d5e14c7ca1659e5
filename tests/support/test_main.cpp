// Test entry point: a QApplication on the offscreen platform with the program's look, then
// GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/startup.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app::setUpLook();  // the program's fonts, so forms are measured as users see them
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
