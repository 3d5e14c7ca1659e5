// Test entry point: a QApplication on the offscreen platform with the program's look, then
// GoogleTest. An exception an event handler lets through to the application's guard (a control
// name a form lacks among them), and a mistake of the program's own that a form or grid hands
// over to it, fail the running test.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "app/startup.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::Application app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);  // caches in a test folder, never the user's
  app::setUpLook();  // the program's fonts, so forms are measured as users see them
  // What the program's last guard would show is a failure of the running test.
  ui::setUncaughtErrorHandler([](const QString& what) {
    ADD_FAILURE() << "an event handler let an exception through: " << what.toStdString();
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
