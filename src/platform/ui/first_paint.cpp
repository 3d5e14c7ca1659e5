#include "platform/ui/first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

// Watches the widget for its first paint; runs the work once and goes.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* widget, std::function<void()> then)
      : QObject(widget), then_(std::move(then)) {
    widget->installEventFilter(this);
    QTimer::singleShot(1000, this, [this] { run(); });
  }

  bool eventFilter(QObject*, QEvent* e) override {
    // After the paint, not within it: the work comes once the painted window is on screen.
    if (e->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { run(); });
    return false;
  }

 private:
  void run() {
    if (!then_) return;
    const std::function<void()> then = std::move(then_);
    then_ = nullptr;
    deleteLater();
    then();
  }

  std::function<void()> then_;
};

}  // namespace

void afterFirstPaint(QWidget* widget, std::function<void()> then) {
  new FirstPaintWatch(widget, std::move(then));
}

}  // namespace ui
