#include "platform/ui/diskjob.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/filesteps.h"
#include "platform/ui/window_manager.h"
#include "platform/waitloop.h"

#include <xcb/xcb.h>

namespace ui {
namespace {

int& stallForTesting() {
  static int ms = 0;
  return ms;
}

// What the work's thread and the window thread share; held by both, so that a thread left
// behind never uses what has gone.
struct Shared : DiskWork {
  std::mutex mutex;
  DiskWorkState state;
  QStringList steps;
  quint64 signs = 0;  // every sign of life
  bool ended = false;
  DiskWorkEnd end;
  bool left = false;

  void progress(int done, int total) override {
    std::lock_guard<std::mutex> lock(mutex);
    state.done = done;
    state.total = total;
    ++signs;
  }
  // False when the job has been left: the step is not taken. Under the same lock as the leaving,
  // so that a step either is among those the end names or is not taken at all.
  bool stepped(const QString& step) {
    std::lock_guard<std::mutex> lock(mutex);
    if (left) return false;
    state.step = step;
    steps << step;
    ++signs;
    return true;
  }
  void alive() {
    std::lock_guard<std::mutex> lock(mutex);
    ++signs;
  }
  void finish(DiskWorkEnd how) {
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    end = std::move(how);
  }
};

// The window manager's requests to close a window, on X, while a HeldCloses lives: one for a
// window that a modal window holds back is kept (Qt would drop it) and carried out at the end.
class CloseRequests : public QAbstractNativeEventFilter {
 public:
  int holds = 0;
  QList<QPointer<QWidget>> held;

  // Watches the window system's events from the first hold on (on X only).
  void watch() {
    if (watching_ || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    protocols_ = xAtom("WM_PROTOCOLS");
    delete_ = xAtom("WM_DELETE_WINDOW");
    if (protocols_ == XCB_ATOM_NONE || delete_ == XCB_ATOM_NONE) return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    watching_ = true;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (holds == 0 || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != protocols_ || request->data.data32[0] != delete_)
      return false;
    QWidget* window = QWidget::find(WId(request->window));
    if (!window || !window->isWindow()) return false;
    // A window that no modal window holds back gets its close from Qt.
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal || modal == window->windowHandle()) return false;
    if (!held.contains(window)) held << window;
    return true;
  }

 private:
  bool watching_ = false;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, delete_ = XCB_ATOM_NONE;
};

CloseRequests& closeRequests() {
  static CloseRequests requests;
  return requests;
}

}  // namespace

HeldCloses::HeldCloses() {
  closeRequests().watch();
  ++closeRequests().holds;
}

HeldCloses::~HeldCloses() {
  if (--closeRequests().holds > 0) return;
  // Carried out from the event loop, once what holds them has returned.
  for (const QPointer<QWidget>& window : std::exchange(closeRequests().held, {}))
    if (window) QTimer::singleShot(0, window, [window] {
        if (window) window->close();
      });
}

int diskStallMs() { return stallForTesting() > 0 ? stallForTesting() : 20000; }

void setDiskStallMsForTesting(int ms) { stallForTesting() = ms; }

DiskWorkEnd runOffWindow(std::function<void(DiskWork& work)> work,
                         std::function<void(const DiskWorkState& state)> shown, int stallMs) {
  auto shared = std::make_shared<Shared>();
  std::thread([shared, work = std::move(work)] {
    platform::watchThisThread(
        {[shared](const QString& step) {
           // A job left behind goes no further.
           if (!shared->stepped(step))
             throw platform::FileError(QStringLiteral("磁盘没有响应，已不再等它"));
         },
         [shared] { shared->alive(); }});
    DiskWorkEnd end;
    try {
      work(*shared);
    } catch (const platform::FileError& e) {
      end = {DiskWorkEnd::Is::Failed, e.text(), {}};
    } catch (const std::exception& e) {
      end = {DiskWorkEnd::Is::Failed, QString::fromUtf8(e.what()), {}};
    }
    platform::watchThisThread({});
    shared->finish(end);
  }).detach();

  QElapsedTimer quiet;
  quiet.start();
  quint64 lastSigns = 0;
  DiskWorkEnd result;
  // Painting, timers and the desktop's pings go on; what the user does waits for the end.
  platform::waitUntil([&] {
    DiskWorkState state;
    bool ended = false;
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->signs != lastSigns) {
        lastSigns = shared->signs;
        quiet.restart();
      }
      state = shared->state;
      ended = shared->ended;
      if (ended) result = shared->end;
      state.quietMs = int(quiet.elapsed());
      if (!ended && state.quietMs >= stallMs) {
        shared->left = true;
        result = {DiskWorkEnd::Is::NotAnswering, {}, {}};
        ended = true;
      }
      if (ended) result.steps = shared->steps;
    }
    if (shown) shown(state);
    return ended;
  });
  return result;
}

}  // namespace ui
