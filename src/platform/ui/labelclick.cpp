/*
 * Turns a left press and release on one widget into a handler call, through an event filter that
 * remembers the press.
 */
#include "platform/ui/labelclick.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace ui {
namespace {

class ClickFilter : public QObject {
 public:
  ClickFilter(QWidget* widget, std::function<void()> handler)
      : QObject(widget), widget_(widget), handler_(std::move(handler)) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != widget_) return false;
    if (e->type() == QEvent::MouseButtonPress) {
      pressed_ = static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
    } else if (e->type() == QEvent::MouseButtonRelease) {
      auto* me = static_cast<QMouseEvent*>(e);
      // On a 100 by 20 label, a release at (99, 19) counts and one at (100, 19) does not.
      const bool click = pressed_ && me->button() == Qt::LeftButton &&
                         widget_->rect().contains(me->position().toPoint());
      // Cleared before the handler, which may run its own event loop.
      pressed_ = false;
      if (click) handler_();
    }
    return false;
  }

 private:
  QWidget* widget_;
  std::function<void()> handler_;
  bool pressed_ = false;
};

}  // namespace

void onLabelClick(QWidget* widget, std::function<void()> handler) {
  // The widget owns the filter as its parent; a second call adds another handler beside the first.
  widget->installEventFilter(new ClickFilter(widget, std::move(handler)));
}

}  // namespace ui
