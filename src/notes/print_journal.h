#pragma once
// The record of notes whose print is not settled yet, in a small file of the application folder
// (data::kPrintJournal), so that ending the program in any way (a kill, the power cut) loses none
// of them. A note form records a note before it hands its print over: what it would book (the
// note's rows and the stock plan), the queue and, once the print service names it, the job. The
// record says the note was booked once it is saved, and goes once its fate is known: the note
// dropped, or booked and its job ended. A start settles what the file still holds
// (print_settling.h); the job follower (job_follower.h) watches the jobs of booked notes.
//
// The file is replaced whole at each change and synced with its folder, like the backup's
// journal; every function may be called from any thread.
#include <QString>
#include <vector>

#include "notes/note.h"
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

  // The note's number as printed after "№".
  QString number() const;
  // "送货单 №12"
  QString printedName() const;
  // The number as its rows keep it in numberColumn.
  QString savedNumber() const;
};

// The name a record keeps for one of the stock engines, and the engine of a name (nullptr when
// none has it).
QString engineName(const StockEngine& engine);
const StockEngine* engineNamed(const QString& name);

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
  // The job of a record still kept (a record already gone stays gone).
  static QString noteJob(const QString& id, const QString& queue, int job);
  static QString markBooked(const QString& id);
  // Takes the record away; the file goes with the last one.
  static QString remove(const QString& id);
  // Sets a file that cannot be read aside (renamed with ".bad"), so that new records can be kept;
  // the name it now has ("" when it could not be renamed).
  static QString setAside();
};

}  // namespace notes
