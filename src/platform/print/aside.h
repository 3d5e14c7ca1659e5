#pragma once
// A step of a print that asks the print service, run on a thread of its own while the thread that
// started it waits: the window's thread keeps its event loop running meanwhile (without the user's
// input, so that nothing else is started), and the forms' layer shows that it prints (setPrintWait).
//
// Each question of the step waits for its answer within a bound of the step's own; the step says
// when it asks one (Control::asking). A question that goes unanswered well past its bound (libcups
// waiting on a connection that is not the step's own) is not waited for: wait() gives up and the
// step is left to end on its own, holding what it uses.
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace print {

// How the window waits for a step: the forms' layer shows that it prints around `wait`, which
// runs the window's event loop until the step has ended. Without one, `wait` runs bare.
using PrintWait = std::function<void(const std::function<void()>& wait)>;
void setPrintWait(PrintWait wait);

// How many steps' threads have not ended yet: the one waited for now, and those left behind
// (still inside a question to a print service that does not answer).
int stepsNotEnded();

class Aside {
 public:
  // What the step sees while it runs.
  class Control {
   public:
    // Says that a question is being asked now (its answer to come within the bound).
    void asking() const;
    // Whether the step is to stop (its starter gave up waiting, or no longer needs it).
    bool stopping() const;
    // Says that the step's answer will not come: its starter waits no longer, and the step is
    // left to end on its own.
    void givenUp() const;

   private:
    friend class Aside;
    struct State;
    std::shared_ptr<State> state_;
  };
  using Step = std::function<void(const Control&)>;

  // Starts `step`; a question unanswered `giveUpMs` after it was asked is given up on.
  Aside(Step step, int giveUpMs);
  // Asks the step to stop; a step still running is left to end on its own.
  ~Aside();
  Aside(const Aside&) = delete;
  Aside& operator=(const Aside&) = delete;

  // Waits for the step to end: true when it ended, false when a question of it went unanswered
  // past the bound or the step gave up (the step is then left behind, told to stop).
  bool wait();
  bool ended() const;

  // Runs `step` and waits for it: true when it ended.
  static bool run(Step step, int giveUpMs);

 private:
  Control control_;
  std::thread thread_;
  int giveUpMs_;
  void leave();
};

}  // namespace print
