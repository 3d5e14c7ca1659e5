#pragma once
// Shows a main window and returns once its central widget has been painted: the end of a start
// in the start-up benchmark, for the ledger and its floor alike.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>

namespace bench {

inline void showUntilPainted(QMainWindow& window) {
  struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted = true;
      return false;
    }
  } watch;
  window.centralWidget()->installEventFilter(&watch);
  window.show();
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
  window.centralWidget()->removeEventFilter(&watch);
}

}  // namespace bench
