// Test entry point: a QApplication on the offscreen platform with the program's look, then
// GoogleTest. An exception an event handler lets through to the application's guard (a control
// name a form lacks among them), and a mistake of the program's own that a form or grid hands
// over to it, fail the running test.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "app/startup.h"
#include "platform/ui/application.h"

namespace {

// A case that runs longer than LEDGER_TEST_CASE_SECONDS (15 minutes unless set) is hung: the
// program ends, naming it, so that a hang is a failure of its own and never a run that does not
// end (a child it forked ends with it).
class CaseDeadline : public ::testing::EmptyTestEventListener {
 public:
  CaseDeadline() : seconds_(limit()) {
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long started = started_.load();
        if (started == 0 || now() - started < seconds_) continue;
        std::string name;
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          name = name_;
        }
        const std::string line = "the case " + name + " has run " + std::to_string(seconds_) +
                                 " s without ending: the test program ends here\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
        std::_Exit(3);
      }
    }).detach();
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    started_ = now();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { started_ = 0; }

 private:
  static long long limit() {
    const long long set = std::atoll(qgetenv("LEDGER_TEST_CASE_SECONDS").constData());
    return set > 0 ? set : 900;
  }
  static long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  const long long seconds_;
  std::atomic<long long> started_{0};
  std::mutex mutex_;
  std::string name_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
