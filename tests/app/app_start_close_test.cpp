// The built program closed while a job of its own waits on a USB stick that does not answer (the
// start's, or a restore left behind): the process ends at once, whatever the stick does, and the
// next start takes the work up again.
//
// The stick is a FAT32 disk of the test's own (support/fuse_disk.h) whose driver holds every
// request it takes for the whole time the stick is to be silent; the program is started, looked at and closed as a user does it
// (support/program_user.h), by real clicks on a virtual X server with a window manager.
//
// Runs on the X platform (CTest entry app_start_close_on_x_screen) as root; elsewhere it skips.
#include <sys/resource.h>
#include <sys/wait.h>

#include <QElapsedTimer>

#include <cstdio>

#include "app/mainwindow.h"
#include "app/sjbf.h"
#include "app/sjhf.h"
#include "data/files.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/dbfile.h"
#include "platform/db/pair_stamp.h"
#include "platform/filesteps.h"
#include "platform/folderlock.h"
#include "support/fuse_disk.h"
#include "support/test_support.h"
// Last: Xlib's macros.
#include "support/program_user.h"

namespace testing_support {
namespace {

class StartCloseTest : public ProgramUserTest {
 protected:
  void SetUp() override {
    ProgramUserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(QDir().mkpath(stickFolder()));
    disk_ = std::make_unique<FuseDisk>(FuseDisk::Kind::Fat32, tmp_.path() + "/stick.img", stickFolder());
    disk_->makeHoldable();
    if (const QString why = disk_->make(); !why.isEmpty()) GTEST_SKIP() << "no FAT32 disk here: " << why.toStdString();
  }
  void TearDown() override {
    if (disk_) disk_->letGo();
    ProgramUserTest::TearDown();
    if (disk_) disk_->unmount();
  }
  QString stickFolder() const { return tmp_.path() + "/stick"; }
  QString journal() const { return app_ + "/" + data::kBackupJournal; }

  // The shop's files, a backup of them on the stick, and a second backup over it killed between
  // its two renames (its journal kept in the application folder): done in a child process that
  // shows no window.
  void leaveABackupCutShort() {
    const pid_t child = forkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
      drawNothingInThisFork();
      platform::setAppFolder(app_);
      const std::vector<db::dbfile::CopyPair> pair = {
          {app_ + "/" + data::kMainDb, stickFolder() + "/b.mdb"},
          {app_ + "/" + data::kPreprintDb, stickFolder() + "/b.wvfesjk.mdb"}};
      try {
        db::Database::open(data::kMainDb)->exec("insert into khb(gsmc) values('早')");
        db::Database::open(data::kPreprintDb);
        (void)db::dbfile::copy(pair, journal(), {}, db::dbfile::newPairStamp());
        db::dbfile::forget(journal());  // as the form does once it has told the backup done
        db::Database::open(data::kMainDb)->exec("insert into khb(gsmc) values('晚')");
        bool named = false;
        platform::setStepHookForTesting([&](const QString& step) {
          if (step.startsWith("journal")) named = true;
          if (named && step.startsWith("rename") && step.contains("wvfesjk.mdb")) ::raise(SIGKILL);
        });
        (void)db::dbfile::copy(pair, journal(), {}, db::dbfile::newPairStamp());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "the backups failed: %s\n", e.what());
      }
      ::_exit(3);
    }
    const int status = waitForChild(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the backup was not cut short between its renames: " << status;
    ASSERT_TRUE(QFileInfo::exists(journal()));
  }

  // Starts the program while the stick is silent and waits for the window of the start's work
  // (the stick's work cannot end meanwhile); the main window and that window.
  std::pair<XWin, XWin> startOnTheSilentStick() {
    start();
    step("the window of the start's work");
    const auto before = x_.ids();
    const auto work = x_.waitNew(QString::fromUtf8(app::kCaption), before, 20);
    if (!work) fail("no window of the start's work came within 20 s");
    if (work->client.width() >= main_.client.width())
      fail("the window that came is not the start's work's (as wide as the main window)");
    return {main_, *work};
  }
  // Clicks the window's close box; how long the process took to end after it, in ms (fails
  // where it has not ended within `seconds`).
  qint64 closeAndTimeTheEnd(const XWin& w, double seconds) {
    step("closing the window " + std::to_string(w.id) + " by its close box");
    clickCloseBox(w);
    QElapsedTimer took;
    took.start();
    if (!program_.waitForFinished(int(seconds * 1000))) fail("the program was still there after the close");
    return took.elapsed();
  }

  std::unique_ptr<FuseDisk> disk_;
};

// The start's window, or the main window, closed while the stick gives no answer: the process
// ends within what only a frozen machine outlasts (its time printed; a second is the aim), the
// journal stays as the kill left it, and a start meanwhile, the stick still silent, is no "already
// running" but the same start again. With the stick answering, the next start finishes the
// backup.
TEST_F(StartCloseTest, AStartClosedWhileItsStickIsSilentEndsAndTheNextTakesItUp) {
  try {
    leaveABackupCutShort();
    if (HasFatalFailure()) return;
    const QByteArray journalBefore = [&] {
      QFile f(journal());
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    disk_->hold();
    for (const bool mainWindow : {false, true}) {
      form_ = mainWindow ? "主窗口" : "上次的数据备份没有做完";
      const auto [main, work] = startOnTheSilentStick();
      const qint64 ended = closeAndTimeTheEnd(mainWindow ? main : work, 10);
      std::printf("closed by the %s: the process ended %lld ms after the click\n",
                  mainWindow ? "main window" : "start's window", ended);
      EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
      EXPECT_TRUE(x_.poll([&] { return !x_.byId(main.id) && !x_.byId(work.id); }, 10)) << "a window stayed";
      QFile f(journal());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), journalBefore) << "the journal changed";
    }
    disk_->letGo();
    start();
    form_ = "主窗口";
    step("the start with the stick answering again");
    const auto known = x_.ids();
    answerUntil([&] { return said(QString::fromUtf8(app::kCaption)) && !QFileInfo::exists(journal()); },
                {QString::fromUtf8(app::kCaption)}, known, 60);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_EQ(rowsOf(stickFolder() + "/b.mdb", "select gsmc from khb where gsmc in ('早', '晚') order by rowid"),
              std::vector<QStringList>({{"早"}, {"晚"}}));
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

// The program ended from outside while the start's work is held by the silent stick: `signal` to
// the process started (a logout, a task manager) or to the program. The process started ends within
// what only a frozen machine outlasts, by the same signal; the folder is free; the program's
// windows are gone, though a thread of it still waits for the stick; and a start meanwhile comes
// up with its window (its start's work, the stick still silent, closed again by its close box).
class EndedFromOutsideTest : public StartCloseTest {
 protected:
  void endFromOutside(const char* what, bool toStarted, int signal) {
    // No core of a crash is written (the program's own limit, from this process).
    const rlimit noCore{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    try {
      leaveABackupCutShort();
      if (HasFatalFailure()) return;
      disk_->hold();
      form_ = "上次的数据备份没有做完";
      const auto [main, work] = startOnTheSilentStick();
      const pid_t started = pid_t(program_.processId());
      const pid_t program = programOf(started);
      if (program <= 0) fail("the program's own process was not found");
      step(what);
      ASSERT_EQ(::kill(toStarted ? started : program, signal), 0);
      QElapsedTimer took;
      took.start();
      if (!program_.waitForFinished(15000)) fail(std::string("the process started was still there 15 s after ") + what);
      std::printf("%s: the process started ended %lld ms after it\n", what, took.elapsed());
      EXPECT_EQ(program_.exitStatus(), QProcess::CrashExit);
      EXPECT_EQ(program_.exitCode(), signal);
      {
        platform::FolderLock lock(app_);
        EXPECT_EQ(lock.state(), platform::FolderLock::State::Held) << "the folder is still held";
      }
      EXPECT_TRUE(x_.poll([&] { return !x_.byId(main.id) && !x_.byId(work.id); }, 10))
          << "a window of the program stayed on the screen";
      shot(QStringLiteral("after-signal-%1").arg(signal));
      const auto next = startOnTheSilentStick();
      closeAndTimeTheEnd(next.second, 10);
    } catch (const RoadFailure& e) {
      ADD_FAILURE() << e.what();
    }
  }
};

TEST_F(EndedFromOutsideTest, TermToTheProcessStarted) { endFromOutside("TERM to the process started", true, SIGTERM); }
TEST_F(EndedFromOutsideTest, KillOfTheProgram) { endFromOutside("KILL to the program", false, SIGKILL); }
TEST_F(EndedFromOutsideTest, CrashOfTheProgram) { endFromOutside("a crash (SEGV) of the program", false, SIGSEGV); }

// A restore from the stick, which stops answering as it begins: after the program's wait it is
// told as not answering and left, its thread still held by the stick. The main window closed
// then (its close box, 是 to the exit question): the process ends within what only a frozen
// machine outlasts, and the folder is free for a start meanwhile.
TEST_F(StartCloseTest, TheMainWindowClosedAfterARestoreLeftOnASilentStickEnds) {
  try {
    start();
    const QString backup = stickFolder() + "/b.mdb";
    copyThrough(Places(new app::Sjbf), "Command7", "Command2", backup);
    const Places p(new app::Sjhf);
    form_ = p.title();
    const XWin w = open("数据操作", "Command15", p.title());
    chooseFile(w, p, "Command1", backup);
    disk_->hold();
    step("the restore started on the silent stick");
    const QString caption = QString::fromUtf8(app::kCaption);
    // The program's own wait for a silent disk (20 s) goes first.
    clickAndAnswer(w, p, "Command3", [&] { return said(caption); }, {caption}, 60);
    closeForm(w, p, "Command4");
    exitByCloseBox();
    QElapsedTimer took;
    took.start();
    if (!program_.waitForFinished(10000)) fail("the program was still there 10 s after 是");
    std::printf("the process ended %lld ms after 是\n", took.elapsed());
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    // The stick still silent: the folder is free for a start ("already running" where it is not).
    platform::FolderLock lock(app_);
    EXPECT_EQ(lock.state(), platform::FolderLock::State::Held) << "the folder is still held";
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

}  // namespace
}  // namespace testing_support
