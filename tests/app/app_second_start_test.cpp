// A next start of a folder whose program runs, driven from outside as a user drives it
// (support/program_user.h): whichever file started the running copy (the one the user starts, or
// the program's own run directly), that copy answers the next start.
//
// Runs on the X platform (CTest entry app_second_start_on_x_screen); elsewhere it is skipped.
#include "app/startup.h"
#include "platform/folderlock.h"
#include "support/test_support.h"

// Last: Xlib's macros.
#include "support/program_user.h"

namespace {

class SecondStartTest : public testing_support::ProgramUserTest {};

// The running copy, its main window on the screen, is asked as a next start asks it: it says a
// window of it is on the screen (no wait run out), and a real next start is refused with its
// message and ends, the running copy going on until its user ends it.
TEST_F(SecondStartTest, TheRunningCopyAnswersANextStartHoweverItWasStarted) {
  for (const char* file : {"ledger", "ledger-window"}) {
    SCOPED_TRACE(file);
    try {
      start(false, QString::fromLatin1(file));
      step("a next start asks the running copy");
      EXPECT_TRUE(platform::FolderLock::holderShowsItsWindow(app_, app::kAskRunningCopyMs))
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

}  // namespace
