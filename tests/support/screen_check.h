#pragma once
// Watches every window the program shows and checks it on the X screen: from its show, a window has
// kPaintedWithinMs to stand there as it paints itself (the screen's pixels of the part no window
// shown after it covers, against the window's own rendering); one that does not is told to
// `notPainted`. A window the program lost (mapped and never told to paint, or left unmapped)
// never gets there; a busy machine paints within a second or two. A driver acts only once every
// window shown is on screen or has been told (waiting()). Used by the random test of every form
// on the X platform, and by bench/windows_on_x_bench for how soon windows stand there.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class ScreenCheck : public QObject {
 public:
  static constexpr qint64 kPaintedWithinMs = 10000;

  explicit ScreenCheck(std::function<void(const std::string&)> notPainted) : notPainted_(std::move(notPainted)) {
    clock_.start();
    qApp->installEventFilter(this);
  }
  ~ScreenCheck() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && w->isWindow()) {
        std::erase_if(shown_, [w](const Shown& s) { return s.window == w; });  // shown again
        const bool checked = w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
        shown_.push_back({w, clock_.elapsed(), checked});
      }
    }
    return false;
  }

  // True while a window shown less than kPaintedWithinMs ago is not yet on screen as it paints itself.
  bool waiting() {
    bool wait = false;
    for (size_t i = 0; i < shown_.size(); ++i) {
      Shown& s = shown_[i];
      if (!s.pending) continue;
      if (!s.window || !s.window->isVisible()) {
        s.pending = false;
        continue;
      }
      const qint64 age = clock_.elapsed() - s.at;
      if (onScreen(i)) {
        s.pending = false;
        ++windows;
        slowest = std::max(slowest, age);
        lastMs = age;
      } else if (age > kPaintedWithinMs) {
        s.pending = false;
        notPainted_("the window " + std::string(s.window->metaObject()->className()) + " \"" +
                    s.window->windowTitle().toStdString() + "\" (" + s.window->objectName().toStdString() +
                    ") is not painted on the screen " + std::to_string(kPaintedWithinMs / 1000) +
                    " s after it was shown");
      } else {
        wait = true;
      }
    }
    std::erase_if(shown_, [](const Shown& s) { return !s.pending && (!s.window || !s.window->isVisible()); });
    return wait;
  }

  int windows = 0;      // windows found painted on screen
  qint64 slowest = 0;   // ms from a show to its pixels on screen, the longest
  qint64 lastMs = -1;   // the same, of the window found last

 private:
  struct Shown {
    QPointer<QWidget> window;
    qint64 at;     // ms
    bool pending;  // not yet found on screen (popups and tooltips are not checked, only covering)
  };

  // Whether the screen shows window i as it paints itself where no window shown later covers it.
  bool onScreen(size_t i) const {
    QWidget* w = shown_[i].window;
    const QRect rect(w->mapToGlobal(QPoint(0, 0)), w->size());
    QRegion visible = QRegion(rect) & QRegion(w->screen()->geometry());
    for (size_t j = i + 1; j < shown_.size(); ++j) {
      if (shown_[j].window && shown_[j].window->isVisible())
        visible -= shown_[j].window->frameGeometry();
    }
    if (visible.isEmpty()) return true;
    const QImage screen =
        w->screen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (screen.size() != own.size()) return false;
    // A caret that blinks or a focus frame may differ; a window not painted differs nearly whole.
    qint64 same = 0, all = 0;
    for (const QRect& part : visible.translated(-rect.topLeft())) {
      for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(own.constScanLine(y));
        for (int x = part.left(); x <= part.right(); ++x) same += a[x] == b[x];
        all += part.width();
      }
    }
    return same >= all * 9 / 10;
  }

  std::function<void(const std::string&)> notPainted_;
  QElapsedTimer clock_;
  std::vector<Shown> shown_;
};

}  // namespace testing_support
