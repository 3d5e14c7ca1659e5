#include "notes/print_on_record.h"

#include "notes/job_follower.h"

namespace notes {

PrintOnRecord::PrintOnRecord(const PrintTarget& target, const Note& note, const StockPlan& plan)
    : id_(PrintJournal::newId()) {
  PrintRecord record;
  record.id = id_;
  record.setTarget(target);
  record.note = note;
  record.plan = plan;
  failure_ = PrintJournal::put(record);
}

PrintOnRecord::~PrintOnRecord() {
  if (made() && !booked_ && !over_) PrintJournal::remove(id_);
}

void PrintOnRecord::note(const QString& why) {
  if (why.isEmpty()) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (!trouble_.contains(why)) trouble_ << why;
}

void PrintOnRecord::noteJob(const QString& queue, int job) {
  if (made()) note(PrintJournal::noteJob(id_, queue, job));
}

void PrintOnRecord::booked() {
  booked_ = true;
  if (made()) note(PrintJournal::markBooked(id_));
}

void PrintOnRecord::ended() {
  if (!made() || over_) return;
  over_ = true;
  note(PrintJournal::remove(id_));
}

void PrintOnRecord::follow() {
  if (!made() || over_) return;
  over_ = true;
  JobFollower::follow(id_);
}

QString PrintOnRecord::trouble() const {
  std::lock_guard<std::mutex> hold(lock_);
  if (trouble_.isEmpty()) return {};
  return QStringLiteral("%1\n下次启动时程序会再核对这张单据，不会重复保存。").arg(trouble_.join(QLatin1Char('\n')));
}

}  // namespace notes
