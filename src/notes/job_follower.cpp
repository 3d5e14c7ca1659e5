#include "notes/job_follower.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <map>
#include <memory>
#include <mutex>

#include "platform/print/aside.h"
#include "platform/ui/prompts.h"

namespace notes {
namespace {

// How often a job is asked about.
constexpr int kAskEveryMs = 2000;
constexpr int kLookEveryMs = 100;

// Whether the window's thread still takes what a follower hands it. It closes as the application
// goes (before its event loop and its objects do); a follower's thread, which may be inside a
// question to the print service as the program ends, reads nothing else of the program's end.
// Made once and never freed: a thread left running past the end of `main` may still read it.
struct WindowGate {
  std::mutex mutex;
  bool open = true;
};
WindowGate& windowGate() {
  static auto* gate = new WindowGate;
  return *gate;
}

// The followers, on the window's thread, by record. They are told to stop as the program ends
// (each ends at its next look, or once the question it asks now is answered or given up).
std::map<QString, std::unique_ptr<print::Aside>>& followers() {
  static auto* all = [] {
    auto* made = new std::map<QString, std::unique_ptr<print::Aside>>;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [made] { made->clear(); });
    }
    // Called as the application is destroyed, while it still is the application (whether or not
    // its event loop ran).
    qAddPostRoutine([] {
      {
        const std::lock_guard<std::mutex> lock(windowGate().mutex);
        windowGate().open = false;
      }
      followers().clear();
    });
    return made;
  }();
  return *all;
}

// Runs `fn` on the window's thread, once its event loop comes round; nothing once the application
// is going.
void onWindowThread(std::function<void()> fn) {
  const std::lock_guard<std::mutex> lock(windowGate().mutex);
  if (!windowGate().open) return;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
  }
}

// The job has ended: the user told what there is to tell, then the record goes.
void ended(const QString& id, const QString& told) {
  followers().erase(id);
  if (!told.isEmpty()) ui::inform(told, QStringLiteral("打印没有完成"), ui::Icon::Warning);
  PrintJournal::remove(id);
}

}  // namespace

QString droppedJobText(const PrintRecord& record, const print::JobNow& now) {
  const QString why = now.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(now.reason);
  const QString name = record.printedName();
  QString what;
  switch (now.kind) {
    case print::JobNow::Canceled:
      what = QStringLiteral("打印机 %1 取消了%2的打印内容%3，没有打印出来。").arg(record.queue, name, why);
      break;
    case print::JobNow::Aborted:
      what = QStringLiteral("打印机 %1 出错%2，没有打印出%3。").arg(record.queue, why, name);
      break;
    default:
      what = QStringLiteral("打印机 %1 没有%2的打印内容，不会打印出来。").arg(record.queue, name);
      break;
  }
  return what + QStringLiteral("%1已保存，请检查打印机后用重打再打印%1。").arg(name);
}

void JobFollower::follow(const QString& id) {
  PrintRecord record;
  bool found = false;
  for (const PrintRecord& r : PrintJournal::records()) {
    if (r.id == id) record = r, found = true;
  }
  if (!found || followers().count(id)) return;
  if (record.job <= 0 || record.queue.isEmpty()) {
    PrintJournal::remove(id);
    return;
  }
  followers()[id] = std::make_unique<print::Aside>(
      [record](const print::Aside::Control& step) {
        while (!step.stopping()) {
          const print::JobNow now = print::askJob(step, record.queue, record.job, false);
          switch (now.kind) {
            case print::JobNow::Completed:
            case print::JobNow::Unknown:
              if (!step.stopping()) onWindowThread([id = record.id] { ended(id, {}); });
              return;
            case print::JobNow::Canceled:
            case print::JobNow::Aborted:
            case print::JobNow::Empty:
              if (!step.stopping()) {
                onWindowThread([id = record.id, told = droppedJobText(record, now)] { ended(id, told); });
              }
              return;
            case print::JobNow::Waiting:
            case print::JobNow::Unasked:
              break;
          }
          for (int waited = 0; waited < kAskEveryMs && !step.stopping(); waited += kLookEveryMs) {
            QThread::msleep(kLookEveryMs);
          }
        }
      },
      print::kAnswerWithinMs);
}

bool JobFollower::following(const QString& id) { return followers().count(id) > 0; }

}  // namespace notes
