#include "platform/starter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>

#include "platform/folderlock.h"

namespace platform {
namespace {

// How long a program has to end once a signal was passed on to it, or once it crashed (its core
// written meanwhile), before the process started ends without it.
constexpr int kGraceMs = 3000;
// How long a kill under way has to show its end before the process started ends with it.
constexpr int kKillMs = 500;

// What goes between the program and the process started: a kind and a value, a message each.
enum Message : char {
  kEnd = 'E',      // the program ends now, a thread of it left (the value: its code)
  kCrash = 'C',    // the program crashed (the value: the signal)
  kDisplay = 'D',  // the program's connection to the display (the socket goes with it)
  kShow = 'W',     // the process started asks for the program's window (a next start asked)
  kShown = 'A',    // the program's answer (the value: FolderLock's answer)
  kLock = 'L',     // the folder's lock, as the process started took it (the value: its state)
};

int line = -1;      // in the program: its end of the line to the process started
pid_t program = 0;  // in the process started: the program
volatile sig_atomic_t passedOn = 0;

void send(int fd, char kind, char value, int passedFd = -1) {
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
  while (::sendmsg(fd, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

// --- in the program ---

struct sigaction beforeCrash[NSIG];
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// A crash is told to the process started first; then the signal takes its course as before: a
// handler there was before (a sanitizer's) or the system's action (a fault comes again as the
// handler returns; a signal sent is sent again, delivered as it returns).
void crashed(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  if (line >= 0) send(line, kCrash, char(signal));
  const struct sigaction& before = beforeCrash[signal];
  ::sigaction(signal, &before, nullptr);
  if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
    before.sa_sigaction(signal, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
  } else if (info->si_code <= 0) {
    ::raise(signal);
  }
  errno = saved;
}

void tellCrashes() {
  struct sigaction action {};
  action.sa_sigaction = crashed;
  action.sa_flags = SA_SIGINFO;
  ::sigemptyset(&action.sa_mask);
  for (int signal : kCrashSignals) ::sigaction(signal, &action, &beforeCrash[signal]);
}

// --- in the process started ---

void passOn(int signal) {
  passedOn = signal;
  if (program > 0) ::kill(program, signal);
}

// The process started ends as the program did: with its code, or by its signal.
int endAs(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (!WIFSIGNALED(status)) return 1;
  const int signal = WTERMSIG(status);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // the program left its own
  ::signal(signal, SIG_DFL);
  ::sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  return 128 + signal;
}

QByteArray procFile(pid_t pid, const char* name) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  return f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? f.read(8192) : QByteArray();
}

// How the program stands as its user sees it, from what the system shows of its main thread.
struct Seen {
  enum { Running, Ended, Killed, Crashing } state = Running;
  int status = 0;  // where Ended: as waitpid gives it
};
Seen look(pid_t pid) {
  Seen seen;
  const QByteArray status = procFile(pid, "status");
  const auto field = [&](const char* name) {
    const int at = status.indexOf(QByteArray("\n") + name + ":");
    if (at < 0) return QByteArray();
    const int from = at + int(std::strlen(name)) + 2;
    return status.mid(from, status.indexOf('\n', from) - from).trimmed();
  };
  if (field("State").startsWith('Z') || field("State").startsWith('X')) {
    // Its last field is the exit status, as waitpid will give it.
    const QByteArray stat = procFile(pid, "stat");
    bool ok = false;
    const int code = stat.mid(stat.lastIndexOf(' ') + 1).trimmed().toInt(&ok);
    seen.state = Seen::Ended;
    seen.status = ok ? code : SIGKILL;
    return seen;
  }
  if (field("CoreDumping") == "1") {
    seen.state = Seen::Crashing;
    return seen;
  }
  for (const char* pending : {"SigPnd", "ShdPnd"}) {
    bool ok = false;
    if (field(pending).toULongLong(&ok, 16) & (1ULL << (SIGKILL - 1)) && ok) seen.state = Seen::Killed;
  }
  return seen;
}

// A descriptor that tells when the program's main thread has ended (the system's own notice of
// one thread, where it has it), or -1: then the program is looked at in turns.
int mainThreadEnd(pid_t pid) {
#ifdef SYS_pidfd_open
  constexpr unsigned kThread = O_EXCL;  // PIDFD_THREAD
  return int(::syscall(SYS_pidfd_open, pid, kThread));
#else
  return -1;
#endif
}

// The process started while the program runs: see the header. `line` its end of the line to the
// program; `asks` where next starts ask (-1: none).
int watch(pid_t child, int line, int asks) {
  const int threadEnd = mainThreadEnd(child);
  int display = -1;
  std::deque<int> askers;  // next starts waiting for the program's answer, in order
  std::optional<QDeadlineTimer> endBy;
  int endStatus = 0;
  const auto endWithin = [&](int ms, int status) {
    if (endBy && endBy->remainingTime() <= ms) return;
    endBy = QDeadlineTimer(ms);
    endStatus = status;
  };
  // The program's windows go with it: the display's connection is cut, whatever holds it.
  const auto end = [&](int status) {
    if (display >= 0) ::shutdown(display, SHUT_RDWR);
    return endAs(status);
  };
  for (;;) {
    pollfd fds[3] = {{line, POLLIN, 0}, {threadEnd, POLLIN, 0}, {asks, POLLIN, 0}};
    int timeout = threadEnd >= 0 ? 1000 : 250;
    if (endBy) timeout = std::min<int>(timeout, int(endBy->remainingTime()));
    const int rc = ::poll(fds, 3, timeout);
    if (rc < 0 && errno != EINTR) return 1;
    if (const int signal = passedOn) {
      passedOn = 0;
      endWithin(kGraceMs, signal);
    }
    if (rc > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char bytes[2] = {};
      iovec data{bytes, sizeof bytes};
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
      msghdr message{};
      message.msg_iov = &data;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      const ssize_t n = ::recvmsg(line, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
      if (n == 0) {
        // Every file of the program is closed: it has ended, all of it.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
          if (errno != EINTR) return 1;
        }
        return end(status);
      }
      if (n == 2) {
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
          if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
          int passed = -1;
          std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
          if (bytes[0] == kDisplay && display < 0) {
            display = passed;
          } else {
            ::close(passed);
          }
        }
        switch (bytes[0]) {
          case kEnd: return end(W_EXITCODE(static_cast<unsigned char>(bytes[1]), 0));
          case kCrash: {
            const int signal = static_cast<unsigned char>(bytes[1]);
            // Its windows go now; its core may take a moment.
            if (display >= 0) ::shutdown(display, SHUT_RDWR);
            endWithin(kGraceMs, signal | WCOREFLAG);
            break;
          }
          case kShown:
            if (!askers.empty()) {
              ::send(askers.front(), &bytes[1], 1, MSG_NOSIGNAL);
              ::close(askers.front());
              askers.pop_front();
            }
            break;
          default: break;
        }
      }
    }
    if (rc > 0 && (fds[2].revents & POLLIN)) {
      const int asker = ::accept4(asks, nullptr, nullptr, SOCK_CLOEXEC);
      ucred peer{};
      socklen_t size = sizeof peer;
      if (asker >= 0) {
        // Only a start of the same user is answered, and a few at a time.
        if (::getsockopt(asker, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid() &&
            askers.size() < 8) {
          askers.push_back(asker);
          send(line, kShow, 0);
        } else {
          ::close(asker);
        }
      }
    }
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return end(status);
    const Seen seen = look(child);
    if (seen.state == Seen::Ended) return end(seen.status);
    if (seen.state == Seen::Killed) endWithin(kKillMs, SIGKILL);
    if (seen.state == Seen::Crashing) endWithin(kGraceMs, SIGSEGV | WCOREFLAG);
    if (endBy && endBy->hasExpired()) return end(endStatus);
  }
}

}  // namespace

int startApart() {
  // Nothing before the fork but the line: the process started takes the lock while the program
  // starts (a folder on a slow disk does not hold up the program's first window), and the program
  // never has the lock's file.
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  const pid_t starter = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pair[0]);
    ::close(pair[1]);
    return -1;
  }
  if (child == 0) {
    // The program ends with the process started, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != starter) ::_exit(1);
    ::close(pair[0]);
    line = pair[1];
    tellCrashes();
    FolderLock::takenByStarter([] {
      // The first message on the line is the lock's state.
      char bytes[2] = {};
      ssize_t n;
      do {
        n = ::recv(line, bytes, sizeof bytes, 0);
      } while (n < 0 && errno == EINTR);
      return n == 2 && bytes[0] == kLock ? FolderLock::State(bytes[1]) : FolderLock::State::Unavailable;
    });
    return -1;
  }
  ::close(pair[1]);
  program = child;
  struct sigaction forward {};
  forward.sa_handler = passOn;
  ::sigemptyset(&forward.sa_mask);
  forward.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(signal, &forward, nullptr);
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const std::optional<FolderLock> lock = exe.isEmpty() ? std::nullopt : std::make_optional<FolderLock>(QFileInfo(exe).path());
  send(pair[0], kLock, char(lock ? lock->state() : FolderLock::State::Unavailable));
  return watch(child, pair[0], lock ? lock->asks() : -1);
}

void endStarterNow(int code) {
  if (line >= 0) send(line, kEnd, char(code));
}

void handDisplayToStarter(int socket) {
  if (line >= 0 && socket >= 0) send(line, kDisplay, 0, socket);
}

void answerNextStarts(std::function<bool()> showWindow) {
  if (line < 0 || !QCoreApplication::instance()) return;
  auto* asked = new QSocketNotifier(line, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(asked, &QSocketNotifier::activated, asked, [asked, showWindow = std::move(showWindow)] {
    char bytes[2] = {};
    ssize_t n;
    while ((n = ::recv(line, bytes, sizeof bytes, MSG_DONTWAIT)) == 2) {
      if (bytes[0] != kShow) continue;
      send(line, kShown, showWindow() ? FolderLock::kWindowShown : FolderLock::kNoWindow);
    }
    // The process started has gone (the program goes with it): nothing more to hear.
    if (n == 0) asked->setEnabled(false);
  });
}

}  // namespace platform
