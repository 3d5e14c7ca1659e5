#pragma once
// What the process started (src/starter/) and the program (starter.h, folderlock.h) agree on:
// the two files, the socket a next start asks on, the messages on the line between them, and the
// taking of the folder's lock itself. Plain C++ of the system's headers alone:
// the process started is built with no library of the program's.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace platform {

// The program's own file is the file the user starts (the process started) with this after its
// name, in the same folder.
inline constexpr const char* kProgramSuffix = "-window";
// The environment variable that gives the program the number of its descriptor of the line to
// the process started (the program clears it once read: its own children know nothing of it).
inline constexpr const char* kStarterLineVariable = "LEDGER_STARTER_LINE";

// The file the program made in the folder for its lock before it locked the folder itself: no
// longer made, but one of the program's own files where a user's folder still has it.
inline constexpr const char* kLockFileName = "running.lock";

// The lock's state as the process started took it (FolderLock::State, in that order).
enum LockState : char { kLockHeld = 0, kLockHeldByOther = 1, kLockUnavailable = 2, kLockUnwritable = 3 };

// What goes between the program and the process started: a kind and a value, a message each.
enum Message : char {
  kEnd = 'E',      // the program ends now, a thread of it left (the value: its code)
  kCrash = 'C',    // the program crashed (the value: the signal)
  kDisplay = 'D',  // the program's connection to the display (the socket goes with it)
  kShow = 'W',     // the process started asks for the program's window (a next start asked)
  kShown = 'A',    // the program's answer (the value: what FolderLock answers an ask with)
  kLock = 'L',     // the folder's lock, as the process started took it (the value: a LockState)
  kWhy = 'Y',      // after a kLock of a lock not held: why (the value: the errno)
  kRetake = 'T',   // the program asks for the lock again, where it was not held (answered: kLock)
};

// Sends a message on the line; `passedFd` goes with it where >= 0 (the receiver's copy of it).
inline void sendOnLine(int line, char kind, char value, int passedFd = -1) {
  char bytes[2] = {kind, value};
  iovec data{bytes, sizeof bytes};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (passedFd >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passedFd, sizeof(int));
  }
  while (::sendmsg(line, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

// The name of the socket a folder's holder is asked on: the folder itself (its disk and file
// number), in the system's own names (a leading NUL: no file anywhere). Every user's start of the
// folder reaches it: one of another user learns from it whose copy holds the folder (the
// listener's credentials), and only one of the holder's own user is answered (askedBySameUser).
inline socklen_t asksAddress(const struct stat& folder, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "ledger-running/%llx/%llx",
                              static_cast<unsigned long long>(folder.st_dev),
                              static_cast<unsigned long long>(folder.st_ino));
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// Takes the lock of the folder `path` (folderlock.h): an flock on the folder itself, which no
// file removed or put in its place undoes, and which a user who may only read the folder meets
// too. Where it is held, `fd` is the open folder that holds it (the lock lives as long as it
// does; opened to be closed on exec, never handed on) and `asks` the listening socket a next start
// asks on (not blocking; -1 where the system refused it). Otherwise both are -1 and errno tells
// why: kLockHeldByOther (another process holds it), kLockUnwritable (the lock could be had, but
// this user cannot write the folder, or its disk takes no writes: the program cannot keep its
// files there; the lock is let go), kLockUnavailable (the folder cannot be opened or locked).
inline LockState takeFolderLock(const char* path, int& fd, int& asks) {
  fd = asks = -1;
  const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return kLockUnavailable;
  int rc;
  do {
    rc = ::flock(folder, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || ::faccessat(folder, ".", W_OK, 0) != 0) {
    const int why = errno;
    ::close(folder);
    errno = why;
    return rc == 0 ? kLockUnwritable : why == EWOULDBLOCK ? kLockHeldByOther : kLockUnavailable;
  }
  fd = folder;
  struct stat itself {};
  sockaddr_un address;
  if (::fstat(fd, &itself) == 0 && (asks = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) >= 0 &&
      (::bind(asks, reinterpret_cast<sockaddr*>(&address), asksAddress(itself, address)) != 0 ||
       ::listen(asks, 8) != 0)) {
    ::close(asks);
    asks = -1;
  }
  return kLockHeld;
}

// Tells the lock's state on the line (kLock, and kWhy with `why` where it is not held).
inline void tellLock(int line, LockState state, int why) {
  sendOnLine(line, kLock, state);
  if (state != kLockHeld) sendOnLine(line, kWhy, char(why));
}

// Whether the peer of a socket taken from the asks socket is a process of this user (only such a
// start is answered: the socket's name is open to every user).
inline bool askedBySameUser(int asker) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(asker, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace platform
