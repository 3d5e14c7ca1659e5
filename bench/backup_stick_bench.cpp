// A backup of a shop's database (and the notes' file beside it) to a USB stick, as the backup
// form makes it (each file streamed to the stick straight from itself while a read keeps it still,
// stamped as it goes, written through and read back from the stick itself, then renamed into place
// under its journal, the older pair renamed aside meanwhile), beside its floor in the same run: `cp` of the
// same two files into the same folder of the stick, `sync`, and the two read back with the cache
// of them let go of (and the cache of the stick's device, as the program's own read-back does). Both to an empty stick and over the previous backup (the shop's everyday
// case: the floor's `cp` then writes over the previous copies), at 30 MB and at 100 MB, on a
// FAT32 stick of 4 KiB clusters (fusefat) and on an exFAT one (exfat-fuse over a loop device),
// mounted as the tests mount theirs (fuse_stick.h): that takes the administrator, /dev/fuse and
// each kind's tools; without them the benchmark says so and gives no figure for that kind.
//
// Rounds alternate the two; the medians and their ratio are printed (goal: at most 1.3).
// Options: `--rounds N` (3), `--mb 30,100`, `--kinds fat32,exfat`, and `--steps`, which prints
// when each step on disk of the last backup of each case began (ms from its start).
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
#include <memory>
#include <vector>

#include "data/files.h"
#include "data/tables.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/dbfile.h"
#include "platform/filesteps.h"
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
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const QStringList args = app.arguments();
  auto option = [&](const QString& name, const QString& otherwise) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : otherwise;
  };
  const int rounds = std::max(1, option("--rounds", "3").toInt());
  const bool steps = args.contains("--steps");
  std::vector<int> sizes;
  for (const QString& mb : option("--mb", "30,100").split(',')) sizes.push_back(mb.toInt());
  const QStringList kindsAsked = option("--kinds", "fat32,exfat").split(',');

  QTemporaryDir dir;
  const QString appFolder = dir.filePath("app");
  QDir().mkpath(appFolder);
  platform::setAppFolder(appFolder);
  struct Mounted {
    bench::StickKind kind;
    QString folder;
    std::unique_ptr<bench::FuseStick> stick;
  };
  std::vector<Mounted> sticks;
  for (bench::StickKind kind : {bench::StickKind::Fat32, bench::StickKind::ExFat}) {
    const QString name = bench::kindName(kind);
    if (!kindsAsked.contains(name)) continue;
    if (const QString why = bench::whyNoStick(kind); !why.isEmpty()) {
      std::printf("backup_stick_bench: no %s stick here: %s\n", qPrintable(name), why.toUtf8().constData());
      continue;
    }
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    auto stick = std::make_unique<bench::FuseStick>(kind, dir.filePath(name + ".img"), folder, "600M", 8);
    if (!stick->why().isEmpty()) {
      std::printf("backup_stick_bench: no %s stick: %s\n", qPrintable(name), stick->why().toUtf8().constData());
      continue;
    }
    sticks.push_back({kind, folder, std::move(stick)});
  }
  if (sticks.empty()) return 0;

  const QString live = platform::appFile(data::kMainDb), preprint = platform::appFile(data::kPreprintDb);
  const QString journal = platform::appFile(data::kBackupJournal);
  int failed = 0;
  QString floorSteps;
  // When each step on disk began, from the start of the backup being timed (`--steps`).
  QElapsedTimer stepClock;
  QStringList stepTimes;
  if (steps)
    platform::setStepHookForTesting([&](const QString& step) {
      if (stepClock.isValid())
        stepTimes << QString("  %1 ms %2").arg(stepClock.nsecsElapsed() / 1000000, 6).arg(step);
    });
  for (int megabytes : sizes) {
    makeShopData(megabytes);
    std::printf("the shop's data: %.1f MB (and %.1f MB beside it)\n", double(QFileInfo(live).size()) / (1 << 20),
                double(QFileInfo(preprint).size()) / (1 << 20));
    for (const Mounted& m : sticks) {
      const QString backup = m.folder + "/b.mdb", beside = m.folder + "/b.wvfesjk.mdb";
      auto ours = [&] {
        try {
          (void)db::dbfile::copy({{live, backup}, {preprint, beside}}, journal, {}, db::dbfile::newPairStamp());
          db::dbfile::forget(journal);
        } catch (const db::dbfile::Error& e) {
          std::printf("the backup failed: %s\n", e.text().toUtf8().constData());
          ++failed;
        }
      };
      // cp takes the place of a previous copy by removing it first: fusefat refuses to write into
      // a file it has just cut short ("wrote on an unlinked cluster"), so that a plain cp over it
      // fails at once.
      auto floor = [&] {
        QElapsedTimer t;
        t.start();
        const bool copied = run("cp", {"--remove-destination", live, backup}) &&
                            run("cp", {"--remove-destination", preprint, beside});
        const qint64 cpMs = t.elapsed();
        const bool synced = run("sync", {});
        const qint64 syncMs = t.elapsed();
        m.stick->letGoOfDevice();
        const bool read = readBack(backup) && readBack(beside);
        if (stepClock.isValid() || !copied || !synced || !read)
          floorSteps = QString("cp %1 ms, sync %2 ms, read back %3 ms%4")
                           .arg(cpMs)
                           .arg(syncMs - cpMs)
                           .arg(t.elapsed() - syncMs)
                           .arg(!copied ? ", cp FAILED" : !synced ? ", sync FAILED" : !read ? ", read back FAILED" : "");
        if (!copied || !synced || !read) {
          std::printf("the floor failed: %s\n", qPrintable(floorSteps));
          ++failed;
        }
      };
      for (bool over : {false, true}) {
        const char* which = over ? "over_previous" : "empty";
        std::vector<double> ourTimes, floorTimes;
        const int failedBefore = failed;
        for (int round = 0; round < rounds; ++round) {
          for (int turn = 0; turn < 2; ++turn) {
            // The stick as the case has it: empty, or holding the previous backup (made as each
            // makes it, untimed).
            empty(m.folder);
            if (over) turn == 0 ? ours() : floor();
            run("sync", {});
            stepTimes.clear();
            QElapsedTimer t;
            t.start();
            if (steps) stepClock.start();
            turn == 0 ? ours() : floor();
            stepClock.invalidate();
            (turn == 0 ? ourTimes : floorTimes).push_back(double(t.nsecsElapsed()) / 1e6);
            if (steps && round == rounds - 1)
              turn == 0 ? std::printf("steps of the last backup, %d MB %s %s:\n%s\n  %6.0f ms done\n", megabytes,
                                      bench::kindName(m.kind), which, qPrintable(stepTimes.join('\n')), ourTimes.back())
                        : std::printf("the last floor: %s\n", qPrintable(floorSteps));
          }
          std::printf("%d MB %s %s, round %d: backup %.0f ms, cp, sync and read back %.0f ms\n", megabytes,
                      bench::kindName(m.kind), which, round + 1, ourTimes.back(), floorTimes.back());
        }
        std::printf("backup_to_%s_stick_%dmb_%s ours_ms %.0f floor_ms %.0f ratio %.2f (goal <= 1.3)%s\n",
                    bench::kindName(m.kind), megabytes, which, median(ourTimes), median(floorTimes),
                    median(ourTimes) / median(floorTimes), failed > failedBefore ? " FAILED" : "");
      }
      empty(m.folder);
    }
  }
  platform::setStepHookForTesting({});
  return failed ? 1 : 0;
}
