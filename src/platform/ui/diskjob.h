#pragma once
// Work on a disk that another device holds (a USB stick, a share), run off the window thread: the
// work runs on a thread of its own while the window thread goes on with its event loop, so that
// the windows stay painted and answer the desktop, and shows what the work is doing. What the user
// types or clicks meanwhile waits until the work is over (so that nothing else starts on the same
// files), and so does a request to close a window.
//
// A disk that stops answering is not waited for without end: after `stallMs` without any sign of
// the work going on (a step on disk, a slice of a file read or written, a progress report) the
// work is left. Its thread stays blocked where it is, owned by nothing that waits for it (neither
// the program's end nor anything else joins it), and should the disk answer again it goes no
// further than its next step on disk (platform::step throws there), as if the disk had been
// pulled. A caller runs its checks and questions on the window thread first, then hands over the
// work, which must own everything it uses (captured by value): it may outlive the caller.
#include <QString>
#include <QStringList>
#include <functional>

namespace ui {

// What the work reports, from its own thread.
class DiskWork {
 public:
  virtual ~DiskWork() = default;
  // How far it is (done out of total; the watcher shows it).
  virtual void progress(int done, int total) = 0;
};

// What the window thread shows while the work runs: the last step on disk (platform::step's
// words, "" before the first), the progress, the whole file it reads or read last (its path, the
// bytes read of it and its size; platform::StepWatch::reading), the bytes it has read whole so
// far of every file and those it said it would (platform::planReading), and how long nothing has
// been heard of the work.
struct DiskWorkState {
  QString step;
  int done = 0, total = 0;
  QString file;
  qint64 fileDone = 0, fileSize = 0;
  qint64 read = 0, planned = 0;
  int quietMs = 0;
};

struct DiskWorkEnd {
  // Closed: the user closed the window that showed the work (`closed` below); it was left as it was.
  enum class Is { Done, Failed, NotAnswering, Closed } is = Is::Done;
  QString error;  // Failed: the text of the FileError (or other exception) the work threw
  // Every step on disk the work began, in order (platform::step's words): where a job was left,
  // the last may be under way still.
  QStringList steps;
};

// Runs `work` on a thread of its own and returns once it has ended or has been left (see above);
// `shown` runs on the window thread at every change, and at least every tenth of a second.
//
// With `closed`, the user may leave the work: while `takesInput` says so (the modal window that
// shows the work is up, which Qt lets alone take the user's input) the user's input goes on, and
// once `closed` says so the work is left as one that does not answer is (it goes no further than
// its next step on disk).
DiskWorkEnd runOffWindow(std::function<void(DiskWork& work)> work,
                         std::function<void(const DiskWorkState& state)> shown, int stallMs,
                         std::function<bool()> closed = {}, std::function<bool()> takesInput = {});

// While one lives (a job and the telling of its outcome): a request of the window system to close
// a window that a modal window holds back, which Qt would drop, is kept (on X: the window
// manager's WM_DELETE_WINDOW), and carried out once the last one ends. A request to close a
// window nothing holds back waits, with the user's input, until the job is over (runOffWindow).
class HeldCloses {
 public:
  HeldCloses();
  ~HeldCloses();
  HeldCloses(const HeldCloses&) = delete;
  HeldCloses& operator=(const HeldCloses&) = delete;
};

// How many jobs' threads have not ended yet: the running job's, and those of jobs left behind
// that are still blocked on their disk (each ends once its disk answers, at its next step).
int diskJobThreadsNotEnded();

// How long a job may go without any sign of life before it is left: 20 s, or what a test set.
int diskStallMs();
// Tests: a shorter wait (0 restores the default).
void setDiskStallMsForTesting(int ms);

}  // namespace ui
