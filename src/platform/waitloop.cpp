/*
 * Blocks the caller until a condition holds: off the application's thread by sleeping between
 * checks, on it by running nested event loops.
 */
#include "platform/waitloop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

void waitUntil(const std::function<bool()>& over, int everyMs, const std::function<bool()>& userInput) {
  if (over()) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    while (!over()) QThread::msleep(everyMs);
    return;
  }
  bool ended = false;
  while (!ended) {
    const bool input = userInput && userInput();
    // The flags given to exec hold for its whole run, so a changed answer from userInput needs a
    // fresh loop, started by the outer while.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
      ended = over();
      // Again with the user's input let through or held back, as asked now.
      if (ended || (userInput && userInput() != input)) loop.quit();
    });
    look.start(everyMs);
    loop.exec(input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  }
}

}  // namespace platform
