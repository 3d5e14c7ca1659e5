#pragma once
// One running copy of the program per application folder. The lock is the file "running.lock" in
// the folder, locked by the system for as long as the open file that holds it lives: a copy that
// ends in any way, crashed or killed included, leaves the file behind but never a lock. Only the
// process that took the lock holds that open file (the process started, platform/starter.h; the
// program it runs never has it), so that nothing the program leaves behind keeps the folder.
//
// The copy that holds the folder answers a next start of it: it listens on a socket of the
// system's own, named after the lock file (no file on the disk), where a next start asks it to
// bring its window to the front and hears whether a window of it is on the screen.
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <functional>

#include "platform/starter_line.h"  // kLockFileName, LockState

namespace platform {

class FolderLock {
 public:
  enum class State {
    Held,         // this process holds the folder
    HeldByOther,  // another running process holds it
    Unavailable,  // the lock file cannot be opened (a folder that cannot be written)
  };
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  QString folder() const { return folder_; }
  // What went wrong when the state is Unavailable.
  QString error() const { return error_; }
  // Where Held: the socket that a next start of the folder asks on (listening, not blocking; -1
  // where the system refused it). Its asks are taken (accept) by whoever answers them.
  int asks() const { return asks_; }
  // Where this lock holds its asks socket (the program run directly, which took the lock itself):
  // from now on, on the window thread, each ask of the same user is answered with whether
  // `showWindow` (which brings the window to the front) says a window is on the screen; a later
  // call replaces it. Nothing where the lock is the process started's (starter.h answers there)
  // or not held, or where there is no application object.
  void answerAsks(std::function<bool()> showWindow);

  // In a program started apart (starter.h): the lock of the folder of the program's own file is
  // its process started's; a FolderLock of that folder here takes no lock of its own and is in
  // the state `told` gives (asked once, when first needed: the process started takes the lock
  // while the program starts).
  static void takenByStarter(std::function<State()> told);

  // Where another copy holds `folder`: asks it to bring its window to the front. Whether it said,
  // within `waitMs`, that a window of it is on the screen (false where it gave no answer: a copy
  // still starting, or one whose window cannot answer, or a folder no copy holds any more).
  static bool holderShowsItsWindow(const QString& folder, int waitMs);
  // What the copy that holds a folder answers an ask with.
  static constexpr char kWindowShown = 'S';
  static constexpr char kNoWindow = 'N';

 private:
  QString folder_;
  int fd_ = -1;
  int asks_ = -1;
  QPointer<QSocketNotifier> asked_;  // where answerAsks was called (the application's: it may go first)
  State state_ = State::Unavailable;
  QString error_;
};

static_assert(char(FolderLock::State::Held) == kLockHeld && char(FolderLock::State::HeldByOther) == kLockHeldByOther &&
              char(FolderLock::State::Unavailable) == kLockUnavailable);

}  // namespace platform
