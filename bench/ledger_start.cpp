// The ledger's start as src/main.cpp runs it, linked as the program is (the program's objects and
// nothing else, so the same libraries load), for the start-up benchmark: the moment the main window
// is painted, before the work that waits for the paint, it prints "painted <application> <look>
// <built> <shown and painted>" (ms from main), then lets the icon be set and the files be prepared
// after the paint as the program does, prints "files <ms>" and ends.
// It takes the application folder as its argument. It is started as the program is: the
// benchmark starts ledger_start, a copy of the program's starter (src/starter/), which holds the
// folder and execs this file (ledger_start-window) in a child. Its steps count from its own main.
#include <QElapsedTimer>
#include <cstdio>

#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/appfolder.h"
#include "platform/starter.h"
#include "platform/ui/application.h"
#include "platform/ui/first_paint.h"

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  // Started through the program's own process started (ledger_start beside it), as the program is.
  platform::joinStarter();
  if (argc > 1) platform::setAppFolder(QString::fromLocal8Bit(argv[1]));
  ui::Application application(argc, argv);
  if (!app::claimApplicationFolder()) return 1;
  const qint64 started = clock.nsecsElapsed();
  app::setUpLook();
  const qint64 looked = clock.nsecsElapsed();
  app::Zbd window;
  const qint64 built = clock.nsecsElapsed();
  bool prepared = false;
  qint64 filesFrom = 0;
  // Reported the moment the paint is done, before the work that waits for it. (Waiting in slices
  // of the event loop, as the floor does, may let the files run inside the slice that painted.)
  ui::afterFirstPaint(window.centralWidget(), [&] {
    filesFrom = clock.nsecsElapsed();
    std::printf("painted %.2f %.2f %.2f %.2f\n", started / 1e6, (looked - started) / 1e6,
                (built - looked) / 1e6, (filesFrom - built) / 1e6);
    std::fflush(stdout);
    app::finishStart();
    prepared = true;
  });
  window.show();
  app::answerNextStarts(&window);
  while (!prepared) QApplication::processEvents(QEventLoop::AllEvents, 5);
  std::printf("files %.2f\n", (clock.nsecsElapsed() - filesFrom) / 1e6);
  std::fflush(stdout);
  return 0;
}
