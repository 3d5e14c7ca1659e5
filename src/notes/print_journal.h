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
// since a start drops a record without a job, in a whole file, as never handed over. The later changes (booked,
// removed) are added without waiting for the disk: a start copes with each as it finds it (a
// note already in the books is not booked twice, a job is asked about again). Each is added only
// after what it stands for is on the disk (a booking's commit returns once it is written through),
// so that neither can reach the disk ahead of the note it speaks of. A change may carry what the
// clerk is to do to the paper (PaperNotice): that one is on the disk before its message shows, and
// the notice outlives the record until a line says its message was seen.
//
// A power cut may keep any page of a write and not another: so a line is only ever added after
// the file's last line, never written over bytes that held one, and the file is written anew (once
// it has grown long, or ends in a line cut short) only as a new file, synced, renamed over it, and
// the folder synced. What the disk keeps of a cut is then the file as it last was on the disk
// followed by parts of the lines added since. A line cut short at the end is left out; a line
// that ends in a line feed and is not the program's (a page lost in it, or damaged) is told: the
// file is then read in part (records() gives the records of its whole lines, and why), takes
// nothing more, and a start sets it aside keeping what was read. Every function may be called
// from any thread.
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
  // The number its paper bears where a start booked it under another one (its own taken by
  // another note meanwhile); "" where the paper bears the number it goes under.
  QString paperNumber;
  // Read from a damaged file in which a line after its put could not be read: its job, or the
  // file it was printed to, may have been that line. Never written.
  bool lineLost = false;

  // The note's number as printed after "№".
  QString number() const;
  // "送货单 №12"
  QString printedName() const;
  // Whether its paper bears another number than the one it goes under (paperNumber).
  bool renumbered() const;
  // The number as its rows keep it in numberColumn.
  QString savedNumber() const;
  // The note saved under another number (both number boxes that held the saved one), and the
  // inventory rows its plan adds with it.
  void renumber(const QString& number);
  // Where it books.
  PrintTarget target() const;
  void setTarget(const PrintTarget& target);
};

// What the clerk is still to do to a paper (throw it away, change its number), as the message
// that says it: kept from before the message shows until it has been seen, so that a kill or a
// power cut meanwhile never loses it.
struct PaperNotice {
  QString id;  // the record whose paper it speaks of
  QString text;
};

class PrintJournal {
 public:
  // Where the file is.
  static QString path();
  // A fresh record key.
  static QString newId();
  // The records kept, in the order they were added; none when there is no file. A file that
  // cannot be read gives none, one read only in part the records of the lines that could be; and
  // `why` (when given) says what could not be read.
  static std::vector<PrintRecord> records(QString* why = nullptr);
  // Adds the record, or replaces the one of its id. "" on success, else why (Chinese); a file
  // that cannot be read whole is left as it is, and nothing is added.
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
  // The record's note is booked. With a `notice` (what the clerk is to do to its paper), the
  // notice is kept with the change, both on the disk before it returns, until seen().
  static QString markBooked(const QString& id, const QString& notice = {});
  // Takes the record away; a `notice` as markBooked's, kept after the record has gone.
  static QString remove(const QString& id, const QString& notice = {});
  // The notices whose messages have not been seen, in the order they were kept (none where the
  // file cannot be read; one read in part gives those of its whole lines).
  static std::vector<PaperNotice> notices();
  // The message of notice `id` has been seen (closed): it is not said again. Not waited for on the
  // disk: a power cut at worst says it once more.
  static QString seen(const QString& id);
  // The saved numbers of the records in doubt whose rows go where `target`'s go (none where the
  // file cannot be read).
  static QStringList numbersInDoubt(const PrintTarget& target);
  // Sets the file aside (one that cannot be read whole, or names what no note kind books into), so
  // that new records can be kept: renamed to a name of its own that no earlier one has
  // ("dysj.pending.<date and time>.bad"), with `keep` (the records of it that the program goes on
  // with, and the notices not yet seen) in a new file in its place, in one step; the name it now
  // has ("" when it could not be set aside, and the file is as it was).
  static QString setAside(const std::vector<PrintRecord>& keep = {}, const std::vector<PaperNotice>& notices = {});
  // Tests: the length past which the file is written anew (0: the program's own).
  static void setRewriteAboveForTesting(qint64 bytes);
};

}  // namespace notes
