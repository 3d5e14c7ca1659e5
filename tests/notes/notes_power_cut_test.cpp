// Notes printed one after another, and what a power cut at any point of it leaves of the books and
// the print record on the disk (support/power_cut.h): the program's and SQLite's writes, flushes
// and renames seen as they happen, the folder built as the disk would hold it at each point, then
// opened as the next start opens it.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "data/files.h"
#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/print_journal.h"
#include "platform/appfolder.h"
#include "support/power_cut.h"

using namespace note_testing;
using notes::Stjyx2;
using testing_support::PowerCut;
using testing_support::whenShown;

namespace {

class PowerCutTest : public NoteFormTest {};

// Three notes printed in a row (each record put and flushed before its print, the note booked,
// the record marked and removed). At every point, with the disk holding every write flushed and,
// of each of the database, its log and the record file, the first so many of the writes made since
// its last flush (the other two with none or all of theirs kept): a note the form has
// moved on from is in the books; a record marked booked stands for a note in the books; a record
// is gone only where its note is in the books, once its print could have begun.
TEST_F(PowerCutTest, NoPrintedNoteIsLostAndNoRecordGoesBeforeItsNote) {
  const QStringList numbers{"36", "37", "38"};
  std::unique_ptr<PowerCut> cut;
  std::vector<size_t> printing, moved;
  jobs_.alsoPrintOn([&](const QString&) -> std::unique_ptr<print::Printer> {
    if (cut) printing.push_back(cut->now());
    return nullptr;
  });
  whenShown<Stjyx2>([&](Stjyx2& f) {
    cut = std::make_unique<PowerCut>(folder());
    for (int k = 0; k < numbers.size(); ++k) {
      typeFirstLine(f);
      click(f, "Option3");
      prompts_.answer(ui::Answer::Yes);
      click(f, "Command16");
      moved.push_back(cut->now());
    }
    cut->stop();
    f.unload();
  });
  ui::showModal<Stjyx2>();
  for (const QString& n : numbers) ASSERT_EQ(scalar("select count(*) from ckb where shdxtbh = ?", {n}), "1") << n.toStdString();
  ASSERT_EQ(printing.size(), size_t(numbers.size()));
  ASSERT_TRUE(notes::PrintJournal::records().empty());

  const QString journal = QString::fromLatin1(data::kPrintJournal);
  const QString log = QString::fromLatin1(data::kMainDb) + QStringLiteral("-wal");
  ASSERT_TRUE(cut->names().count(log)) << "the database's log was not seen";
  const QString live = platform::appFolder();
  const QString crash = folder() + QStringLiteral("-cut");
  // What the next start finds in a state: the records read, why they could not be, and which
  // notes are in the books. Kept by the state's bytes: many states are the same folder.
  struct Found {
    std::vector<notes::PrintRecord> records;
    QString why;
    std::map<QString, int> inBooks;
  };
  std::map<QByteArray, Found> found;
  const auto open = [&](const std::map<QString, QByteArray>& files) -> const Found& {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& [name, bytes] : files) {
      hash.addData(name.toUtf8() + '\0' + QByteArray::number(bytes.size()) + '\0');
      hash.addData(bytes);
    }
    const QByteArray key = hash.result();
    if (const auto seen = found.find(key); seen != found.end()) return seen->second;
    Found f;
    // The record file seen missing first: what the journal saw before is let go.
    QDir(crash).removeRecursively();
    platform::setAppFolder(crash);
    notes::PrintJournal::records();
    PowerCut::lay(files, crash);
    f.records = notes::PrintJournal::records(&f.why);
    {
      auto books = db::Database::openExisting(QDir(crash).filePath(QString::fromLatin1(data::kMainDb)));
      for (const QString& n : numbers)
        f.inBooks[n] = books->scalar("select count(*) from ckb where shdxtbh = ?", {n}).toInt();
    }
    platform::setAppFolder(live);
    return found.emplace(key, std::move(f)).first->second;
  };
  // The files whose writes since their last flush the disk may hold the first so many of: each
  // tried at every such number (or, past a dozen, at none, one, half, all but one and all), the
  // others at none and at all.
  const QStringList files{QString::fromLatin1(data::kMainDb), log, journal};
  const auto prefixes = [](size_t n) {
    std::set<size_t> ks;
    if (n <= 12) {
      for (size_t k = 0; k <= n; ++k) ks.insert(k);
    } else {
      ks = {0, 1, n / 2, n - 1, n};
    }
    ks.insert(PowerCut::kAll);  // a file made and flushed whose name is not on the disk yet, there too
    return ks;
  };
  std::map<std::string, std::string> faults;  // each kind of fault, with the first state it was seen in
  size_t states = 0;
  for (size_t point = 0; point <= cut->now(); ++point) {
    std::map<QString, size_t> unflushed;
    for (const QString& file : files) unflushed[file] = cut->unflushed(point, file);
    std::set<std::map<QString, size_t>> tried;
    for (const QString& file : files)
      for (const size_t k : prefixes(unflushed[file]))
        for (const size_t others : {size_t(0), PowerCut::kAll}) {
          std::map<QString, size_t> kept;
          for (const QString& other : files) kept[other] = other == file ? k : others;
          if (!tried.insert(kept).second) continue;
          ++states;
          const Found& f = open(cut->cutAt(point, kept));
          std::ostringstream where;
          where << "point " << point << " of " << cut->now() << ", writes since the last flush kept:";
          for (const QString& other : files)
            where << ' ' << other.toStdString() << ' '
                  << (kept[other] == PowerCut::kAll ? unflushed[other] : std::min(kept[other], unflushed[other])) << '/'
                  << unflushed[other];
          if (!f.why.isEmpty()) faults.emplace("record file unreadable: " + f.why.toStdString(), where.str());
          for (int j = 0; j < numbers.size(); ++j) {
            const QString& n = numbers[j];
            const notes::PrintRecord* record = nullptr;
            for (const notes::PrintRecord& r : f.records)
              if (r.savedNumber() == n) record = &r;
            const std::string name = "№" + n.toStdString();
            const bool booked = f.inBooks.at(n) > 0;
            if (point >= moved[size_t(j)] && !booked)
              faults.emplace(name + " told saved and not in the books", where.str());
            if (record && record->stage == notes::PrintRecord::Stage::Booked && !booked)
              faults.emplace(name + "'s record marked booked and the note not in the books", where.str());
            if (point >= printing[size_t(j)] && !record && !booked)
              faults.emplace(name + " printed, its record gone and the note not in the books", where.str());
          }
        }
  }
  for (const auto& [fault, first] : faults) ADD_FAILURE() << fault << " (first at " << first << ")";
  RecordProperty("states", int(states));
  RecordProperty("opened", int(found.size()));
  std::printf("%zu states at %zu points, %zu folders opened\n", states, cut->now() + 1, found.size());
}

}  // namespace
