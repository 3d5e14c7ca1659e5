#pragma once
// A USB stick of the test's own for the tests of backups and of the program's start.
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

#include "support/test_support.h"

namespace testing_support {

// A FAT32 or exFAT disk of the test's own: a disk image mounted through FUSE, as root, in the
// place of a folder (the test's USB stick). Its driver runs as a process of the test's own, which
// can be stopped (a disk that hangs) and started again, slowed to a speed the test sets (a slow
// stick; support/slow_stick.cpp loaded into it), and made to hold the requests it takes
// (support/held_requests.cpp).
class FuseDisk {
 public:
  enum class Kind { Fat32, ExFat };
  // `size` of the image, and for FAT32 the sectors of 512 bytes in a cluster.
  FuseDisk(Kind kind, QString image, QString folder, QString size = {}, int clusterSectors = 1)
      : kind_(kind), image_(std::move(image)), folder_(std::move(folder)),
        size_(size.isEmpty() ? (kind == Kind::Fat32 ? "40M" : "8M") : std::move(size)),
        clusterSectors_(clusterSectors) {}
  ~FuseDisk() { unmount(); }
  static const char* name(Kind kind) { return kind == Kind::Fat32 ? "FAT32" : "exFAT"; }
  // Makes the image and mounts it: "" when mounted, otherwise why the disk cannot be had here.
  QString make() {
    QStringList why;
    if (::geteuid() != 0) why << "mounting through FUSE takes the administrator here";
    if (!QFileInfo::exists("/dev/fuse")) why << "/dev/fuse is missing";
    const QStringList tools = kind_ == Kind::Fat32 ? QStringList{"mkfs.vfat", "fusefat", "fusermount"}
                                                   : QStringList{"mkfs.exfat", "mount.exfat-fuse", "losetup"};
    for (const QString& tool : tools)
      if (QStandardPaths::findExecutable(tool).isEmpty() &&
          QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"}).isEmpty())
        why << tool + " is not installed";
    if (!why.isEmpty()) return why.join("; ");
    if (!run("truncate", {"-s", size_, image_})) return "the image could not be made";
    if (kind_ == Kind::Fat32 ? !run("mkfs.vfat", {"-F", "32", "-s", QString::number(clusterSectors_), "-S", "512", image_})
                             : !run("mkfs.exfat", {image_}))
      return "the file system could not be made on the image";
    return mount();
  }
  QString mount(bool readOnly = false) {
    QString program;
    QStringList arguments;
    if (kind_ == Kind::Fat32) {
      program = "fusefat";
      arguments = {"-f", "-o", readOnly ? "ro" : "rw+", image_, folder_};
    } else {
      // The driver takes a block device only: the image goes on a loop device first.
      if (loop_.isEmpty()) {
        QProcess losetup;
        losetup.start("losetup", {"-f", "--show", image_});
        if (!losetup.waitForFinished(10000) || losetup.exitCode() != 0)
          return "the mount is refused: no loop device for the image (" +
                 QString::fromLocal8Bit(losetup.readAllStandardError()).trimmed() + ")";
        loop_ = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
      }
      program = "mount.exfat-fuse";
      arguments = {"-d", "-o", readOnly ? "ro" : "rw", loop_, folder_};
    }
    driver_ = std::make_unique<QProcess>();
    // At full speed until the test sets one.
    if (!QFileInfo::exists(speedFile())) setSpeed(0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString preload = LEDGER_SLOW_STICK;
    if (holdable_) {
      preload += ' ' + QString(LEDGER_HELD_REQUESTS);
      environment.insert("LEDGER_HELD_REQUESTS_FLAG", heldFlag());
    }
    environment.insert("LD_PRELOAD", preload);
    environment.insert("LEDGER_STICK_SPEED", speedFile());
    if (!QFileInfo::exists(servedFile())) {
      QFile count(servedFile());
      if (!count.open(QIODevice::WriteOnly) || count.write(QByteArray(sizeof(qint64), '\0')) != sizeof(qint64))
        return "the count of the bytes the stick serves cannot be made";
    }
    environment.insert("LEDGER_STICK_SERVED", servedFile());
    driver_->setProcessEnvironment(environment);
    driver_->setProcessChannelMode(QProcess::MergedChannels);
    driver_->setStandardOutputFile(QProcess::nullDevice());
    driver_->start(program, arguments);
    for (int waited = 0; waited < 100; ++waited) {
      if (mounted()) return {};
      if (driver_->state() == QProcess::NotRunning) break;
      QThread::msleep(50);
    }
    driver_.reset();
    return "the mount is refused (" + program + " " + arguments.join(' ') + ")";
  }
  bool mounted() const {
    QFile mounts("/proc/self/mounts");
    if (!mounts.open(QIODevice::ReadOnly)) return false;
    return mounts.readAll().contains(" " + QFile::encodeName(folder_) + " fuse");
  }
  // Unmounts it (a driver stopped is started again first), its loop device let go of.
  void unmount() {
    if (driver_) {
      go();
      letGo();
      if (mounted()) run("fusermount", {"-u", folder_}) || run("umount", {folder_});
      driver_->waitForFinished(10000);
      driver_.reset();
    }
    if (!loop_.isEmpty() && !mounted()) {
      run("losetup", {"-d", loop_});
      loop_.clear();
    }
  }
  // The disk pulled out: its driver killed at once, and what is left of its mount taken away
  // (lazily, as files on it may still be open), its folder then an empty folder.
  void pull() {
    if (!driver_) return;
    ::kill(pid_t(driver_->processId()), SIGKILL);
    driver_->waitForFinished(10000);
    driver_.reset();
    run("fusermount", {"-u", "-z", folder_}) || run("umount", {"-l", folder_});
  }
  Kind kind() const { return kind_; }
  // The block device the driver works over ("" for one over an image file), and what has been
  // read from it so far, in bytes.
  QString device() const { return loop_; }
  qint64 bytesReadFromDevice() const {
    QFile stat("/sys/block/" + QFileInfo(loop_).fileName() + "/stat");
    if (loop_.isEmpty() || !stat.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() > 2 ? fields[2].toLongLong() * 512 : -1;  // sectors read
  }
  // The bytes of its files the stick has served since it was made (the answers to the system's
  // reads, whoever asked: a read the system answers from its memory of a file is not among them);
  // -1 where the count cannot be read.
  qint64 bytesServed() const {
    QFile count(servedFile());
    qint64 bytes = -1;
    if (!count.open(QIODevice::ReadOnly) || count.read(reinterpret_cast<char*>(&bytes), sizeof bytes) != sizeof bytes)
      return -1;
    return bytes;
  }
  // The disk hangs: its driver stops answering (and answers again). Returns once every thread of
  // the driver has stopped: whatever is asked of the disk afterwards waits.
  void stop() {
    if (driver_ && !testing_support::stopProcess(pid_t(driver_->processId())))
      ADD_FAILURE() << "the disk's driver did not stop";
  }
  void go() {
    if (driver_) ::kill(pid_t(driver_->processId()), SIGCONT);
  }
  // Before it is mounted: its driver may be held (below).
  void makeHoldable() { holdable_ = true; }
  // The disk's controller hangs: every request its driver takes from now on stays unanswered
  // (the one under way when it hangs included, unlike stop()), until let go of.
  void hold() {
    QFile flag(heldFlag());
    if (!flag.open(QIODevice::WriteOnly)) ADD_FAILURE() << "the disk's requests cannot be held";
  }
  void letGo() { QFile::remove(heldFlag()); }
  // The stick's speed from now on: at most `bytesPerSecond` pass between the driver and the
  // system, whatever is read or written (0: as fast as the driver goes).
  void setSpeed(qint64 bytesPerSecond) {
    QFile control(speedFile());
    if (!control.open(QIODevice::ReadWrite) ||
        control.write(reinterpret_cast<const char*>(&bytesPerSecond), sizeof bytesPerSecond) != sizeof bytesPerSecond)
      ADD_FAILURE() << "the stick's speed could not be set";
  }

 private:
  QString heldFlag() const { return image_ + ".held"; }
  // Where the driver reads its speed (support/slow_stick.cpp), beside the image.
  QString speedFile() const { return image_ + ".speed"; }
  // Where it counts the bytes it serves (support/slow_stick.cpp), beside the image.
  QString servedFile() const { return image_ + ".served"; }
  static bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  Kind kind_;
  QString image_, folder_, size_;
  int clusterSectors_;
  QString loop_;
  std::unique_ptr<QProcess> driver_;
  bool holdable_ = false;
};

}  // namespace testing_support
