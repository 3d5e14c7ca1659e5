/*
 * Runs a step on its own thread while its starter polls for the end. Both share one State through
 * a shared_ptr, and the thread's copy keeps it alive after the Aside is gone. The step stamps when
 * it asks and may give up; wait() reads both, then joins the thread or sets the stop flag and
 * detaches it.
 */
#include "platform/print/aside.h"

#include <QElapsedTimer>

#include "platform/waitloop.h"

namespace print {

struct Aside::Control::State {
  std::atomic<bool> ended{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> givenUp{false};
  std::atomic<qint64> askedAt{-1};  // ms on `clock` when the question now asked began; -1: none
  QElapsedTimer clock;
};

namespace {
PrintWait& installedWait() {
  static PrintWait wait;
  return wait;
}
constexpr int kLookEveryMs = 10;
std::atomic<int> notEnded{0};
}  // namespace

int stepsNotEnded() { return notEnded; }

void setPrintWait(PrintWait wait) { installedWait() = std::move(wait); }

void Aside::Control::asking() const { state_->askedAt = state_->clock.elapsed(); }

bool Aside::Control::stopping() const { return state_->stop; }

void Aside::Control::givenUp() const { state_->givenUp = true; }

Aside::Aside(Step step, int giveUpMs) : giveUpMs_(giveUpMs) {
  control_.state_ = std::make_shared<Control::State>();
  control_.state_->clock.start();
  // Counted before the thread exists, so a step that ends at once cannot take the count below
  // zero.
  ++notEnded;
  thread_ = std::thread([control = control_, step = std::move(step)] {
    step(control);
    control.state_->ended = true;
    --notEnded;
  });
}

Aside::~Aside() {
  control_.state_->stop = true;
  if (!thread_.joinable()) return;
  if (ended()) {
    // Little is left to run once ended is set, so this join is brief.
    thread_.join();
  } else {
    thread_.detach();  // it holds its own state, and ends on its own
  }
}

bool Aside::ended() const { return control_.state_->ended; }

void Aside::leave() {
  control_.state_->stop = true;
  if (thread_.joinable()) thread_.detach();
}

bool Aside::wait() {
  if (!thread_.joinable()) return ended();
  Control::State& s = *control_.state_;
  const auto stalled = [&s, this] {
    // A new asking() restarts the bound: with giveUpMs_ 5000 and a question at 2000, it stalls
    // once the clock passes 7000.
    const qint64 asked = s.askedAt;
    return s.givenUp || (asked >= 0 && s.clock.elapsed() - asked > giveUpMs_);
  };
  // On the window's thread it paints and answers the desktop while the print service is asked.
  const auto waitForStep = [&] {
    platform::waitUntil([&] { return s.ended || stalled(); }, kLookEveryMs);
  };
  if (installedWait()) {
    installedWait()(waitForStep);
  } else {
    waitForStep();
  }
  // Read afresh, so a step that ended just as the wait gave up still counts as ended.
  if (!s.ended) {
    leave();
    return false;
  }
  thread_.join();
  return true;
}

bool Aside::run(Step step, int giveUpMs) {
  Aside aside(std::move(step), giveUpMs);
  return aside.wait();
}

}  // namespace print
