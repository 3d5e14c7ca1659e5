// The journal of files that change together, on plain files (no database): a kill at every step
// of an install and of the resume that follows leaves both targets old or both new and says
// which at the next start; a journal that names files the program does not write there, or that
// cannot be read, is set aside and touches nothing; what the undo relies on is on the disk before
// the step that relies on it; an old file known by its sample is not taken for one written since;
// a start mark naming anything but its set's hidden copies is set aside and touches nothing.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <map>

#include "app/backupfiles.h"
#include "platform/db/start_mark.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"
#include "support/test_support.h"

using namespace testing_support;
using db::dbfile::Entry;
using db::dbfile::Resumed;

namespace {

// The two kinds of set, as the program names their files.
enum class Set { Restore, Backup };

const QString kMain = QStringLiteral("mqzosjk.mdb");
const QString kNotes = QStringLiteral("wvfesjk.mdb");

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Every file below `folder` (links as where they point, hidden files too) with its bytes.
std::map<QString, QByteArray> everyFile(const QString& folder) {
  std::map<QString, QByteArray> files;
  QDir dir(folder);
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (info.isSymLink()) {
      files[info.filePath()] = "link to " + info.symLinkTarget().toUtf8();
    } else if (info.isDir()) {
      files[info.filePath()] = "folder";
      for (const auto& [k, v] : everyFile(info.filePath())) files[k] = v;
    } else {
      files[info.filePath()] = bytesOf(info.filePath());
    }
  }
  return files;
}

// The new file's check: a new file must say "new".
db::dbfile::WhyNot mustBeNew(const QString& path, const QString&) {
  if (bytesOf(path).startsWith("new")) return std::nullopt;
  return QStringLiteral("not new");
}

class FileJournalTest : public AppFolderTest {
 protected:
  void TearDown() override {
    platform::setStepHookForTesting({});
    AppFolderTest::TearDown();
  }

  db::dbfile::Places places(Set set) const {
    return set == Set::Restore ? app::restorePlaces(folder()) : app::backupPlaces(folder());
  }
  QString journal() const { return file("sjbf.pending"); }

  // A set as a backup or a restore makes it, in an emptied folder: the targets hold "old ...", a
  // staged file beside each holds "new ...", each target's bytes kept (a restore: as its dated
  // copy; a backup: under the hidden name it is renamed to).
  std::vector<Entry> prepare(Set set) {
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    const bool restore = set == Set::Restore;
    const QStringList targets = restore ? QStringList{file(kMain), file(kNotes)}
                                        : QStringList{file("bk/b.mdb"), file("bk/b.wvfesjk.mdb")};
    const QStringList holds{kMain, kNotes};
    std::vector<Entry> entries;
    for (int i = 0; i < 2; ++i) {
      write(targets[i], "old " + holds[i].toUtf8());
      platform::TempBeside staged(targets[i], ".part");
      EXPECT_EQ(::write(staged.fd(), "new ", 4), 4);
      Entry e{staged.path(), targets[i], {}, platform::inodeOf(staged.path()), restore, holds[i], {}, {}};
      if (restore) {
        e.kept = file(QString(holds[i]).replace(".mdb", "-20261213-060000.mdb"));
        e.old = platform::copyFileBytes(targets[i], e.kept);
      } else {
        // The old file is renamed to this name by the install, once its journal names it.
        e.kept = platform::TempBeside::unusedPath(targets[i], ".old");
        e.old = platform::look(targets[i]).content;
      }
      entries.push_back(e);
    }
    return entries;
  }

  // "old", "new" or what else the two targets hold.
  static QString pairState(const std::vector<Entry>& entries) {
    QStringList states;
    for (const Entry& e : entries) {
      const QByteArray b = bytesOf(e.target);
      states << (b.startsWith("old") ? "old" : b.startsWith("new") ? "new" : QString(b));
    }
    states.removeDuplicates();
    return states.size() == 1 ? states[0] : states.join('+');
  }

  // Runs `work` in a child that is killed at its `killAt`th step on disk; true when it was.
  static bool killedAt(int killAt, const std::function<void()>& work) {
    const pid_t child = testing_support::forkChild();
    if (child == 0) {
      int steps = 0;
      platform::setStepHookForTesting([&](const QString&) {
        if (++steps == killAt) ::raise(SIGKILL);
      });
      work();
      ::_exit(0);
    }
    return WIFSIGNALED(testing_support::waitForChild(child));
  }

  // The copies of the old bytes of a backup left as it is: beside their targets as the older
  // pair, under names that say so and from when (the time its journal was written), named by
  // the start; no hidden copy of them left beside them.
  void expectTheOlderPairVisible(const std::vector<Entry>& entries, const Resumed& r) {
    const QStringList older =
        app::olderPair(entries[0].target, QFileInfo(r.setAside).lastModified(), 1);
    EXPECT_EQ(r.keptCopies, older);
    EXPECT_EQ(QFileInfo(older[0]).fileName(),
              "b.备份前-" + QFileInfo(r.setAside).lastModified().toString("yyyyMMdd-HHmmss") + ".mdb");
    EXPECT_EQ(older[1], app::besideBackup(older[0], kNotes));
    EXPECT_EQ(bytesOf(older[0]), "old " + kMain.toUtf8());
    EXPECT_EQ(bytesOf(older[1]), "old " + kNotes.toUtf8());
    const QString bk = QFileInfo(entries[0].target).path();
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\..*\\.old$")),
              QStringList());
  }

  // The install killed at the first rename of its second file (the old one renamed aside, or
  // the new one put in place): a backup's first file new, its second still old.
  void installKilledAtTheSecondRename(const std::vector<Entry>& entries) {
    EXPECT_TRUE(killedAt(0, [&] {
      platform::setStepHookForTesting([&](const QString& step) {
        if (step.startsWith("rename") && step.contains(entries[1].target)) ::raise(SIGKILL);
      });
      db::dbfile::install(journal(), entries, [] {});
    }));
  }

  // The install killed once its journal is written, before anything is renamed.
  void installKilledAtTheFirstRename(const std::vector<Entry>& entries) {
    EXPECT_TRUE(killedAt(0, [&] {
      platform::setStepHookForTesting([](const QString& step) {
        if (step.startsWith("rename")) ::raise(SIGKILL);
      });
      db::dbfile::install(journal(), entries, [] {});
    }));
  }
};

// A kill at every step of an install, then at every step of the resume at the next start, then a
// start that runs to its end: both targets hold the old files or both the new ones; the start
// says which (a set cut short after its journal was written is never passed over in silence,
// even when the resume that did the work was killed before its message); and a start told once
// says nothing more after `forget`.
TEST_F(FileJournalTest, AKillAtEveryStepOfAnInstallAndOfItsResumeLeavesBothOldOrBothNewAndTellsIt) {
  for (Set set : {Set::Restore, Set::Backup}) {
    int installKills = 0, resumeKills = 0;
    for (int installAt = 1;; ++installAt) {
      bool installDone = false;
      for (int resumeAt = 1;; ++resumeAt) {
        SCOPED_TRACE(QString("%1: install killed at %2, resume at %3")
                         .arg(set == Set::Restore ? "restore" : "backup")
                         .arg(installAt)
                         .arg(resumeAt)
                         .toStdString());
        const std::vector<Entry> entries = prepare(set);
        if (!killedAt(installAt, [&] { db::dbfile::install(journal(), entries, [] {}); })) {
          installDone = true;
          EXPECT_EQ(pairState(entries), "new");
          // The journal says so until the user has been told.
          EXPECT_EQ(db::dbfile::resume(journal(), places(set), mustBeNew).outcome,
                    Resumed::Outcome::Finished);
          db::dbfile::forget(journal());
          EXPECT_FALSE(QFileInfo::exists(journal()));
          break;
        }
        const bool named = QFileInfo::exists(journal());
        const bool resumeKilled = killedAt(resumeAt, [&] {
          db::dbfile::resume(journal(), places(set), mustBeNew);  // its message never shown
        });
        const Resumed r = db::dbfile::resume(journal(), places(set), mustBeNew);
        const QString state = pairState(entries);
        switch (r.outcome) {
          case Resumed::Outcome::Finished: EXPECT_EQ(state, "new"); break;
          case Resumed::Outcome::Undone: EXPECT_EQ(state, "old"); break;
          case Resumed::Outcome::None:
            // Killed before its journal was written: nothing to tell.
            EXPECT_FALSE(named) << "never told";
            EXPECT_TRUE(state == "old" || state == "new") << state.toStdString();
            break;
          default: ADD_FAILURE() << "outcome " << int(r.outcome) << ": " << r.why.toStdString();
        }
        if (r.outcome != Resumed::Outcome::None) {
          EXPECT_EQ(r.targets, QStringList({entries[0].target, entries[1].target}));
          db::dbfile::forget(journal());
          EXPECT_EQ(db::dbfile::resume(journal(), places(set), mustBeNew).outcome,
                    Resumed::Outcome::None);
          // Nothing of the set is left but the targets (and a restore's dated copies once done).
          for (const Entry& e : entries) {
            EXPECT_FALSE(QFileInfo::exists(e.staged));
            EXPECT_EQ(QFileInfo::exists(e.kept), e.keptForGood && state == "new");
          }
        }
        ++resumeKills;
        if (!resumeKilled) break;
      }
      if (installDone) break;
      ++installKills;
    }
    std::printf("%s: %d kill points in the install, %d starts killed or run after them\n",
                set == Set::Restore ? "restore" : "backup", installKills, resumeKills);
    EXPECT_GT(installKills, 10);
    EXPECT_GT(resumeKills, 3 * installKills);
  }
}

// A new file that is no longer what was staged (overwritten in place, so its identity stays)
// is not put in place: the set is undone.
TEST_F(FileJournalTest, ANewFileThatFailsTheCheckIsNotInstalled) {
  const std::vector<Entry> entries = prepare(Set::Restore);
  installKilledAtTheFirstRename(entries);
  ASSERT_TRUE(QFileInfo::exists(journal()));
  {
    QFile staged(entries[1].staged);  // overwritten in place: same inode, other bytes
    ASSERT_TRUE(staged.open(QIODevice::ReadWrite | QIODevice::Truncate));
    staged.write("a text file");
  }
  ASSERT_EQ(platform::inodeOf(entries[1].staged), entries[1].inode);
  const Resumed r = db::dbfile::resume(journal(), places(Set::Restore), mustBeNew);
  EXPECT_EQ(r.outcome, Resumed::Outcome::Undone);
  EXPECT_EQ(pairState(entries), "old");
}

// How far the steps an install began say it went (`reached`, for a job left while its disk did
// not answer) is true at every step, judged as the step begins and again once it is done (the job
// may be held in it, or just after it): the targets as they were until the first rename, every
// one new once all are renamed; an install that fails in its renames and takes them back never
// passes for one renamed.
TEST_F(FileJournalTest, HowFarTheStepsOfAnInstallSayItWentHoldsAtEveryStep) {
  using R = db::dbfile::Reached;
  for (const Set set : {Set::Restore, Set::Backup})
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(set == Set::Restore ? "restore" : "backup") + (fails ? ", failing" : ", whole"));
      const std::vector<Entry> entries = prepare(set);
      QStringList steps;
      QStringList passed;
      auto holds = [&](R reached) {
        const QString now = pairState(entries);
        if (reached == R::NotNamed || reached == R::Named) EXPECT_EQ(now, "old") << steps.join('\n').toStdString();
        if (reached == R::Renamed || reached == R::OnDisk) EXPECT_EQ(now, "new") << steps.join('\n').toStdString();
      };
      std::optional<R> last;
      platform::setStepHookForTesting([&](const QString& step) {
        if (last) holds(*last);  // the step before done
        steps << step;
        last = db::dbfile::reached(steps, journal());
        holds(*last);
        if (passed.isEmpty() || passed.back() != QString::number(int(*last))) passed << QString::number(int(*last));
        if (fails && step.startsWith("rename " + entries[1].staged)) QFile::remove(entries[1].staged);
      });
      if (fails) EXPECT_THROW(db::dbfile::install(journal(), entries, [] {}), db::dbfile::Error);
      else db::dbfile::install(journal(), entries, [] {});
      platform::setStepHookForTesting({});
      ASSERT_TRUE(last);
      holds(*last);
      EXPECT_EQ(pairState(entries), fails ? "old" : "new");
      // Every place in order; a failed one left in its renames.
      const auto places = [](std::initializer_list<R> list) {
        QStringList names;
        for (R r : list) names << QString::number(int(r));
        return names.join(' ');
      };
      EXPECT_EQ(passed.join(' '), fails ? places({R::NotNamed, R::Named, R::Renaming})
                                        : places({R::NotNamed, R::Named, R::Renaming, R::Renamed, R::OnDisk}));
    }
}

// What an install cannot do after its renames is told beside its outcome, never passed over: the
// record of its outcome that cannot be written (the journal then stays, without it, for the next
// start to tell again), an old file kept aside that cannot be removed.
TEST_F(FileJournalTest, ARecordOrARemoveThatFailsIsTold) {
  struct Case {
    const char* what;
    std::function<bool(const QString& step, const std::vector<Entry>&)> at;  // where it fails
    std::function<void(const std::vector<Entry>&)> fail;
    const char* told;
  };
  const Case cases[] = {
      {"the outcome's record",
       [](const QString& step, const std::vector<Entry>&) { return step.startsWith("journal"); },
       [&](const std::vector<Entry>&) {
         // The second record finds a folder in the journal's place.
         QFile::remove(journal());
         QDir().mkpath(journal() + "/in the way");
       },
       "记录文件没有能记下这次的结果"},
      {"an old file kept aside",
       [](const QString& step, const std::vector<Entry>& e) { return step == "remove " + e[0].kept; },
       [](const std::vector<Entry>& e) {
         QFile::remove(e[0].kept);
         QDir().mkpath(e[0].kept + "/in the way");
       },
       "无法删除"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Entry> entries = prepare(Set::Backup);
    int seen = 0;
    platform::setStepHookForTesting([&](const QString& step) {
      // The journal's first write names the set; the failure comes at the step after it.
      if (c.at(step, entries) && (++seen == 2 || !step.startsWith("journal"))) c.fail(entries);
    });
    const QStringList notes = db::dbfile::install(journal(), entries, [] {});
    platform::setStepHookForTesting({});
    EXPECT_EQ(pairState(entries), "new");
    ASSERT_EQ(notes.size(), 1) << notes.join('\n').toStdString();
    EXPECT_TRUE(notes[0].contains(QString::fromUtf8(c.told))) << notes[0].toStdString();
    QDir(journal()).removeRecursively();
    QDir(entries[0].kept).removeRecursively();
    QFile::remove(journal());
  }
}

// An install whose first rename fails changes nothing and leaves nothing: its copies and its
// journal go at once (no start is left to tell of it), and it says that nothing was replaced. One
// whose second rename fails puts the first back and keeps its journal, recording that, until the
// user has been told.
TEST_F(FileJournalTest, AnInstallThatFailsAtItsFirstRenameLeavesNoJournal) {
  for (Set set : {Set::Restore, Set::Backup}) {
    for (int failing : {1, 2}) {
      SCOPED_TRACE(std::string(set == Set::Restore ? "restore" : "backup") + ", rename " + std::to_string(failing));
      const std::vector<Entry> entries = prepare(set);
      const QString gone = entries[size_t(failing - 1)].staged;
      platform::setStepHookForTesting([&](const QString& step) {
        if (step.startsWith("rename " + gone)) QFile::remove(gone);
      });
      QString told;
      try {
        db::dbfile::install(journal(), entries, [] {});
      } catch (const db::dbfile::Error& e) {
        told = e.text();
      }
      platform::setStepHookForTesting({});
      EXPECT_EQ(pairState(entries), "old");
      EXPECT_EQ(told.endsWith("，没有换任何文件"), failing == 1) << told.toStdString();
      EXPECT_EQ(QFileInfo::exists(journal()), failing == 2);
      for (const Entry& e : entries) {
        EXPECT_FALSE(QFileInfo::exists(e.staged));
        EXPECT_FALSE(QFileInfo::exists(e.kept));
      }
      db::dbfile::forget(journal());
    }
  }
}

// A backup to a name whose companion is too long for its disk, cut short just before the rename
// onto it: the start finds the folder there and the companion's name, which its disk cannot
// hold, not there, and undoes the set, never taking the disk for one away.
TEST_F(FileJournalTest, ANameTooLongForItsDiskIsAFileThatIsNotThere) {
  QDir().mkpath(file("bk"));
  const QString first = file("bk/" + QString(251, QLatin1Char('a')) + ".mdb");  // 255 bytes
  const QString companion = app::besideBackup(first, kNotes);                    // 263
  std::vector<std::unique_ptr<platform::TempBeside>> staged;
  std::vector<Entry> entries;
  for (const QString& target : {first, companion}) {
    staged.push_back(std::make_unique<platform::TempBeside>(target, ".part"));
    ASSERT_EQ(::write(staged.back()->fd(), "new ", 4), 4);
    entries.push_back(Entry{staged.back()->path(), target, {}, platform::inodeOf(staged.back()->path()),
                            false, target == first ? kMain : kNotes, {}, {}});
  }
  int renames = 0;
  ASSERT_TRUE(killedAt(1000, [&] {
    platform::setStepHookForTesting([&](const QString& step) {
      if (step.startsWith("rename") && ++renames == 2) ::raise(SIGKILL);
    });
    db::dbfile::install(journal(), entries, [] {});
  }));
  ASSERT_TRUE(QFileInfo::exists(journal()));
  ASSERT_TRUE(QFileInfo::exists(first));
  const Resumed r = db::dbfile::resume(journal(), places(Set::Backup), mustBeNew);
  EXPECT_EQ(r.outcome, Resumed::Outcome::Undone) << r.away.toStdString() << r.unreadable.toStdString();
  EXPECT_FALSE(QFileInfo::exists(first));
  for (const Entry& e : entries) EXPECT_FALSE(QFileInfo::exists(e.staged));
}

// The steps of an install and of an undo in their order: every file that a later step relies on
// (a staged copy, a kept copy, a copy given back) is written to the disk, with its permissions,
// and the folder it is in, before that step.
TEST_F(FileJournalTest, WhatALaterStepReliesOnIsOnTheDiskBeforeIt) {
  for (Set set : {Set::Restore, Set::Backup}) {
    const std::vector<Entry> entries = prepare(set);
    QStringList steps;
    // The install, cut short by the second rename failing (its new file gone just before).
    platform::setStepHookForTesting([&](const QString& step) {
      steps << step;
      if (step.startsWith("rename " + entries[1].staged)) QFile::remove(entries[1].staged);
    });
    EXPECT_THROW(db::dbfile::install(journal(), entries, [] {}), db::dbfile::Error);
    platform::setStepHookForTesting({});
    auto at = [&](const QString& step) {
      const int i = int(steps.indexOf(step));
      EXPECT_GE(i, 0) << step.toStdString() << "\n" << steps.join('\n').toStdString();
      return i;
    };
    const QString targetFolder = QFileInfo(entries[0].target).path();
    const int journalWritten = at("journal " + journal());
    for (const Entry& e : entries) {
      EXPECT_LT(at("sync " + e.staged), journalWritten);
      // A backup's old file is renamed aside, after the journal names its new name.
      if (set == Set::Restore) EXPECT_LT(at("sync " + e.kept), journalWritten);
    }
    EXPECT_LT(at("sync folder " + targetFolder), journalWritten);
    if (set == Set::Backup) {
      // Renamed aside just before its new file takes its place, and back by the undo, before
      // the folder is written through; nothing of it is copied.
      const int aside = at("rename " + entries[0].target + " > " + entries[0].kept);
      EXPECT_LT(journalWritten, aside);
      EXPECT_LT(aside, at("rename " + entries[0].staged + " > " + entries[0].target));
      const int back = at("rename " + entries[0].kept + " > " + entries[0].target);
      EXPECT_LT(back, int(steps.lastIndexOf("sync folder " + targetFolder)));
      EXPECT_EQ(steps.filter("mode ").join('\n'), "");
      EXPECT_EQ(bytesOf(entries[0].target), "old " + kMain.toUtf8());
      continue;
    }
    // The undo gives the first target its kept bytes through a copy beside it: that copy is on
    // the disk before it is renamed, and its folder before any kept copy goes.
    const QStringList copiesBack = steps.filter(" > " + entries[0].target);
    ASSERT_EQ(copiesBack.size(), 2) << steps.join('\n').toStdString();  // the install's, the undo's
    const QString copy = copiesBack[1].section(' ', 1, 1);
    const int renamed = at(copiesBack[1]);
    EXPECT_LT(at("mode " + copy), at("sync " + copy));  // its permissions on the disk with it
    EXPECT_LT(at("sync " + copy), renamed);
    const int keptGone = at("remove " + entries[0].kept);
    EXPECT_LT(renamed, int(steps.lastIndexOf("sync folder " + targetFolder, keptGone)));
    EXPECT_EQ(bytesOf(entries[0].target), "old " + kMain.toUtf8());
  }
}

// What the disks of a shop do to a set cut short after its first rename (a backup's first file
// new, its second still old), and what the next start, and the one after it, make of it: a set
// whose files cannot be seen is left as it is until they can; files are known by what they
// hold, wherever they are numbered; a target that holds neither the new file nor the old one is
// never overwritten or removed, nor are the copies of the old bytes while it is so.
TEST_F(FileJournalTest, ASetIsKnownByWhatItsFilesHoldAndLeftAsItIsWhereTheyCannotBeSeen) {
  using O = Resumed::Outcome;
  const QString bk = file("bk"), away = file("bk-away");
  struct Row {
    const char* what;
    std::function<void()> meanwhile;  // before the first start
    O first;                          // what the first start makes of it
    QString firstState;               // the pair then ("" where it is not to be seen)
    std::function<void()> thenBack;   // before the second start (none: no second start)
    O second;
    QString secondState;
  };
  const Row rows[] = {
      {"the targets' folder away at the start, back at the next",
       [&] { ASSERT_TRUE(QDir().rename(bk, away)); }, O::Away, "",
       [&] { ASSERT_TRUE(QDir().rename(away, bk)); }, O::Finished, "new"},
      {"the targets' folder there but empty (a mount point), the disk back at the next",
       [&] {
         ASSERT_TRUE(QDir().rename(bk, away));
         QDir().mkpath(bk);
       },
       O::Away, "",
       [&] {
         QDir(bk).removeRecursively();
         ASSERT_TRUE(QDir().rename(away, bk));
       },
       O::Finished, "new"},
      {"every file renumbered", [&] { ASSERT_TRUE(renumber(bk)); }, O::Finished, "new", {}, O::None, ""},
      {"the first target's old bytes (renamed aside) gone meanwhile: the new pair is finished",
       [&] { QFile::remove(QDir(bk).entryInfoList({".b.mdb.*.old"}, QDir::Hidden | QDir::Files)[0].filePath()); },
       O::Finished, "new", {}, O::None, ""},
      {"the second target replaced meanwhile by a file of other bytes",
       [&] { write(bk + "/b.wvfesjk.mdb", "the shop's own notes"); }, O::Untouched,
       "old+the shop's own notes", {}, O::None, ""},
      {"the first target, already new, replaced meanwhile by a file of other bytes",
       [&] { write(bk + "/b.mdb", "the shop's own data"); }, O::Untouched,
       "the shop's own data+old", {}, O::None, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Entry> entries = prepare(Set::Backup);
    installKilledAtTheSecondRename(entries);
    ASSERT_EQ(pairState(entries), "new+old");
    row.meanwhile();
    const auto before = everyFile(folder());
    Resumed r = db::dbfile::resume(journal(), places(Set::Backup), mustBeNew);
    EXPECT_EQ(r.outcome, row.first) << r.why.toStdString();
    if (row.first == O::Away) {
      // Nothing touched, the journal kept, the folder to reconnect named.
      EXPECT_EQ(everyFile(folder()), before);
      EXPECT_EQ(r.away, bk);
      EXPECT_EQ(r.targets, QStringList({entries[0].target, entries[1].target}));
    } else {
      EXPECT_EQ(pairState(entries), row.firstState);
    }
    if (row.first == O::Untouched) {
      // The file of other bytes is named and stays; so do the copies of the old bytes, as the
      // older pair under visible names, and the journal is set aside, to be read by whoever
      // mends the pair.
      const QString other = row.firstState.startsWith("old") ? entries[1].target : entries[0].target;
      EXPECT_EQ(r.untouched, (std::vector<Resumed::Left>{{other, Resumed::Left::Why::Other}}));
      if (other == entries[0].target) {
        expectTheOlderPairVisible(entries, r);
      } else {
        // Replaced before its old bytes were renamed aside: those are gone, and told so; the
        // first file's old bytes stay under their visible name.
        EXPECT_EQ(r.keptCopies, app::olderPair(entries[0].target, QFileInfo(r.setAside).lastModified(), 1).mid(0, 1));
        EXPECT_EQ(r.lostCopies, QStringList{entries[1].target});
      }
      EXPECT_FALSE(QFileInfo::exists(journal()));
      EXPECT_TRUE(QFileInfo(r.setAside).fileName().startsWith("sjbf.pending.unfinished-"));
    }
    if (row.thenBack) {
      row.thenBack();
      r = db::dbfile::resume(journal(), places(Set::Backup), mustBeNew);
      EXPECT_EQ(r.outcome, row.second) << r.why.toStdString();
      EXPECT_EQ(pairState(entries), row.secondState);
    }
    if (r.outcome == O::Finished) {
      db::dbfile::forget(journal());
      for (const Entry& e : entries) {
        EXPECT_FALSE(QFileInfo::exists(e.staged));
        EXPECT_FALSE(QFileInfo::exists(e.kept));
      }
    }
  }
}

// A start that leaves a set as it is, killed at every step: the older pair ends under its
// visible names all the same, told once, with nothing hidden left beside it.
TEST_F(FileJournalTest, AnOlderPairLeftAsItIsGetsItsVisibleNamesWhereverItsStartIsKilled) {
  int kills = 0;
  for (int resumeAt = 1;; ++resumeAt) {
    SCOPED_TRACE("resume killed at " + std::to_string(resumeAt));
    std::vector<Entry> entries = prepare(Set::Backup);
    // Killed as the second new file was to go in, its old one renamed aside already.
    EXPECT_TRUE(killedAt(0, [&] {
      platform::setStepHookForTesting([&](const QString& step) {
        if (step.startsWith("rename " + entries[1].staged)) ::raise(SIGKILL);
      });
      db::dbfile::install(journal(), entries, [] {});
    }));
    write(entries[1].target, "the shop's own notes");
    const bool killed =
        killedAt(resumeAt, [&] { db::dbfile::resume(journal(), places(Set::Backup), mustBeNew); });
    Resumed r = db::dbfile::resume(journal(), places(Set::Backup), mustBeNew);
    if (r.outcome == Resumed::Outcome::None) {
      // Set aside by the start that was killed after it: its names are there all the same.
      const QStringList aside = QDir(folder()).entryList({"sjbf.pending.unfinished-*"}, QDir::Files);
      ASSERT_EQ(aside.size(), 1);
      r.setAside = file(aside[0]);
      r.keptCopies = app::olderPair(entries[0].target, QFileInfo(r.setAside).lastModified(), 1);
    } else {
      EXPECT_EQ(r.outcome, Resumed::Outcome::Untouched);
    }
    expectTheOlderPairVisible(entries, r);
    EXPECT_EQ(bytesOf(entries[1].target), "the shop's own notes");
    QFile::remove(r.setAside);
    if (!killed) break;
    ++kills;
  }
  EXPECT_GT(kills, 3);
}

// A restore cut short after its mark and before its journal: nothing was changed, the start
// says so (Dropped) and removes the dated copies the mark names only where they hold exactly
// what their targets hold, under the program's names beside its targets; the mark goes once the
// user has been told.
TEST_F(FileJournalTest, ARestoreCutShortBeforeItsJournalChangedNothingAndLeavesNothing) {
  const QString elsewhere = file("x/mqzosjk-20261213-060000.mdb");
  struct Row {
    const char* what;
    std::function<void(std::vector<Entry>&)> meanwhile;
    std::vector<bool> gone;  // whether each dated copy goes
  };
  const Row rows[] = {
      {"as it was cut short", [](std::vector<Entry>&) {}, {true, true}},
      {"a dated copy of other bytes (an older restore's) named by the mark",
       [](std::vector<Entry>& e) { write(e[0].kept, "older data"), write(e[1].kept, "older notes"); },
       {false, false}},
      {"a mark naming copies elsewhere",
       [&](std::vector<Entry>& e) {
         write(elsewhere, bytesOf(e[0].target));
         e[0].kept = elsewhere;
       },
       {false, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Entry> entries = prepare(Set::Restore);
    row.meanwhile(entries);
    db::dbfile::begin(journal(), entries);
    const QString mark = db::dbfile::beganMark(journal());
    ASSERT_TRUE(QFileInfo::exists(mark));
    for (int start = 0; start < 2; ++start) {  // told again until forgotten
      const Resumed r = db::dbfile::resume(journal(), places(Set::Restore), mustBeNew);
      EXPECT_EQ(r.outcome, Resumed::Outcome::Dropped);
      EXPECT_EQ(pairState(entries), "old");
      for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(QFileInfo::exists(entries[i].kept), !row.gone[i]) << entries[i].kept.toStdString();
      EXPECT_TRUE(QFileInfo::exists(mark));
    }
    db::dbfile::forget(journal());
    EXPECT_FALSE(QFileInfo::exists(mark));
    EXPECT_EQ(db::dbfile::resume(journal(), places(Set::Restore), mustBeNew).outcome, Resumed::Outcome::None);
  }
}

// A journal set aside names its files to every cleanup: a file whose name it holds is spared,
// however little of it can be read; one it cannot be read at all spares every file.
TEST_F(FileJournalTest, WhatAJournalSetAsideNamesIsSparedByTheCleanup) {
  const QString old = ".b.mdb.Ab12Cd.old", part = ".b.wvfesjk.mdb.Xy12Zw.part";
  struct Row {
    const char* what;
    QString journal;
    QByteArray bytes;  // "" with fifo: a pipe in its place
    bool fifo;
    bool oldSpared, partSpared;
  };
  const QByteArray whole = QString(R"({"ledgerFilesChangingTogether":[{"staged":"%1","kept":"%2"}]})")
                               .arg(file("bk/" + part), file("bk/" + old))
                               .toUtf8();
  const Row rows[] = {
      {"given up", "sjbf.pending.unfinished-20261213-060000", whole, false, true, true},
      {"cut short after the first name", "sjbf.pending.unreadable-20261213-060000",
       whole.left(whole.indexOf(".b.wvfesjk") + part.size()), false, false, true},
      {"names in JSON's escapes", "sjhf.pending.refused-20261213-060000-2",
       QByteArray(whole).replace(".b.mdb", "\u002eb.mdb"), false, true, true},
      {"a pipe that cannot be read", "sjbf.pending.refused-20261213-060000", "", true, true, true},
      {"not a name a journal is set aside under", "sjbf.pending.old", whole, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    if (row.fifo) ASSERT_EQ(::mkfifo(QFile::encodeName(file(row.journal)).constData(), 0600), 0);
    else write(file(row.journal), row.bytes);
    EXPECT_EQ(db::dbfile::namedBySetAside(folder(), old), row.oldSpared);
    EXPECT_EQ(db::dbfile::namedBySetAside(folder(), part), row.partSpared);
    EXPECT_FALSE(db::dbfile::namedBySetAside(folder(), ".c.mdb.Ab12Cd.old") && !row.fifo);
  }
}

// A set whose folder will not come back is given up at the user's word: its journal is set
// aside as an unreadable one is, and nothing it names is touched.
TEST_F(FileJournalTest, ASetGivenUpIsSetAsideAndTouchesNothing) {
  std::vector<Entry> entries = prepare(Set::Backup);
  installKilledAtTheFirstRename(entries);
  ASSERT_TRUE(QDir().rename(file("bk"), file("bk-away")));
  ASSERT_EQ(db::dbfile::resume(journal(), places(Set::Backup), mustBeNew).outcome,
            Resumed::Outcome::Away);
  const auto before = everyFile(file("bk-away"));
  const QString aside = db::dbfile::giveUp(journal());
  EXPECT_TRUE(QFileInfo(aside).fileName().startsWith("sjbf.pending.unfinished-")) << aside.toStdString();
  EXPECT_FALSE(QFileInfo::exists(journal()));
  EXPECT_EQ(everyFile(file("bk-away")), before);
}

// What a set its journal keeps open holds now, target by target, for a message about it: looked
// at by what each holds, as a start tells them apart; nothing once the journal records an outcome.
TEST_F(FileJournalTest, TheTargetsOfAnOpenSetAreToldAsTheyAreFound) {
  using H = db::dbfile::TargetNow::Holds;
  struct Row {
    const char* what;
    std::function<void(const std::vector<Entry>&)> change;
    H first, second;
  } rows[] = {
      {"as the install left them", [](const std::vector<Entry>&) {}, H::New, H::Old},
      {"the second target holds other bytes", [](const std::vector<Entry>& e) { write(e[1].target, "other"); },
       H::New, H::Other},
      {"the first target gone, its old bytes kept", [](const std::vector<Entry>& e) { QFile::remove(e[0].target); },
       H::Aside, H::Old},
      {"the first target gone, its kept copy holding other bytes",
       [](const std::vector<Entry>& e) {
         QFile::remove(e[0].target);
         write(e[0].kept, "other");
       },
       H::Gone, H::Old},
      {"the second target gone with its kept copy (an empty mount point)",
       [](const std::vector<Entry>& e) {
         QFile::remove(e[1].target);
         QFile::remove(e[1].kept);
       },
       H::New, H::Unseen},
      {"the folder away", [&](const std::vector<Entry>&) { QDir().rename(file("bk"), file("bk-away")); },
       H::Unseen, H::Unseen},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Entry> entries = prepare(Set::Backup);
    installKilledAtTheSecondRename(entries);
    row.change(entries);
    EXPECT_EQ(db::dbfile::lookAtOpenTargets(journal()),
              (std::vector<db::dbfile::TargetNow>{{entries[0].target, row.first}, {entries[1].target, row.second}}));
  }
  std::vector<Entry> entries = prepare(Set::Backup);
  installKilledAtTheSecondRename(entries);
  ASSERT_EQ(db::dbfile::resume(journal(), places(Set::Backup), mustBeNew).outcome, Resumed::Outcome::Finished);
  EXPECT_TRUE(db::dbfile::lookAtOpenTargets(journal()).empty());
}

// A first backup names its target with no kept copy: a journal that names a user's file there
// (any file may be a backup's target) makes the start remove it only when it holds exactly the
// new file the journal recorded and is a database of the program. A user's file is neither,
// whether the journal gives its identity on the disk, or what it holds, as the new file's.
TEST_F(FileJournalTest, AJournalNamingAUsersFileAsAFirstBackupLeavesItAsItIs) {
  const QString letter = file("docs/letter.mdb"), staged = file("docs/.letter.mdb.Ab12Cd.part");
  const QByteArray mine = "new: the user's own letter";  // passes the test check, as a database would
  struct Row {
    const char* what;
    QString inode, size, hash;
    bool checked;  // the check finds it a database of the program
    Resumed::Left::Why why;  // what the start says of it
  };
  using Why = Resumed::Left::Why;
  auto hashOf = [](const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
  };
  const Row rows[] = {
      {"with its identity on the disk", "<inode>", "10", QString(64, 'a'), true, Why::OtherWhereNoneWas},
      {"with another identity", "12345", "10", QString(64, 'a'), true, Why::OtherWhereNoneWas},
      {"with what it holds as the new file's", "<inode>", QString::number(mine.size()), hashOf(mine),
       false, Why::NewUnfit},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    write(letter, mine);
    const QString inode =
        row.inode == "<inode>" ? QString::number(platform::inodeOf(letter)) : row.inode;
    write(journal(), QString(R"({"ledgerFilesChangingTogether":[{"staged":"%1","target":"%2","kept":"",)"
                             R"("inode":"%3","keptForGood":false,"holds":"mqzosjk.mdb","size":"%4",)"
                             R"("sha256":"%5","keptSize":"0","keptSha256":""}]})")
                         .arg(staged, letter, inode, row.size, row.hash)
                         .toUtf8());
    const Resumed r = db::dbfile::resume(
        journal(), places(Set::Backup),
        row.checked ? db::dbfile::Check(mustBeNew)
                    : db::dbfile::Check([](const QString&, const QString&) -> db::dbfile::WhyNot {
                        return QStringLiteral("不是本软件的数据库");
                      }));
    EXPECT_EQ(r.outcome, Resumed::Outcome::Untouched) << r.why.toStdString();
    EXPECT_EQ(r.untouched, (std::vector<Resumed::Left>{{letter, row.why}}));
    EXPECT_EQ(bytesOf(letter), mine);
    QFile::remove(r.setAside);
  }
}

// A set whose journal cannot be written (a full disk; here a folder in its place) is not begun:
// every copy of the old bytes it made goes, the targets stay as they were, and the failure says
// why.
TEST_F(FileJournalTest, ASetWhoseJournalCannotBeWrittenLeavesNothingOfItsOwn) {
  for (Set set : {Set::Restore, Set::Backup}) {
    SCOPED_TRACE(set == Set::Restore ? "restore" : "backup");
    const std::vector<Entry> entries = prepare(set);
    QDir().mkpath(journal() + "/in the way");
    try {
      db::dbfile::install(journal(), entries, [] {});
      ADD_FAILURE() << "installed without its journal";
    } catch (const db::dbfile::Error& e) {
      EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(journal()))) << e.text().toStdString();
      EXPECT_TRUE(e.text().contains("这是一个文件夹")) << e.text().toStdString();
    }
    EXPECT_EQ(pairState(entries), "old");
    for (const Entry& e : entries) EXPECT_FALSE(QFileInfo::exists(e.kept)) << e.kept.toStdString();
    QDir(journal()).removeRecursively();
  }
}

// A journal that names what the program does not write there, or that cannot be read, is set
// aside under a name that says so; nothing it names is touched; the start says which file was
// named as what.
TEST_F(FileJournalTest, AHostileOrUnreadableJournalIsSetAsideAndTouchesNothing) {
  const QString x = file("x");
  write(x + "/victim.txt", "victim");
  write(x + "/target.txt", "target");
  write(x + "/kept.txt", "kept");
  write(x + "/.target.txt.Ab12Cd.part", "new but not ours");
  write(file("bk/b.mdb"), "old b");
  write(file("bk/.b.mdb.Ab12Cd.part"), "new b");
  write(file("bk/.b.mdb.Ab12Cd.old"), "old b");
  write(file(kMain), "live");
  write(file("mqzosjk-20261213-060000.mdb"), "dated");
  write(file("bk/b.wvfesjk.mdb"), "old notes");
  ASSERT_TRUE(QFile::link(x + "/victim.txt", file("bk/link.mdb")));
  ASSERT_TRUE(QFile::link(x + "/victim.txt", file("bk/.b.mdb.Zz12Zz.part")));
  ASSERT_TRUE(QFile::link(x + "/victim.txt", file("bk/.b.mdb.Ll12Ll.old")));
  QDir().mkpath(file("bk/folder.mdb"));
  const QString victimInode = QString::number(platform::inodeOf(x + "/victim.txt"));
  const QString bInode = QString::number(platform::inodeOf(file("bk/.b.mdb.Ab12Cd.part")));

  // One entry as JSON text; `holds` and `keptForGood` as the program writes them unless given.
  auto entry = [](const QString& staged, const QString& target, const QString& kept,
                  const QString& inode, const QString& holds = "mqzosjk.mdb",
                  const QString& keptForGood = "false") {
    return QString(R"({"staged":"%1","target":"%2","kept":"%3","inode":"%4","keptForGood":%5,"holds":"%6",)"
                   R"("size":"4","sha256":"%7","keptSize":"%8","keptSha256":"%9"})")
        .arg(staged, target, kept, inode, keptForGood, holds, QString(64, 'a'),
             kept.isEmpty() ? "0" : "4", kept.isEmpty() ? "" : QString(64, 'b'))
        .toUtf8();
  };
  auto journalOf = [](const QList<QByteArray>& entries) {
    return R"({"ledgerFilesChangingTogether":[)" + entries.join(',') + "]}";
  };
  const QByteArray ourB = entry(file("bk/.b.mdb.Ab12Cd.part"), file("bk/b.mdb"),
                                file("bk/.b.mdb.Ab12Cd.old"), bInode);
  const QByteArray x4 = x.toUtf8();

  struct Case {
    const char* what;
    Set set;
    QByteArray journal;
    QString named;  // the file the refusal names ("" for an unreadable journal)
  };
  const Case cases[] = {
      {"files anywhere, as in the field", Set::Backup,
       journalOf({entry(x + "/victim.txt", x + "/target.txt", x + "/kept.txt", "1")}),
       x + "/victim.txt"},
      {"the victim's identity as the staged file's", Set::Backup,
       journalOf({entry(x + "/victim.txt", x + "/target.txt", x + "/kept.txt", victimInode)}),
       x + "/victim.txt"},
      {"a staged name of ours, a target not of ours", Set::Restore,
       journalOf({entry(x + "/.target.txt.Ab12Cd.part", x + "/target.txt", "", "1", kMain, "true")}),
       x + "/target.txt"},
      {"a staged file of another name", Set::Backup,
       journalOf({entry(x + "/victim.txt", file("bk/b.mdb"), "", victimInode)}), x + "/victim.txt"},
      {"a staged file in another folder", Set::Backup,
       journalOf({entry(x + "/.b.mdb.Ab12Cd.part", file("bk/b.mdb"), "", "1")}),
       x + "/.b.mdb.Ab12Cd.part"},
      {"a kept file of another name", Set::Backup,
       journalOf({entry(file("bk/.b.mdb.Ab12Cd.part"), file("bk/b.mdb"), x + "/kept.txt", bInode)}),
       x + "/kept.txt"},
      {"a '..' in a path", Set::Backup,
       journalOf({entry(file("bk/../bk/.b.mdb.Ab12Cd.part"), file("bk/../bk/b.mdb"), "", bInode)}),
       file("bk/../bk/b.mdb")},
      {"a relative path", Set::Backup,
       journalOf({entry(".b.mdb.Ab12Cd.part", "b.mdb", "", bInode)}), "b.mdb"},
      {"a target that is a link", Set::Backup,
       journalOf({entry(file("bk/.link.mdb.Ab12Cd.part"), file("bk/link.mdb"), "", "1")}),
       file("bk/link.mdb")},
      {"a staged file that is a link", Set::Backup,
       journalOf({entry(file("bk/.b.mdb.Zz12Zz.part"), file("bk/b.mdb"), "", victimInode)}),
       file("bk/.b.mdb.Zz12Zz.part")},
      {"a kept file that is a link", Set::Backup,
       journalOf({entry(file("bk/.b.mdb.Ab12Cd.part"), file("bk/b.mdb"), file("bk/.b.mdb.Ll12Ll.old"),
                        bInode)}),
       file("bk/.b.mdb.Ll12Ll.old")},
      {"a target that is a folder", Set::Backup,
       journalOf({entry(file("bk/.folder.mdb.Ab12Cd.part"), file("bk/folder.mdb"), "", "1")}),
       file("bk/folder.mdb")},
      {"a backup onto a live file", Set::Backup,
       journalOf({entry(file(".mqzosjk.mdb.Ab12Cd.part"), file(kMain), "", "1")}), file(kMain)},
      {"a restore outside the application folder", Set::Restore,
       journalOf({entry(file("bk/.b.mdb.Ab12Cd.part"), file("bk/b.mdb"), "", bInode, kMain, "true")}),
       file("bk/b.mdb")},
      {"a restore's kept copy not dated", Set::Restore,
       journalOf({entry(file(".mqzosjk.mdb.Ab12Cd.part"), file(kMain), x + "/kept.txt", "1", kMain,
                        "true")}),
       x + "/kept.txt"},
      {"a second target not beside the first", Set::Backup,
       journalOf({ourB, entry(x + "/.victim.txt.Ab12Cd.part", x + "/victim.txt", "", "1", kNotes)}),
       x + "/victim.txt"},
      {"a file the program does not keep", Set::Backup,
       journalOf({entry(file("bk/.b.mdb.Ab12Cd.part"), file("bk/b.mdb"), "", bInode, "passwd")}),
       "passwd"},
      {"the same target twice", Set::Restore,
       journalOf({entry(file(".mqzosjk.mdb.Ab12Cd.part"), file(kMain), "", "1", kMain, "true"),
                  entry(file(".mqzosjk.mdb.Cd12Ef.part"), file(kMain), "", "2", kMain, "true")}),
       file(kMain)},
      {"three files", Set::Backup, journalOf({ourB, ourB, ourB}), "3"},
      {"empty", Set::Backup, "", ""},
      {"cut short", Set::Backup, journalOf({ourB}).left(60), ""},
      {"garbage", Set::Backup, QByteArray("\x00\xff\x13garbage\n", 12).repeated(50), ""},
      {"huge", Set::Backup,
       R"({"ledgerFilesChangingTogether":[)" + ourB + "]" + QByteArray(1 << 20, ' ') + "}", ""},
      {"a field missing", Set::Backup,
       journalOf({QByteArray(ourB).replace(R"("holds":"mqzosjk.mdb")", R"("x":"y")")}), ""},
      {"the identity as a number", Set::Backup,
       journalOf({QByteArray(ourB).replace('"' + bInode.toUtf8() + '"', bInode.toUtf8())}), ""},
      {"keptForGood as text", Set::Backup,
       journalOf({QByteArray(ourB).replace("false", "\"false\"")}), ""},
      {"an identity of 0", Set::Backup,
       journalOf({QByteArray(ourB).replace('"' + bInode.toUtf8() + '"', "\"0\"")}), ""},
      {"a field added", Set::Backup,
       journalOf({QByteArray(ourB).replace("{", R"({"then":"rm -rf",)")}), ""},
      {"an entry that is no object", Set::Backup, journalOf({"\"" + x4 + "/victim.txt\""}),
       ""},
      {"no size and hash of its files (an earlier version's, which knew them by identity alone)",
       Set::Backup,
       journalOf({QString::fromUtf8(ourB)
                      .remove(QRegularExpression(R"(,"size".*"keptSha256":"[a-f0-9]*")"))
                      .toUtf8()}),
       ""},
      {"the version before that, which named no file whose data an entry holds either",
       Set::Backup,
       journalOf({QString::fromUtf8(ourB)
                      .remove(QRegularExpression(R"(,"size".*"keptSha256":"[a-f0-9]*")"))
                      .remove(R"(,"holds":"mqzosjk.mdb")")
                      .toUtf8()}),
       ""},
      {"an outcome the program never writes", Set::Backup,
       QByteArray(journalOf({ourB})).replace("]}", R"(],"outcome":"deleted"})"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(journal(), c.journal);
    const auto before = everyFile(folder());
    const Resumed r = db::dbfile::resume(journal(), places(c.set), mustBeNew);
    EXPECT_EQ(r.outcome, c.named.isEmpty() ? Resumed::Outcome::Unreadable : Resumed::Outcome::Refused);
    EXPECT_TRUE(r.why.contains(QDir::toNativeSeparators(c.named))) << r.why.toStdString();
    EXPECT_TRUE(r.targets.isEmpty());
    // Set aside, under a name that says why, with its bytes; nothing else changed.
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(QFileInfo(r.setAside)
                    .fileName()
                    .startsWith(c.named.isEmpty() ? "sjbf.pending.unreadable-" : "sjbf.pending.refused-"))
        << r.setAside.toStdString();
    auto after = everyFile(folder());
    EXPECT_EQ(after[r.setAside], c.journal);
    after.erase(r.setAside);
    auto expected = before;
    expected.erase(journal());
    EXPECT_EQ(after, expected);
    QFile::remove(r.setAside);
  }
}

}  // namespace

// A backup's old files, large databases, are recorded by their samples (as a backup over the
// previous one records them, without reading them whole). A start after a kill knows each
// again by its sample and finishes the set; but an old file that SQLite wrote into since, its
// size the same, is not taken for the old bytes: it is left as it is, never renamed aside and
// removed.
TEST_F(FileJournalTest, AnOldFileKnownByItsSampleIsNotTakenForOneWrittenSince) {
  auto sql = [](const QString& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  };
  for (const bool writtenSince : {false, true}) {
    SCOPED_TRACE(writtenSince ? "the first old file written by SQLite since" : "the old files as they were");
    std::vector<Entry> entries = prepare(Set::Backup);
    for (Entry& e : entries) {
      QFile::remove(e.target);
      sql(e.target,
          "create table t(x);"
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
          "insert into t select randomblob(4000) from n;");
      e.old = platform::lookAtSample(e.target).sampled;
      ASSERT_NE(e.old.sha256, platform::look(e.target).content.sha256) << "sampled, not read whole";
    }
    installKilledAtTheFirstRename(entries);
    const qint64 size = QFileInfo(entries[0].target).size();
    if (writtenSince) sql(entries[0].target, "update t set x = randomblob(4000) where rowid = 250;");
    ASSERT_EQ(QFileInfo(entries[0].target).size(), size);
    const QByteArray first = bytesOf(entries[0].target);
    const Resumed r = db::dbfile::resume(journal(), places(Set::Backup), mustBeNew);
    if (!writtenSince) {
      EXPECT_EQ(r.outcome, Resumed::Outcome::Finished) << r.why.toStdString();
      EXPECT_EQ(pairState(entries), "new");
      for (const Entry& e : entries) EXPECT_FALSE(QFileInfo::exists(e.kept));
      continue;
    }
    EXPECT_EQ(r.outcome, Resumed::Outcome::Untouched) << r.why.toStdString();
    EXPECT_EQ(r.untouched, (std::vector<Resumed::Left>{{entries[0].target, Resumed::Left::Why::Other}}));
    EXPECT_EQ(bytesOf(entries[0].target), first);
  }
}

namespace {

// A start mark as the program writes it, naming one set (`target`, holding mqzosjk.mdb, and its
// partner beside it) and `copies`, each on the disk mounted on "/" and carrying `sign`; with no
// sign, as an earlier version wrote it (no sign, nor real folder or disk's identity).
QByteArray markNaming(const QString& target, const QStringList& copies, const QString& sign = {}) {
  QByteArray hidden;
  for (const QString& c : copies)
    hidden += (hidden.isEmpty() ? "" : ",") +
              (sign.isEmpty() ? QString(R"({"disk":"/","path":"%1"})").arg(c)
                              : QString(R"({"disk":"/","diskId":"","path":"%1","real":"%1","sign":"%2"})").arg(c, sign))
                  .toUtf8();
  return QString(R"({"ledgerSetsBegun":[{"files":[{"holds":"mqzosjk.mdb","kept":"","target":"%1"},)"
                 R"({"holds":"wvfesjk.mdb","kept":"","target":"%2"}],"hiddenCopies":[)")
             .arg(target, app::besideBackup(target, kNotes))
             .toUtf8() +
         hidden + "]}]}";
}

}  // namespace

// A start mark is read back as a file anyone could have written. It names each hidden copy by
// its whole path; a start removes one only where it is a hidden copy the program makes for the
// set the mark names (".part" or ".old" beside one of its targets, in that target's folder) and a
// plain file. A mark that names anything else (a pattern, another file, a file in another folder,
// a link, a folder), is an earlier version's (which named patterns), or is larger than any the
// program writes, is set aside under a name that says why (a new name each time), told, and
// nothing it names, nor anything else, is touched.
TEST_F(FileJournalTest, AStartMarkNamingAnythingButItsSetsHiddenCopiesIsSetAsideAndTouchesNothing) {
  struct Row {
    const char* what;
    std::function<QByteArray()> mark;  // what is written as the mark (after the files below)
    const char* word;                  // in the name it is set aside under ("" where it is used)
  };
  const QString bk = file("bk"), other = file("other");
  const QString target = bk + "/b.mdb", ours = bk + "/.b.mdb.Ab12Cd.part";
  const QString linkTo = bk + "/thesis.docx";
  // The copy cut short, its header stamped as its job streams it.
  const db::dbfile::PairStamp stamp{"2026-12-14 10:00:00", "0badf00d"};
  QByteArray cutShort = QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\1') + "a copy cut short";
  db::dbfile::stampHeader(cutShort, stamp, ours);
  const Row rows[] = {
      {"*", [&] { return markNaming(target, {bk + "/*"}); }, "refused"},
      {"a pattern of the program's own naming", [&] { return markNaming(target, {bk + "/.b.mdb.??????.part"}); },
       "refused"},
      {"a pattern of another file's", [&] { return markNaming(target, {bk + "/.photo.jp?.zz9911.part"}); },
       "refused"},
      {"another file's hidden copy", [&] { return markNaming(target, {bk + "/.thesis.docx.Ab12Cd.part"}); },
       "refused"},
      {"a plain file of the user's", [&] { return markNaming(target, {linkTo}); }, "refused"},
      {"SQLite's log of another file", [&] { return markNaming(target, {bk + "/x.mdb-wal"}); }, "refused"},
      {"a copy of the set's name in a folder the set does not name",
       [&] { return markNaming(target, {other + "/.b.mdb.Ab12Cd.part"}); }, "refused"},
      {"its own copy's name, a link",
       [&] {
         QFile::remove(ours);
         EXPECT_TRUE(QFile::link(linkTo, ours));
         return markNaming(target, {ours});
       },
       "refused"},
      {"its own copy's name, a folder",
       [&] {
         QFile::remove(ours);
         write(ours + "/inside", "the user's");
         return markNaming(target, {ours});
       },
       "refused"},
      {"30 MB", [&] { return markNaming(target, {ours}) + QByteArray(30 << 20, ' '); }, "too-large"},
      {"an earlier version's, naming a folder and a pattern",
       [&] {
         return QString(R"({"ledgerSetBegun":[],"temporaries":[{"folder":"%1","name":"*"}]})").arg(bk).toUtf8();
       },
       "earlier-version"},
      {"not JSON", [] { return QByteArray("{\"ledgerSetsBegun\": [ cut"); }, "unreadable"},
      // The program's naming, but what no copy of its holds (a copy begins as a database does).
      {"its own copy's name, holding the user's file",
       [&] {
         write(ours, "PK the user's");
         return markNaming(target, {ours});
       },
       "refused"},
      {"a file of the user's as the set's target, its copy's name beside it",
       [&] { return markNaming(linkTo, {bk + "/.thesis.docx.Ab12Cd.part"}); }, "refused"},
      // A database of its name is the job's only where it carries the sign the mark records.
      {"its own copy's name, a database of no sign recorded", [&] { return markNaming(target, {ours}); }, "refused"},
      {"its own copy's name, a database of another backup's stamp",
       [&] { return markNaming(target, {ours}, db::dbfile::stampSign({"2026-12-14 10:00:01", "0badf00d"})); },
       "refused"},
      {"its own hidden copy, a plain file carrying its job's stamp",
       [&] { return markNaming(target, {ours}, db::dbfile::stampSign(stamp)); }, ""},
  };
  const QString mark = db::dbfile::beganMark(journal());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    write(target, "the older backup");
    write(linkTo, "the user's thesis");
    for (const char* name : {".thesis.docx.Ab12Cd.part", ".photo.jpg.zz9911.part", "x.mdb-wal",
                             ".mqzosjk.mdb.abcdef.part"})
      write(bk + "/" + name, "the user's");
    write(ours, cutShort);
    write(other + "/.b.mdb.Ab12Cd.part", "another program's");
    const QByteArray text = row.mark();
    const std::map<QString, QByteArray> before = everyFile(folder());
    const bool used = QByteArray(row.word).isEmpty();
    // Set aside at each start it is found at, under a new name each time.
    for (int start = 1; start <= 2; ++start) {
      write(mark, text);
      const Resumed r = db::dbfile::resume(journal(), places(Set::Backup), mustBeNew);
      EXPECT_EQ(r.outcome, Resumed::Outcome::None);
      EXPECT_FALSE(QFileInfo::exists(mark) || QFileInfo(mark).isSymLink());
      std::map<QString, QByteArray> after = everyFile(folder());
      if (used) {
        EXPECT_EQ(r.markWhy, "");
        ASSERT_EQ(r.removedCopies.size(), start == 1 ? 1u : 0u);
        EXPECT_EQ(r.removedCopies[0].path, ours);
        std::map<QString, QByteArray> expected = before;
        expected.erase(ours);
        EXPECT_EQ(after, expected);
        break;
      }
      EXPECT_NE(r.markWhy, "");
      EXPECT_TRUE(r.removedCopies.empty());
      const QStringList aside =
          QDir(folder()).entryList({"sjbf.pending.begun." + QString(row.word) + "-*"}, QDir::Files | QDir::Hidden);
      ASSERT_EQ(aside.size(), start) << aside.join(' ').toStdString();
      EXPECT_TRUE(aside.contains(QFileInfo(r.markSetAside).fileName())) << r.markSetAside.toStdString();
      EXPECT_TRUE(bytesOf(r.markSetAside) == text);
      for (const QString& name : aside) after.erase(file(name));
      EXPECT_EQ(after, before);
      // Nothing it names is spared or taken by a later cleanup on its word.
      EXPECT_FALSE(db::dbfile::namedBySetAside(folder(), ".b.mdb.Ab12Cd.part"));
    }
  }
}
