// The ledger program: prepares its files and starts on its main window.
#include <QApplication>

#include "app/mainwindow.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (!app::claimApplicationFolder()) return 1;
  app::prepareApplication();
  app::Zbd mainWindow;
  mainWindow.show();
  return application.exec();
}
