// Notes printed one after another, and what a power cut at any point of it leaves of the books and
// the print record on the disk (support/power_cut.h): the program's and SQLite's writes, flushes
// and renames seen as they happen, the folder built as the disk would hold it at each point, then
// opened as the next start opens it.
#include <QDir>
#include <QFile>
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
// the record marked and removed). At every point, with the disk holding every write flushed, and
// with the record file's or the database log's other writes kept as well: a note the form has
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
  std::map<std::string, std::string> faults;  // each kind of fault, with the first state it was seen in
  size_t states = 0;
  for (size_t point = 0; point <= cut->now(); ++point) {
    for (const std::set<QString>& reached :
         std::vector<std::set<QString>>{{}, {journal}, {log}, {journal, log}}) {
      ++states;
      const std::map<QString, QByteArray> files = cut->cutAt(point, reached);
      // The record file seen missing first: what the journal saw before is let go.
      QDir(crash).removeRecursively();
      platform::setAppFolder(crash);
      notes::PrintJournal::records();
      PowerCut::lay(files, crash);
      QString why;
      const std::vector<notes::PrintRecord> records = notes::PrintJournal::records(&why);
      std::map<QString, int> inBooks;
      {
        auto books = db::Database::openExisting(QDir(crash).filePath(QString::fromLatin1(data::kMainDb)));
        for (const QString& n : numbers)
          inBooks[n] = books->scalar("select count(*) from ckb where shdxtbh = ?", {n}).toInt();
      }
      platform::setAppFolder(live);
      std::ostringstream where;
      where << "point " << point << " of " << cut->now() << ", kept besides:";
      for (const QString& r : reached) where << ' ' << r.toStdString();
      if (!why.isEmpty()) faults.emplace("record file unreadable: " + why.toStdString(), where.str());
      for (int k = 0; k < numbers.size(); ++k) {
        const QString& n = numbers[k];
        const notes::PrintRecord* record = nullptr;
        for (const notes::PrintRecord& r : records)
          if (r.savedNumber() == n) record = &r;
        const std::string name = "№" + n.toStdString();
        const bool booked = inBooks[n] > 0;
        if (point >= moved[size_t(k)] && !booked)
          faults.emplace(name + " told saved and not in the books", where.str());
        if (record && record->stage == notes::PrintRecord::Stage::Booked && !booked)
          faults.emplace(name + "'s record marked booked and the note not in the books", where.str());
        if (point >= printing[size_t(k)] && !record && !booked)
          faults.emplace(name + " printed, its record gone and the note not in the books", where.str());
      }
    }
  }
  for (const auto& [fault, first] : faults) ADD_FAILURE() << fault << " (first at " << first << ")";
  RecordProperty("states", int(states));
}

}  // namespace
