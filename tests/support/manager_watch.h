#pragma once
// The window manager's doings as a client of its own sees them: a connection of its own to the X
// server (ManagerScreen: whether the manager holds a window, which manager runs, a manager window named
// on the root), and a thread that asks a window's WM_STATE over and over, without pause, and
// keeps when it last changed (StateWatch). For the test of the program's waits for the manager
// and bench/windows_on_x_bench, whose floor it is.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include <poll.h>

#include <QtGlobal>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace testing_support {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// The first 32-bit value of a property of a window, 0 when it has none (or the window is gone).
inline quint32 firstValueOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1), &error);
  free(error);
  quint32 value = 0;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
    value = *static_cast<const quint32*>(xcb_get_property_value(reply));
  free(reply);
  return value;
}

// The X server as a client of its own sees it, on a connection of its own.
class ManagerScreen {
 public:
  ManagerScreen() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    // Both names asked at once, then both answers read.
    const char* names[] = {"WM_STATE", "_NET_SUPPORTING_WM_CHECK"};
    xcb_intern_atom_cookie_t asked[2];
    for (int i = 0; i < 2; ++i) asked[i] = xcb_intern_atom(c_, 0, uint16_t(strlen(names[i])), names[i]);
    xcb_atom_t* atoms[] = {&wmState_, &check_};
    for (int i = 0; i < 2; ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, asked[i], nullptr);
      *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
      free(reply);
    }
  }
  ~ManagerScreen() { xcb_disconnect(c_); }
  ManagerScreen(const ManagerScreen&) = delete;
  ManagerScreen& operator=(const ManagerScreen&) = delete;

  // Whether the manager holds `window` (WM_STATE set and not Withdrawn).
  bool held(xcb_window_t window) { return firstValueOf(c_, window, wmState_, wmState_) != 0; }
  // A window that names itself as the manager's, and that the root names so: a manager that
  // has taken the screen, as far as the program can tell.
  xcb_window_t newManager() {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, 0, w, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, check_, XCB_ATOM_WINDOW, 32, 1, &w);
    nameManager(w);
    return w;
  }
  void nameManager(xcb_window_t w) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, check_, XCB_ATOM_WINDOW, 32, 1, &w);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // done on return
  }
  void destroy(xcb_window_t w) {
    xcb_destroy_window(c_, w);
    xcb_flush(c_);
  }
  // Whether the server answers a round trip within `ms`. It does not while a client that holds
  // a grab of the whole server is stopped: every client of the screen then waits, this one too.
  // An answer that comes later is taken before this returns false, once `drain` is called.
  bool answersWithin(int ms) {
    const unsigned int asked = xcb_get_input_focus(c_).sequence;
    xcb_flush(c_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      void* reply = nullptr;
      xcb_generic_error_t* error = nullptr;
      if (xcb_poll_for_reply(c_, asked, &reply, &error)) {
        free(reply);
        free(error);
        return true;
      }
      if (xcb_connection_has_error(c_)) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        unanswered_ = asked;
        return false;
      }
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&p, 1, int(left));
    }
  }
  // Waits for the answer `answersWithin` gave up on (the server answers again).
  void drain() {
    if (!unanswered_) return;
    xcb_get_input_focus_cookie_t cookie{*unanswered_};
    free(xcb_get_input_focus_reply(c_, cookie, nullptr));
    unanswered_.reset();
  }
  // The running manager's own window (named by the root and by itself), else 0.
  xcb_window_t manager() {
    const quint32 named = firstValueOf(c_, root_, check_, XCB_ATOM_WINDOW);
    return named && firstValueOf(c_, named, check_, XCB_ATOM_WINDOW) == named ? named : 0;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t wmState_, check_;
  std::optional<unsigned int> unanswered_;
};

// Asks a window's WM_STATE over and over (a round trip each, no pause) and keeps when it was last
// seen to change.
class StateWatch {
 public:
  explicit StateWatch(xcb_window_t window) : window_(window) {
    thread_ = std::thread([this] {
      ManagerScreen screen;
      bool last = screen.held(window_);
      ready_ = true;
      while (!stop_) {
        const bool now = screen.held(window_);
        if (now == last) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        (now ? heldAt_ : withdrawnAt_) = Clock::now();
        last = now;
      }
    });
    while (!ready_) std::this_thread::yield();
  }
  ~StateWatch() {
    stop_ = true;
    thread_.join();
  }
  // When the window was last seen to become held (or withdrawn), once that was after `since`;
  // waits for it ten seconds at most.
  std::optional<Clock::time_point> became(bool held, Clock::time_point since) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point at = held ? heldAt_ : withdrawnAt_;
        if (at > since) return at;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
  }

 private:
  xcb_window_t window_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, ready_{false};
  std::mutex mutex_;
  Clock::time_point heldAt_{}, withdrawnAt_{};
};

}  // namespace testing_support
