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

void PrintOnRecord::Trouble::note(const QString& why) {
  if (why.isEmpty()) return;
  std::lock_guard<std::mutex> hold(lock);
  if (!said.contains(why)) said << why;
}

std::function<void(const QString&, int)> PrintOnRecord::jobNoter() const {
  if (!made()) return {};
  return [id = id_, trouble = trouble_](const QString& queue, int job) {
    trouble->note(PrintJournal::noteJob(id, queue, job));
  };
}

std::function<void(const QString&)> PrintOnRecord::fileNoter() const {
  if (!made()) return {};
  return [id = id_, trouble = trouble_](const QString& path) { trouble->note(PrintJournal::noteFile(id, path)); };
}

void PrintOnRecord::booked() {
  if (made()) trouble_->note(PrintJournal::markBooked(id_));
}

void PrintOnRecord::ended() {
  if (!made() || over_) return;
  over_ = true;
  trouble_->note(PrintJournal::remove(id_));
}

void PrintOnRecord::follow() {
  if (!made() || over_) return;
  over_ = true;
  JobFollower::follow(id_);
}

QString PrintOnRecord::trouble() const {
  std::lock_guard<std::mutex> hold(trouble_->lock);
  if (trouble_->said.isEmpty()) return {};
  return QStringLiteral("%1\n下次启动时程序会再核对这张单据，不会重复保存。").arg(trouble_->said.join(QLatin1Char('\n')));
}

}  // namespace notes
