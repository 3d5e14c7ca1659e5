// The ledger program: prepares its files and starts on its main window.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
  ui::Application application(argc, argv);
  if (!app::claimApplicationFolder()) return 1;
  app::prepareApplication();
  app::Zbd mainWindow;
  mainWindow.show();
  return application.exec();
}
