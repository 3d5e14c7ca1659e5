// The waits for the window manager (platform/ui/window_manager.h) on the X screen, under the
// manager scripts/under-x.sh runs: each ends on the manager's change, however long the manager
// takes, and none runs out while the manager answers; a manager that stops answering holds the
// program up once, not at every show and hide; another manager that takes the screen is waited
// for again. How soon after the change a wait ends is a figure of bench/window_waits_on_x_bench.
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
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "platform/ui/window_manager.h"
#include "support/manager_watch.h"
#include "support/test_support.h"

namespace {

using testing_support::Clock;
using testing_support::StateWatch;
using Screen = testing_support::ManagerScreen;
using Ms = std::chrono::duration<double, std::milli>;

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

// Whether process `pid` is stopped (its state in /proc is T).
bool isStopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// Stops the manager at a moment it holds no grab of the server. One stopped inside a grab (it
// grabs the server while it takes a window in) stops every client of the screen, the program and
// this test alike: a frozen desktop, which no program can answer, not the hung manager this test
// is about. Such a stop is undone, and the manager stopped again a little later.
bool stopManagerOutsideAGrab(pid_t manager, Screen& screen) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (::kill(manager, SIGSTOP) != 0) return false;
    for (int i = 0; i < 1000 && !isStopped(manager); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (screen.answersWithin(3000)) return true;
    std::cerr << "the manager was stopped inside a grab of the server: continued, to be stopped again\n";
    ::kill(manager, SIGCONT);
    screen.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

class WindowManagerWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "runs on the X platform: scripts/under-x.sh build/tests/ui_window_manager_test";
    if (!Screen().manager()) GTEST_SKIP() << "no window manager runs";
  }
};

// Hidden and shown twenty times over: each wait returns on the manager's change (the test's own
// connection, asked at the return, sees it made), never before it; and none runs out while the
// manager answers (a wait that ran out leaves every later one returning at once, before the
// change). A manager slower than the program's deadline (one frozen for a second on a busy
// machine) is rightly given up on: the rounds end there, said so.
TEST_F(WindowManagerWaitTest, EachWaitEndsOnTheManagersChange) {
  Window w;
  StateWatch watch(w.id());
  Screen screen;
  std::vector<double> needs, beyond;
  for (int round = 0; round < 20; ++round) {
    for (const bool show : {false, true}) {
      SCOPED_TRACE(std::string("round ") + std::to_string(round) + (show ? ", shown" : ", hidden"));
      const auto asked = Clock::now();
      w.widget.setVisible(show);
      // Hidden: until the manager has withdrawn it; shown: until it has taken it in.
      const Ms took = timed([&] { show ? ui::awaitManaged(w.widget) : ui::awaitWithdrawn(w.widget); });
      const bool madeAtReturn = screen.held(w.id()) == show;
      const auto changed = watch.became(show, asked);
      ASSERT_TRUE(changed) << "the manager did not " << (show ? "take the window in" : "withdraw it");
      const Ms need = *changed - asked;
      if (took.count() >= ui::kManagerDeadlineMs) {
        // Ran out: right only when the manager itself had not made the change by then.
        ASSERT_GT(need.count(), ui::kManagerDeadlineMs / 4)
            << "the wait ran out (" << took.count() << " ms) though the manager made the change "
            << need.count() << " ms after the ask";
        std::cerr << "the manager needed " << need.count() << " ms, beyond the program's deadline: "
                  << "not waited for any more, the later rounds not run\n";
        return;
      }
      EXPECT_TRUE(madeAtReturn) << "the wait returned (" << took.count() << " ms) before the manager's change";
      needs.push_back(need.count());
      beyond.push_back(std::max(0.0, (took - need).count()));
    }
  }
  std::sort(needs.begin(), needs.end());
  std::sort(beyond.begin(), beyond.end());
  std::cerr << "the manager needed " << needs[needs.size() / 2] << " ms (median), " << needs.back()
            << " ms at most; the waits ended " << beyond[beyond.size() / 2] << " ms (median), "
            << beyond.back() << " ms at most after the manager's change, over " << needs.size()
            << " waits\n";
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
    struct Continue {
      pid_t pid;
      ~Continue() { ::kill(pid, SIGCONT); }
    } goOn{manager};
    ASSERT_TRUE(stopManagerOutsideAGrab(manager, screen)) << "the manager could not be stopped outside a grab of the server";
    w.widget.hide();
    const int runOutBefore = ui::waitsRunOut();
    const Ms first = timed([&] { ui::awaitWithdrawn(w.widget); });
    EXPECT_EQ(ui::waitsRunOut(), runOutBefore + 1) << "the first wait did not run its deadline out";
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
    // A wait for the stopped manager runs the deadline out; one that no longer waits returns at once
    // (how soon, on this machine, is the figure above and the window benchmark's).
    EXPECT_EQ(ui::waitsRunOut(), runOutBefore + 1)
        << "a wait after the one that ran out waited for the stopped manager again";

    // Another manager takes the screen (one of the test's own, which never answers either): it is
    // waited for again, once.
    const xcb_window_t other = screen.newManager();
    w.widget.show();
    w.widget.hide();
    const Ms again = timed([&] { ui::awaitWithdrawn(w.widget); });
    EXPECT_EQ(ui::waitsRunOut(), runOutBefore + 2) << "the wait for the manager that came did not run out";
    w.widget.show();
    w.widget.hide();
    const Ms afterThat = timed([&] { ui::awaitWithdrawn(w.widget); });
    std::cerr << "under another manager that does not answer: the first wait " << again.count()
              << " ms, the next " << afterThat.count() << " ms\n";
    EXPECT_GT(again.count(), ui::kManagerDeadlineMs * 0.9) << "the wait did not wait for the manager that came";
    EXPECT_EQ(ui::waitsRunOut(), runOutBefore + 2) << "the wait after the one that ran out waited again";
    screen.nameManager(stopped);
    screen.destroy(other);
  }
}

}  // namespace
