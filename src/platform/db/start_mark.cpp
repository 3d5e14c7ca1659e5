#include "platform/db/start_mark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>

#include "platform/db/journal_paths.h"
#include "platform/diskid.h"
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

// A hidden copy: its whole path as its job named it; the same file, its folder resolved to its
// real path as it was named; the folder its disk was mounted on then (the nearest folder above
// it, or itself, on another disk than the folder above that; "/"), and that disk's identity ("" where
// the system gave none); the sign only its job can have put there ("" where none is known yet).
struct Copy {
  QString path, real, disk, diskId, sign;
  bool operator==(const Copy&) const = default;
};
// The keys of a copy in the mark; an earlier mark's copies have only "disk" and "path".
const QStringList kCopyKeys{"disk", "diskId", "path", "real", "sign"};
const QStringList kEarlierCopyKeys{"disk", "path"};
// The signs: "stamp:" and the 16 hex digits of the header's fields (made, id), "identity:" and
// the copy's identity on its disk, "sample:" and the size and SHA-256 of its sample.
const QString kStamp = QStringLiteral("stamp:"), kIdentity = QStringLiteral("identity:"),
              kSample = QStringLiteral("sample:");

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

// The copy `path` as named now; `identities` keeps each disk's identity, asked of the system once
// for the copies named at once.
Copy copyNamed(const QString& path, const QString& sign, QHash<QString, QString>* identities) {
  const QString whole = cleaned(path);
  const QString resolved = QFileInfo(folderOf(whole)).canonicalFilePath();
  const QString real = resolved.isEmpty() ? whole : cleaned(resolved + QLatin1Char('/') + nameOf(whole));
  const QString disk = diskOf(folderOf(real));
  if (!identities->contains(disk)) identities->insert(disk, platform::diskIdentity(disk).id);
  return {whole, real, disk, identities->value(disk), sign};
}

QByteArray markText(const std::vector<Set>& sets) {
  QJsonArray all;
  for (const Set& s : sets) {
    QJsonArray files;
    for (const Entry& e : s.files)
      files.append(QJsonObject{{"target", e.target}, {"kept", e.kept}, {"holds", e.holds}});
    QJsonArray copies;
    for (const Copy& c : s.copies)
      copies.append(QJsonObject{
          {"path", c.path}, {"real", c.real}, {"disk", c.disk}, {"diskId", c.diskId}, {"sign", c.sign}});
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
    // No sign, or up to three (its identity on a disk that keeps it, the sign a copy carries
    // until it is changed, and the one it carries after).
    static const QString one = QStringLiteral("(stamp:[0-9a-f]{16}|identity:[0-9]{1,20}:[0-9]{0,20}|sample:[0-9]{1,18}:[0-9a-f]{64})");
    static const QRegularExpression sign(QStringLiteral("^(|%1( %1){0,2})$").arg(one));
    static const QRegularExpression diskId(QStringLiteral("^(|uuid:[0-9A-F]{1,64}|fsid:[0-9a-f]{8}-[0-9a-f]{8})$"));
    for (const Copy& c : s.copies) {
      const QString& copy = c.path;
      if (!plainPath(copy) || !copyOfSet(copy, s, home))
        return QStringLiteral("它写着 %1，那不是本程序为它写着的文件做的隐藏副本").arg(shown(copy));
      if (!plainPath(c.real) || nameOf(c.real) != nameOf(copy))
        return QStringLiteral("它把 %1 写作 %2 的真实位置").arg(shown(c.real), shown(copy));
      if (c.disk != QLatin1String("/") &&
          (!plainPath(c.disk) || !(folderOf(c.real) + QLatin1Char('/')).startsWith(c.disk + QLatin1Char('/'))))
        return QStringLiteral("它把 %1 写作 %2 所在的磁盘").arg(shown(c.disk), shown(copy));
      if (!sign.match(c.sign).hasMatch() || !diskId.match(c.diskId).hasMatch())
        return QStringLiteral("它为 %1 写着的记号不是本程序写的样子").arg(shown(copy));
      if (!look) continue;
      // The real folder recorded is the one its path leads to now, where that folder is there: a
      // mark never steers a removal into a folder its path does not lead to.
      const QString now = QFileInfo(folderOf(copy)).canonicalFilePath();
      if (!now.isEmpty() && cleaned(now) != folderOf(c.real))
        return QStringLiteral("它把 %1 写作 %2 的真实位置，而 %2 现在在 %3")
            .arg(shown(c.real), shown(copy), shown(cleaned(now) + QLatin1Char('/') + nameOf(copy)));
      for (const QString& path : QStringList{c.real} + QStringList{c.real + kCompanions[0], c.real + kCompanions[1],
                                                                   c.real + kCompanions[2]})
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
      const bool earlier = copy.keys() == kEarlierCopyKeys;
      if (!c.isObject() || (!earlier && copy.keys() != kCopyKeys))
        return fault(shape, "unreadable");
      for (const QString& key : copy.keys())
        if (!copy.value(key).isString()) return fault(shape, "unreadable");
      const QString path = copy.value("path").toString();
      s.copies.push_back({path, earlier ? path : copy.value("real").toString(), copy.value("disk").toString(),
                          copy.value("diskId").toString(), copy.value("sign").toString()});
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

// Whether the disk a copy was named on is there: mounted where it was (its folder on another disk
// than the folder above it: a disk away leaves its mount point an empty folder of the disk
// above), and, where the system gave its identity, that very disk (another may be mounted there).
bool diskThere(const Copy& copy) {
  const QString& disk = copy.disk;
  const qint64 device = deviceOf(disk);
  if (device < 0 || (disk != QLatin1String("/") && device == deviceOf(folderOf(disk)))) return false;
  return copy.diskId.isEmpty() || platform::diskIdentity(disk).id == copy.diskId;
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

// Whether the file `path`, open as `fd` (`st`), carries the sign recorded for it (one of them,
// where two are).
bool carriesOne(int fd, const struct stat& st, const QString& path, const QString& sign);
bool carries(int fd, const struct stat& st, const QString& path, const QString& signs) {
  for (const QString& sign : signs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (carriesOne(fd, st, path, sign)) return true;
  return false;
}
bool carriesOne(int fd, const struct stat& st, const QString& path, const QString& sign) {
  if (sign.startsWith(kStamp)) {
    const std::optional<QByteArray> fields = pairStampFieldsOf(fd);
    return fields && fields->toHex() == sign.mid(kStamp.size()).toLatin1();
  }
  if (sign.startsWith(kIdentity)) return identitySign(path) == sign && st.st_ino != 0;
  if (sign.startsWith(kSample)) {
    const platform::Found found = platform::lookAtSample(path);
    return found.is == platform::Found::Is::File && sampleSign(found.sampled) == sign;
  }
  return false;
}

// Whether any of SQLite's files is beside `path`.
bool companionBeside(const QString& path) {
  for (const char* companion : kCompanions)
    if (kindOf(path + companion) != 0) return true;
  return false;
}

// Whether the file open as `fd` is the copy's job's: it carries the sign recorded, or holds
// nothing yet but what the job writes before it: it is empty, or its header's place is still
// zeros (SQLite writes a copy's first page last). SQLite's files beside it go only with a copy
// that carries its sign (the job's copies never have any): beside one that does not, they may
// hold all of a database.
bool ofTheJob(int fd, const struct stat& st, const Copy& copy) {
  if (companionBeside(copy.real)) return !copy.sign.isEmpty() && carries(fd, st, copy.real, copy.sign);
  if (st.st_size == 0) return true;
  char head[100];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n < 0) return false;
  if (n > 0 && std::all_of(head, head + n, [](char c) { return c == 0; })) return true;
  return !copy.sign.isEmpty() && carries(fd, st, copy.real, copy.sign);
}

// What became of a hidden copy looked at now.
enum class Now { Stays, Gone, Removed, NotTheJobs };

// Whether the hidden copy `copy` is gone now: removed here (added to `removed`, with SQLite's
// files beside it) where it is a plain file of its job's that no running write holds, or not
// there on its own disk. A copy that `spared` names stays; a file of its name that is not its
// job's stays (NotTheJobs).
Now lookAt(const Copy& copy, const std::function<bool(const QString&)>& spared,
           std::vector<Resumed::Removed>* removed) {
  const QString& path = copy.real;
  if (spared(copy.path) || spared(path)) return Now::Stays;
  const QString folder = folderOf(path);
  // Only where its path leads to the real folder recorded now (a mark that says otherwise was set
  // aside as it was read); where it leads nowhere, nothing is known of the copy.
  if (cleaned(QFileInfo(folderOf(copy.path)).canonicalFilePath()) != folder) return Now::Stays;
  // A folder that is not there, or whose disk is not mounted on it any more (the empty mount
  // point of a disk that is away, or another disk), says nothing of what its disk holds.
  if (kindOf(folder) != S_IFDIR || !diskThere(copy)) return Now::Stays;
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0) {
    // Gone; whatever of SQLite's is beside its name is not the job's (it removes a copy's only
    // with the copy).
    return errno == ENOENT ? Now::Gone : Now::Stays;
  }
  if (!S_ISREG(st.st_mode)) return Now::Stays;
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Now::Stays;
  Now now = Now::Stays;
  // A write holds its copy locked; it takes its lock a moment after it made the name, so an
  // empty copy made just now may be such a write's, and is left for another time.
  if (!ofTheJob(fd, st, copy)) {
    now = Now::NotTheJobs;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !(st.st_size == 0 && std::time(nullptr) - st.st_mtime < 3)) {
    bool companions = true;
    for (const char* companion : kCompanions) companions = removeIfThere(path + companion) && companions;
    if (companions && ::unlink(encoded(path).constData()) == 0) {
      now = Now::Removed;
      removed->push_back({copy.path, qint64(st.st_size), platform::diskIdentity(folder).kind});
    } else if (companions) {
      note(QStringLiteral("无法删除 %1（%2）").arg(shown(path), platform::systemErrorText(errno)));
    }
  }
  ::close(fd);
  if (now == Now::Removed) (void)platform::syncFolder(folder);
  return now;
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
  bool changed = false;
  // Files of a copy's name that are not the job's: against the sign recorded, or where the mark
  // records none (an earlier version's), not known to be.
  QStringList notTheJobs, unsigned_;
  for (Set& s : m.sets) {
    std::vector<Copy> left;
    for (const Copy& copy : s.copies) {
      const Now now = lookAt(copy, spared, &t.removed);
      if (now == Now::Gone || now == Now::Removed) {
        changed = true;
        continue;
      }
      if (now == Now::NotTheJobs) (copy.sign.isEmpty() ? unsigned_ : notTheJobs) << shown(copy.real);
      left.push_back(copy);
    }
    s.copies = left;
  }
  if (!notTheJobs.isEmpty() || !unsigned_.isEmpty()) {
    // The mark as it was is set aside, naming them; what it names of the job's copies still to
    // be looked for is named on.
    QStringList why;
    if (!notTheJobs.isEmpty())
      why << QStringLiteral("写着的 %1 不是本程序做的副本（里面有本程序没有写下的内容）").arg(notTheJobs.join(QStringLiteral("、")));
    if (!unsigned_.isEmpty())
      why << QStringLiteral("写着的 %1 里面有内容，而标记文件没有记下它是本程序做的副本的记号，无法确认是本程序做的")
                 .arg(unsigned_.join(QStringLiteral("、")));
    t.why = why.join(QStringLiteral("；"));
    notTheJobs += unsigned_;
    t.foreign = true;
    t.setAside = setMarkAside(journal, QStringLiteral("refused"));
    if (t.setAside.isEmpty()) return t;
    for (Set& s : m.sets) {
      std::vector<Copy> left;
      for (const Copy& copy : s.copies)
        if (!notTheJobs.contains(shown(copy.real))) left.push_back(copy);
      s.copies = left;
    }
    changed = true;
  }
  if (changed) rewriteMark(journal, m.sets);
  return t;
}

void writeMark(const QString& journal, const std::vector<Set>& sets) {
  const QString mark = beganMark(journal);
  step(QStringLiteral("mark ") + mark);
  const platform::Replacement written = platform::replaceFileTelling(mark, markText(sets));
  if (!written.why.isEmpty()) throw Error(platform::replaceFailureText(mark, written) + QStringLiteral("，没有换任何文件"));
  if (const QString why = folderSyncFailure(folderOf(mark)); !why.isEmpty())
    throw Error(QStringLiteral("%1 已写好，但%2，没有换任何文件").arg(mark, why));
}

}  // namespace

QString beganMark(const QString& journal) { return journal + QStringLiteral(".begun"); }

QString markSetAsideText(const QString& journal, const QString& aside, const QString& why, bool foreign) {
  if (foreign)
    return QStringLiteral("标记文件 %1 %2，程序没有动它，标记文件%3")
        .arg(shown(beganMark(journal)), why,
             aside.isEmpty() ? QStringLiteral("没能改名") : QStringLiteral("已改名为 %1 留着").arg(shown(aside)));
  return QStringLiteral("标记文件 %1 %2，%3它写着的文件都没有动")
      .arg(shown(beganMark(journal)), why,
           aside.isEmpty() ? QStringLiteral("没能改名，") : QStringLiteral("已改名为 %1 留着，").arg(shown(aside)));
}

QString stampSign(const PairStamp& stamp) { return kStamp + QString::fromLatin1(pairStampFields(stamp).toHex()); }

QString identitySign(const QString& path) {
  const QString folder = folderOf(path);
  struct statx sx {};
  if (!platform::diskIdentity(folder).keepsFileNumbers ||
      ::statx(AT_FDCWD, encoded(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0 ||
      !(sx.stx_mask & STATX_INO))
    return {};
  const QString born = (sx.stx_mask & STATX_BTIME)
                           ? QString::number(quint64(sx.stx_btime.tv_sec) * 1000000000ULL + sx.stx_btime.tv_nsec)
                           : QString();
  return kIdentity + QString::number(sx.stx_ino) + QLatin1Char(':') + born;
}

QString sampleSign(const platform::Content& sampled) {
  if (sampled.size < 0 || sampled.sha256.size() != 64) return {};
  return kSample + QString::number(sampled.size) + QLatin1Char(':') + QString::fromLatin1(sampled.sha256);
}

QStringList begin(const QString& journal, const std::vector<Entry>& planned, const std::vector<HiddenCopy>& hiddenCopies) {
  QStringList told;
  // What an earlier job left where its disk was away is looked for again now, and what is still
  // not found is named on with the set it was made for.
  const Tidied earlier = tidy(journal, nullptr);
  if (!earlier.why.isEmpty()) told << markSetAsideText(journal, earlier.setAside, earlier.why, earlier.foreign);
  Set now;
  for (const Entry& e : planned)
    now.files.push_back(Entry{{}, cleaned(e.target), e.kept.isEmpty() ? QString() : cleaned(e.kept), 0, true,
                              e.holds, {}, {}});
  QHash<QString, QString> identities;
  for (const HiddenCopy& copy : hiddenCopies) now.copies.push_back(copyNamed(copy.path, copy.sign, &identities));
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

QStringList tidyEarlier(const QString& journal) {
  if (journal.isEmpty()) return {};
  const Tidied earlier = tidy(journal, nullptr);
  if (earlier.why.isEmpty()) return {};
  return {markSetAsideText(journal, earlier.setAside, earlier.why, earlier.foreign)};
}

QString unstampedSign(const QString& path) {
  return sampleSign(platform::sampleAsChanged(path, [](qint64 from, QByteArray& bytes) { removePairStamp(from, bytes); }));
}

void nameHiddenCopy(const QString& journal, const QString& path, const QString& sign) {
  Mark m = readMark(journal);
  if (m.sets.empty())
    throw Error(QStringLiteral("无法写入 %1（%2），没有换任何文件")
                    .arg(beganMark(journal), m.why.isEmpty() ? QStringLiteral("它不在了") : m.why));
  QHash<QString, QString> identities;
  m.sets[0].copies.push_back(copyNamed(path, sign, &identities));
  writeMark(journal, m.sets);
}

void signHiddenCopy(const QString& journal, const QString& path, const QString& sign) {
  if (sign.isEmpty()) return;
  Mark m = readMark(journal, false);
  bool found = false;
  if (!m.sets.empty())
    for (Copy& c : m.sets[0].copies)
      if (c.path == cleaned(path)) {
        c.sign = sign;
        found = true;
      }
  if (!found)
    throw Error(QStringLiteral("无法写入 %1（%2），没有换任何文件")
                    .arg(beganMark(journal), m.why.isEmpty() ? QStringLiteral("它没有写着 %1").arg(shown(path)) : m.why));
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
