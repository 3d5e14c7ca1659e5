/*
 * Keeps one print's journal record in step with the print. The constructor puts the record, and
 * its outcome governs the rest: where failure_ is set, later calls write nothing. Failures of
 * later writes gather in trouble_, which the noter functions share, while over_ lets only the
 * first of ended() and follow() take effect.
 */
#include "notes/print_on_record.h"

#include <stdexcept>
#include <utility>

#include "notes/job_follower.h"
#include "notes/note_numbering.h"

namespace notes {

PrintOnRecord::PrintOnRecord(const PrintTarget& target, const Note& note, const StockPlan& plan,
                             const PrintJournal::FreeNumber& freeNumber)
    : id_(PrintJournal::newId()) {
  record_.id = id_;
  record_.setTarget(target);
  record_.note = note;
  record_.plan = plan;
  try {
    failure_ = PrintJournal::putUnderFreeNumber(record_, freeNumber);
  } catch (const NoFreeNumber& e) {  // says why itself
    failure_ = QString::fromUtf8(e.what());
  } catch (const std::runtime_error& e) {  // db::DbError: the books could not be asked
    failure_ = QStringLiteral("无法核对单号：%1").arg(QString::fromUtf8(e.what()));
  }
}

void PrintOnRecord::Trouble::note(const QString& why) {
  if (why.isEmpty()) return;
  std::lock_guard<std::mutex> hold(lock);
  // Several steps can fail for one reason, so a reason already held is not told twice.
  if (!said.contains(why)) said << why;
}

std::function<void(const QString&, int)> PrintOnRecord::jobNoter() const {
  if (!made()) return {};
  // The function holds copies of the key and the shared pointer, not `this`, so it still works
  // once this object is gone.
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

void PrintOnRecord::ended(const QString& notice) {
  if (!made() || over_) return;
  over_ = true;
  const QString why = PrintJournal::remove(id_, notice);
  // Stays false where the removal failed, so noticeSeen() then marks nothing in the journal.
  noticeKept_ = !notice.isEmpty() && why.isEmpty();
  trouble_->note(why);
}

void PrintOnRecord::noticeSeen() {
  // The flag is cleared as it is read, so a second call writes nothing.
  if (std::exchange(noticeKept_, false)) PrintJournal::seen(id_);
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
