#include "platform/ui/window_manager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <xcb/xcb.h>

namespace ui {
namespace {

xcb_connection_t* xConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return a;
}

}  // namespace

unsigned xAtom(const char* name) {
  xcb_connection_t* c = xConnection();
  return c ? atom(c, name) : 0;
}

int xDisplaySocket() {
  xcb_connection_t* c = xConnection();
  return c ? xcb_get_file_descriptor(c) : -1;
}

namespace {

// The first 32-bit value of a window's property, when it has one of that type. A window that is
// no longer there has none: the server's error comes back here and is dropped, so that it never
// reaches the program's event queue.
bool firstValue(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                quint32* value) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, type, 0, 1), &error);
  free(error);
  const bool has = reply && reply->type == type && reply->format == 32 &&
                   xcb_get_property_value_length(reply) >= 4;
  if (has) *value = *static_cast<const quint32*>(xcb_get_property_value(reply));
  free(reply);
  return has;
}

// The window manager that runs, known by its check window; 0 when none does. A manager that
// follows the desktop conventions names a window of its own on the root window, and that window
// names itself the same way. The root's name alone is no proof: it stays behind when the manager
// ends, and then names a window that is gone (or, much later, someone else's under the same id).
xcb_window_t runningManager(xcb_connection_t* c, xcb_atom_t check) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  quint32 named = 0, self = 0;
  if (!firstValue(c, root, check, XCB_ATOM_WINDOW, &named) || !named) return 0;
  if (!firstValue(c, named, check, XCB_ATOM_WINDOW, &self) || self != named) return 0;
  return named;
}

// The manager whose wait ran out: not waited for again while it stays the manager.
xcb_window_t silentManager = 0;
// How many waits ran their deadline out (waitsRunOut).
int runOut = 0;

// How often the manager is asked while a wait lasts (a small part of a frame, so that the wait
// ends within that much of the manager's change).
constexpr std::chrono::microseconds kAskEvery(500);

// The connection and the window, when `window` is a native window on X under a window manager
// that answers.
struct Managed {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_window_t manager = 0;
  xcb_atom_t wmState = XCB_ATOM_NONE;

  explicit Managed(const QWidget& widget) {
    const WId id = widget.internalWinId();
    if (!id || !(c = xConnection())) return;
    static const xcb_atom_t state = atom(c, "WM_STATE");
    static const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    // Under no manager, nothing ever sets or removes WM_STATE and there is nothing to wait for.
    if (state == XCB_ATOM_NONE || check == XCB_ATOM_NONE) return;
    manager = runningManager(c, check);
    if (!manager || manager == silentManager) return;
    window = xcb_window_t(id);
    wmState = state;
  }
  explicit operator bool() const { return window != 0; }

  // Whether the manager holds the window: WM_STATE present and not WithdrawnState (0).
  bool held() const {
    quint32 state = 0;
    return firstValue(c, window, wmState, wmState, &state) && state != 0;
  }

  // Asks until `done` holds, within the deadline. A manager that lets it run out (stopped, hung)
  // is not waited for again: every later show and hide goes on at once until another manager
  // takes the screen.
  template <class Done>
  void await(Done done) const {
    const QDeadlineTimer deadline(kManagerDeadlineMs);
    while (!done()) {
      if (deadline.hasExpired()) {
        silentManager = manager;
        ++runOut;
        return;
      }
      std::this_thread::sleep_for(kAskEvery);
    }
  }
};

}  // namespace

int waitsRunOut() { return runOut; }

void awaitWithdrawn(const QWidget& window) {
  if (const Managed m(window); m) m.await([&] { return !m.held(); });
}

void awaitManaged(const QWidget& window) {
  if (const Managed m(window); m) m.await([&] { return m.held(); });
}

namespace {

// The manager's requests to close a window while a keep lasts: one for a window that a modal
// window holds back is kept (Qt would drop it) and handed back at the last release.
class CloseRequests : public QAbstractNativeEventFilter {
 public:
  int holds = 0;
  QList<QPointer<QWidget>> held;

  // Watches the window system's events from the first keep on (on X only).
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

void keepCloseRequests() {
  closeRequests().watch();
  ++closeRequests().holds;
}

QList<QPointer<QWidget>> releaseCloseRequests() {
  if (--closeRequests().holds > 0) return {};
  return std::exchange(closeRequests().held, {});
}

int closeRequestsKept() { return int(closeRequests().held.size()); }

}  // namespace ui
