// The ledger's start as src/main.cpp runs it, linked as the program is (the program's objects and
// nothing else, so the same libraries load), for the start-up benchmark: it ends once the main
// window is painted, printing "painted <application> <preparation> <built> <shown and painted>"
// (ms from main), and takes the application folder as its argument.
#include <QElapsedTimer>
#include <cstdio>

#include "app/mainwindow.h"
#include "app/startup.h"
#include "paint_watch.h"
#include "platform/appfolder.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
  if (argc > 1) platform::setAppFolder(QString::fromLocal8Bit(argv[1]));
  QElapsedTimer clock;
  clock.start();
  ui::Application application(argc, argv);
  if (!app::claimApplicationFolder()) return 1;
  const qint64 started = clock.nsecsElapsed();
  app::prepareApplication();
  const qint64 prepared = clock.nsecsElapsed();
  app::Zbd window;
  const qint64 built = clock.nsecsElapsed();
  bench::showUntilPainted(window);
  const qint64 painted = clock.nsecsElapsed();
  std::printf("painted %.2f %.2f %.2f %.2f\n", started / 1e6, (prepared - started) / 1e6,
              (built - prepared) / 1e6, (painted - built) / 1e6);
  std::fflush(stdout);
  return 0;
}
