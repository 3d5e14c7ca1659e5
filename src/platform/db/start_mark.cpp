#include "platform/db/start_mark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

#include "platform/db/journal_paths.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"

namespace db::dbfile {

using platform::step;
using platform::syncFolderStep;
using namespace paths;

namespace {

const QString kBegun = QStringLiteral("ledgerSetBegun");
const QString kTemporaries = QStringLiteral("temporaries");

void removeMark(const QString& journal) {
  const QString mark = beganMark(journal);
  if (kindOf(mark) == 0) return;
  step(QStringLiteral("remove ") + mark);
  QFile::remove(mark);
  (void)syncFolderStep(QFileInfo(mark).absolutePath());
}

// The hidden copies a mark names (none when it cannot be read).
std::vector<Temporary> readTemporaries(const QString& journal) {
  std::vector<Temporary> found;
  const std::optional<QByteArray> text = platform::readSmallFile(beganMark(journal), kLargestJournal);
  if (!text) return found;
  for (const QJsonValue& v : QJsonDocument::fromJson(*text).object().value(kTemporaries).toArray()) {
    const QJsonObject o = v.toObject();
    found.push_back({o.value("folder").toString(), o.value("name").toString()});
  }
  return found;
}

QByteArray markText(const QJsonArray& planned, const std::vector<Temporary>& temporaries) {
  QJsonArray temps;
  for (const Temporary& t : temporaries) temps.append(QJsonObject{{"folder", t.folder}, {"name", t.name}});
  return QJsonDocument(QJsonObject{{kBegun, planned}, {kTemporaries, temps}}).toJson();
}

// The entries a mark names (target, kept and holds of each); none when it cannot be read.
std::vector<Entry> readMark(const QString& journal) {
  std::vector<Entry> planned;
  const std::optional<QByteArray> text = platform::readSmallFile(beganMark(journal), kLargestJournal);
  if (!text) return planned;
  const QJsonDocument doc = QJsonDocument::fromJson(*text);
  for (const QJsonValue& v : doc.object().value(kBegun).toArray()) {
    const QJsonObject o = v.toObject();
    planned.push_back(Entry{{}, o.value("target").toString(), o.value("kept").toString(), 0, true,
                            o.value("holds").toString(), {}, {}});
  }
  return planned;
}

// Removes what the hidden copies `temporaries` left (TempBeside's ".part" copies of each name in
// its folder, with SQLite's files beside them) that no running write holds and that no journal
// names (this set's own, or one set aside beside it). Returns those to look for again: their
// folder cannot be looked at now (a disk away), or something of them could not be removed.
std::vector<Temporary> removeTemporaries(const QString& journal, const std::vector<Temporary>& temporaries) {
  QSet<QString> named;
  for (const QString& path : filesNamed(journal)) named << path;
  const QString home = folderOf(journal);
  std::vector<Temporary> left;
  for (const Temporary& t : temporaries) {
    // Only a plain name in a whole folder: anything else in a mark is no copy of the program's.
    if (!plainPath(t.folder) || t.name.isEmpty() || t.name.contains(QLatin1Char('/')) ||
        t.name.startsWith(QLatin1Char('.')))
      continue;
    if (kindOf(t.folder) != S_IFDIR) {
      left.push_back(t);
      continue;
    }
    const auto spared = [&](const QString& name) {
      return named.contains(t.folder + QLatin1Char('/') + name) || namedBySetAside(home, name);
    };
    const QStringList suffixes{QStringLiteral(".part")};
    platform::removeLeftovers(t.folder, {t.name}, suffixes, spared);
    platform::syncFolder(t.folder);
    // Held by a running write (another job's): that write removes it.
    const QStringList still = platform::leftoversIn(t.folder, {t.name}, suffixes, spared);
    bool stays = false;
    for (const QString& name : still) {
      const int fd = ::open(encoded(t.folder + QLatin1Char('/') + name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) continue;
      stays = stays || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      ::close(fd);
    }
    if (stays) left.push_back(t);
  }
  return left;
}

// The mark as it is, with `temporaries` for its hidden copies. No step of a job: a job stopped at
// its next step (its disk silent meanwhile) still takes away what it left, and its mark with it.
void rewriteMark(const QString& journal, const std::vector<Temporary>& temporaries) {
  const QString mark = beganMark(journal);
  const std::optional<QByteArray> text = platform::readSmallFile(mark, kLargestJournal);
  const QJsonArray planned = text ? QJsonDocument::fromJson(*text).object().value(kBegun).toArray() : QJsonArray();
  if (planned.isEmpty() && temporaries.empty()) ::unlink(encoded(mark).constData());
  else platform::replaceFile(mark, markText(planned, temporaries));
  platform::syncFolder(QFileInfo(mark).absolutePath());
}

}  // namespace

QString beganMark(const QString& journal) { return journal + QStringLiteral(".begun"); }

void begin(const QString& journal, const std::vector<Entry>& planned,
           const std::vector<Temporary>& temporaries) {
  QJsonArray files;
  for (const Entry& e : planned)
    files.append(QJsonObject{{"target", e.target}, {"kept", e.kept}, {"holds", e.holds}});
  // What an earlier job left where its disk was away is looked for again now, and what is still
  // not found is named on with this job's own copies.
  std::vector<Temporary> named = removeTemporaries(journal, readTemporaries(journal));
  for (const Temporary& t : temporaries) {
    const bool already = std::any_of(named.begin(), named.end(), [&](const Temporary& n) {
      return n.folder == t.folder && n.name == t.name;
    });
    if (!already) named.push_back(t);
  }
  const QString mark = beganMark(journal);
  step(QStringLiteral("mark ") + mark);
  QString why = platform::replaceFile(mark, markText(files, named));
  if (why.isEmpty()) why = folderSyncFailure(QFileInfo(mark).absolutePath());
  if (!why.isEmpty()) throw Error(QStringLiteral("无法写入 %1（%2），没有换任何文件").arg(mark, why));
}

void tidyTemporaries(const QString& journal) {
  if (journal.isEmpty() || kindOf(beganMark(journal)) != S_IFREG) return;
  const std::vector<Temporary> named = readTemporaries(journal);
  if (named.empty()) return;
  const std::vector<Temporary> left = removeTemporaries(journal, named);
  if (left.size() != named.size()) rewriteMark(journal, left);
}

void dropMark(const QString& journal) {
  const std::vector<Temporary> left = readTemporaries(journal);
  if (left.empty()) return removeMark(journal);
  const QString mark = beganMark(journal);
  step(QStringLiteral("mark ") + mark);
  if (platform::replaceFile(mark, markText({}, left)).isEmpty())
    (void)syncFolderStep(QFileInfo(mark).absolutePath());
}

Resumed resumeMark(const QString& journal, const Places& places) {
  Resumed r;
  if (kindOf(beganMark(journal)) == 0) return r;
  const std::vector<Entry> planned = readMark(journal);
  // A mark that names only hidden copies (their disk away): nothing else was left.
  if (planned.empty()) return r;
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
