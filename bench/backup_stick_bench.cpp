// A backup of a 100 MB shop's database (and the notes' file beside it) to a FAT32 USB stick,
// as the backup form makes it (the consistent copy taken on the local disk, stamped, streamed to
// the stick, written through and read back from the stick itself, then renamed into place under
// its journal), beside its floor: `cp` of the same two files into the same stick and `sync`, in
// the same run. The stick is a disk image mounted through FUSE (fusefat), as the tests mount
// theirs: that takes the administrator, /dev/fuse, mkfs.vfat and fusefat; without them the
// benchmark says so and ends without a figure.
//
// Rounds alternate the two, each onto an emptied stick; the medians and their ratio are printed
// (goal: at most 1.5).
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/files.h"
#include "data/tables.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/dbfile.h"

namespace {

bool run(const QString& program, const QStringList& arguments, int waitMs = 120000) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  return p.waitForFinished(waitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Why the stick cannot be had here ("" when it can).
QString whyNoStick() {
  QStringList why;
  if (::geteuid() != 0) why << "mounting through FUSE takes the administrator here";
  if (!QFileInfo::exists("/dev/fuse")) why << "/dev/fuse is missing";
  for (const char* tool : {"mkfs.vfat", "fusefat", "fusermount"})
    if (QStandardPaths::findExecutable(tool).isEmpty() &&
        QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"}).isEmpty())
      why << QString::fromLatin1(tool) + " is not installed";
  return why.join("; ");
}

bool mounted(const QString& folder) {
  QFile mounts("/proc/self/mounts");
  return mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(" " + QFile::encodeName(folder) + " fuse");
}

// The shop's data of at least `megabytes` MB: stock-out lines added to a new database of the
// program, all of it in the files themselves (which `cp` copies), none in their logs.
void makeShopData(int megabytes) {
  auto notes = db::Database::open(data::kPreprintDb);
  notes->exec("insert into shdmx(shdhm, khmc) values('1', '客户')");
  notes->scalar("PRAGMA wal_checkpoint(TRUNCATE)");
  auto d = db::Database::open(data::kMainDb);
  const QString path = platform::appFile(data::kMainDb);
  while (QFileInfo(path).size() < qint64(megabytes) << 20) {
    d->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
            "insert into ckb(shdxtbh, shdhm, khmc, hh, pm, sl, rq) "
            "select i, i, '客户' || (i % 997), 'A' || (i % 5000), hex(randomblob(40)), i % 50, "
            "'2026-' || (1 + i % 12) || '-' || (1 + i % 28) from n");
    d->scalar("PRAGMA wal_checkpoint(TRUNCATE)");
  }
}

void empty(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(name));
  run("sync", {});
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (const QString why = whyNoStick(); !why.isEmpty()) {
    std::printf("backup_stick_bench: skipped, no FAT32 stick here: %s\n", why.toUtf8().constData());
    return 0;
  }
  QTemporaryDir dir;
  const QString appFolder = dir.filePath("app"), stick = dir.filePath("stick"), image = dir.filePath("stick.img");
  QDir().mkpath(appFolder);
  QDir().mkpath(stick);
  platform::setAppFolder(appFolder);
  makeShopData(100);
  const QString live = platform::appFile(data::kMainDb), preprint = platform::appFile(data::kPreprintDb);
  std::printf("the shop's data: %.1f MB (and %.1f MB beside it)\n", double(QFileInfo(live).size()) / (1 << 20),
              double(QFileInfo(preprint).size()) / (1 << 20));

  if (!run("truncate", {"-s", "400M", image}) || !run("mkfs.vfat", {"-F", "32", image})) {
    std::printf("backup_stick_bench: skipped, the stick's image could not be made\n");
    return 0;
  }
  QProcess driver;
  driver.setProcessChannelMode(QProcess::MergedChannels);
  driver.setStandardOutputFile(QProcess::nullDevice());
  driver.start("fusefat", {"-f", "-o", "rw+", image, stick});
  for (int waited = 0; waited < 100 && !mounted(stick); ++waited) QThread::msleep(50);
  if (!mounted(stick)) {
    std::printf("backup_stick_bench: skipped, the stick could not be mounted (fusefat)\n");
    return 0;
  }

  const QString journal = platform::appFile(data::kBackupJournal);
  std::vector<double> ours, floor;
  constexpr int kRounds = 3;
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    empty(stick);
    QElapsedTimer t;
    t.start();
    try {
      (void)db::dbfile::copy({{live, stick + "/b.mdb"}, {preprint, stick + "/b.wvfesjk.mdb"}}, journal, {},
                       db::dbfile::newPairStamp());
      db::dbfile::forget(journal);
    } catch (const db::dbfile::Error& e) {
      std::printf("the backup failed: %s\n", e.text().toUtf8().constData());
      ++failed;
    }
    ours.push_back(double(t.nsecsElapsed()) / 1e6);
    empty(stick);
    t.start();
    if (!run("sh", {"-c", "cp \"$1\" \"$2\" \"$3\" && sync", "cp", live, preprint, stick + "/"})) ++failed;
    floor.push_back(double(t.nsecsElapsed()) / 1e6);
    std::printf("round %d: backup %.0f ms, cp and sync %.0f ms\n", round + 1, ours.back(), floor.back());
  }
  empty(stick);
  run("fusermount", {"-u", stick});
  driver.waitForFinished(10000);
  const double ratio = median(ours) / median(floor);
  std::printf("backup_to_fat32_stick ours_ms %.0f floor_ms %.0f ratio %.2f (goal <= 1.5)%s\n", median(ours),
              median(floor), ratio, failed ? " FAILED" : "");
  return failed ? 1 : 0;
}
