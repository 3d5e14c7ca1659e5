#pragma once
// A USB stick for the benchmarks, mounted through FUSE as the tests mount theirs: FAT32 (a disk
// image through fusefat, of the clusters asked for: 4 KiB as real sticks have) or exFAT (the image on a loop
// device, through exfat-fuse). That takes the administrator, /dev/fuse and the kind's tools;
// whyNoStick() says what is missing. Its driver is a process of the benchmark's own, so a stick
// that stops answering is a SIGSTOP of it.
#include <fcntl.h>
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

enum class StickKind { Fat32, ExFat };

inline const char* kindName(StickKind kind) { return kind == StickKind::Fat32 ? "fat32" : "exfat"; }

// Why a stick of `kind` cannot be had here ("" when it can).
inline QString whyNoStick(StickKind kind = StickKind::Fat32) {
  QStringList why;
  if (::geteuid() != 0) why << "mounting through FUSE takes the administrator here";
  if (!QFileInfo::exists("/dev/fuse")) why << "/dev/fuse is missing";
  const QStringList tools = kind == StickKind::Fat32 ? QStringList{"mkfs.vfat", "fusefat", "fusermount"}
                                                     : QStringList{"mkfs.exfat", "mount.exfat-fuse", "losetup", "fusermount"};
  for (const QString& tool : tools)
    if (QStandardPaths::findExecutable(tool).isEmpty() &&
        QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"}).isEmpty())
      why << tool + " is not installed";
  return why.join("; ");
}

inline bool mounted(const QString& folder) {
  QFile mounts("/proc/self/mounts");
  return mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(" " + QFile::encodeName(folder) + " fuse");
}

// A stick of `kind` and `size` ("400M") made in `image` and mounted on `folder` while it lives;
// FAT32 with clusters of `clusterSectors` sectors of 512 bytes (0: mkfs.vfat's choice for the size).
class FuseStick {
 public:
  FuseStick(StickKind kind, const QString& image, const QString& folder, const QString& size, int clusterSectors = 0)
      : folder_(folder) {
    const bool fat = kind == StickKind::Fat32;
    QStringList format = {"-F", "32", image};
    if (clusterSectors > 0) format = QStringList{"-s", QString::number(clusterSectors), "-S", "512"} + format;
    if (!run("truncate", {"-s", size, image}) || !(fat ? run("mkfs.vfat", format) : run("mkfs.exfat", {image}))) {
      why_ = "the stick's image could not be made";
      return;
    }
    QString program = "fusefat";
    QStringList arguments = {"-f", "-o", "rw+", image, folder};
    if (!fat) {
      // The driver takes a block device only: the image goes on a loop device first.
      QProcess losetup;
      losetup.start("losetup", {"-f", "--show", image});
      if (!losetup.waitForFinished(10000) || losetup.exitCode() != 0) {
        why_ = "no loop device for the stick's image";
        return;
      }
      loop_ = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
      program = "mount.exfat-fuse";
      arguments = {"-d", "-o", "rw", loop_, folder};
    }
    driver_.setProcessChannelMode(QProcess::MergedChannels);
    driver_.setStandardOutputFile(QProcess::nullDevice());
    driver_.start(program, arguments);
    for (int waited = 0; waited < 100 && !mounted(folder); ++waited) QThread::msleep(50);
    if (!mounted(folder)) why_ = "the stick could not be mounted (" + program + ")";
  }
  ~FuseStick() {
    go();
    run("fusermount", {"-u", folder_});
    driver_.waitForFinished(10000);
    if (!loop_.isEmpty()) run("losetup", {"-d", loop_});
  }
  FuseStick(const FuseStick&) = delete;
  FuseStick& operator=(const FuseStick&) = delete;

  // Why the stick is not there; "" once it is mounted.
  QString why() const { return why_; }
  // The block device its driver works over ("" for one over the image itself).
  QString device() const { return loop_; }
  // What the system holds in memory of the device let go of, so that what is read next comes
  // from the stick's image (as the program's own read-back does).
  void letGoOfDevice() const {
    if (loop_.isEmpty()) return;
    const int fd = ::open(QFile::encodeName(loop_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  // The stick stops answering (its driver stopped), and answers again.
  void stop() { ::kill(pid_t(driver_.processId()), SIGSTOP); }
  void go() {
    if (driver_.processId() > 0) ::kill(pid_t(driver_.processId()), SIGCONT);
  }

 private:
  QString folder_, why_, loop_;
  QProcess driver_;
};

}  // namespace bench
