// The built program when the desktop around it is in trouble, driven from outside as a user
// drives it (support/program_user.h): its window manager ended under it, and its cache of the
// main window's background figures cut short in place while it runs. Neither may freeze it nor
// end it. And the user itself (support/x_user.h) looks past a window that goes away meanwhile.
//
// The window manager ended is the one scripts/under-x.sh started for this run (its pid in
// LEDGER_X_WM_PID, checked to be an openbox on this test's display), never another run's; without
// it the test skips. It runs last: once the manager has ended, no later test has one.
//
// Runs on the X platform (CTest entry app_desktop_trouble_on_x_screen); elsewhere it is skipped.
#include <QElapsedTimer>

#include <algorithm>
#include <csignal>

#include "app/artwork.h"
#include "customers/customer_query_form.h"
#include "support/test_support.h"

// Last: Xlib's macros.
#include "support/program_user.h"

namespace {

using testing_support::Places;
using testing_support::RoadFailure;
using testing_support::XWin;

class DesktopTroubleTest : public testing_support::ProgramUserTest {
 protected:
  // Clicks `exitButton` of form `w` once it shows enabled; the milliseconds from the click to
  // the form off the screen, which fails beyond a freeze's bound.
  qint64 closeTimed(const XWin& w, const Places& p, const QString& exitButton) {
    step("leaving it by " + exitButton.toStdString());
    checkRunning();
    const QRect button = p.rect(exitButton).translated(w.client.topLeft());
    if (!x_.poll([&] { return x_.hasDarkPixel(button.adjusted(3, 3, -3, -3)); }, 10))
      fail("the button " + exitButton.toStdString() + " stayed disabled");
    QElapsedTimer clock;
    clock.start();
    x_.click(button.center());
    while (x_.viewable(w.id)) {
      if (clock.elapsed() > 20000) fail("the form was still on the screen 20 s after the click");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return clock.elapsed();
  }

  // Waits for the main window's title band (`band` from its client area's top-left corner, at the
  // window's place as it is at each look: a window being maximised is resized before it is moved)
  // to show `picture`. Painting a whole client area afresh takes a busy machine seconds, and the
  // sanitizers' build many more: the wait goes on while what the band shows changes, and fails with
  // `failure` once it has shown the same for 30 s.
  void waitForTheBand(const QRect& band, const QImage& picture, const std::string& failure) {
    QImage seen;
    QRect at;
    QElapsedTimer still;
    still.start();
    for (;;) {
      checkRunning();
      if (const auto w = x_.byId(main_.id)) placeMainWindow(*w);
      at = band.translated(main_.client.topLeft());
      const QImage now = x_.grab(at);
      if (now == picture) return;
      if (now != seen) {
        seen = now;
        still.restart();
      } else if (still.elapsed() > 30000) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int differing = 0;
    for (int y = 0; y < std::min(seen.height(), picture.height()); ++y)
      for (int x = 0; x < std::min(seen.width(), picture.width()); ++x) differing += seen.pixel(x, y) != picture.pixel(x, y);
    fail(failure + " (" + std::to_string(differing) + " pixels differ, the band looked at " + std::to_string(at.x()) +
         "," + std::to_string(at.y()) + ", the client area " + std::to_string(main_.client.width()) + "x" +
         std::to_string(main_.client.height()) + ")");
  }

  // The cache file of the background figures the program left (one), or fails.
  QString backgroundCache() {
    const QDir folder(tmp_.path() + "/home/.cache/qinghe-ledger");
    const QStringList files = folder.entryList({"background-*.raw"}, QDir::Files);
    if (files.size() != 1) fail("the program left " + std::to_string(files.size()) + " background caches, not one");
    return folder.filePath(files.front());
  }
};

// The cache of the background figures cut short in place while the program runs (another program,
// a full disk, an I/O error), then the main window painted anew: its groups shown from the
// sidebar, then maximised by a double click on its title bar (the whole client area painted
// afresh at its new size). The program runs on and paints the titles as the picture has them,
// before the cut and after it alike. A window is mapped before it is painted, and on a busy
// machine the paint may come a while after: each look waits for the band to show the picture, at
// the window's place as it is then.
TEST_F(DesktopTroubleTest, TheBackgroundCacheCutShortWhileTheProgramRunsEndsNothing) {
  try {
    start();  // draws the figures and leaves them in the cache
    const QString cache = backgroundCache();
    kill();
    start();  // takes them from the cache
    // The title band, under the menu bar, as far as the window shows it at first, and as the
    // program's own picture (drawn here, as the program draws it) has it.
    const int menuBar = main_.client.height() - ui::px(8220);
    const QRect band(QPoint(0, menuBar), QSize(std::min(1024, main_.client.width()), 86));
    const QImage picture = app::backgroundPicture().toImage().convertToFormat(QImage::Format_RGB32).copy(
        QRect(QPoint(0, 0), band.size()));
    step("the title band painted at the start");
    waitForTheBand(band, picture, "the title band does not show the picture");
    shot("title-band-at-start");

    step("the cache cut short to 4096 bytes");
    if (!QFile::resize(cache, 4096)) fail("the cache could not be cut short");
    for (const char* group : {"客户设置", "单据打印", "数据操作"}) {
      step(std::string("the sidebar group ") + group + " shown");
      showGroup(QString::fromUtf8(group));
      checkRunning();
    }
    step("the main window maximised by a double click on its title bar");
    const QSize before = main_.client.size();
    x_.doubleClick(QPoint(main_.frame.center().x(), (main_.frame.top() + main_.client.top()) / 2));
    if (!x_.poll(
            [&] {
              const auto w = x_.byId(main_.id);
              if (w && w->client.size() != before) placeMainWindow(*w);
              return w && w->client.size() != before;
            },
            10)) {
      checkRunning();
      fail("the main window kept its size");
    }
    step("the title band painted anew");
    waitForTheBand(band, picture, "the title band differs from the picture after the cache was cut short");
    shot("title-band-maximised");
    checkRunning();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

// The user lists the window manager's windows and asks each for its place: a window gone in
// between (a message box that closed, here one listed after it was destroyed) is not there, and
// the test goes on. Xlib's own error handler, which ends the process, stands meanwhile, as in a
// process without Qt's platform for X (which sets one that ignores every error).
TEST_F(DesktopTroubleTest, TheUserLooksPastAWindowGoneWhileLooking) {
  struct XlibsOwnHandler {
    XErrorHandler before = XSetErrorHandler(nullptr);
    ~XlibsOwnHandler() { XSetErrorHandler(before); }
  } xlibsOwn;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const ::Window root = DefaultRootWindow(d);
  const ::Window gone = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(d, gone);
  // The manager's list as it is, with the gone window put first.
  const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
  std::vector<unsigned long> ids{gone};
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, root, list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success && data && format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    ids.insert(ids.end(), values, values + count);
  }
  if (data) XFree(data);
  XChangeProperty(d, root, list, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(ids.data()), int(ids.size()));
  XSync(d, False);

  for (const XWin& w : x_.windows()) EXPECT_NE(w.id, gone) << "a window that is gone was listed";
  EXPECT_FALSE(x_.byId(gone));
  EXPECT_FALSE(x_.viewable(gone));
  EXPECT_TRUE(x_.problems().empty()) << x_.problems().front();

  ids.erase(ids.begin());
  XChangeProperty(d, root, list, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(ids.data()), int(ids.size()));
  XCloseDisplay(d);
}

// With the window manager ended under the running program (as when it crashes or is restarted
// without a successor), a form closed goes off the screen, and so it does opened again and closed
// once more, the program answering throughout: it does not wait for a manager that cannot answer
// beyond its deadline (a second), nor ever again once one wait has run out. Each close is bounded
// by seconds that only a freeze (or a wait without end) crosses; how long a close takes is the
// benchmarks' to say (bench/windows_on_x_bench), not a test's on a machine shared with other work.
TEST_F(DesktopTroubleTest, AFormClosedAndOpenedAgainAnswersAtOnceOnceTheWindowManagerHasEnded) {
  const pid_t manager = testing_support::underXWindowManager();
  if (!manager) GTEST_SKIP() << "needs the window manager scripts/under-x.sh started (LEDGER_X_WM_PID)";
  try {
    start();
    const Places p(new customers::CustomerQueryForm);
    {
      XWin w = open("客户设置", "Command34", p.title());
      const qint64 ms = closeTimed(w, p, "Command5");
      std::cerr << "客户查询 off the screen " << ms << " ms after 退出, under the window manager\n";
    }

    form_ = "主窗口";
    step("the window manager ended");
    if (::kill(manager, SIGTERM) != 0) fail("the window manager could not be ended");
    if (!x_.poll([&] { return x_.managerWindow() == 0; }, 10)) fail("the window manager stayed 10 s");
    // The main window stands where the manager's frame stood.
    const auto main = x_.byId(main_.id);
    if (!main) fail("the main window went with the window manager");
    placeMainWindow(*main);

    for (int round = 1; round <= 2; ++round) {
      XWin w = open("客户设置", "Command34", p.title());
      const qint64 ms = closeTimed(w, p, "Command5");
      std::cerr << "客户查询 off the screen " << ms << " ms after 退出, with no window manager (round "
                << round << ")\n";
    }
    checkRunning();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

}  // namespace
