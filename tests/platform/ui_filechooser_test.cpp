#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

#include "platform/filesteps.h"

#include "platform/ui/diskplaces.h"
#include "platform/ui/prompts.h"

namespace {

using Step = std::function<void(QDialog&)>;

// Runs `steps` one by one, each on the modal window up at the time (the file dialog, or a window
// it opened), once that window is active and no look at the disk is under way; then `ask` (which
// opens the dialog) returns. A dialog still open after 20 s is closed, and the test's checks fail.
void drive(const std::vector<Step>& steps, const std::function<void()>& ask) {
  size_t next = 0;
  QList<QDialog*> busy;  // windows whose step runs (a window it opened gets the next one)
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || busy.contains(d) || !d->isActiveWindow() || next >= steps.size()) return;
    if (auto* status = d->findChild<QLabel*>("status"); status && !status->text().isEmpty()) return;
    // Carried out from the event loop, not from the timer's own handler: Qt does not fire a timer
    // again while its handler runs, and a step may open a window the next step answers.
    busy << d;
    QMetaObject::invokeMethod(&timer, [&, d, step = next++] {
      steps[step](*d);
      busy.removeOne(d);
    }, Qt::QueuedConnection);
  });
  timer.start(20);
  QTimer late;
  late.setSingleShot(true);
  QObject::connect(&late, &QTimer::timeout, [] {
    while (QWidget* d = QApplication::activeModalWidget()) d->close();
  });
  late.start(20000);
  ask();
  EXPECT_EQ(next, steps.size()) << "the dialog ended before its steps were done";
}

QTreeWidget* files(QDialog& d) { return d.findChild<QTreeWidget*>("files"); }
QLineEdit* name(QDialog& d) { return d.findChild<QLineEdit*>("name"); }

// The rows of the file list as it shows them, top down.
QStringList rows(QDialog& d, int column = 0) {
  QStringList names;
  for (int i = 0; i < files(d)->topLevelItemCount(); ++i) names << files(d)->topLevelItem(i)->text(column);
  return names;
}

void clickRow(QDialog& d, const QString& text) {
  const QList<QTreeWidgetItem*> found = files(d)->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  QTest::mouseClick(files(d)->viewport(), Qt::LeftButton, {}, files(d)->visualItemRect(found[0]).center());
}

void typeName(QDialog& d, const QString& text) {
  name(d)->setFocus();
  name(d)->setText(text);
  QTest::keyClick(name(d), Qt::Key_Return);
}

void makeFile(const QString& path, qint64 bytes = 0, const QDateTime& modified = {}) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_TRUE(f.resize(bytes));
  if (modified.isValid()) ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The dialog, driven as a user does: it lists the folder's folders and the chosen type's files (no
// hidden ones), opens a folder typed, goes up, refuses a file to open that is not there (the name
// typed stays), and gives the whole path of the file taken (a click on it, then Enter in the box).
TEST(FileChooser, ListsFoldersAndFilesAndTakesANameOnceLookedAt) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("账本"));
  for (const char* file : {"a.mdb", "b.txt", ".c.mdb.Ab12Cd.part", "账本/d.mdb"}) makeFile(dir.filePath(file));
  ui::ScriptedPrompts script;  // what the dialog itself says
  QStringList seen;            // what each step found
  QString chosen;
  drive({[&](QDialog& d) {
           seen << rows(d).join(',');
           typeName(d, "missing.mdb");
         },
         [&](QDialog& d) {
           seen << name(d)->text();
           typeName(d, "账本");
         },
         [&](QDialog& d) {
           seen << rows(d).join(',') + "|" + name(d)->text();
           d.findChild<QPushButton*>("up")->click();
         },
         [&](QDialog& d) {
           seen << rows(d).join(',');
           clickRow(d, "a.mdb");
           QTest::keyClick(name(d), Qt::Key_Return);
         }},
        [&] { chosen = ui::QtPrompts().openFileName("打开", "文本文件(*.mdb);;ALL File(*)", dir.path()); });
  EXPECT_EQ(seen, QStringList({"账本,a.mdb", "missing.mdb", "d.mdb|", "账本,a.mdb"}));
  EXPECT_EQ(script.messages(),
            std::vector<QString>{"找不到文件 " + QDir::toNativeSeparators(dir.filePath("missing.mdb")) +
                                 "，请检查文件名后再试。"});
  EXPECT_EQ(chosen, dir.filePath("a.mdb"));
}

// A name typed stays while the focus passes through the file list (Shift+Tab into it, Tab out,
// Shift+Tab again: Qt makes the list's first row current on the way); an arrow key or a click on
// a file puts that file's name in the box.
TEST(FileChooser, ATypedNameStaysWhenTheFocusPassesThroughTheList) {
  QTemporaryDir dir;
  for (const char* file : {"a.mdb", "b.mdb", "c.mdb"}) makeFile(dir.filePath(file));
  QStringList seen;
  auto focusIs = [](QDialog& d) { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"; };
  drive({[&](QDialog& d) {
           name(d)->setFocus();
           name(d)->setText("新账.mdb");
           QTest::keyClick(name(d), Qt::Key_Backtab);
           seen << focusIs(d) + ":" + name(d)->text();
           QTest::keyClick(files(d), Qt::Key_Tab);
           seen << focusIs(d) + ":" + name(d)->text();
           QTest::keyClick(name(d), Qt::Key_Backtab);
           seen << focusIs(d) + ":" + name(d)->text();
           QTest::keyClick(files(d), Qt::Key_Down);
           seen << name(d)->text();
           clickRow(d, "c.mdb");
           seen << name(d)->text();
           d.findChild<QPushButton*>("cancel")->click();
         }},
        [&] { ui::QtPrompts().saveFileName("", "文本文件(*.mdb)", dir.path()); });
  EXPECT_EQ(seen, QStringList({"files:新账.mdb", "name:新账.mdb", "files:新账.mdb", "b.mdb", "c.mdb"}));
}

// "~" typed means the home folder, alone ("~": the dialog shows it) and before a path ("~/账本/x.mdb").
TEST(FileChooser, ATildeMeansTheHomeFolder) {
  QTemporaryDir home, elsewhere;
  ASSERT_TRUE(QDir(home.path()).mkdir("账本"));
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  ui::ScriptedPrompts script;
  QStringList seen;
  QString chosen;
  drive({[&](QDialog& d) { typeName(d, "~"); },
         [&](QDialog& d) {
           seen << d.findChild<QLineEdit*>("folder")->text() + "|" + rows(d).join(',');
           typeName(d, "~/账本/x.mdb");
         }},
        [&] { chosen = ui::QtPrompts().saveFileName("", "文本文件(*.mdb)", elsewhere.path()); });
  qputenv("HOME", oldHome);
  EXPECT_EQ(seen, QStringList{QDir::toNativeSeparators(home.path()) + "|账本"});
  EXPECT_EQ(chosen, home.path() + "/账本/x.mdb");
  EXPECT_EQ(script.messages(), std::vector<QString>{});
}

// 新建文件夹 asks for the name (a free one proposed), makes the folder, writes it into its parent
// on the disk (a backup then goes into it) and shows it; a name that is taken, or that the system
// refuses, is told with the reason, and nothing is made.
TEST(FileChooser, MakesANewFolderAndTellsWhyNot) {
  QTemporaryDir dir;
  std::mutex lock;
  QStringList steps;
  platform::setStepHookForTesting([&](const QString& step) {
    const std::lock_guard<std::mutex> hold(lock);
    if (step.contains("folder")) steps << step;
  });
  ASSERT_TRUE(QDir(dir.path()).mkdir("新建文件夹"));
  makeFile(dir.filePath("a.mdb"));
  ui::ScriptedPrompts script;
  QStringList proposed;
  auto newFolder = [](QDialog& d) { d.findChild<QPushButton*>("newFolder")->click(); };
  auto answer = [&](const QString& text) {
    return [&, text](QDialog& ask) {
      ASSERT_EQ(ask.objectName(), "newFolderName");
      auto* input = static_cast<QInputDialog*>(&ask);
      proposed << input->textValue();
      input->setTextValue(text);
      input->accept();
    };
  };
  const QString tooLong(300, QChar('x'));
  QString shown;
  drive({newFolder, answer("a.mdb"), newFolder, answer(tooLong), newFolder, answer("二〇二六年 备份"),
         [&](QDialog& d) {
           shown = d.findChild<QLineEdit*>("folder")->text();
           d.findChild<QPushButton*>("cancel")->click();
         }},
        [&] { ui::QtPrompts().saveFileName("", "文本文件(*.mdb)", dir.path()); });
  EXPECT_EQ(proposed, QStringList({"新建文件夹 (2)", "新建文件夹 (2)", "新建文件夹 (2)"}));
  EXPECT_EQ(script.messages(),
            std::vector<QString>({"无法新建文件夹 " + QDir::toNativeSeparators(dir.filePath("a.mdb")) +
                                      "：已经有一个同名的文件或文件夹。",
                                  "无法新建文件夹 " + QDir::toNativeSeparators(dir.filePath(tooLong)) + "：文件名太长。"}));
  EXPECT_TRUE(QFileInfo(dir.filePath("二〇二六年 备份")).isDir());
  EXPECT_EQ(shown, QDir::toNativeSeparators(dir.filePath("二〇二六年 备份")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"a.mdb", "二〇二六年 备份", "新建文件夹"}));
  platform::setStepHookForTesting({});
  const std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(steps, QStringList({"make folder " + dir.filePath("二〇二六年 备份"), "sync folder " + dir.path()}));
}

// The list shows each file's size and date, and sorts by the column whose head is clicked (again:
// the other way); folders stay on top either way.
TEST(FileChooser, ShowsSizesAndDatesAndSortsByTheColumnClicked) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("旧账"));
  const QDateTime day(QDate(2024, 3, 5), QTime(9, 30));
  makeFile(dir.filePath("a.mdb"), 3000, day);
  makeFile(dir.filePath("b.mdb"), 10, day.addYears(2));
  makeFile(dir.filePath("c.mdb"), 2 * 1024 * 1024 + 100, day.addYears(-4));
  QStringList seen;
  auto clickHead = [](QDialog& d, int column) {
    QHeaderView* head = files(d)->header();
    QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                      QPoint(head->sectionViewportPosition(column) + 10, head->height() / 2));
  };
  drive({[&](QDialog& d) {
    seen << rows(d).join(',') << rows(d, 1).join(',') << rows(d, 2).mid(1).join(',');
    for (int column : {1, 1, 2, 2, 0}) {
      clickHead(d, column);
      seen << rows(d).join(',');
    }
    d.findChild<QPushButton*>("cancel")->click();
  }},
        [&] { ui::QtPrompts().openFileName("", "文本文件(*.mdb)", dir.path()); });
  EXPECT_EQ(seen, QStringList({"旧账,a.mdb,b.mdb,c.mdb", ",3 KB,1 KB,2.0 MB",
                               "2024-03-05 09:30,2026-03-05 09:30,2020-03-05 09:30",
                               "旧账,b.mdb,a.mdb,c.mdb", "旧账,c.mdb,a.mdb,b.mdb",  // size up, down
                               "旧账,c.mdb,a.mdb,b.mdb", "旧账,b.mdb,a.mdb,c.mdb",  // date up, down
                               "旧账,a.mdb,b.mdb,c.mdb"}));
}

// The removable disks among the system's mounts: folders mounted directly under one of the roots,
// with the table's escapes undone; nothing deeper, nothing elsewhere, no root itself, each once.
TEST(FileChooser, FindsTheDisksMountedUnderTheDesktopsFolders) {
  const QByteArray table =
      "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/clerk/KINGSTON rw,nosuid - vfat /dev/sdb1 rw\n"
      "41 22 8:33 / /run/media/clerk/备份\\040盘 rw - exfat /dev/sdc1 rw\n"
      "42 22 8:49 / /mnt/card rw - vfat /dev/sdd1 rw\n"
      "43 40 0:50 / /media/clerk/KINGSTON/inner rw - tmpfs tmpfs rw\n"
      "44 22 0:51 / /media/clerk rw - tmpfs tmpfs rw\n"
      "45 22 0:52 / /home/clerk/mnt rw - tmpfs tmpfs rw\n"
      "46 22 8:50 / /run/media/other/STICK rw - vfat /dev/sde1 rw\n"
      "47 22 8:17 / /media/clerk/KINGSTON rw - vfat /dev/sdb1 rw\n"
      "48 22 8:65 / /media/USB rw - vfat /dev/sdf1 rw\n";
  EXPECT_EQ(ui::mountedUnder(table, {"/media", "/media/clerk", "/run/media/clerk", "/mnt"}),
            QStringList({"/media/clerk/KINGSTON", "/run/media/clerk/备份 盘", "/mnt/card", "/media/USB"}));
}

// A disk mounted while the dialog is open comes among its places, and goes when it is taken away.
TEST(FileChooser, ADiskMountedWhileTheDialogIsOpenComesAndGoesAmongThePlaces) {
  QTemporaryDir root, start;
  const QString stick = root.filePath("STICK");
  ASSERT_TRUE(QDir().mkdir(stick));
  ui::setRemovableDiskRootsForTesting({root.path()});
  auto shownPlaces = [](QDialog& d) {
    QStringList names;
    const QListWidget* list = d.findChild<QListWidget*>("places");
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names.join(',');
  };
  QStringList seen;
  QString refused;
  drive({[&](QDialog& d) {
    seen << shownPlaces(d);
    QProcess mount;
    mount.start("mount", {"-t", "tmpfs", "none", stick});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
      refused = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    } else {
      (void)QTest::qWaitFor([&] { return shownPlaces(d).contains("STICK"); }, 10000);
      seen << shownPlaces(d);
      QProcess::execute("umount", {stick});
      (void)QTest::qWaitFor([&] { return !shownPlaces(d).contains("STICK"); }, 10000);
      seen << shownPlaces(d);
    }
    d.findChild<QPushButton*>("cancel")->click();
  }},
        [&] { ui::QtPrompts().openFileName("", "文本文件(*.mdb)", start.path()); });
  ui::setRemovableDiskRootsForTesting({});
  if (!refused.isNull()) GTEST_SKIP() << "no tmpfs may be mounted here: " << refused.toStdString();
  EXPECT_EQ(seen, QStringList({"主文件夹", "主文件夹,STICK", "主文件夹"}));
}

}  // namespace
