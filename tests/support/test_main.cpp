// Test entry point: a QApplication on the offscreen platform with the program's look, then
// GoogleTest. A form's code that names a control the form lacks fails the running test.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "platform/ui/form.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app::setUpLook();  // the program's fonts, so forms are measured as users see them
  ui::setUnknownControlHandler([](const ui::Form& form, const QString& name) {
    ADD_FAILURE() << "form " << form.objectName().toStdString() << " has no control named \""
                  << name.toStdString() << "\"";
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
