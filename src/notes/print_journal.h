#pragma once
// The record of notes whose print is not settled yet, in a small file of the application folder
// (data::kPrintJournal), so that ending the program in any way (a kill, the power cut) loses none
// of them. A note form records a note before it hands its print over: what it would book (the
// note's rows and the stock plan), the queue and, once the print service names it, the job. The
// record says the note was booked once it is saved, and goes once its fate is known: the note
// dropped, or booked and its job ended. A start settles what the file still holds
// (print_settling.h); the job follower (job_follower.h) watches the jobs of booked notes.
//
// The file is a log of changes, one line of JSON each: a record put, its job, booked, removed.
// A record put is on the disk before put() returns (the one sync a print costs); its job too,
// since a start drops a record without a job as never handed over. The later changes (booked,
// removed) are appended without waiting for the disk: a start copes with each as it finds it (a
// note already in the books is not booked twice, a job is asked about again). A line cut short
// at the end (the program ended amid a write) is left out. A record put while the file holds none
// is written over the file's start (the old bytes blanked, nothing freed or cut off, which would
// cost the disk more than the line), and a file grown long is written anew (synced). Every
// function may be called from any thread.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "notes/note.h"
#include "notes/print_targets.h"
#include "notes/stock_engine.h"

namespace notes {

struct PrintRecord {
  enum class Stage { InDoubt, Booked };
  QString id;  // the record's own key, made by newId()
  Stage stage = Stage::InDoubt;
  QString noteName;      // what the note is called ("送货单")
  QString file, table;   // where its rows go (the stock table lies in the same file)
  QString numberColumn;  // the column its number is saved in
  QString engine;        // the stock engine, by engineName()
  Note note;
  StockPlan plan;
  QString queue;  // once the job is made
  int job = 0;
  QString printFile;  // the file printed in place of a printer, named before it is written

  // The note's number as printed after "№".
  QString number() const;
  // "送货单 №12"
  QString printedName() const;
  // The number as its rows keep it in numberColumn.
  QString savedNumber() const;
  // The note saved under another number (both number boxes that held the saved one), and the
  // inventory rows its plan adds with it.
  void renumber(const QString& number);
  // Where it books.
  PrintTarget target() const;
  void setTarget(const PrintTarget& target);
};

class PrintJournal {
 public:
  // Where the file is.
  static QString path();
  // A fresh record key.
  static QString newId();
  // The records kept, in the order they were added; none when there is no file. A file that
  // cannot be read gives none, and `why` (when given) says why.
  static std::vector<PrintRecord> records(QString* why = nullptr);
  // Adds the record, or replaces the one of its id. "" on success, else why (Chinese); a file
  // that cannot be read is left as it is, and nothing is added.
  static QString put(const PrintRecord& record);
  // What a record's number becomes where it is taken: given the saved number and the saved numbers
  // of the other records in doubt for the same rows, the number the note goes under (the same
  // where it is free). It runs under the journal's lock and must not call PrintJournal; it may
  // throw (nothing is then written).
  using FreeNumber = std::function<QString(const QString& number, const QStringList& inDoubt)>;
  // put() with the record's number made free first, under the same lock as every change: no two
  // records, and no record and a note booked meanwhile, go out under one number. The record is
  // renumbered (PrintRecord::renumber) where `freeNumber` gives another number.
  static QString putUnderFreeNumber(PrintRecord& record, const FreeNumber& freeNumber);
  // The job of a record still kept (a record already gone stays gone).
  static QString noteJob(const QString& id, const QString& queue, int job);
  // The file a record's note is printed to in place of a printer, before it is written.
  static QString noteFile(const QString& id, const QString& path);
  static QString markBooked(const QString& id);
  // Takes the record away (the file stays, its lines blanked once it holds no record).
  static QString remove(const QString& id);
  // The saved numbers of the records in doubt whose rows go where `target`'s go (none where the
  // file cannot be read).
  static QStringList numbersInDoubt(const PrintTarget& target);
  // Sets the file aside (one that cannot be read, or names what no note kind books into), so that
  // new records can be kept: renamed to a name of its own that no earlier one has
  // ("dysj.pending.<date and time>.bad"); the name it now has ("" when it could not be renamed).
  static QString setAside();
};

}  // namespace notes
