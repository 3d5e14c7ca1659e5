// The waits for the window manager (platform/ui/window_manager.h) on the X screen, under the
// manager scripts/under-x.sh runs: each ends within two frames of the manager's change, however long
// the manager takes; a manager that stops answering holds the program up once, not at every show
// and hide; another manager that takes the screen is waited for again.
//
// What the manager does and when is seen from a connection of the test's own, which asks the
// window's WM_STATE over and over on a thread of its own.
//
// The second test stops the manager of this run (testing_support::underXWindowManager, never
// another run's) for a while, and names a manager window of its own on the root meanwhile: it
// runs last (the program no longer waits for that manager afterwards). On Qt's offscreen
// platform both skip.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "platform/ui/window_manager.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// The first 32-bit value of a property of a window, 0 when it has none (or the window is gone).
quint32 firstValue(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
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

// The X server as the test sees it, on a connection of its own.
class Screen {
 public:
  Screen() : c_(xcb_connect(nullptr, nullptr)) {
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
  ~Screen() { xcb_disconnect(c_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Whether the manager holds `window` (WM_STATE set and not Withdrawn).
  bool held(xcb_window_t window) { return firstValue(c_, window, wmState_, wmState_) != 0; }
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
  // The running manager's own window (named by the root and by itself), else 0.
  xcb_window_t manager() {
    const quint32 named = firstValue(c_, root_, check_, XCB_ATOM_WINDOW);
    return named && firstValue(c_, named, check_, XCB_ATOM_WINDOW) == named ? named : 0;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t wmState_, check_;
};

// Asks a window's WM_STATE over and over (a round trip each, no pause) and keeps when it was last
// seen to change.
class StateWatch {
 public:
  explicit StateWatch(xcb_window_t window) : window_(window) {
    thread_ = std::thread([this] {
      Screen screen;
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
  // waits for it a second at most.
  std::optional<Clock::time_point> became(bool held, Clock::time_point since) {
    const auto deadline = Clock::now() + std::chrono::seconds(1);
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

// A window that leaves nothing to the next test: hidden, with its native window.
struct Window {
  Window() {
    widget.resize(240, 120);
    widget.show();
    ui::awaitManaged(widget);
  }
  xcb_window_t id() const { return xcb_window_t(widget.winId()); }
  QWidget widget;
};

// The time `wait` takes.
template <class Wait>
Ms timed(Wait wait) {
  const auto start = Clock::now();
  wait();
  return Clock::now() - start;
}

class WindowManagerWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "runs on the X platform: scripts/under-x.sh build/tests/ui_window_manager_test";
    if (!Screen().manager()) GTEST_SKIP() << "no window manager runs";
  }
};

// Hidden and shown twenty times over: each wait ends within two frames (33 ms) of the manager's
// change, seen from outside; what the manager itself needs is its own.
TEST_F(WindowManagerWaitTest, EachWaitEndsWithinTwoFramesOfTheManagersChange) {
  Window w;
  StateWatch watch(w.id());
  std::vector<double> needs, beyond;
  for (int round = 0; round < 20; ++round) {
    for (const bool show : {false, true}) {
      const auto asked = Clock::now();
      w.widget.setVisible(show);
      // Hidden: until the manager has withdrawn it; shown: until it has taken it in.
      const Ms took = timed([&] { show ? ui::awaitManaged(w.widget) : ui::awaitWithdrawn(w.widget); });
      const auto changed = watch.became(show, asked);
      ASSERT_TRUE(changed) << "round " << round << ": the manager did not " << (show ? "take the window in" : "withdraw it");
      const Ms need = *changed - asked;
      needs.push_back(need.count());
      beyond.push_back(std::max(0.0, (Ms(took) - need).count()));
    }
  }
  std::sort(needs.begin(), needs.end());
  std::sort(beyond.begin(), beyond.end());
  std::cerr << "the manager needed " << needs[needs.size() / 2] << " ms (median), " << needs.back()
            << " ms at most; the waits ended " << beyond[beyond.size() / 2] << " ms (median), "
            << beyond.back() << " ms at most after the manager's change, over " << needs.size()
            << " waits\n";
  EXPECT_LT(beyond.back(), 33.0) << "a wait held the program longer than two frames beyond the manager";
}

// The manager stopped (SIGSTOP: hung, or busy for long): the first wait runs out, then the program
// no longer waits for it. Another manager that takes the screen (a window of the test's own that
// names itself on the root, and answers nothing) is waited for again, once.
TEST_F(WindowManagerWaitTest, AManagerThatStopsAnsweringIsWaitedForOnceUntilAnotherTakesTheScreen) {
  const pid_t manager = testing_support::underXWindowManager();
  if (!manager) GTEST_SKIP() << "needs the window manager scripts/under-x.sh started (LEDGER_X_WM_PID)";
  Screen screen;
  const xcb_window_t stopped = screen.manager();
  {
    Window w;
    ASSERT_EQ(::kill(manager, SIGSTOP), 0);
    struct Continue {
      pid_t pid;
      ~Continue() { ::kill(pid, SIGCONT); }
    } goOn{manager};
    w.widget.hide();
    const Ms first = timed([&] { ui::awaitWithdrawn(w.widget); });
    std::vector<Ms> later;
    for (int round = 0; round < 3; ++round) {
      w.widget.show();
      later.push_back(timed([&] { ui::awaitManaged(w.widget); }));
      w.widget.hide();
      later.push_back(timed([&] { ui::awaitWithdrawn(w.widget); }));
    }
    std::cerr << "under a stopped manager: the first wait " << first.count()
              << " ms, the later ones at most "
              << std::max_element(later.begin(), later.end())->count() << " ms\n";
    EXPECT_GT(first.count(), ui::kManagerDeadlineMs * 0.9) << "the first wait did not wait for the manager";
    for (size_t i = 0; i < later.size(); ++i)
      EXPECT_LT(later[i].count(), 50) << "wait " << i + 1 << " after the one that ran out";

    // Another manager takes the screen (one of the test's own, which never answers either): it is
    // waited for again, once.
    const xcb_window_t other = screen.newManager();
    w.widget.show();
    w.widget.hide();
    const Ms again = timed([&] { ui::awaitWithdrawn(w.widget); });
    w.widget.show();
    w.widget.hide();
    const Ms afterThat = timed([&] { ui::awaitWithdrawn(w.widget); });
    std::cerr << "under another manager that does not answer: the first wait " << again.count()
              << " ms, the next " << afterThat.count() << " ms\n";
    EXPECT_GT(again.count(), ui::kManagerDeadlineMs * 0.9) << "the wait did not wait for the manager that came";
    EXPECT_LT(afterThat.count(), 50) << "the wait after the one that ran out";
    screen.nameManager(stopped);
    screen.destroy(other);
  }
}

}  // namespace
