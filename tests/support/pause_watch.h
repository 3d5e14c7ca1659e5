#pragma once
// How long the window's thread stands still: a timer on it fires every `everyMs`, and the longest
// time from one firing to the next (from the start, and up to the stop) is kept. For the tests
// that check the window goes on while work waits, and the benchmarks that say how still it stood.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace testing_support {

class PauseWatch {
 public:
  explicit PauseWatch(int everyMs = 20) {
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    clock_.start();
    tick_.start(everyMs);
  }
  // Counts afresh from now.
  void restart() {
    last_ = clock_.elapsed();
    longest_ = 0;
    stopped_ = false;
  }
  // The pause up to now counts too; the timer stops.
  void stop() {
    longest_ = longest();
    stopped_ = true;
    tick_.stop();
  }
  // The longest pause in ms, up to now (or to the stop).
  qint64 longest() const { return stopped_ ? longest_ : std::max(longest_, clock_.elapsed() - last_); }

 private:
  QElapsedTimer clock_;
  QTimer tick_;
  qint64 last_ = 0, longest_ = 0;
  bool stopped_ = false;
};

}  // namespace testing_support
