#include "platform/ui/diskjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/filesteps.h"
#include "platform/ui/window_manager.h"
#include "platform/waitloop.h"

namespace ui {
namespace {

int& stallForTesting() {
  static int ms = 0;
  return ms;
}

std::atomic<int> threadsNotEnded{0};

// What the work's thread and the window thread share; held by both, so that a thread left
// behind never uses what has gone.
struct Shared : DiskWork {
  std::mutex mutex;
  DiskWorkState state;
  QStringList steps;
  quint64 signs = 0;  // every sign of life
  bool ended = false;
  DiskWorkEnd end;
  bool left = false;

  void progress(int done, int total) override {
    std::lock_guard<std::mutex> lock(mutex);
    state.done = done;
    state.total = total;
    ++signs;
  }
  // False when the job has been left: the step is not taken. Under the same lock as the leaving,
  // so that a step either is among those the end names or is not taken at all.
  bool stepped(const QString& step) {
    std::lock_guard<std::mutex> lock(mutex);
    if (left) return false;
    state.step = step;
    steps << step;
    ++signs;
    return true;
  }
  void alive() {
    std::lock_guard<std::mutex> lock(mutex);
    ++signs;
  }
  void reading(const QString& path, qint64 done, qint64 size) {
    std::lock_guard<std::mutex> lock(mutex);
    // A read of the same file goes on from where it was; any other begins from nothing.
    state.read += path == state.file && done >= state.fileDone ? done - state.fileDone : done;
    state.file = path;
    state.fileDone = done;
    state.fileSize = size;
    ++signs;
  }
  void planned(qint64 bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    state.planned += bytes;
    ++signs;
  }
  void finish(DiskWorkEnd how) {
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    end = std::move(how);
  }
};

}  // namespace

HeldCloses::HeldCloses() { keepCloseRequests(); }

HeldCloses::~HeldCloses() {
  // Carried out from the event loop, once what holds them has returned.
  for (const QPointer<QWidget>& window : releaseCloseRequests())
    if (window) QTimer::singleShot(0, window, [window] {
        if (window) window->close();
      });
}

int diskJobThreadsNotEnded() { return threadsNotEnded; }

int diskStallMs() { return stallForTesting() > 0 ? stallForTesting() : 20000; }

void setDiskStallMsForTesting(int ms) { stallForTesting() = ms; }

DiskWorkEnd runOffWindow(std::function<void(DiskWork& work)> work,
                         std::function<void(const DiskWorkState& state)> shown, int stallMs,
                         std::function<bool()> closed, std::function<bool()> takesInput) {
  auto shared = std::make_shared<Shared>();
  ++threadsNotEnded;
  std::thread([shared, work = std::move(work)] {
    platform::watchThisThread(
        {[shared](const QString& step) {
           // A job left behind goes no further.
           if (!shared->stepped(step))
             throw platform::FileError(QStringLiteral("磁盘没有响应，已不再等它"));
         },
         [shared] { shared->alive(); },
         [shared](const QString& path, qint64 done, qint64 size) { shared->reading(path, done, size); },
         [shared](qint64 bytes) { shared->planned(bytes); }});
    DiskWorkEnd end;
    try {
      work(*shared);
    } catch (const platform::FileError& e) {
      end = {DiskWorkEnd::Is::Failed, e.text(), {}};
    } catch (const std::exception& e) {
      end = {DiskWorkEnd::Is::Failed, QString::fromUtf8(e.what()), {}};
    }
    platform::watchThisThread({});
    shared->finish(end);
    --threadsNotEnded;
  }).detach();

  QElapsedTimer quiet;
  quiet.start();
  quint64 lastSigns = 0;
  DiskWorkEnd result;
  // Painting, timers and the desktop's pings go on; what the user does waits for the end.
  platform::waitUntil([&] {
    DiskWorkState state;
    bool ended = false;
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->signs != lastSigns) {
        lastSigns = shared->signs;
        quiet.restart();
      }
      state = shared->state;
      ended = shared->ended;
      if (ended) result = shared->end;
      state.quietMs = int(quiet.elapsed());
      if (!ended && state.quietMs >= stallMs) {
        shared->left = true;
        result = {DiskWorkEnd::Is::NotAnswering, {}, {}};
        ended = true;
      }
      if (ended) result.steps = shared->steps;
    }
    if (shown) shown(state);
    // Asked with the lock let go of: the window's close is carried out meanwhile.
    if (!ended && closed && closed()) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->ended) {
        result = shared->end;
      } else {
        shared->left = true;
        result = {DiskWorkEnd::Is::Closed, {}, {}};
      }
      result.steps = shared->steps;
      ended = true;
    }
    return ended;
  }, 10, closed ? takesInput : std::function<bool()>());
  return result;
}

}  // namespace ui
