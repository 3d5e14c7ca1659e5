#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/helppage.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/appfolder.h"
#include "platform/filewrite.h"
#include "platform/folderlock.h"
#include "platform/ui/first_paint.h"
#include "platform/ui/prompts.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

// Started again with LEDGER_HOLD_FOLDER set, this program is a second copy that holds that folder
// until it is killed: it says "held" once the lock is taken. With LEDGER_HOLD_ANSWER set, it
// answers a next start's asks with that (a window of it on the screen, or none); without, never
// (a copy whose window cannot answer).
const bool kHolder = [] {
  const QByteArray folder = qgetenv("LEDGER_HOLD_FOLDER");
  if (folder.isEmpty()) return false;
  platform::FolderLock lock(QString::fromLocal8Bit(folder));
  std::puts(lock.state() == platform::FolderLock::State::Held ? "held" : "not held");
  std::fflush(stdout);
  const QByteArray answer = qgetenv("LEDGER_HOLD_ANSWER");
  for (;;) {
    const int asker = answer.isEmpty() ? -1 : ::accept(lock.asks(), nullptr, nullptr);
    if (asker >= 0) {
      (void)::write(asker, answer.constData(), 1);
      ::close(asker);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}();

// A copy that holds the folder, started (see kHolder) with `answer` ("" answers no ask); "held"
// or "not held", as it said.
QByteArray startHolder(QProcess& holder, const QString& folder, const char* answer) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LEDGER_HOLD_FOLDER", folder);
  if (*answer) env.insert("LEDGER_HOLD_ANSWER", answer);
  holder.setProcessEnvironment(env);
  holder.start(QCoreApplication::applicationFilePath(), {});
  return holder.waitForReadyRead(10000) ? holder.readAll().trimmed() : QByteArray("no word");
}

class StartupTest : public AppFolderTest {
 protected:
  ui::ScriptedPrompts prompts;
};

QByteArray shippedPage() {
  QFile f(":/help.html");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(StartupTest, CreatesTheFourDatabaseFilesAndTheHelpPage) {
  app::prepareApplication();
  // The windows' icon comes with them, at its three sizes.
  EXPECT_EQ(QApplication::windowIcon().availableSizes(),
            (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
  for (const char* name : {"mqzosjk.mdb", "tjyxsjk.mdb", "wvfesjk.mdb", "bnuwsjk.mdb"}) {
    QFile db(file(name));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(db.read(16).startsWith("SQLite format 3")) << name;
  }
  // A second start finds them and changes nothing.
  const QDateTime written = QFileInfo(file("mqzosjk.mdb")).lastModified();
  EXPECT_TRUE(app::prepareDataFiles().isEmpty());
  EXPECT_EQ(QFileInfo(file("mqzosjk.mdb")).lastModified(), written);
  QFile page(file("help.html"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), shippedPage());
  EXPECT_TRUE(page.permissions() & QFileDevice::WriteOwner);
  EXPECT_TRUE(prompts.asked.empty());
}

// As main() arranges it: the main window is on screen before the files are prepared, and they are
// prepared once; a window never painted (started minimised) has them prepared all the same, at the
// latest time (a second).
TEST_F(StartupTest, TheFilesArePreparedOnceTheMainWindowIsPainted) {
  app::Zbd window;
  // Paints of the central widget, counted as they begin.
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } painted;
  window.centralWidget()->installEventFilter(&painted);
  int prepared = 0;
  int paintsBeforePrepared = 0;
  QElapsedTimer sinceShow;
  qint64 preparedAt = -1;
  ui::afterFirstPaint(window.centralWidget(), [&] {
    ++prepared;
    paintsBeforePrepared = painted.paints;
    preparedAt = sinceShow.elapsed();
    app::prepareFiles();
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(prepared, 0);
  EXPECT_FALSE(QFile::exists(file("mqzosjk.mdb")));
  sinceShow.start();
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prepared == 1; }, 10000)) << "the files were never prepared";
  // After the paint; only a machine too slow to paint within the latest time reaches it first.
  if (preparedAt < 900) {
    EXPECT_GT(paintsBeforePrepared, 0) << "prepared " << preparedAt << " ms after the show, unpainted";
  }
  EXPECT_TRUE(QFile::exists(file("mqzosjk.mdb")));
  // Painted again: nothing runs a second time.
  const int paints = painted.paints;
  window.centralWidget()->repaint();
  ASSERT_GT(painted.paints, paints);
  QCoreApplication::processEvents();
  EXPECT_EQ(prepared, 1);

  // A widget never shown runs the work at the latest time, not before.
  QWidget unseen;
  QElapsedTimer sinceAsked;
  sinceAsked.start();
  qint64 ranAt = -1;
  ui::afterFirstPaint(&unseen, [&] { ranAt = sinceAsked.elapsed(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ranAt >= 0; }, 10000)) << "the work never ran";
  EXPECT_GE(ranAt, 900);  // a second, less a coarse timer's leeway
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(StartupTest, AFolderThatCannotHoldTheFilesIsReported) {
  QFile blocker(file("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  platform::setAppFolder(file("blocker/app"));  // below a plain file: nothing can be created
  EXPECT_EQ(app::prepareDataFiles().size(), 4);
  app::prepareApplication();
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "青禾云杉账本");
  EXPECT_EQ(prompts.asked[0].icon, ui::Icon::Warning);
  EXPECT_TRUE(prompts.asked[0].text.contains("mqzosjk.mdb"));
  EXPECT_EQ(prompts.asked[0].text.count("数据库文件 mqzosjk.mdb"), 1) << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(prompts.asked[0].text.contains("help.html"));
  // The system's reason, in Chinese.
  EXPECT_TRUE(prompts.asked[0].text.contains("路径中有一部分不是文件夹"))
      << prompts.asked[0].text.toStdString();
}

// An empty data file is damage, never a new empty database: the forms would show empty lists and
// start the note numbers again at 1.
TEST_F(StartupTest, AnEmptyDatabaseFileIsReportedAsDamagedAndLeftAsItIs) {
  QFile empty(file("mqzosjk.mdb"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  app::prepareApplication();
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("mqzosjk.mdb 已损坏")) << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(prompts.asked[0].text.contains("“数据恢复”"));
  // The advice names only what the main window shows: the repair's launcher never is.
  EXPECT_FALSE(prompts.asked[0].text.contains("修复")) << prompts.asked[0].text.toStdString();
  EXPECT_EQ(QFileInfo(file("mqzosjk.mdb")).size(), 0);
}

TEST_F(StartupTest, TheShopsOwnHelpPageIsKept) {
  QFile own(file("help.html"));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("<html>our page</html>");
  own.close();
  EXPECT_EQ(app::installHelpPage(), "");
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_EQ(own.readAll(), "<html>our page</html>");
}

TEST_F(StartupTest, EveryPageIsASectionOfTheInstalledHelpFile) {
  const QByteArray html = shippedPage();
  QSet<QString> fragments;
  for (app::Page p :
       {app::Page::SidebarHelp, app::Page::MenuHelp, app::Page::HomePage, app::Page::Navigation}) {
    QUrl url = app::pageUrl(p);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), file("help.html"));
    EXPECT_TRUE(html.contains(QString("id=\"%1\"").arg(url.fragment()).toUtf8()))
        << url.fragment().toStdString();
    fragments.insert(url.fragment());
  }
  EXPECT_EQ(fragments.size(), 4);
  // A page deleted while the program runs is put back when it is opened.
  ASSERT_FALSE(QFile::exists(file("help.html")));
  app::openPage(app::Page::HomePage);
  EXPECT_TRUE(QFile::exists(file("help.html")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, app::pageUrl(app::Page::HomePage).toString());
}

// A copy that holds the folder is asked for its window: "already running" only where it says one
// is on the screen; one that does not answer is told as that, never as a window to use.
TEST_F(StartupTest, ASecondCopyIsToldAWindowIsOpenOnlyWhereTheFirstShowsOne) {
  struct Case {
    const char* answer;  // "" never answers
    const char* toldStart;
  };
  for (const Case& c : {Case{"S", "青禾云杉账本已经在运行。"}, Case{"N", "同一个程序文件夹"}, Case{"", "同一个程序文件夹"}}) {
    QProcess first;
    ASSERT_EQ(startHolder(first, folder(), c.answer), "held");
    prompts.asked.clear();
    EXPECT_FALSE(app::claimApplicationFolder());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.startsWith(QString::fromUtf8(c.toldStart))) << c.answer << ": " << prompts.asked[0].text.toStdString();
    EXPECT_EQ(prompts.asked[0].text.contains("已经在运行"), *c.answer == 'S') << c.answer;
    EXPECT_TRUE(prompts.asked[0].text.contains(QDir::toNativeSeparators(folder())));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
  }
}

// What the copy that holds `folder` answers a next start's ask with, asked as a next start asks
// (platform/starter_line.h), from a thread of its own while this one runs its event loop; 0 where
// it gave no answer within a freeze's time.
char holdersAnswer(const QString& folder) {
  std::atomic<char> answer{-1};
  std::thread next([&] {
    char got = 0;
    struct stat lockFile {};  // the folder's: the lock is the folder's own
    sockaddr_un address;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{30, 0};
    if (::stat(QFile::encodeName(folder).constData(), &lockFile) == 0 && s >= 0 &&
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0 &&
        ::connect(s, reinterpret_cast<sockaddr*>(&address), platform::asksAddress(lockFile, address)) == 0 &&
        ::read(s, &got, 1) != 1)
      got = 0;
    if (s >= 0) ::close(s);
    answer = got;
  });
  (void)QTest::qWaitFor([&] { return answer >= 0; }, 60000);
  next.join();
  return answer;
}

// The program run directly (as this test runs: no process started) holds the folder itself and
// answers a next start itself: its window brought to the front (a minimised one shown again) and
// said to be on the screen, or said to be none.
TEST_F(StartupTest, ACopyRunDirectlyAnswersANextStartWithWhatItsWindowShows) {
  ASSERT_TRUE(app::claimApplicationFolder());
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "window shown" : "no window");
    QWidget window;
    if (shown) window.showMinimized();
    app::answerNextStarts(&window);
    EXPECT_EQ(holdersAnswer(folder()), shown ? platform::FolderLock::kWindowShown : platform::FolderLock::kNoWindow);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(window.isVisible(), shown);
  }
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(StartupTest, ASecondCopyOnTheSameFolderIsRefusedUntilTheFirstEndsHoweverItEnds) {
  QProcess first;
  ASSERT_EQ(startHolder(first, folder(), "S"), "held");

  EXPECT_FALSE(app::claimApplicationFolder());
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "青禾云杉账本");
  EXPECT_EQ(prompts.asked[0].icon, ui::Icon::Warning);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("青禾云杉账本已经在运行。"));
  EXPECT_TRUE(prompts.asked[0].text.contains(QDir::toNativeSeparators(folder())));

  // The first copy crashes: its lock goes with it, and it made no file for it.
  first.kill();
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_FALSE(QFile::exists(file("running.lock")));
  EXPECT_TRUE(app::claimApplicationFolder());
  EXPECT_TRUE(app::claimApplicationFolder());  // asking again in the same copy is no second copy
  EXPECT_EQ(prompts.asked.size(), 1u);
  // Now this copy holds the folder against any other.
  EXPECT_EQ(platform::FolderLock(folder()).state(), platform::FolderLock::State::HeldByOther);

  // Another folder is another program.
  ASSERT_TRUE(QDir(folder()).mkdir("other"));
  EXPECT_EQ(platform::FolderLock(file("other")).state(), platform::FolderLock::State::Held);
}

// The lock is the folder's own: no file of the folder removed, or put where the program's lock
// file was, lets a second copy in beside the first.
TEST_F(StartupTest, NoFileRemovedOrPutInItsPlaceLetsASecondCopyIn) {
  struct Case {
    const char* what;
    bool folderBefore;  // a folder named as the lock file was, before the first copy starts
    bool removed;       // the lock file removed while the first copy runs
    bool folderAfter;   // a folder put in its place while the first copy runs
  };
  for (const Case& c : {Case{"the lock file removed while a copy runs", false, true, false},
                        Case{"a folder where the lock file was", true, false, false},
                        Case{"the lock file replaced by a folder while a copy runs", false, true, true}}) {
    SCOPED_TRACE(c.what);
    if (c.folderBefore) {
      ASSERT_TRUE(QDir(folder()).mkdir("running.lock"));
    }
    QProcess first;
    ASSERT_EQ(startHolder(first, folder(), "S"), "held");
    if (c.removed) QFile::remove(file("running.lock"));
    if (c.folderAfter) {
      ASSERT_TRUE(QDir(folder()).mkdir("running.lock"));
    }
    prompts.asked.clear();
    EXPECT_FALSE(app::claimApplicationFolder());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.startsWith("青禾云杉账本已经在运行。")) << prompts.asked[0].text.toStdString();
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    QDir(file("running.lock")).removeRecursively();
  }
}

// A copy that ends while a next start asks it (a kill of it: its process started sees the end a
// moment later) is no copy that does not answer: the next start takes the folder once it is free.
TEST_F(StartupTest, AStartWhileTheRunningCopyEndsTakesTheFolder) {
  QProcess first;
  ASSERT_EQ(startHolder(first, folder(), ""), "held");
  const pid_t holder = pid_t(first.processId());
  std::thread killer([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(holder, SIGKILL);
  });
  const bool claimed = app::claimApplicationFolder();
  killer.join();
  EXPECT_TRUE(claimed);
  for (const auto& a : prompts.asked) ADD_FAILURE() << "told: " << a.text.toStdString();
  ASSERT_TRUE(first.waitForFinished(10000));
}

// Where the folder's lock cannot be had, the start says what is so and ends, and touches nothing
// of the folder: a copy of another user runs there (named, and no word of disks), or the folder
// cannot be written (a disk that takes no writes; a folder the user may only read). A start as
// another user is a child of this test with that user's identity (root only); a disk that takes
// no writes is the folder mounted again read-only over itself (root only).
TEST_F(StartupTest, WhereTheLockCannotBeHadTheStartSaysWhatIsSoAndEnds) {
  constexpr unsigned kOther = 65534;
  const bool root = ::getuid() == 0;
  struct Case {
    const char* what;
    bool holder;    // a copy of this test's user runs on the folder
    bool squatted;  // another process took the name of the socket the copy listens on first
    bool asOther;   // the start is one of another user
    bool readOnly;  // the folder's disk takes no writes
    QString told;
  };
  const QString me = platform::userName(::getuid());
  const QString other = platform::userName(kOther);
  const Case cases[] = {
      {"another user's copy runs there", true, false, true, false, "另一个用户（" + me + "）的青禾云杉账本正在使用"},
      {"another user's copy whose socket another process took", true, true, true, false,
       "另一个用户（" + me + "）的青禾云杉账本正在使用"},
      {"a folder the user may only read", false, false, true, false,
       "当前用户 " + other + " 没有写入这个文件夹的权限（这个文件夹属于用户 " + me + "）"},
      {"a read-only disk", false, false, false, true, "它所在的磁盘是只读的，不能写入"},
      {"a read-only disk, another user's copy on it", true, false, true, true, "另一个用户（" + me + "）的青禾云杉账本正在使用"},
  };
  // The test's folder open to every user, as a shop's folder is.
  ASSERT_TRUE(QFile::setPermissions(QFileInfo(folder()).path(), QFileDevice::Permissions(0x7755)));
  ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::Permissions(0x7755)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.asOther || c.readOnly) && !root) {
      std::printf("skipped \"%s\": a start as another user and a read-only mount need root\n", c.what);
      continue;
    }
    QProcess first;
    int squat = -1;
    if (c.squatted) {
      struct stat itself {};
      sockaddr_un address;
      squat = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &itself), 0);
      ASSERT_EQ(::bind(squat, reinterpret_cast<sockaddr*>(&address), platform::asksAddress(itself, address)), 0);
      ASSERT_EQ(::listen(squat, 8), 0);
    }
    if (c.holder) {
      ASSERT_EQ(startHolder(first, folder(), "S"), "held");
    }
    if (c.readOnly) {
      ASSERT_EQ(QProcess::execute("mount", {"--bind", folder(), folder()}), 0);
      ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,bind,ro", folder()}), 0);
    }
    // The start, in a child (as the other user where it is one); what it was told comes back.
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    prompts.asked.clear();
    const pid_t child = forkChild();
    if (child == 0) {
      ::close(told[0]);
      if (c.asOther && (::setgroups(0, nullptr) != 0 || ::setresgid(kOther, kOther, kOther) != 0 ||
                        ::setresuid(kOther, kOther, kOther) != 0))
        ::_exit(2);
      const bool ran = app::claimApplicationFolder();
      const QByteArray said = QByteArray(ran ? "ran\n" : "ended\n") +
                              (prompts.asked.empty() ? QByteArray() : prompts.asked[0].text.toUtf8());
      (void)::write(told[1], said.constData(), size_t(said.size()));
      ::_exit(0);
    }
    ::close(told[1]);
    QByteArray said;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(told[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) said.append(buffer, int(std::max<ssize_t>(n, 0)));
    ::close(told[0]);
    EXPECT_EQ(waitForChild(child, 60), 0);
    if (c.readOnly) {
      EXPECT_EQ(QProcess::execute("umount", {folder()}), 0);
    }
    if (squat >= 0) ::close(squat);
    if (c.holder) {
      first.kill();
      first.waitForFinished(10000);
    }
    const QString text = QString::fromUtf8(said);
    EXPECT_TRUE(text.startsWith("ended\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(c.told)) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder()))) << text.toStdString();
    EXPECT_FALSE(text.contains("U 盘")) << text.toStdString();
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
  }
}

}  // namespace

namespace {

// A start removes nothing from the application folder, nor from `prints`, for its name's form:
// a user's hidden files named as the program names its temporary files (settings, database
// copies with SQLite's files, kept copies, journals, printed PDFs), a folder of that naming with
// a file in it, a link, and a temporary file a write still holds all stay as they are. What a
// cut-short job of the program's own left, its record names (the marks and journals of backups
// and restores: app_backup_test).
TEST_F(StartupTest, AStartRemovesNoFileForItsNameAlone) {
  const QStringList files = {
      ".tjyx2.ini.a1B2c3",           ".peruvix.ini.ZZZZZZ",        ".mqzosjk.mdb.Ab12Cd.part",
      ".mqzosjk.mdb.Ab12Cd.part-journal", ".wvfesjk.mdb.Qw3Er4.part-wal", ".b.mdb.x1y2z3.old",
      ".sjhf.pending.Ab12Cd",        "prints/.20261212-120000-note.pdf.Ab12Cd",
      ".mqzosjk.mdb.photos.tmp/photo.jpg", "tjyx2.ini.a1B2c3",
  };
  QDir().mkpath(file("prints"));
  for (const QString& name : files) {
    QDir().mkpath(QFileInfo(file(name)).absolutePath());
    put(name, "the user's");
  }
  ASSERT_TRUE(QFile::link(file("tjyx2.ini.a1B2c3"), file(".tjyx2.ini.Link12")));
  platform::TempBeside running(file("tjyx8.ini"), QString());  // a write not yet done
  ASSERT_EQ(::write(running.fd(), "x", 1), 1);
  const timeval then[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  for (const QString& folder : {folder(), file("prints")})
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      ::utimes(QFile::encodeName(QDir(folder).filePath(name)).constData(), then);

  app::prepareFiles();
  for (const QString& name : files) EXPECT_EQ(contents(name), QByteArray("the user's")) << name.toStdString();
  EXPECT_TRUE(QFileInfo(file(".tjyx2.ini.Link12")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(running.path()));
  EXPECT_TRUE(prompts.messages().empty());
}

}  // namespace

namespace {

// A journal of a backup or a restore that cannot be read, or that names files the program does
// not write there: the start touches none of them, sets the journal aside under a name that says
// so, tells which journal and which file, and removes no file for its name; the start after it
// says nothing more.
TEST_F(StartupTest, AJournalThatCannotBeReadOrNamesOtherFilesIsSetAsideAndTold) {
  const QString x = file("x");
  const QByteArray hostile =
      QString(R"({"ledgerFilesChangingTogether":[{"staged":"%1/victim.txt","target":"%1/target.txt",)"
              R"("kept":"%1/kept.txt","inode":"1","keptForGood":false,"holds":"mqzosjk.mdb",)"
              R"("size":"4","sha256":"%2","keptSize":"4","keptSha256":"%2"}]})")
          .arg(x, QString(64, 'a'))
          .toUtf8();
  struct Case {
    const char* what;
    const char* journal;
    QByteArray bytes;
    const char* asideAs;
    QString named;  // the file the message names
  };
  const Case cases[] = {
      {"empty", "sjbf.pending", "", "unreadable", ""},
      {"cut short", "sjbf.pending", hostile.left(40), "unreadable", ""},
      {"garbage", "sjhf.pending", QByteArray(3000, '\x7f'), "unreadable", ""},
      {"an earlier version's, which records nothing of what its files hold", "sjhf.pending",
       QString(R"({"ledgerFilesChangingTogether":[{"staged":"%1/.mqzosjk.mdb.Ab12Cd.part",)"
               R"("target":"%1/mqzosjk.mdb","kept":"%1/mqzosjk-20261213-060000.mdb","inode":"12",)"
               R"("keptForGood":true,"holds":"mqzosjk.mdb"}]})")
           .arg(folder())
           .toUtf8(),
       "unreadable", "（它是本程序较早的版本写的，没有记下文件的内容）"},
      {"files that are not the program's", "sjbf.pending", hostile, "refused",
       QDir::toNativeSeparators(x + "/victim.txt")},
  };
  QDir().mkpath(x);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"victim.txt", "target.txt", "kept.txt"}) put(QString("x/") + name, name);
    put(".mqzosjk.mdb.Ab12Cd.part", "left by a copy cut short");
    const timeval then[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimes(QFile::encodeName(file(".mqzosjk.mdb.Ab12Cd.part")).constData(), then);
    put(c.journal, c.bytes);
    prompts.asked.clear();
    app::prepareFiles();
    const QStringList aside =
        QDir(folder()).entryList({QString("%1.%2-*").arg(c.journal, c.asideAs)}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << QDir(folder()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(contents(aside[0]), c.bytes);
    EXPECT_FALSE(QFileInfo::exists(file(c.journal)));
    ASSERT_EQ(prompts.asked.size(), 1u);
    const QString told = prompts.asked[0].text;
    EXPECT_EQ(prompts.asked[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file(c.journal)))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file(aside[0])))) << told.toStdString();
    EXPECT_TRUE(told.contains(c.named)) << told.toStdString();
    for (const char* name : {"victim.txt", "target.txt", "kept.txt"})
      EXPECT_EQ(contents(QString("x/") + name), QByteArray(name));
    // A file of a hidden copy's name that no record of the program's names stays.
    EXPECT_TRUE(QFileInfo::exists(file(".mqzosjk.mdb.Ab12Cd.part")));
    prompts.asked.clear();
    app::prepareFiles();
    EXPECT_TRUE(prompts.asked.empty());
    QFile::remove(file(aside[0]));
  }
}

// What a journal set aside names stays as the start's work ends, however it was set aside (given
// up, unreadable, refused), and so does a file of a hidden copy's name that no journal names: the
// end of the start's work removes nothing.
TEST_F(StartupTest, TheCleanupLeavesWhatAJournalSetAsideOrKeptNames) {
  const QString old = ".b.mdb.Ab12Cd.old", part = ".b.wvfesjk.mdb.Xy12Zw.part", free = ".c.mdb.Qw12Er.old";
  const QByteArray names = QString(R"({"ledgerFilesChangingTogether":[{"staged":"%1","kept":"%2"}]})")
                               .arg(file(part), file(old))
                               .toUtf8();
  struct Row {
    const char* what;
    QString journal;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"given up", "sjbf.pending.unfinished-20261213-060000", names},
      {"unreadable, cut short", "sjbf.pending.unreadable-20261213-060000", names.left(names.size() - 3)},
      {"refused", "sjhf.pending.refused-20261213-060000", names},
      {"kept, its disk away", "sjbf.pending", names},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const QString& name : {old, part, free}) put(name, "left");
    const timeval then[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    for (const QString& name : {old, part, free})
      ::utimes(QFile::encodeName(file(name)).constData(), then);
    put(row.journal, row.bytes);
    app::CutShortWork nothingTold;
    app::endCutShortWork(nothingTold);
    EXPECT_TRUE(QFileInfo::exists(file(old)));
    EXPECT_TRUE(QFileInfo::exists(file(part)));
    EXPECT_TRUE(QFileInfo::exists(file(free)));
    QFile::remove(file(row.journal));
  }
}

}  // namespace
