#pragma once
// A FAT32 USB stick for the benchmarks: a disk image mounted through FUSE (fusefat), as the tests
// mount theirs. That takes the administrator, /dev/fuse, mkfs.vfat and fusefat; whyNoStick() says
// what is missing. Its driver is a process of the benchmark's own, so a stick that stops answering
// is a SIGSTOP of it.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

namespace bench {

inline bool run(const QString& program, const QStringList& arguments, int waitMs = 120000) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  return p.waitForFinished(waitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Why the stick cannot be had here ("" when it can).
inline QString whyNoStick() {
  QStringList why;
  if (::geteuid() != 0) why << "mounting through FUSE takes the administrator here";
  if (!QFileInfo::exists("/dev/fuse")) why << "/dev/fuse is missing";
  for (const char* tool : {"mkfs.vfat", "fusefat", "fusermount"})
    if (QStandardPaths::findExecutable(tool).isEmpty() &&
        QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"}).isEmpty())
      why << QString::fromLatin1(tool) + " is not installed";
  return why.join("; ");
}

inline bool mounted(const QString& folder) {
  QFile mounts("/proc/self/mounts");
  return mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(" " + QFile::encodeName(folder) + " fuse");
}

// A FAT32 stick of `size` ("400M") made in `image` and mounted on `folder` while it lives.
class Fat32Stick {
 public:
  Fat32Stick(const QString& image, const QString& folder, const QString& size) : folder_(folder) {
    if (!run("truncate", {"-s", size, image}) || !run("mkfs.vfat", {"-F", "32", image})) {
      why_ = "the stick's image could not be made";
      return;
    }
    driver_.setProcessChannelMode(QProcess::MergedChannels);
    driver_.setStandardOutputFile(QProcess::nullDevice());
    driver_.start("fusefat", {"-f", "-o", "rw+", image, folder});
    for (int waited = 0; waited < 100 && !mounted(folder); ++waited) QThread::msleep(50);
    if (!mounted(folder)) why_ = "the stick could not be mounted (fusefat)";
  }
  ~Fat32Stick() {
    go();
    run("fusermount", {"-u", folder_});
    driver_.waitForFinished(10000);
  }
  Fat32Stick(const Fat32Stick&) = delete;
  Fat32Stick& operator=(const Fat32Stick&) = delete;

  // Why the stick is not there; "" once it is mounted.
  QString why() const { return why_; }
  // The stick stops answering (its driver stopped), and answers again.
  void stop() { ::kill(pid_t(driver_.processId()), SIGSTOP); }
  void go() {
    if (driver_.processId() > 0) ::kill(pid_t(driver_.processId()), SIGCONT);
  }

 private:
  QString folder_, why_;
  QProcess driver_;
};

}  // namespace bench
