// The ledger program: prepares its files and starts on its main window.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/starter.h"
#include "platform/ui/application.h"
#include "platform/ui/first_paint.h"

namespace {

int run(int& argc, char** argv) {
  ui::Application application(argc, argv);
  if (!app::claimApplicationFolder()) return 1;
  app::setUpLook();
  app::Zbd mainWindow;
  mainWindow.show();
  app::answerNextStarts(&mainWindow);
  // The icon and the files wait until the window is on screen (a problem is told over it).
  ui::afterFirstPaint(mainWindow.centralWidget(), app::finishStart);
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // The process started holds the folder and ends with the program (platform/starter.h).
  platform::joinStarter();
  return ui::endOfMain(run(argc, argv));
}
