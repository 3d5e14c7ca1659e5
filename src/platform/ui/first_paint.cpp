#include "platform/ui/first_paint.h"

#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "platform/pages.h"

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

void makePixelPages(QPainter& painter) {
  static const uchar* madeAt = nullptr;
  static qsizetype madeSize = 0;
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return;
  auto* pixels = static_cast<QImage*>(device);
  if (pixels->constBits() == madeAt && pixels->sizeInBytes() == madeSize) return;
  madeAt = pixels->constBits();
  madeSize = pixels->sizeInBytes();
  // Not bits(): the image must not be copied. The pixels' contents are left as they are.
  platform::makePages(const_cast<uchar*>(madeAt), size_t(madeSize));
}

}  // namespace ui
