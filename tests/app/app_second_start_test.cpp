// A next start of a folder whose program runs, driven from outside as a user drives it
// (support/program_user.h): whichever file started the running copy (the one the user starts, or
// the program's own run directly), that copy answers the next start; a start right after a kill
// of the running copy comes up; and a start whose folder's lock cannot be had says so and ends.
//
// Runs on the X platform (CTest entry app_second_start_on_x_screen); elsewhere it is skipped.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "app/startup.h"
#include "platform/folderlock.h"
#include "support/test_support.h"

// Last: Xlib's macros.
#include "support/program_user.h"

namespace {

using testing_support::XWin;

class SecondStartTest : public testing_support::ProgramUserTest {
 protected:
  // Starts the file the user starts in a process of `start`'s own, as the test's user or as
  // another (`asOther`); the window of the caption's title that comes first, main window or
  // message box (its client area shorter than the main window's).
  struct Came {
    bool mainWindow = false;
    XWin window;
  };
  Came startAnother(QProcess& start, bool asOther) {
    start.setProcessEnvironment(program_.processEnvironment());
    start.setWorkingDirectory(program_.workingDirectory());
    if (asOther) {
      start.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOther, kOther, kOther) != 0 ||
            ::setresuid(kOther, kOther, kOther) != 0)
          ::_exit(125);
      });
    }
    auto known = x_.ids();
    start.start(app_ + "/ledger", {});
    if (!start.waitForStarted(10000)) fail("the start did not start");
    // The window once it stands still (whether the window manager made it active or not: the
    // one it was active before may still be going). A window known before that has gone is
    // known no more: the X server may give its number to a window of a new client.
    std::optional<XWin> came, last;
    x_.poll(
        [&] {
          const auto now = x_.ids();
          for (auto id = known.begin(); id != known.end();) id = now.count(*id) ? std::next(id) : known.erase(id);
          for (const XWin& w : x_.windows()) {
            if (known.count(w.id) || w.title != QString::fromUtf8(app::kCaption)) continue;
            if (last && last->id == w.id && last->client == w.client && last->frame == w.frame) came = w;
            last = w;
            return bool(came);
          }
          return false;
        },
        20);
    if (!came) fail("no window of the start came within 20 s");
    return {came->client.height() > ui::px(8220), *came};
  }
  // The message a start that may not run shows: looked at, answered with Enter, and the start
  // ends with code 1.
  void toldAndEnds(QProcess& start, const Came& came, const QString& shot) {
    if (came.mainWindow) fail("the start opened a main window");
    this->shot(shot);
    if (!x_.poll([&] { return x_.activeWindow() == came.window.id; }, 10)) fail("its message did not become active");
    x_.enter();
    if (!start.waitForFinished(10000)) fail("the start was still there 10 s after its message was answered");
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 1);
  }
  static constexpr unsigned kOther = 65534;
};

// The running copy, its main window on the screen, is asked as a next start asks it: it says a
// window of it is on the screen (no wait run out), and a real next start is refused with its
// message and ends, the running copy going on until its user ends it.
TEST_F(SecondStartTest, TheRunningCopyAnswersANextStartHoweverItWasStarted) {
  for (const char* file : {"ledger", "ledger-window"}) {
    SCOPED_TRACE(file);
    try {
      start(false, QString::fromLatin1(file));
      step("a next start asks the running copy");
      EXPECT_TRUE(platform::FolderLock::holder(app_, app::kAskRunningCopyMs).is ==
                  platform::FolderLock::Holder::Is::ThisUsersWindow)
          << "the running copy did not say its window is on the screen";

      step("a next start of the file the user starts");
      QProcess next;
      next.setProcessEnvironment(program_.processEnvironment());
      next.setWorkingDirectory(program_.workingDirectory());
      const auto known = x_.ids();
      next.start(app_ + "/ledger", {});
      if (!next.waitForStarted(10000)) fail("the next start did not start");
      const QString caption = QString::fromUtf8(app::kCaption);
      answerUntil(
          [&] {
            next.waitForFinished(0);
            return said(caption) && next.state() == QProcess::NotRunning;
          },
          {caption}, known, 20);
      EXPECT_EQ(next.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(next.exitCode(), 1);

      // The running copy goes on, and ends as the user ends it: its close box, then 是.
      exitByCloseBox();
      if (!program_.waitForFinished(20000)) fail("the program was still there 20 s after 是");
      EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(program_.exitCode(), 0);
    } catch (const testing_support::RoadFailure& e) {
      ADD_FAILURE() << e.what();
      kill();
    }
  }
}

// A start made at once after the running copy was killed comes up with its main window, every
// time: the folder the killed copy held is free a moment later, and the start takes it then.
TEST_F(SecondStartTest, AStartAtOnceAfterAKillOfTheRunningCopyComesUp) {
  std::vector<std::unique_ptr<QProcess>> copies;
  x_.alive = [] { return true; };
  try {
    start();
    QProcess* running = &program_;
    for (int round = 1; round <= 10; ++round) {
      step("round " + std::to_string(round) + ": the running copy killed, a start at once");
      const pid_t program = testing_support::programOf(pid_t(running->processId()));
      if (program <= 0) fail("the program's own process was not found");
      ASSERT_EQ(::kill(program, SIGKILL), 0);
      copies.push_back(std::make_unique<QProcess>());
      const Came came = startAnother(*copies.back(), false);
      if (!came.mainWindow) {
        shot("killed-then-told");
        fail("the start showed a message, not its main window");
      }
      if (!running->waitForFinished(10000)) fail("the killed copy's process started was still there 10 s after");
      running = copies.back().get();
    }
  } catch (const testing_support::RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
  for (const auto& copy : copies) {
    copy->kill();
    copy->waitForFinished(10000);
  }
}

// Each way a start cannot have its folder's lock, on the X screen: what is so is said in a
// message, and the start ends; a copy that runs goes on. Two starts on one folder each time, the
// second as another user where so (root only), on a read-only disk where so (the folder mounted
// again read-only over itself: root only).
TEST_F(SecondStartTest, EachWayTheLockCannotBeHadIsToldAndTheStartEnds) {
  struct Case {
    const char* what;
    bool folderFirst;  // a folder where the lock file was, before the first start
    bool removed;      // the lock file removed (and a folder put there) while the first copy runs
    bool asOther;      // the second start is another user's
    bool readOnly;     // the folder's disk takes no writes (neither start runs)
  };
  const Case cases[] = {
      {"lock-file-a-folder", true, false, false, false},
      {"lock-file-removed", false, true, false, false},
      {"another-user", false, false, true, false},
      {"read-only-to-the-user", false, false, true, true},
      {"read-only-disk", false, false, false, true},
  };
  const bool root = ::getuid() == 0;
  x_.alive = [] { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.asOther || c.readOnly) && !root) {
      std::printf("skipped \"%s\": a start as another user and a read-only mount need root\n", c.what);
      continue;
    }
    const bool mounted = c.readOnly && !c.asOther;
    try {
      // Where no copy runs first, the program's files are put in the folder by a start that
      // ends at once.
      if (c.readOnly && !QFile::exists(app_ + "/ledger-window")) {
        start();
        exitByCloseBox();
        if (!program_.waitForFinished(20000)) fail("the program was still there 20 s after 是");
      }
      QDir(app_ + "/running.lock").removeRecursively();
      if (c.folderFirst) {
        ASSERT_TRUE(QDir(app_).mkdir("running.lock"));
      }
      // The test's folder open to every user, as a shop's folder is.
      for (const QString& f : {tmp_.path(), app_})
        ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::Permissions(0x7755)));
      if (mounted) {
        ASSERT_EQ(QProcess::execute("mount", {"--bind", app_, app_}), 0);
        ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,bind,ro", app_}), 0);
      }
      const bool firstRuns = !c.readOnly;
      QProcess first, second;
      if (firstRuns) {
        start();
      } else {
        step("the first start on a folder it cannot write");
        toldAndEnds(first, startAnother(first, c.asOther), QStringLiteral("%1-first").arg(c.what));
      }
      if (c.removed) {
        QFile::remove(app_ + "/running.lock");
        ASSERT_TRUE(QDir(app_).mkdir("running.lock"));
      }
      step("the second start");
      toldAndEnds(second, startAnother(second, c.asOther), QStringLiteral("%1-second").arg(c.what));
      if (firstRuns) {
        step("the running copy goes on");
        checkRunning();
        exitByCloseBox();
        if (!program_.waitForFinished(20000)) fail("the program was still there 20 s after 是");
        EXPECT_EQ(program_.exitCode(), 0);
      }
    } catch (const testing_support::RoadFailure& e) {
      ADD_FAILURE() << e.what();
      kill();
    }
    if (mounted) {
      EXPECT_EQ(QProcess::execute("umount", {app_}), 0);
    }
  }
}

}  // namespace
