#include "platform/waitloop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

void waitUntil(const std::function<bool()>& over, int everyMs, bool userInput) {
  if (over()) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    while (!over()) QThread::msleep(everyMs);
    return;
  }
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (over()) loop.quit();
  });
  look.start(everyMs);
  loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
