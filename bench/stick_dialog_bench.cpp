// The file dialog (ui::chooseFile) on a USB stick that stops answering: the window thread's
// longest pause (a timer on it firing every 20 ms) while the dialog opens on the stick, is given a
// name on it and is cancelled once the stick is told as not answering; beside its floor, the
// window thread's longest pause while the same dialog opens on the same stick answering and takes
// the same name. The test (tests/app/app_backup_test) checks only that the window never stands
// still as long as the dialog's wait for the stick; this is how still it stands (goal: at most
// 500 ms, the floor's own a few tens).
//
// Rounds alternate the two; the medians and their ratio are printed. The stick is a FAT32 disk
// image mounted through FUSE (fuse_stick.h); without the administrator, /dev/fuse, mkfs.vfat or
// fusefat it says why and gives no figure. Runs on any Qt platform, e.g.
//   QT_QPA_PLATFORM=offscreen build/bench/stick_dialog_bench
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "fuse_stick.h"
#include "platform/ui/filechooser.h"
#include "platform/ui/prompts.h"
#include "support/pause_watch.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The window thread's longest pause, in ms, while the dialog opens on `stick` and is given `name`
// (then cancelled, should it stay).
double longestPause(const QString& stick, const QString& name) {
  testing_support::PauseWatch pauses;
  int steps = 0;
  QTimer drive;
  QObject::connect(&drive, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || d->objectName() != "fileChooser") return;
    if (!d->findChild<QLabel*>("status")->text().isEmpty()) return;  // a look under way
    if (steps++ == 0) {
      d->findChild<QLineEdit*>("name")->setText(name);
      d->findChild<QPushButton*>("ok")->click();
    } else {
      d->findChild<QPushButton*>("cancel")->click();
    }
  });
  drive.start(20);
  pauses.restart();
  ui::QtPrompts real;
  real.saveFileName("", "文本文件(*.mdb);;ALL File(*)", stick);
  pauses.stop();
  return double(pauses.longest());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::setUpLook();
  if (const QString why = bench::whyNoStick(); !why.isEmpty()) {
    std::printf("stick_dialog_bench: skipped, no FAT32 stick here: %s\n", why.toUtf8().constData());
    return 0;
  }
  QTemporaryDir dir;
  const QString stick = dir.filePath("stick");
  QDir().mkpath(stick);
  bench::FuseStick mount(bench::StickKind::Fat32, dir.filePath("stick.img"), stick, "64M");
  if (!mount.why().isEmpty()) {
    std::printf("stick_dialog_bench: skipped, %s\n", mount.why().toUtf8().constData());
    return 0;
  }
  ui::ScriptedPrompts told;  // the dialog's messages (the stick not answering) taken at once
  ui::setPrompts(&told);
  ui::setChooserWaitMsForTesting(1000);
  std::vector<double> stopped, answering;
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    answering.push_back(longestPause(stick, stick + "/b.mdb"));
    mount.stop();
    stopped.push_back(longestPause(stick, stick + "/b.mdb"));
    mount.go();
    QThread::msleep(200);  // the looks left behind on the stick end
    std::printf("round %d: the window's longest pause %.0f ms on the stopped stick, %.0f ms on the stick answering\n",
                round + 1, stopped.back(), answering.back());
  }
  ui::setChooserWaitMsForTesting(0);
  ui::setPrompts(nullptr);
  std::printf("stick_dialog_longest_pause stopped_ms %.0f floor_ms %.0f ratio %.2f (goal: stopped <= 500 ms)\n",
              median(stopped), median(answering), median(stopped) / std::max(median(answering), 1.0));
  return 0;
}
