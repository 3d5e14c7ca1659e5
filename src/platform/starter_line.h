#pragma once
// What the process started (src/starter/) and the program (starter.h, folderlock.h) agree on:
// the two files, the lock's file and the socket a next start asks on, and the messages on the
// line between them, and the taking of the lock itself. Plain C++ of the system's headers alone:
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

// The lock file's name in the folder.
inline constexpr const char* kLockFileName = "running.lock";

// The lock's state as the process started took it (FolderLock::State, in that order).
enum LockState : char { kLockHeld = 0, kLockHeldByOther = 1, kLockUnavailable = 2 };

// What goes between the program and the process started: a kind and a value, a message each.
enum Message : char {
  kEnd = 'E',      // the program ends now, a thread of it left (the value: its code)
  kCrash = 'C',    // the program crashed (the value: the signal)
  kDisplay = 'D',  // the program's connection to the display (the socket goes with it)
  kShow = 'W',     // the process started asks for the program's window (a next start asked)
  kShown = 'A',    // the program's answer (the value: what FolderLock answers an ask with)
  kLock = 'L',     // the folder's lock, as the process started took it (the value: a LockState)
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

// The name of the socket a folder's holder is asked on: the lock file itself (its disk and file
// number) and the user's, in the system's own names (a leading NUL: no file anywhere).
inline socklen_t asksAddress(const struct stat& lockFile, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "ledger-running/%u/%llx/%llx",
                              unsigned(::getuid()), static_cast<unsigned long long>(lockFile.st_dev),
                              static_cast<unsigned long long>(lockFile.st_ino));
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// Takes the lock of the lock file `path` (folderlock.h): where it is held, `fd` is the open file
// that holds it (the lock lives as long as it does; opened to be closed on exec, never handed on)
// and `asks` the listening socket a next start asks on (not blocking; -1 where the system refused
// it). Otherwise both are -1 and errno tells why.
inline LockState takeFolderLock(const char* path, int& fd, int& asks) {
  fd = asks = -1;
  const int file = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return kLockUnavailable;
  int rc;
  do {
    rc = ::flock(file, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int why = errno;
    ::close(file);
    errno = why;
    return why == EWOULDBLOCK ? kLockHeldByOther : kLockUnavailable;
  }
  fd = file;
  struct stat lockFile {};
  sockaddr_un address;
  if (::fstat(fd, &lockFile) == 0 && (asks = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) >= 0 &&
      (::bind(asks, reinterpret_cast<sockaddr*>(&address), asksAddress(lockFile, address)) != 0 ||
       ::listen(asks, 8) != 0)) {
    ::close(asks);
    asks = -1;
  }
  return kLockHeld;
}

// Whether the peer of a socket taken from the asks socket is a process of this user (only such a
// start is answered: the socket's name is open to every user).
inline bool askedBySameUser(int asker) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(asker, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace platform
