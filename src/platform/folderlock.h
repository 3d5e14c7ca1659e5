#pragma once
// One running copy of the program per application folder. The lock is the file "running.lock" in
// the folder, locked by the system for as long as the process that holds it lives: a copy that
// ends in any way, crashed or killed included, leaves the file behind but never a lock.
#include <QString>

namespace platform {

// The lock file's name in the folder.
inline constexpr const char* kLockFileName = "running.lock";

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

  // In a program started apart (starter.h): the lock of `folder` its process started took, in
  // `state`; a FolderLock of that folder here takes no lock of its own and is in that state.
  static void takenByStarter(const QString& folder, State state, const QString& error);

 private:
  QString folder_;
  int fd_ = -1;
  State state_ = State::Unavailable;
  QString error_;
};

}  // namespace platform
