#pragma once
// One running copy of the program per application folder. The lock is an flock on the folder
// itself, held by the system for as long as the open folder that holds it lives: no file removed,
// replaced or put in its place undoes it, a user who may only read the folder meets it too, and a
// copy that ends in any way, crashed or killed included, leaves nothing behind. Only the process
// that took the lock holds that open folder (the process started, platform/starter.h; the program
// it runs never has it), so that nothing the program leaves behind keeps the folder.
//
// The copy that holds the folder answers a next start of it: it listens on a socket of the
// system's own, named after the folder (no file on the disk), where a next start of its own user
// asks it to bring its window to the front and hears whether a window of it is on the screen; a
// start of another user learns there whose copy it is.
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <functional>

#include "platform/starter_line.h"  // LockState

namespace platform {

class FolderLock {
 public:
  enum class State {
    Held,         // this process holds the folder
    HeldByOther,  // another running process holds it
    Unavailable,  // the folder cannot be opened or locked
    Unwritable,   // nobody held it, but this user cannot write the folder (or its disk takes no writes)
  };
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  QString folder() const { return folder_; }
  // Why, where the state is Unavailable or Unwritable: the system's errno (EROFS: a disk that takes
  // no writes; EACCES: a folder this user may not write).
  int error() const { return error_; }
  // Where not held: takes the lock again (the copy that held it may have ended since), as it was
  // taken first (by the process started where it took it).
  void retake();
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
  // while the program starts; asked again with `again` set where the program takes it again).
  struct Told {
    State state;
    int error;
  };
  static void takenByStarter(std::function<Told(bool again)> told);

  // Who holds `folder`, as a next start learns it: the copy's own answer where it is of this
  // user, and otherwise its user, from the socket it listens on or, where none answers, from the
  // process the system names as holding the folder's lock.
  struct Holder {
    enum class Is {
      Unknown,           // nothing says (or nothing holds it any more)
      ThisUsersWindow,   // a copy of this user said, within the wait, that a window of it is on the screen
      ThisUserNoAnswer,  // a copy of this user gave no such answer (still starting, or waiting for a disk)
      OtherUser,         // a copy of another user
    } is = Is::Unknown;
    unsigned uid = 0;  // where OtherUser: whose
  };
  // Asks the copy that holds `folder` to bring its window to the front (where it is of this
  // user), waiting at most `waitMs` for its answer.
  static Holder holder(const QString& folder, int waitMs);
  // What the copy that holds a folder answers an ask with.
  static constexpr char kWindowShown = 'S';
  static constexpr char kNoWindow = 'N';

 private:
  void take();

  QString folder_;
  bool byStarter_ = false;
  int fd_ = -1;
  int asks_ = -1;
  QPointer<QSocketNotifier> asked_;  // where answerAsks was called (the application's: it may go first)
  State state_ = State::Unavailable;
  int error_ = 0;
};

// A user as the system names them: their login name, or their number where it has none.
QString userName(unsigned uid);

static_assert(char(FolderLock::State::Held) == kLockHeld && char(FolderLock::State::HeldByOther) == kLockHeldByOther &&
              char(FolderLock::State::Unavailable) == kLockUnavailable &&
              char(FolderLock::State::Unwritable) == kLockUnwritable);

}  // namespace platform
