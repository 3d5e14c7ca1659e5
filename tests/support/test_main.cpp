// Test entry point: a QApplication on the offscreen platform with the program's look, then
// GoogleTest. An exception an event handler lets through to the application's guard (a control
// name a form lacks among them), and a mistake of the program's own that a form or grid hands
// over to it, fail the running test.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "app/startup.h"
#include "platform/ui/application.h"

namespace {

// A case that runs longer than LEDGER_TEST_CASE_SECONDS (15 minutes unless set) is hung: the
// program ends, naming it, so that a hang is a failure of its own and never a run that does not
// end (a child it forked ends with it).
//
// GoogleTest deletes the listener as the program ends. What the watching thread reads is its own
// (held by it, not by the listener), and the listener's end stops the thread and waits for it.
class CaseDeadline : public ::testing::EmptyTestEventListener {
 public:
  CaseDeadline() : watched_(std::make_shared<Watched>()) {
    watched_->seconds = limit();
    new (&watcher_) std::thread([watched = watched_] { watch(*watched); });
  }
  ~CaseDeadline() override {
    // A forked child ending through exit(): the thread is not in this process, and its lock may
    // have been copied held. Nothing of it is touched.
    if (::getpid() != owner_) return;
    {
      const std::lock_guard<std::mutex> lock(watched_->mutex);
      watched_->over = true;
    }
    watched_->wake.notify_all();
    watcher_.join();
    watcher_.~thread();
  }
  CaseDeadline(const CaseDeadline&) = delete;
  CaseDeadline& operator=(const CaseDeadline&) = delete;

  void OnTestStart(const ::testing::TestInfo& info) override {
    const std::lock_guard<std::mutex> lock(watched_->mutex);
    watched_->name = std::string(info.test_suite_name()) + "." + info.name();
    watched_->started = now();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::lock_guard<std::mutex> lock(watched_->mutex);
    watched_->started = 0;
  }

 private:
  struct Watched {
    long long seconds = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool over = false;
    long long started = 0;  // when the running case began; 0: none runs
    std::string name;
  };

  static void watch(Watched& w) {
    std::unique_lock<std::mutex> lock(w.mutex);
    while (!w.wake.wait_for(lock, std::chrono::seconds(1), [&w] { return w.over; })) {
      if (w.started == 0 || now() - w.started < w.seconds) continue;
      const std::string line = "the case " + w.name + " has run " + std::to_string(w.seconds) +
                               " s without ending: the test program ends here\n";
      [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
      std::_Exit(3);
    }
  }
  static long long limit() {
    const long long set = std::atoll(qgetenv("LEDGER_TEST_CASE_SECONDS").constData());
    return set > 0 ? set : 900;
  }
  static long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  const pid_t owner_ = ::getpid();
  const std::shared_ptr<Watched> watched_;
  // Made and ended by hand: in a forked child it is neither joined nor destroyed (a joinable
  // thread's destructor would end the child).
  union {
    std::thread watcher_;
  };
};

}  // namespace

namespace {

int run(int& argc, char** argv) {
  ui::Application app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);  // caches in a test folder, never the user's
  app::setUpLook();  // the program's fonts, so forms are measured as users see them
  // What the program's last guard would show is a failure of the running test.
  ui::setUncaughtErrorHandler([](const QString& what) {
    ADD_FAILURE() << "an event handler let an exception through: " << what.toStdString();
  });
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new CaseDeadline);
  return RUN_ALL_TESTS();
}

}  // namespace

// Ends as the program does: where a test left a disk job or a print step behind, at once.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return ui::endOfMain(run(argc, argv));
}
