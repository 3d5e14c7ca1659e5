#include "platform/ui/window_manager.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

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

// The first 32-bit value of a window's property, when it has one of that type.
bool firstValue(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                quint32* value) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
  const bool has = reply && reply->type == type && reply->format == 32 &&
                   xcb_get_property_value_length(reply) >= 4;
  if (has) *value = *static_cast<const quint32*>(xcb_get_property_value(reply));
  free(reply);
  return has;
}

// The connection and the window, when `window` is a native window on X under a window manager.
struct Managed {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_atom_t wmState = XCB_ATOM_NONE;

  explicit Managed(const QWidget& widget) {
    const WId id = widget.internalWinId();
    if (!id || !(c = xConnection())) return;
    static const xcb_atom_t state = atom(c, "WM_STATE");
    static const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    // A manager that follows the desktop conventions names itself on the root window; under
    // none, nothing ever sets WM_STATE and there is nothing to wait for.
    quint32 wm = 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (state == XCB_ATOM_NONE || !firstValue(c, root, check, XCB_ATOM_WINDOW, &wm) || !wm) return;
    window = xcb_window_t(id);
    wmState = state;
  }
  explicit operator bool() const { return window != 0; }

  // Whether the manager holds the window: WM_STATE present and not WithdrawnState (0).
  bool held() const {
    quint32 state = 0;
    return firstValue(c, window, wmState, wmState, &state) && state != 0;
  }

  // Asks until `done` holds, a second at most.
  template <class Done>
  void await(Done done) const {
    const QDeadlineTimer deadline(1000);
    while (!done() && !deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

}  // namespace

void awaitWithdrawn(const QWidget& window) {
  if (const Managed m(window); m) m.await([&] { return !m.held(); });
}

void awaitManaged(const QWidget& window) {
  if (const Managed m(window); m) m.await([&] { return m.held(); });
}

}  // namespace ui
