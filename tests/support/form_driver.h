#pragma once
// Driving modal forms in tests: the steps are scheduled before the form opens and run from
// inside its own event loop once it is on screen, as a user would act on it.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "platform/ui/form.h"

namespace testing_support {

// Runs steps(form) as soon as a visible form of class F exists (checked on every turn of the
// event loop that is running then). A form that never shows leaves the steps unrun.
template <class F>
void whenShown(std::function<void(F&)> steps) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, steps] {
    if (!ui::isLoaded<F>() || !ui::form<F>().isVisible()) return;
    timer->stop();
    timer->deleteLater();
    steps(ui::form<F>());
  });
  timer->start();
}

// Runs fn on the next turn of whatever event loop is running (a message box's, a dialog's).
inline void soon(std::function<void()> fn, int ms = 0) { QTimer::singleShot(ms, qApp, std::move(fn)); }

// Lets queued events (deferred deletes included) run.
inline void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

}  // namespace testing_support
