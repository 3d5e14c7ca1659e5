// A backup of a shop's database (and the notes' file beside it) to a FAT32 USB stick, as the
// backup form makes it (the consistent copy taken on the local disk, stamped, streamed to the
// stick, written through and read back from the stick itself, then renamed into place under its
// journal, the older pair renamed aside meanwhile), beside its floor in the same run: `cp` of the
// same two files into the same folder of the stick, `sync`, and the two read back with the cache
// of them let go of. Both to an empty stick and over the previous backup (the shop's everyday
// case: the floor's `cp` then writes over the previous copies), at 30 MB and at 100 MB. The stick
// is a disk image mounted through FUSE (fusefat), as the tests mount theirs: that takes the
// administrator, /dev/fuse, mkfs.vfat and fusefat; without them the benchmark says so and ends
// without a figure.
//
// Rounds alternate the two; the medians and their ratio are printed (goal: at most 1.3).
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/files.h"
#include "data/tables.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/dbfile.h"
#include "fuse_stick.h"

namespace {

using bench::run;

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

// Reads `path` back from its disk, what the system holds of it in memory let go of first.
bool readBack(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  std::vector<char> buffer(1 << 20);
  ssize_t n;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
  }
  ::close(fd);
  return n == 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (const QString why = bench::whyNoStick(); !why.isEmpty()) {
    std::printf("backup_stick_bench: skipped, no FAT32 stick here: %s\n", why.toUtf8().constData());
    return 0;
  }
  QTemporaryDir dir;
  const QString appFolder = dir.filePath("app"), stick = dir.filePath("stick"), image = dir.filePath("stick.img");
  QDir().mkpath(appFolder);
  QDir().mkpath(stick);
  platform::setAppFolder(appFolder);
  bench::Fat32Stick mount(image, stick, "600M");
  if (!mount.why().isEmpty()) {
    std::printf("backup_stick_bench: skipped, %s\n", mount.why().toUtf8().constData());
    return 0;
  }

  const QString live = platform::appFile(data::kMainDb), preprint = platform::appFile(data::kPreprintDb);
  const QString journal = platform::appFile(data::kBackupJournal);
  const QString backup = stick + "/b.mdb", beside = stick + "/b.wvfesjk.mdb";
  int failed = 0;
  auto ours = [&] {
    try {
      (void)db::dbfile::copy({{live, backup}, {preprint, beside}}, journal, {}, db::dbfile::newPairStamp());
      db::dbfile::forget(journal);
    } catch (const db::dbfile::Error& e) {
      std::printf("the backup failed: %s\n", e.text().toUtf8().constData());
      ++failed;
    }
  };
  auto floor = [&] {
    if (!run("sh", {"-c", "cp \"$1\" \"$3\" && cp \"$2\" \"$4\" && sync", "cp", live, preprint, backup, beside}) ||
        !readBack(backup) || !readBack(beside))
      ++failed;
  };
  constexpr int kRounds = 3;
  for (int megabytes : {30, 100}) {
    makeShopData(megabytes);
    std::printf("the shop's data: %.1f MB (and %.1f MB beside it)\n", double(QFileInfo(live).size()) / (1 << 20),
                double(QFileInfo(preprint).size()) / (1 << 20));
    for (bool over : {false, true}) {
      std::vector<double> ourTimes, floorTimes;
      for (int round = 0; round < kRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
          // The stick as the case has it: empty, or holding the previous backup (made as each
          // makes it, untimed).
          empty(stick);
          if (over) which == 0 ? ours() : floor();
          run("sync", {});
          QElapsedTimer t;
          t.start();
          which == 0 ? ours() : floor();
          (which == 0 ? ourTimes : floorTimes).push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("%d MB %s, round %d: backup %.0f ms, cp, sync and read back %.0f ms\n", megabytes,
                    over ? "over the previous backup" : "to an empty stick", round + 1, ourTimes.back(),
                    floorTimes.back());
      }
      std::printf("backup_to_fat32_stick_%dmb_%s ours_ms %.0f floor_ms %.0f ratio %.2f (goal <= 1.3)%s\n",
                  megabytes, over ? "over_previous" : "empty", median(ourTimes), median(floorTimes),
                  median(ourTimes) / median(floorTimes), failed ? " FAILED" : "");
    }
  }
  empty(stick);
  return failed ? 1 : 0;
}
