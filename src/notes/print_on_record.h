#pragma once
// The record of one note's print (print_journal.h), owned by the print from before the hand-over
// to its end: made before the printer gets the note, told the job the print service names, marked
// booked once the note is saved, then its job followed (job_follower.h); removed when the print
// ends without the note booked. A change that cannot be written after the hand-over does not stop
// the print (a start copes with the record as it finds it) but is told beside the outcome
// (trouble()).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

#include "notes/print_journal.h"

namespace notes {

class PrintOnRecord {
 public:
  // Puts the record of `note`, printed to `target` with stock plan `plan`; made() says whether
  // it is on the disk, failure() why not. Its number is checked as it is put, under the journal's
  // lock (PrintJournal::putUnderFreeNumber): a number taken meanwhile gives way to the one
  // `freeNumber` gives, and note() and plan() are then the renumbered ones (failure() where the
  // check could not be made).
  PrintOnRecord(const PrintTarget& target, const Note& note, const StockPlan& plan,
                const PrintJournal::FreeNumber& freeNumber);
  // A print left midway (an exception) leaves its record for the next start, which settles it by
  // what is known; every other end calls booked(), ended() or follow().
  PrintOnRecord(const PrintOnRecord&) = delete;
  PrintOnRecord& operator=(const PrintOnRecord&) = delete;

  bool made() const { return failure_.isEmpty(); }
  // The record's key: the name its note's document goes to the print service under, which finds
  // its job again where the record's job line was lost.
  const QString& id() const { return id_; }
  const QString& failure() const { return failure_; }
  // The note and its plan as recorded: under the number it goes out with.
  const Note& note() const { return record_.note; }
  const StockPlan& plan() const { return record_.plan; }

  // What notes the job the print service names, from any thread; it may outlive this object (a
  // step of the print left to end on its own still notes its job).
  std::function<void(const QString& queue, int job)> jobNoter() const;
  // What notes the file the note is printed to in place of a printer, before it is written.
  std::function<void(const QString& path)> fileNoter() const;
  // The note is saved.
  void booked();
  // The print is over: the record goes now (the note dropped, or its job's end already known).
  // Where the message that tells it asks the clerk to do something to a paper (throw it away),
  // `notice` is that message: kept on the disk with the removal until noticeSeen(), and said
  // again by a start after a kill or a power cut meanwhile.
  void ended(const QString& notice = {});
  // The message given to ended() has been shown and closed.
  void noticeSeen();
  // The note's job is followed until it ends (job_follower.h), which then takes the record away.
  void follow();

  // What could not be written to the record after the hand-over, in the user's words ("" none).
  QString trouble() const;

 private:
  // What the print and its job noter share: the failures after the hand-over.
  struct Trouble {
    std::mutex lock;
    QStringList said;
    void note(const QString& why);
  };
  PrintRecord record_;
  QString id_;
  QString failure_;
  bool over_ = false;
  bool noticeKept_ = false;
  std::shared_ptr<Trouble> trouble_ = std::make_shared<Trouble>();
};

}  // namespace notes
