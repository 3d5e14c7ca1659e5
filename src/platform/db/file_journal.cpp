#include "platform/db/file_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <map>

#include "platform/db/journal_paths.h"
#include "platform/db/start_mark.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"

namespace db::dbfile {

using platform::renameOnto;
using platform::step;
using platform::syncFile;
using platform::syncFolderStep;
using namespace paths;

namespace {

// --- the journal on disk ----------------------------------------------------------------------

const QString kFiles = QStringLiteral("ledgerFilesChangingTogether");
const QString kOutcome = QStringLiteral("outcome");
// What the journal records as the outcome: by a start that finished or undid the set, or by the
// set's own job, before it told the user.
const QStringList kOutcomes = {QStringLiteral("finished"), QStringLiteral("undone"),
                               QStringLiteral("finishedByJob"), QStringLiteral("undoneByJob")};
// Not an outcome: the set's own job renamed every file and told the user that the disk did not
// confirm it (`NotOnDisk`). The set stays open, for a start to finish.
const QString kUnconfirmed = QStringLiteral("unconfirmedByJob");
bool stillOpen(const QString& outcome) { return outcome.isEmpty() || outcome == kUnconfirmed; }

QByteArray journalText(const std::vector<Entry>& entries, const QString& outcome) {
  QJsonArray files;
  for (const Entry& e : entries)
    files.append(QJsonObject{{"staged", e.staged},
                             {"target", e.target},
                             {"kept", e.kept},
                             {"inode", QString::number(e.inode)},
                             {"keptForGood", e.keptForGood},
                             {"holds", e.holds},
                             {"size", QString::number(e.made.size)},
                             {"sha256", QString::fromLatin1(e.made.sha256)},
                             {"keptSize", QString::number(e.kept.isEmpty() ? 0 : e.old.size)},
                             {"keptSha256", QString::fromLatin1(e.kept.isEmpty() ? QByteArray() : e.old.sha256)}});
  QJsonObject top{{kFiles, files}};
  if (!outcome.isEmpty()) top.insert(kOutcome, outcome);
  return QJsonDocument(top).toJson();
}

// The step of a journal's write: "journal <path>" where it names a set, "journal <outcome> <path>"
// where it records what became of it.
QString journalStep(const QString& journal, const QString& outcome = {}) {
  return QStringLiteral("journal ") + (outcome.isEmpty() ? QString() : outcome + QLatin1Char(' ')) + journal;
}

void writeJournal(const QString& journal, const std::vector<Entry>& entries,
                  const QString& outcome = {}) {
  step(journalStep(journal, outcome));
  const platform::Replacement written = platform::replaceFileTelling(journal, journalText(entries, outcome));
  if (!written.why.isEmpty()) throw Error(platform::replaceFailureText(journal, written));
  if (const QString unsynced = folderSyncFailure(QFileInfo(journal).absolutePath()); !unsynced.isEmpty())
    throw Error(QStringLiteral("%1 已写好，但%2").arg(journal, unsynced));
}

// How a journal reads: as one the program writes, as an earlier version's (which named its
// files but recorded nothing of what they hold), or as neither.
enum class Read { Journal, Earlier, Not };

// The journal's entries and recorded outcome as written; Not when it is not a journal of the
// shape the program writes (any field missing, added or of another type, or too large).
Read readJournal(const QString& journal, std::vector<Entry>* entries, QString* outcome) {
  const Read no = Read::Not;
  // Opened as the regular file it must be, links not followed.
  const std::optional<QByteArray> text = platform::readSmallFile(journal, kLargestJournal);
  if (!text) return no;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(*text, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return no;
  const QJsonObject top = doc.object();
  for (const QString& key : top.keys())
    if (key != kFiles && key != kOutcome) return no;
  if (top.contains(kOutcome)) {
    *outcome = top.value(kOutcome).toString();
    if (!kOutcomes.contains(*outcome) && *outcome != kUnconfirmed) return no;
  }
  const QJsonValue files = top.value(kFiles);
  if (!files.isArray() || files.toArray().isEmpty()) return no;
  static const QSet<QString> fields = {"staged", "target", "kept",     "inode",   "keptForGood",
                                       "holds",  "size",   "sha256", "keptSize", "keptSha256"};
  static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,19}$"));
  static const QRegularExpression size(QStringLiteral("^(0|[1-9][0-9]{0,17})$"));
  static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
  for (const QJsonValue& v : files.toArray()) {
    if (!v.isObject()) return no;
    const QJsonObject o = v.toObject();
    // A journal of an earlier version (with or without "holds") records no size and hash of its
    // files: it knew them by their identity on the disk alone, which says nothing of what they
    // hold, and is not acted on.
    const QStringList keys = o.keys();
    QSet<QString> named(keys.begin(), keys.end());
    static const QSet<QString> earlier = {"staged", "target", "kept", "inode", "keptForGood"};
    if (named == earlier || named == earlier + QSet<QString>{"holds"}) return Read::Earlier;
    if (named != fields) return no;
    for (const char* text :
         {"staged", "target", "kept", "inode", "holds", "size", "sha256", "keptSize", "keptSha256"})
      if (!o.value(QLatin1String(text)).isString()) return no;
    if (!o.value("keptForGood").isBool()) return no;
    const QString inode = o.value("inode").toString();
    bool ok = false;
    Entry e{o.value("staged").toString(), o.value("target").toString(), o.value("kept").toString(),
            inode.toULongLong(&ok), o.value("keptForGood").toBool(), o.value("holds").toString(), {}, {}};
    if (!number.match(inode).hasMatch() || !ok) return no;
    // What the new file holds, and what the kept copy holds (nothing without one).
    const QString made = o.value("size").toString(), old = o.value("keptSize").toString();
    if (!size.match(made).hasMatch() || !size.match(old).hasMatch() ||
        !hash.match(o.value("sha256").toString()).hasMatch())
      return no;
    const QString oldHash = o.value("keptSha256").toString();
    if (e.kept.isEmpty() ? (old != QLatin1String("0") || !oldHash.isEmpty())
                         : !hash.match(oldHash).hasMatch())
      return no;
    e.made = {made.toLongLong(), o.value("sha256").toString().toLatin1()};
    if (!e.kept.isEmpty()) e.old = {old.toLongLong(), oldHash.toLatin1()};
    entries->push_back(e);
  }
  return Read::Journal;
}

// The journal keeps what a resume (or the set's own job, `byJob`) made of the set until the user
// has been told. Where that cannot be written, the journal stays as it was, and the user is told
// so (`note`): the next start finds the set done and says so again.
void record(const QString& journal, const std::vector<Entry>& entries, Resumed::Outcome outcome,
            bool byJob = false) {
  try {
    writeJournal(journal, entries,
                 kOutcomes[(outcome == Resumed::Outcome::Finished ? 0 : 1) + (byJob ? 2 : 0)]);
  } catch (const Error& e) {
    note(QStringLiteral("记录文件没有能记下这次的结果（%1），下次启动本程序时会再查看这些文件，再说一次它们的情况")
             .arg(e.text()));
  }
}

// A journal (or mark) whose removal does not reach the disk comes back after a power cut: its
// outcome is then told once more, which is no harm.
void dropJournal(const QString& journal) {
  if (journal.isEmpty() || !QFileInfo::exists(journal)) return;
  step(QStringLiteral("remove ") + journal);
  QFile::remove(journal);
  (void)syncFolderStep(QFileInfo(journal).absolutePath());
}

// The names a journal set aside in its folder has: "<journal>.<why>-<date>-<time>[-n]".
const QRegularExpression& setAsideName() {
  static const QRegularExpression name(QStringLiteral(
      "^(.+)\\.(unreadable|refused|unfinished)-[0-9]{8}-[0-9]{6}(-[0-9]+)?$"));
  return name;
}

// Every text a JSON value holds.
void textsOf(const QJsonValue& v, QStringList* texts) {
  if (v.isString()) *texts << v.toString();
  if (v.isArray())
    for (const QJsonValue& item : v.toArray()) textsOf(item, texts);
  if (v.isObject())
    for (const QJsonValue& item : v.toObject()) textsOf(item, texts);
}

// Moves a journal that is not to be acted on out of the way, under a name that says why
// ("sjbf.pending.unreadable-20261213-060102"). Returns the new path ("" when it could not be
// moved: it then stays where it is).
QString setAside(const QString& journal, const QString& why) {
  // The mark goes first: a mark with no journal says that nothing was changed.
  dropMark(journal);
  const QString stem = journal + '.' + why + '-' +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = stem;
  for (int n = 2; kindOf(aside) != 0; ++n) aside = stem + '-' + QString::number(n);
  step(QStringLiteral("rename ") + journal + QStringLiteral(" > ") + aside);
  if (::rename(encoded(journal).constData(), encoded(aside).constData()) != 0) return {};
  (void)syncFolderStep(QFileInfo(journal).absolutePath());
  return aside;
}

// --- what a journal may name ------------------------------------------------------------------

QString namedAs(const QString& path, const QString& role) {
  return QStringLiteral("它把 %1 写作%2").arg(shown(path), role);
}

}  // namespace

bool targetOf(const Places::File& file, const QString& target, size_t index, const QString& first,
              const Places& places) {
  if (!file.target.isEmpty()) return target == file.target;
  if (file.besideFirst) return index > 0 && target == file.besideFirst(first);
  return index == 0 && !places.neverTargets.contains(target);
}

WhyNot foreignFile(const std::vector<Entry>& entries, const Places& places) {
  if (entries.empty() || entries.size() > places.files.size())
    return QStringLiteral("它写着 %1 个文件，本程序一次只换 %2 个")
        .arg(entries.size())
        .arg(places.files.size());
  QSet<QString> seen;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const Places::File* file = nullptr;
    for (const Places::File& f : places.files)
      if (f.holds == e.holds) file = &f;
    if (!file) return QStringLiteral("它写着的数据文件名 %1 不是本程序的").arg(e.holds);
    // Where the target may be, and what its kept copy may be called: a copy kept for good under
    // the program's name for it, or one beside its target until the new one is in place.
    const bool targetOurs = targetOf(*file, e.target, i, entries[0].target, places);
    const bool keptOurs =
        e.keptForGood == bool(file->keptForGood) &&
        (e.kept.isEmpty() ||
         (file->keptForGood ? plainPath(e.kept) && folderOf(e.kept) == folderOf(e.target) &&
                                  file->keptForGood(nameOf(e.kept))
                            : tempNameOf(e.kept, e.target, ".old")));
    if (!targetOurs || !plainPath(e.target))
      return namedAs(e.target, QStringLiteral("要换掉的文件（%1 的数据）").arg(e.holds));
    if (!tempNameOf(e.staged, e.target, ".part"))
      return namedAs(e.staged, QStringLiteral(" %1 的新副本").arg(shown(e.target)));
    if (!keptOurs) return namedAs(e.kept, QStringLiteral(" %1 原来的副本").arg(shown(e.target)));
    for (const QString& path : {e.target, e.staged, e.kept}) {
      if (path.isEmpty()) continue;
      if (!plainFileOrNone(path))
        return QStringLiteral("它写着的 %1 不是普通文件（是链接、文件夹或设备）").arg(shown(path));
      if (seen.contains(path)) return QStringLiteral("它把 %1 写了不止一次").arg(shown(path));
      seen.insert(path);
    }
    if (seen.contains(QStringLiteral("holds:") + e.holds))
      return QStringLiteral("它把 %1 的数据写了不止一次").arg(e.holds);
    seen.insert(QStringLiteral("holds:") + e.holds);
  }
  return std::nullopt;
}

namespace {

// What a file of the set holds now, by its bytes.
enum class Holds {
  Unseen,   // it cannot be seen: its folder is missing (a disk not mounted) or cannot be read
  Nothing,  // nothing is there
  New,      // the new file the journal recorded
  Old,      // the target's old bytes the journal recorded
  Other,    // something else
};

// What `found` (a look at a file of `e`) says that file holds.
Holds holdsIn(const platform::Found& found, const Entry& e) {
  if (found.is == platform::Found::Is::Unseen) return Holds::Unseen;
  if (found.is == platform::Found::Is::Nothing) return Holds::Nothing;
  if (found.content == e.made) return Holds::New;
  // The old bytes may be recorded by their sample (`Entry::old`).
  if (!e.kept.isEmpty() && (found.content == e.old || found.sampled == e.old)) return Holds::Old;
  return Holds::Other;
}

Holds holdsOf(const QString& path, const Entry& e) {
  if (path.isEmpty()) return Holds::Nothing;
  return holdsIn(platform::look(path), e);
}

// The same of the copy a target's old bytes were renamed to (`Entry::kept` beside it, or the
// visible name it was given since, `path`): the set renamed that very file aside and never
// writes it, and recorded its sample (`install`), so its sample tells it, at the cost of a few
// reads however large it is. It is read whole only where the sample differs (a journal that
// recorded the whole bytes). A copy kept for good was recorded whole as it was made, and is read
// so.
Holds keptHolds(const Entry& e, const QString& path) {
  if (path.isEmpty() || e.kept.isEmpty() || e.keptForGood) return holdsOf(path, e);
  const platform::Found found = platform::lookAtSample(path);
  if (found.is == platform::Found::Is::Unseen) return Holds::Unseen;
  if (found.is == platform::Found::Is::Nothing) return Holds::Nothing;
  if (found.sampled == e.old) return Holds::Old;
  return holdsOf(path, e);
}
Holds keptHolds(const Entry& e) { return keptHolds(e, e.kept); }

// Every file of one entry as it is now.
struct Seen {
  Holds target, staged, kept;
  // Something that cannot be seen, or nothing where the set always has a file (a target with
  // old bytes is given them back before its kept copy goes): its folder is there but its disk
  // is not (an empty mount point).
  bool unseen(const Entry& e) const {
    return targetUnseen(e) || staged == Holds::Unseen || kept == Holds::Unseen;
  }
  bool targetUnseen(const Entry& e) const {
    return target == Holds::Unseen || (!e.kept.isEmpty() && target == Holds::Nothing && kept == Holds::Nothing);
  }
  bool nothing() const {
    return target == Holds::Nothing && staged == Holds::Nothing && kept == Holds::Nothing;
  }
  // The target holds what it held before the set: its old bytes, or nothing where it had none.
  bool asBefore(const Entry& e) const {
    return target == Holds::Old || (target == Holds::Nothing && e.kept.isEmpty());
  }
};

std::vector<Seen> look(const std::vector<Entry>& entries) {
  std::vector<Seen> seen;
  for (const Entry& e : entries)
    seen.push_back({holdsOf(e.target, e), holdsOf(e.staged, e), keptHolds(e)});
  return seen;
}

// Whether the old bytes of `e` are known by their sample: its target is renamed aside, as it is,
// to its kept name (`keptHolds`).
bool oldBySample(const Entry& e) { return !e.kept.isEmpty() && !e.keptForGood; }

// The size of the regular file `path` (links not followed); 0 where there is none.
qint64 regularSize(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::lstat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
}

// The set as it is now (`look`), each file read once, and, with `check`, what the check says of
// every file read whole, taken in the same read (`checked`, by path): the check reads the file
// through and the look is given what that read found.
// Each new file is read whole, the copies of the old bytes by their samples; so is a target whose
// sample is its old bytes' while the new file, read whole beside it, differs from it there (the
// set renamed that very file aside and never writes it: `keptHolds`). Any other target is read
// whole. The bytes read whole are told to the thread's watch before the first
// (platform::planReading). Call while looks are kept (platform::LooksKept).
struct Looked {
  std::vector<Seen> seen;
  std::map<QString, WhyNot> checked;
};
Looked lookOnce(const std::vector<Entry>& entries, const Check& check) {
  Looked looked;
  std::vector<platform::Found> sampled(entries.size());
  qint64 planned = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    planned += regularSize(e.staged);
    if (oldBySample(e)) sampled[i] = platform::lookAtSample(e.target);
    if (!oldBySample(e) || !(sampled[i].sampled == e.old)) planned += regularSize(e.target);
  }
  platform::planReading(planned);
  // Checked as it is read, then looked at (what the check read); a file of another size than the
  // new file's is no new file, and is only looked at.
  auto whole = [&](const QString& path, const Entry& e) {
    if (check && kindOf(path) == S_IFREG && regularSize(path) == e.made.size)
      looked.checked[path] = check(path, e.holds);
    return platform::look(path);
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const platform::Found staged = whole(e.staged, e);
    Seen now{Holds::Nothing, holdsIn(staged, e), keptHolds(e)};
    const platform::Found& sample = sampled[i];
    if (oldBySample(e) && sample.is != platform::Found::Is::File) {
      now.target = holdsIn(sample, e);
    } else if (oldBySample(e) && sample.sampled == e.old && now.staged == Holds::New && staged.sampled.size >= 0 &&
               !(staged.sampled == sample.sampled)) {
      now.target = Holds::Old;
    } else {
      if (oldBySample(e) && sample.sampled == e.old) platform::planReading(regularSize(e.target));
      now.target = holdsIn(whole(e.target, e), e);
    }
    looked.seen.push_back(now);
  }
  return looked;
}

// The targets alone as they are now, for what holds only of them (`asBefore`, `targetUnseen`):
// the staged copies are not read, and a kept copy only where its target is not there (which
// tells a disk away from a target gone). What is not read counts as nothing there.
std::vector<Seen> lookAtTargets(const std::vector<Entry>& entries) {
  std::vector<Seen> seen;
  for (const Entry& e : entries) {
    const Holds target = holdsOf(e.target, e);
    seen.push_back({target, Holds::Nothing, target == Holds::Nothing ? keptHolds(e) : Holds::Nothing});
  }
  return seen;
}

// Writes the targets' folders through to their disks: why one could not be ("" when all were).
QString syncFoldersOf(const std::vector<Entry>& entries) {
  QStringList folders;
  for (const Entry& e : entries)
    if (!folders.contains(folderOf(e.target))) folders << folderOf(e.target);
  QString failed;
  for (const QString& f : folders)
    if (const QString why = folderSyncFailure(f); !why.isEmpty() && failed.isEmpty()) failed = why;
  return failed;
}

// The same, where the set's renames must be on the disk before anything more is done or said.
// Throws NotOnDisk.
void requireFoldersSynced(const std::vector<Entry>& entries) {
  if (const QString why = syncFoldersOf(entries); !why.isEmpty())
    throw NotOnDisk(why + QStringLiteral("，刚换上的文件可能还没有保存在那里"));
}

// What an undo could not give back: the targets left as they are (the copies of the old bytes
// then stay with them).
struct Left {
  std::vector<Resumed::Left> untouched;
};

// Why the target of `e` cannot be given what it held before (none when it can): it must hold
// exactly its new file, a sound one, or nothing, with its old bytes kept.
std::optional<Resumed::Left::Why> whyLeft(const Entry& e, const Seen& now, const Check& check) {
  using Why = Resumed::Left::Why;
  if (now.target == Holds::New && check && check(e.target, e.holds)) return Why::NewUnfit;
  if (now.target != Holds::New && now.target != Holds::Nothing)
    return e.kept.isEmpty() ? Why::OtherWhereNoneWas : Why::Other;
  if (!e.kept.isEmpty() && now.kept != Holds::Old) return Why::OldCopyLost;
  return std::nullopt;
}

// Every target that holds exactly its new file, and is a database of the program (`check`),
// gets its old bytes back (or goes, when there was none); one whose folder is there but that
// is gone gets them back too. Then, on the disk with their folders, the new files not yet in
// place go, and the kept copies too once every target holds what it held before. Any other
// target is left as it is (`whyLeft`), and so are the copies of the old bytes (`Left`).
// Throws Error when a target cannot be given back (the journal then stays, for the next start
// to try again).
Left undo(const std::vector<Entry>& entries, const Check& check, const std::vector<Seen>* seenNow = nullptr) {
  std::vector<Seen> seen = seenNow ? *seenNow : look(entries);
  Left left;
  std::vector<bool> giveBack(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (seen[i].asBefore(e)) continue;
    if (const auto why = whyLeft(e, seen[i], check)) left.untouched.push_back({e.target, *why});
    else giveBack[i] = true;
  }
  // A target whose old bytes were set aside for the set alone gets them back by a rename, where
  // nothing is left as it is (otherwise their copy stays with the older pair, and the target
  // gets a copy of them).
  const bool byRename = left.untouched.empty();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!giveBack[i]) continue;
    const Entry& e = entries[i];
    Seen& now = seen[i];
    if (e.kept.isEmpty()) {
      step(QStringLiteral("remove ") + e.target);
      if (!QFile::remove(e.target))
        throw Error(QStringLiteral("无法删除 %1").arg(shown(e.target)));
      now.target = Holds::Nothing;
    } else if (byRename && !e.keptForGood) {
      renameOnto(e.kept, e.target);
      now.target = Holds::Old;
      now.kept = Holds::Nothing;
    } else {
      platform::copyFileBytes(e.kept, e.target);
      now.target = Holds::Old;
    }
  }
  // What was given back is on the disk before the new files go.
  if (std::find(giveBack.begin(), giveBack.end(), true) != giveBack.end()) requireFoldersSynced(entries);
  for (size_t i = 0; i < entries.size(); ++i)
    if (seen[i].staged == Holds::New) removeStep(entries[i].staged);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (seen[i].kept != Holds::Old) continue;
    if (left.untouched.empty()) removeStep(entries[i].kept);
  }
  if (const QString why = syncFoldersOf(entries); !why.isEmpty()) note(why);
  return left;
}

// Puts every new file not yet in place onto its target, on the disk with its folder; then the
// kept copies that were only for the undo go.
// `renamed` counts the new files put in place.
// A target whose old bytes are kept only until the set is in place is renamed to its kept name
// first (nothing is copied); a target whose copy is kept for good was copied by the caller.
// Throws NotOnDisk when the folders cannot be written through after the renames (the set may
// not be on the disk yet: the journal stays).
void finish(const std::vector<Entry>& entries, std::vector<Seen> seen, int* renamed = nullptr) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (seen[i].target == Holds::New) continue;
    if (!e.keptForGood && !e.kept.isEmpty() && seen[i].target == Holds::Old && seen[i].kept == Holds::Nothing) {
      try {
        renameOnto(e.target, e.kept);
      } catch (const Error& failed) {
        // Told of the file the user knows, not of its hidden name.
        throw Error(failed.text().replace(e.kept, e.target));
      }
      seen[i].kept = Holds::Old;
    }
    renameOnto(e.staged, e.target);
    if (renamed) ++*renamed;
  }
  requireFoldersSynced(entries);
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].keptForGood && seen[i].kept == Holds::Old) removeStep(entries[i].kept);
  if (const QString why = syncFoldersOf(entries); !why.isEmpty()) note(why);
}

// An install's own files, as it made them: a copy kept for good is there already; an old file
// kept only until the set is in place is still its target.
std::vector<Seen> asStaged(const std::vector<Entry>& entries) {
  std::vector<Seen> seen;
  for (const Entry& e : entries)
    seen.push_back({e.kept.isEmpty() ? Holds::Nothing : Holds::Old, Holds::New,
                    e.kept.isEmpty() || !e.keptForGood ? Holds::Nothing : Holds::Old});
  return seen;
}

// Gives the copies of the old bytes beside the targets (".old") that stay the visible names of
// `places.olderPair`, as one pair; a copy given its name by a start that was cut short is found
// there by what it holds. Returns where the old bytes are now, and the targets whose old bytes
// are nowhere.
struct Kept {
  QStringList where, lost;
};
Kept keepOlderPair(const std::vector<Entry>& entries, const Places& places,
                          const QDateTime& began) {
  std::vector<QString> names(entries.size());
  for (int n = 1; places.olderPair && n < 100; ++n) {
    const QStringList pair = places.olderPair(entries[0].target, began, n);
    bool free = pair.size() >= qsizetype(entries.size());
    for (size_t i = 0; free && i < entries.size(); ++i) {
      const Holds there = holdsOf(pair[qsizetype(i)], entries[i]);
      free = there == Holds::Nothing || (there == Holds::Old && !entries[i].kept.isEmpty());
    }
    if (free) {
      names.assign(pair.begin(), pair.begin() + qsizetype(entries.size()));
      break;
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.kept.isEmpty() || e.keptForGood || names[i].isEmpty()) continue;
    if (keptHolds(e, names[i]) == Holds::Old) continue;
    try {
      if (keptHolds(e) == Holds::Old) renameOnto(e.kept, names[i]);
      // Not yet renamed aside when the set was cut short: the target holds its old bytes still,
      // and the older pair gets a copy of them.
      else if (holdsOf(e.target, e) == Holds::Old) platform::copyFileBytes(e.target, names[i]);
    } catch (const Error&) {
      // Looked at below: a driver may lose the file whose rename it refused.
    }
  }
  (void)syncFoldersOf(entries);  // what is there is looked at below
  // Only what is there, holding the old bytes as recorded, is named; what is gone is told so.
  Kept kept;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.kept.isEmpty()) continue;
    if (!names[i].isEmpty() && !e.keptForGood && keptHolds(e, names[i]) == Holds::Old)
      kept.where << names[i];
    else if (keptHolds(e) == Holds::Old)
      kept.where << e.kept;
    else
      kept.lost << e.target;
  }
  return kept;
}

}  // namespace

bool namedBySetAside(const QString& folder, const QString& name) {
  const QDir dir(folder);
  for (const QString& journal : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QRegularExpressionMatch m = setAsideName().match(journal);
    // A mark set aside names nothing that stays: its names were not to be acted on.
    if (!m.hasMatch() || m.captured(1).endsWith(QLatin1String(".begun"))) continue;
    const std::optional<QByteArray> text = platform::readSmallFile(dir.filePath(journal), 16 << 20);
    if (!text) return true;
    if (text->contains(QFile::encodeName(name))) return true;
    // Names written with JSON's escapes.
    QStringList texts;
    textsOf(QJsonDocument::fromJson(*text).object(), &texts);
    for (const QString& t : texts)
      if (t == name || t.endsWith(QLatin1Char('/') + name)) return true;
  }
  return false;
}

void refuseWhileOpen(const QString& journal) {
  if (journal.isEmpty() || kindOf(journal) != S_IFREG) return;
  throw Error(QStringLiteral("上一次的还没有做完或撤销（它的记录文件 %1 还在），这次没有动任何文件。"
                             "请接上上一次的文件所在的磁盘后重新启动本程序，启动时会把它做完或撤销")
                  .arg(shown(journal)));
}

QStringList install(const QString& journal, std::vector<Entry> entries,
                    const std::function<void()>& named) {
  QStringList notes;
  const Noting noting(&notes);
  // What the undo and the finish rely on is on the disk before the journal names it, and the
  // journal records what each new file holds.
  try {
    for (Entry& e : entries) {
      // A new file streamed to its disk and read back from it is there already, and known.
      if (e.made.size < 0) e.made = platform::syncAndRead(e.staged);
      if (!e.kept.isEmpty() && e.keptForGood) syncFile(e.kept);
    }
    if (const QString why = syncFoldersOf(entries); !why.isEmpty()) throw Error(why);
    if (!journal.isEmpty()) writeJournal(journal, entries);
  } catch (const Error& failed) {
    // Nothing was begun: the copies of the old bytes this set made go.
    for (const Entry& e : entries)
      if (e.keptForGood) removeStep(e.kept);
    (void)syncFoldersOf(entries);
    throw Error(failed.text() + QStringLiteral("，没有换任何文件") + notesText(notes));
  }
  named();
  int renamed = 0;
  try {
    finish(entries, asStaged(entries), &renamed);
  } catch (const NotOnDisk& failed) {
    // Every file was renamed, but the disk did not confirm it: the journal stays open, for a
    // start to finish what may not be on the disk; it says that the job itself told so (where
    // that cannot be written, the start tells it as a job cut short).
    if (!journal.isEmpty()) {
      try {
        writeJournal(journal, entries, kUnconfirmed);
      } catch (const Error&) {
      }
    }
    throw NotOnDisk(failed.text() + notesText(notes));
  } catch (const Error& failed) {
    // Failed before its first rename, with every target as it was: nothing was changed. The
    // set's own copies go, and its journal with them: nothing is left for a start to tell.
    bool unchanged = renamed == 0;
    if (unchanged) {
      // No new file was put in place: an old file renamed aside for it goes back first.
      for (const Entry& e : entries) {
        if (e.keptForGood || e.kept.isEmpty() || kindOf(e.target) != 0 || keptHolds(e) != Holds::Old)
          continue;
        try {
          renameOnto(e.kept, e.target);
        } catch (const Error&) {
          unchanged = false;
        }
      }
      const std::vector<Seen> seen = lookAtTargets(entries);
      for (size_t i = 0; i < entries.size(); ++i) unchanged = unchanged && seen[i].asBefore(entries[i]);
    }
    if (unchanged) {
      for (const Entry& e : entries) {
        removeStep(e.staged);
        if (e.keptForGood) removeStep(e.kept);
      }
      (void)syncFoldersOf(entries);
      if (!journal.isEmpty()) {
        dropMark(journal);
        dropJournal(journal);
      }
      throw Error(failed.text() + QStringLiteral("，没有换任何文件") + notesText(notes));
    }
    Left left;
    try {
      left = undo(entries, {});
    } catch (const Error& again) {
      throw Error(failed.text() + QStringLiteral("；") + again.text() + notesText(notes));
    }
    // A target that something else took meanwhile stays named by the journal, for the next
    // start to tell.
    if (!journal.isEmpty() && left.untouched.empty())
      record(journal, entries, Resumed::Outcome::Undone, true);
    throw Error(failed.text() + notesText(notes));
  }
  if (!journal.isEmpty()) record(journal, entries, Resumed::Outcome::Finished, true);
  return notes;
}

namespace {
// Whether the rename step `later` takes back the rename step `earlier` ("rename a > b", then
// "rename b > a"); a name may hold " > " itself, so every place it may part the two is tried.
bool takesBack(const QString& later, const QString& earlier) {
  const QString rename = QStringLiteral("rename "), onto = QStringLiteral(" > ");
  const QString moved = earlier.mid(rename.size());
  for (qsizetype at = moved.indexOf(onto); at >= 0; at = moved.indexOf(onto, at + 1))
    if (later == rename + moved.mid(at + onto.size()) + onto + moved.left(at)) return true;
  return false;
}
}  // namespace

Reached reached(const QStringList& steps, const QString& journal) {
  // The journal's first write names the set: before it, no target was changed (the write is
  // whole or not there at all).
  qsizetype i = journal.isEmpty() ? -1 : steps.indexOf(journalStep(journal));
  if (i < 0) return Reached::NotNamed;
  const qsizetype end = steps.size();
  // Its folder written through, then the renames, one after another (a target renamed aside,
  // its new file renamed onto it). A rename that takes back an earlier one, or any other step
  // between them, is an undo after a failure: the targets are somewhere between.
  if (++i < end && steps[i] == QStringLiteral("sync folder ") + QFileInfo(journal).absolutePath()) ++i;
  const qsizetype firstRename = i;
  for (; i < end && steps[i].startsWith(QLatin1String("rename ")); ++i)
    for (qsizetype k = firstRename; k < i; ++k)
      if (takesBack(steps[i], steps[k])) return Reached::Renaming;
  if (i == firstRename) return Reached::Named;
  // Every rename done once the targets' folders are being written through (each folder once).
  QStringList synced;
  for (; i < end && steps[i].startsWith(QLatin1String("sync folder ")) && !synced.contains(steps[i]); ++i)
    synced << steps[i];
  if (synced.isEmpty()) return Reached::Renaming;
  // A sync still under way; or the disk did not confirm them, which the journal then records.
  if (i == end || steps[i] == journalStep(journal, kUnconfirmed)) return Reached::Renamed;
  // Anything else after them (a kept copy removed, the folders written through once more, the
  // outcome recorded, the job's own clean-up): the disk confirmed every rename.
  return Reached::OnDisk;
}

Resumed resume(const QString& journal, const Places& places, const Check& check) {
  Resumed r;
  const Noting noting(&r.notes);
  // What a job's hidden copies left goes first (what a journal still names stays).
  const Tidied tidied = tidyTemporaries(journal, &places);
  r.removedCopies = tidied.removed;
  r.markSetAside = tidied.setAside;
  r.markWhy = tidied.why;
  r.markForeign = tidied.foreign;
  if (kindOf(journal) == 0) {
    const Resumed fromMark = resumeMark(journal, places);
    r.outcome = fromMark.outcome;
    r.targets = fromMark.targets;
    return r;
  }
  std::vector<Entry> entries;
  QString outcome;
  if (const Read read = readJournal(journal, &entries, &outcome); read != Read::Journal) {
    r.outcome = Resumed::Outcome::Unreadable;
    if (read == Read::Earlier)
      r.why = QStringLiteral("它是本程序较早的版本写的，没有记下文件的内容");
    r.setAside = setAside(journal, QStringLiteral("unreadable"));
    return r;
  }
  if (const WhyNot foreign = foreignFile(entries, places)) {
    r.why = *foreign;
    r.outcome = Resumed::Outcome::Refused;
    r.setAside = setAside(journal, QStringLiteral("refused"));
    return r;
  }
  for (const Entry& e : entries) r.targets << e.target;
  // Told already, or about to be, when the program ended: said again. Where the job itself
  // recorded it, what its targets hold now is said with it.
  r.unconfirmed = outcome == kUnconfirmed;
  if (!stillOpen(outcome)) {
    const int recorded = int(kOutcomes.indexOf(outcome));
    r.outcome = recorded % 2 == 0 ? Resumed::Outcome::Finished : Resumed::Outcome::Undone;
    r.byJob = recorded >= 2;
    if (r.byJob) {
      const std::vector<Seen> seen = lookAtTargets(entries);
      for (size_t i = 0; i < entries.size(); ++i)
        if (r.outcome == Resumed::Outcome::Finished ? seen[i].target != Holds::New
                                                    : !seen[i].asBefore(entries[i]))
          r.changedSince << entries[i].target;
    }
    return r;
  }
  // Each file read once: a check of a new file is the read that tells what it holds, and is asked
  // again only after a step on disk.
  const platform::LooksKept kept;
  const Looked looked = lookOnce(entries, check);
  const std::vector<Seen>& seen = looked.seen;
  const Check checkedOnce = [&](const QString& path, const QString& holds) -> WhyNot {
    if (const auto it = looked.checked.find(path); it != looked.checked.end()) return it->second;
    return check(path, holds);
  };
  // A file that cannot be seen may hold anything: the set stays as it is until it can. So does
  // a set of which nothing at all is there: a disk not mounted under a folder that is there
  // looks the same as a first backup's undo cut short before its journal said so (the user
  // then gives it up).
  bool nothing = true;
  for (const Seen& now : seen) nothing = nothing && now.nothing();
  for (size_t i = 0; i < entries.size(); ++i)
    if (nothing || seen[i].unseen(entries[i])) {
      r.outcome = Resumed::Outcome::Away;
      r.away = folderOf(entries[i].target);
      // A file of the set that cannot be read where its folder is there: said for what it is.
      // Only the files the look could not see are asked again, for the reason.
      if (!nothing) {
        const std::pair<QString, Holds> files[] = {{entries[i].target, seen[i].target},
                                                   {entries[i].staged, seen[i].staged},
                                                   {entries[i].kept, seen[i].kept}};
        for (const auto& [path, holds] : files) {
          if (holds != Holds::Unseen || !r.unreadable.isEmpty()) continue;
          const platform::Found found = platform::look(path);
          if (found.is == platform::Found::Is::Unseen && found.error != 0)
            r.unreadable = QStringLiteral("%1（%2）").arg(shown(path), platform::systemErrorText(found.error));
        }
      }
      for (const Entry& e : entries)
        if (!e.kept.isEmpty()) r.keptCopies << e.kept;
      return r;
    }
  // Forward when every target holds its new file, or holds what it held before with its new
  // file complete beside it and its old bytes still kept (a rename never takes the only copy of
  // them); each new file a sound one (`check`).
  bool forward = true;
  for (size_t i = 0; i < entries.size() && forward; ++i) {
    const Entry& e = entries[i];
    const Seen& now = seen[i];
    const bool inPlace = now.target == Holds::New;
    // A target still holding the old bytes it is to be renamed aside with counts as kept.
    const bool oldKept = e.kept.isEmpty() || now.kept == Holds::Old ||
                         (!e.keptForGood && now.target == Holds::Old && now.kept == Holds::Nothing);
    forward = (inPlace || (now.staged == Holds::New && oldKept &&
                           (now.asBefore(e) || now.target == Holds::Nothing))) &&
              !(check && checkedOnce(inPlace ? e.target : e.staged, e.holds));
  }
  const bool tried = forward;
  if (forward) {
    try {
      finish(entries, seen);
      r.outcome = Resumed::Outcome::Finished;
    } catch (const NotOnDisk& e) {
      // In place, but not confirmed on the disk: the journal stays for the next start.
      r.outcome = Resumed::Outcome::Failed;
      r.why = e.text();
      return r;
    } catch (const Error&) {
      // Taken back below.
    }
  }
  if (r.outcome == Resumed::Outcome::None) {
    try {
      // Where nothing was tried, the files are as they were looked at.
      const Left left = tried ? undo(entries, check) : undo(entries, checkedOnce, &seen);
      if (!left.untouched.empty()) {
        // Nothing more can be done here without losing a file: the journal is set aside for
        // whoever mends the pair, and the next start says nothing more of it.
        r.outcome = Resumed::Outcome::Untouched;
        r.untouched = left.untouched;
        const Kept kept = keepOlderPair(entries, places, QFileInfo(journal).lastModified());
        r.keptCopies = kept.where;
        r.lostCopies = kept.lost;
        r.setAside = setAside(journal, QStringLiteral("unfinished"));
        return r;
      }
      r.outcome = Resumed::Outcome::Undone;
    } catch (const Error& e) {
      r.outcome = Resumed::Outcome::Failed;
      r.why = e.text();
      return r;
    }
  }
  record(journal, entries, r.outcome);
  // The hidden copies the journal named while the set was open are the mark's to look for now.
  const Tidied after = tidyTemporaries(journal, &places);
  r.removedCopies.insert(r.removedCopies.end(), after.removed.begin(), after.removed.end());
  if (r.markWhy.isEmpty()) {
    r.markSetAside = after.setAside;
    r.markWhy = after.why;
    r.markForeign = after.foreign;
  }
  return r;
}

namespace {
// The targets a readable journal names; with `openOnly`, only where it records no outcome.
QStringList targetsIn(const QString& journal, bool openOnly) {
  std::vector<Entry> entries;
  QString outcome;
  QStringList targets;
  if (kindOf(journal) == S_IFREG && readJournal(journal, &entries, &outcome) == Read::Journal &&
      (!openOnly || stillOpen(outcome)))
    for (const Entry& e : entries) targets << e.target;
  return targets;
}
}  // namespace

QStringList openTargets(const QString& journal) { return targetsIn(journal, true); }

std::vector<TargetNow> lookAtOpenTargets(const QString& journal) {
  using H = TargetNow::Holds;
  std::vector<Entry> entries;
  QString outcome;
  std::vector<TargetNow> now;
  if (kindOf(journal) != S_IFREG || readJournal(journal, &entries, &outcome) != Read::Journal ||
      !stillOpen(outcome))
    return now;
  const std::vector<Seen> seen = lookAtTargets(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const Holds target = seen[i].target;
    now.push_back({e.target, seen[i].targetUnseen(e) ? H::Unseen
                             : target == Holds::New  ? H::New
                             : target == Holds::Old  ? H::Old
                             : target == Holds::Other ? H::Other
                             : e.kept.isEmpty()       ? H::NoneAsBefore
                             : seen[i].kept == Holds::Old ? H::Aside
                                                      : H::Gone});
  }
  return now;
}

QStringList targetsNamed(const QString& journal) { return targetsIn(journal, false); }

std::optional<QStringList> filesOfOpenSet(const QString& journal) {
  std::vector<Entry> entries;
  QString outcome;
  QStringList files;
  // Nothing but a plain file is a journal (a folder or a link in its place names nothing).
  if (kindOf(journal) != S_IFREG) return files;
  if (readJournal(journal, &entries, &outcome) != Read::Journal) return std::nullopt;
  if (stillOpen(outcome))
    for (const Entry& e : entries) files << e.staged << e.kept;
  return files;
}

QString giveUp(const QString& journal) { return setAside(journal, QStringLiteral("unfinished")); }

QString notesText(const QStringList& notes) {
  return notes.isEmpty() ? QString() : QStringLiteral("\n") + notes.join(QStringLiteral("。\n")) + QStringLiteral("。");
}

void forget(const QString& journal) {
  std::vector<Entry> entries;
  QString outcome;
  // No journal was written (nothing, or something else, is in its place): the mark goes.
  if (kindOf(journal) != S_IFREG) return dropMark(journal);
  if (readJournal(journal, &entries, &outcome) == Read::Journal && !stillOpen(outcome)) {
    // The mark first: a mark left alone would say that nothing was changed.
    dropMark(journal);
    dropJournal(journal);
  }
}

}  // namespace db::dbfile
