#include "platform/db/start_mark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>

#include "platform/db/journal_paths.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"

namespace db::dbfile {

using platform::step;
using platform::syncFolderStep;
using namespace paths;

namespace {

// The mark: {"ledgerSetsBegun": [{"files": [{"target", "kept", "holds"}...], "hiddenCopies": [...]}]},
// the set begun last first; earlier sets only for the hidden copies of theirs not yet removed.
const QString kSets = QStringLiteral("ledgerSetsBegun");
const QString kFiles = QStringLiteral("files");
const QString kCopies = QStringLiteral("hiddenCopies");
// An earlier version's mark named the folders and the targets' names of its hidden copies, as
// patterns: {"ledgerSetBegun": [...], "temporaries": [{"folder", "name"}]}.
const QSet<QString> kEarlierKeys = {QStringLiteral("ledgerSetBegun"), QStringLiteral("temporaries")};
// SQLite's files beside a database copy.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// A hidden copy: its whole path, and the folder its disk is mounted on as it was named (the
// nearest folder above it, or itself, on another disk than the folder above that; "/").
struct Copy {
  QString path, disk;
  bool operator==(const Copy&) const = default;
};

struct Set {
  std::vector<Entry> files;  // target, kept and holds of each
  std::vector<Copy> copies;  // the hidden copies not yet removed
};

// A mark as read: its sets, or why it is not one the program writes.
struct Mark {
  bool there = false;
  std::vector<Set> sets;
  QString why;
  QString word;  // the word its name takes where it is set aside
};

QString cleaned(const QString& path) { return QDir::cleanPath(path); }

// The device of the folder `path` (links followed); -1 where it cannot be looked at.
qint64 deviceOf(const QString& path) {
  struct stat st {};
  return ::stat(encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) ? qint64(st.st_dev) : -1;
}

// The folder the disk of the folder `folder` is mounted on: the nearest folder above it (or
// itself) on another disk than the folder above that; "/" at the top.
QString diskOf(const QString& folder) {
  QString at = folder;
  const qint64 device = deviceOf(at);
  if (device < 0) return at;
  while (at != QLatin1String("/")) {
    const QString above = folderOf(at);
    if (deviceOf(above) != device) return at;
    at = above;
  }
  return at;
}

Copy copyNamed(const QString& path) {
  const QString whole = cleaned(path);
  return {whole, diskOf(folderOf(whole))};
}

QByteArray markText(const std::vector<Set>& sets) {
  QJsonArray all;
  for (const Set& s : sets) {
    QJsonArray files;
    for (const Entry& e : s.files)
      files.append(QJsonObject{{"target", e.target}, {"kept", e.kept}, {"holds", e.holds}});
    QJsonArray copies;
    for (const Copy& c : s.copies) copies.append(QJsonObject{{"path", c.path}, {"disk", c.disk}});
    all.append(QJsonObject{{kFiles, files}, {kCopies, copies}});
  }
  return QJsonDocument(QJsonObject{{kSets, all}}).toJson(QJsonDocument::Compact);
}

QString localTemporaryFolder() { return QDir::cleanPath(QDir::tempPath()); }

// Whether `path` is a hidden copy the program makes for `set`: TempBeside's ".part" or ".old"
// beside one of its targets, or the consistent copy of one of its files (".<holds>.XXXXXX.part")
// in `home` (the folder of the mark and the live files) or the system's temporary folder.
bool copyOfSet(const QString& path, const Set& set, const QString& home) {
  for (const Entry& e : set.files) {
    if (tempNameOf(path, e.target, QStringLiteral(".part")) || tempNameOf(path, e.target, QStringLiteral(".old")))
      return true;
    for (const QString& local : {home, localTemporaryFolder()})
      if (tempNameOf(path, local + QLatin1Char('/') + e.holds, QStringLiteral(".part"))) return true;
  }
  return false;
}

QString notPlain(const QString& path) {
  return QStringLiteral("它写着的 %1 不是普通文件（是链接、文件夹或设备）").arg(shown(path));
}

// Why the sets read are not what the program writes (none when they are); with `look`, each
// copy that is there must be a plain file too.
WhyNot faultOf(const std::vector<Set>& sets, const QString& home, bool look) {
  for (const Set& s : sets) {
    if (s.files.empty()) return QStringLiteral("它没有写着是哪些文件的");
    QSet<QString> seen;
    for (const Entry& e : s.files) {
      if (!plainPath(e.target) || seen.contains(e.target))
        return QStringLiteral("它把 %1 写作要换掉的文件").arg(shown(e.target));
      seen << e.target;
      if (e.holds.isEmpty() || e.holds.contains(QLatin1Char('/')) || e.holds.startsWith(QLatin1Char('.')))
        return QStringLiteral("它写着的数据文件名 %1 不是本程序的").arg(e.holds);
    }
    for (const Copy& c : s.copies) {
      const QString& copy = c.path;
      if (!plainPath(copy) || !copyOfSet(copy, s, home))
        return QStringLiteral("它写着 %1，那不是本程序为它写着的文件做的隐藏副本").arg(shown(copy));
      if (c.disk != QLatin1String("/") &&
          (!plainPath(c.disk) || !(folderOf(copy) + QLatin1Char('/')).startsWith(c.disk + QLatin1Char('/'))))
        return QStringLiteral("它把 %1 写作 %2 所在的磁盘").arg(shown(c.disk), shown(copy));
      if (!look) continue;
      for (const QString& path : QStringList{copy} + QStringList{copy + kCompanions[0], copy + kCompanions[1],
                                                                 copy + kCompanions[2]})
        if (!plainFileOrNone(path)) return notPlain(path);
    }
  }
  return std::nullopt;
}

// Why the sets name files the program does not write there (`places`): none when they do not.
WhyNot foreignSet(const std::vector<Set>& sets, const Places& places) {
  for (const Set& s : sets) {
    if (s.files.size() > places.files.size())
      return QStringLiteral("它写着 %1 个文件，本程序一次只换 %2 个").arg(s.files.size()).arg(places.files.size());
    for (size_t i = 0; i < s.files.size(); ++i) {
      const Entry& e = s.files[i];
      const Places::File* file = nullptr;
      for (const Places::File& f : places.files)
        if (f.holds == e.holds) file = &f;
      if (!file) return QStringLiteral("它写着的数据文件名 %1 不是本程序的").arg(e.holds);
      if (!targetOf(*file, e.target, i, s.files[0].target, places))
        return QStringLiteral("它把 %1 写作要换掉的文件（%2 的数据）").arg(shown(e.target), e.holds);
    }
  }
  return std::nullopt;
}

// Reads the mark of `journal`, links not followed: its sets, or why it is not one the program
// writes. Nothing it names is looked at but, with `look` (off the window's thread: a disk may not
// answer), whether each is a plain file or nothing.
Mark readMark(const QString& journal, bool look = true) {
  Mark m;
  const QString path = beganMark(journal);
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return m;
    m.there = true;
    m.why = QStringLiteral("读不出（%1）").arg(platform::systemErrorText(errno));
    m.word = QStringLiteral("unreadable");
    return m;
  }
  m.there = true;
  auto fault = [&](const QString& why, const char* word) {
    m.sets.clear();
    m.why = why;
    m.word = QString::fromLatin1(word);
    return m;
  };
  if (!S_ISREG(st.st_mode)) return fault(QStringLiteral("不是普通文件（是链接、文件夹或设备）"), "unreadable");
  if (st.st_size > kLargestJournal)
    return fault(QStringLiteral("有 %1，比本程序写的任何标记文件都大得多").arg(platform::sizeText(st.st_size)), "too-large");
  const std::optional<QByteArray> text = platform::readSmallFile(path, kLargestJournal);
  if (!text) return fault(QStringLiteral("读不出（%1）").arg(platform::systemErrorText(errno ? errno : EIO)), "unreadable");
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(*text, &error);
  const QString shape = QStringLiteral("不是本程序写的样子");
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return fault(shape, "unreadable");
  const QJsonObject top = doc.object();
  const QStringList keys = top.keys();
  if (QSet<QString>(keys.begin(), keys.end()) == kEarlierKeys)
    return fault(QStringLiteral("是本程序较早的版本写的，只写着文件名的样式，没有写着确切的文件"), "earlier-version");
  if (keys != QStringList{kSets} || !top.value(kSets).isArray() || top.value(kSets).toArray().isEmpty())
    return fault(shape, "unreadable");
  for (const QJsonValue& v : top.value(kSets).toArray()) {
    const QJsonObject o = v.toObject();
    if (!v.isObject() || o.keys() != QStringList{kFiles, kCopies} || !o.value(kFiles).isArray() ||
        !o.value(kCopies).isArray())
      return fault(shape, "unreadable");
    Set s;
    for (const QJsonValue& f : o.value(kFiles).toArray()) {
      const QJsonObject file = f.toObject();
      if (!f.isObject() || file.keys() != QStringList{"holds", "kept", "target"} ||
          !file.value("holds").isString() || !file.value("kept").isString() || !file.value("target").isString())
        return fault(shape, "unreadable");
      s.files.push_back(Entry{{}, file.value("target").toString(), file.value("kept").toString(), 0, true,
                              file.value("holds").toString(), {}, {}});
    }
    for (const QJsonValue& c : o.value(kCopies).toArray()) {
      const QJsonObject copy = c.toObject();
      if (!c.isObject() || copy.keys() != QStringList{"disk", "path"} || !copy.value("disk").isString() ||
          !copy.value("path").isString())
        return fault(shape, "unreadable");
      s.copies.push_back({copy.value("path").toString(), copy.value("disk").toString()});
    }
    m.sets.push_back(s);
  }
  if (const WhyNot why = faultOf(m.sets, folderOf(journal), look)) return fault(*why, "refused");
  return m;
}

// Moves a mark that is not to be acted on out of the way, under a name that says why
// ("sjbf.pending.begun.refused-20261214-171500", a number added where that is taken). Returns
// the new path ("" when it could not be moved: it then stays where it is).
QString setMarkAside(const QString& journal, const QString& word) {
  const QString mark = beganMark(journal);
  const QString stem = mark + QLatin1Char('.') + word + QLatin1Char('-') +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = stem;
  for (int n = 2; kindOf(aside) != 0; ++n) aside = stem + QLatin1Char('-') + QString::number(n);
  if (::rename(encoded(mark).constData(), encoded(aside).constData()) != 0) return {};
  (void)platform::syncFolder(folderOf(mark));
  return aside;
}

// Writes the mark as `sets` say (no step of a job: a job stopped at its next step, its disk
// silent meanwhile, still takes away what it left, and its mark with it). The sets whose copies
// are all gone go, but the first where it keeps copies for good (a restore's, until `forget`);
// the mark goes once nothing is left in it.
void rewriteMark(const QString& journal, std::vector<Set> sets) {
  const QString mark = beganMark(journal);
  std::vector<Set> kept;
  for (size_t i = 0; i < sets.size(); ++i) {
    bool keptForGood = false;
    for (const Entry& e : sets[i].files) keptForGood = keptForGood || (i == 0 && !e.kept.isEmpty());
    if (keptForGood || !sets[i].copies.empty()) kept.push_back(sets[i]);
  }
  if (kept.empty()) ::unlink(encoded(mark).constData());
  else platform::replaceFile(mark, markText(kept));
  (void)platform::syncFolder(folderOf(mark));
}

// Whether the disk a copy was named on is mounted where it was: its folder on another disk than
// the folder above it (a disk away leaves its mount point an empty folder of the disk above).
bool diskThere(const QString& disk) {
  if (disk == QLatin1String("/")) return deviceOf(disk) >= 0;
  const qint64 device = deviceOf(disk);
  return device >= 0 && device != deviceOf(folderOf(disk));
}

// Removes the file `path` where it is there (SQLite's file beside a copy): false where it stays.
bool removeIfThere(const QString& path) {
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT) return true;
  note(QStringLiteral("无法删除 %1（%2）").arg(shown(path), platform::systemErrorText(errno)));
  return false;
}

// Whether the hidden copy `copy` is gone now: removed here (added to `removed`, with SQLite's
// files beside it) where it is a plain file that no running write holds, or not there in a
// folder whose disk is mounted where it was when the copy was named. A copy that `spared` names
// stays.
bool goneNow(const Copy& copy, const std::function<bool(const QString&)>& spared,
             std::vector<Resumed::Removed>* removed) {
  const QString& path = copy.path;
  if (spared(path)) return false;
  const QString folder = folderOf(path);
  // A folder that is not there, or whose disk is not mounted on it any more (the empty mount
  // point of a disk that is away), says nothing of what its disk holds.
  if (kindOf(folder) != S_IFDIR || !diskThere(copy.disk)) return false;
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0) {
    if (errno != ENOENT) return false;
    bool gone = true;
    for (const char* companion : kCompanions) gone = removeIfThere(path + companion) && gone;
    return gone;
  }
  if (!S_ISREG(st.st_mode)) return false;
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool gone = false;
  // A write holds its copy locked; it takes its lock a moment after it made the name, so an
  // empty copy made just now may be such a write's, and is left for another time.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !(st.st_size == 0 && std::time(nullptr) - st.st_mtime < 3)) {
    bool companions = true;
    for (const char* companion : kCompanions) companions = removeIfThere(path + companion) && companions;
    if (companions && ::unlink(encoded(path).constData()) == 0) {
      gone = true;
      removed->push_back({path, qint64(st.st_size)});
    } else if (companions) {
      note(QStringLiteral("无法删除 %1（%2）").arg(shown(path), platform::systemErrorText(errno)));
    }
  }
  ::close(fd);
  if (gone) (void)platform::syncFolder(folder);
  return gone;
}

// A copy there that is not one the program made, by what it holds: every copy a mark names is a
// database file (a copy streamed header first, a backup kept aside, SQLite's own copy), or empty
// where the job ended before its first write. A file of its naming that holds anything else was
// put there by another hand (or the mark written by one), and is never removed.
// What an open journal names is that journal's to finish or undo (`spared`), whatever it holds.
WhyNot copyNotOfTheProgram(const std::vector<Set>& sets, const std::function<bool(const QString&)>& spared) {
  static const QByteArray header("SQLite format 3", 16);
  for (const Set& s : sets) {
    for (const Copy& copy : s.copies) {
      if (spared(copy.path)) continue;
      const int fd = ::open(encoded(copy.path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;  // not there, or no plain file (told where it is removed)
      char head[16];
      const ssize_t n = ::read(fd, head, sizeof head);
      ::close(fd);
      if (n > 0 && QByteArray(head, int(n)) != header.left(int(n)))
        return QStringLiteral("它写着的 %1 里面不是数据库，不是本程序做的副本").arg(shown(copy.path));
    }
  }
  return std::nullopt;
}

Tidied tidy(const QString& journal, const Places* places) {
  Tidied t;
  if (journal.isEmpty()) return t;
  Mark m = readMark(journal);
  if (!m.there) return t;
  if (m.why.isEmpty() && places) {
    if (const WhyNot foreign = foreignSet(m.sets, *places)) {
      m.why = *foreign;
      m.word = QStringLiteral("refused");
    }
  }
  if (!m.why.isEmpty()) {
    t.why = m.why;
    t.setAside = setMarkAside(journal, m.word);
    return t;
  }
  // What an open journal names is that journal's to finish or undo; one that cannot be read
  // names what it names; so does a journal set aside beside it.
  const std::optional<QStringList> open = filesOfOpenSet(journal);
  const QString home = folderOf(journal);
  const auto spared = [&](const QString& path) {
    return !open || open->contains(path) || namedBySetAside(home, nameOf(path));
  };
  if (const WhyNot foreign = copyNotOfTheProgram(m.sets, spared)) {
    t.why = *foreign;
    t.setAside = setMarkAside(journal, QStringLiteral("refused"));
    return t;
  }
  bool changed = false;
  for (Set& s : m.sets) {
    std::vector<Copy> left;
    for (const Copy& copy : s.copies) {
      if (goneNow(copy, spared, &t.removed)) changed = true;
      else left.push_back(copy);
    }
    s.copies = left;
  }
  if (changed) rewriteMark(journal, m.sets);
  return t;
}

void writeMark(const QString& journal, const std::vector<Set>& sets) {
  const QString mark = beganMark(journal);
  step(QStringLiteral("mark ") + mark);
  QString why = platform::replaceFile(mark, markText(sets));
  if (why.isEmpty()) why = folderSyncFailure(folderOf(mark));
  if (!why.isEmpty()) throw Error(QStringLiteral("无法写入 %1（%2），没有换任何文件").arg(mark, why));
}

}  // namespace

QString beganMark(const QString& journal) { return journal + QStringLiteral(".begun"); }

QString markSetAsideText(const QString& journal, const QString& aside, const QString& why) {
  return QStringLiteral("标记文件 %1 %2，%3它写着的文件都没有动")
      .arg(shown(beganMark(journal)), why,
           aside.isEmpty() ? QStringLiteral("没能改名，") : QStringLiteral("已改名为 %1 留着，").arg(shown(aside)));
}

QStringList begin(const QString& journal, const std::vector<Entry>& planned, const QStringList& hiddenCopies) {
  QStringList told;
  // What an earlier job left where its disk was away is looked for again now, and what is still
  // not found is named on with the set it was made for.
  const Tidied earlier = tidy(journal, nullptr);
  if (!earlier.why.isEmpty()) told << markSetAsideText(journal, earlier.setAside, earlier.why);
  Set now;
  for (const Entry& e : planned)
    now.files.push_back(Entry{{}, cleaned(e.target), e.kept.isEmpty() ? QString() : cleaned(e.kept), 0, true,
                              e.holds, {}, {}});
  for (const QString& copy : hiddenCopies) now.copies.push_back(copyNamed(copy));
  std::vector<Set> sets{now};
  for (Set& s : readMark(journal).sets) {
    if (s.copies.empty()) continue;
    for (Entry& e : s.files) e.kept.clear();
    sets.push_back(s);
  }
  // A mark stays within what a start reads as the program's: where the disks of many earlier
  // sets stayed away, the oldest of them are named no more (what they left stays on those disks).
  while (sets.size() > 1 && markText(sets).size() > kLargestJournal / 2) sets.pop_back();
  writeMark(journal, sets);
  return told;
}

void nameHiddenCopy(const QString& journal, const QString& path) {
  Mark m = readMark(journal);
  if (m.sets.empty())
    throw Error(QStringLiteral("无法写入 %1（%2），没有换任何文件")
                    .arg(beganMark(journal), m.why.isEmpty() ? QStringLiteral("它不在了") : m.why));
  m.sets[0].copies.push_back(copyNamed(path));
  writeMark(journal, m.sets);
}

Tidied tidyTemporaries(const QString& journal, const Places* places) { return tidy(journal, places); }

void dropMark(const QString& journal) {
  Mark m = readMark(journal, false);
  // A mark that is not the program's stays for a start to set aside.
  if (!m.there || !m.why.isEmpty()) return;
  std::vector<Set> left;
  for (Set& s : m.sets) {
    if (s.copies.empty()) continue;
    for (Entry& e : s.files) e.kept.clear();
    left.push_back(s);
  }
  const QString mark = beganMark(journal);
  if (left.empty()) {
    step(QStringLiteral("remove ") + mark);
    QFile::remove(mark);
  } else {
    step(QStringLiteral("mark ") + mark);
    if (!platform::replaceFile(mark, markText(left)).isEmpty()) return;
  }
  (void)syncFolderStep(folderOf(mark));
}

Resumed resumeMark(const QString& journal, const Places& places) {
  Resumed r;
  const Mark m = readMark(journal);
  if (m.sets.empty()) return r;
  const std::vector<Entry>& planned = m.sets[0].files;
  // A set that keeps nothing for good (a backup), or only hidden copies left: nothing else was
  // left.
  if (std::none_of(planned.begin(), planned.end(), [](const Entry& e) { return !e.kept.isEmpty(); })) return r;
  // Cut short before its journal named anything: no target was changed. The copies it kept
  // for good go where they hold exactly what their targets hold (nothing is lost with them);
  // only copies under the program's names, beside the program's targets.
  r.outcome = Resumed::Outcome::Dropped;
  for (const Entry& e : planned) {
    const Places::File* file = nullptr;
    for (const Places::File& f : places.files)
      if (f.holds == e.holds && !f.target.isEmpty() && f.target == e.target && f.keptForGood) file = &f;
    if (!file || !plainPath(e.kept) || folderOf(e.kept) != folderOf(e.target) ||
        !file->keptForGood(nameOf(e.kept)) || kindOf(e.kept) != S_IFREG)
      continue;
    const platform::Found kept = platform::look(e.kept), target = platform::look(e.target);
    if (kept.is == platform::Found::Is::File && target.is == platform::Found::Is::File &&
        kept.content == target.content)
      removeStep(e.kept);
    r.targets << e.target;
    if (const QString why = folderSyncFailure(folderOf(e.kept)); !why.isEmpty()) note(why);
  }
  return r;
}

}  // namespace db::dbfile
