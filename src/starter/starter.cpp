// The file the user starts (build/bin/ledger): the process started of platform/starter.h. It holds
// the application folder (the folder of its own file, as the program's: platform/folderlock.h)
// and runs the program (its own file's name with kProgramSuffix, beside it) in a child, ending
// with it. It loads no library of the program's and starts in well under a millisecond: the
// program's libraries load once, in the program.
//
// The child execs the program at once; the lock is taken meanwhile and told to the program as
// the first message on their line (the program hears it when it claims the folder); where it was
// not had, it is taken again each time the program asks. Then the
// process started watches the program as the header tells. Where no child can be made, the
// program runs in the process started itself and takes the lock itself.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/starter_line.h"

namespace {

using namespace platform;

// How long a program has to end once a signal was passed on to it, or once it crashed (its core
// written meanwhile), before the process started ends without it.
constexpr int kGraceMs = 3000;
// How long a kill under way has to show its end before the process started ends with it.
constexpr int kKillMs = 500;
// Next starts waiting for the program's answer at a time, at most.
constexpr int kMostAskers = 8;

pid_t program = 0;
volatile sig_atomic_t passedOn = 0;
int wake = -1;  // the write end of the pipe that wakes the watch for a signal

void passOn(int signal) {
  const int saved = errno;
  passedOn = signal;
  if (program > 0) ::kill(program, signal);
  const char byte = 0;
  if (::write(wake, &byte, 1) < 0) {
  }
  errno = saved;
}

long long nowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// The process started ends as the program did: with its code, or by its signal.
int endAs(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (!WIFSIGNALED(status)) return 1;
  const int signal = WTERMSIG(status);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // the program left its own
  ::signal(signal, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  return 128 + signal;
}

// A file of /proc/<pid>, as text (empty where it cannot be read).
void procFile(pid_t pid, const char* name, char* text, size_t size) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/%s", int(pid), name);
  text[0] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n;
  do {
    n = ::read(fd, text, size - 1);
  } while (n < 0 && errno == EINTR);
  text[n > 0 ? n : 0] = '\0';
  ::close(fd);
}

// The value of a field of /proc/<pid>/status (empty where it has none), its blanks skipped.
const char* field(const char* status, const char* name) {
  char key[32];
  std::snprintf(key, sizeof key, "\n%s:", name);
  const char* at = std::strstr(status, key);
  if (!at) return "";
  at += std::strlen(key);
  while (*at == ' ' || *at == '\t') ++at;
  return at;
}

// How the program stands as its user sees it, from what the system shows of its main thread.
struct Seen {
  enum { Running, Ended, Killed, Crashing } state = Running;
  int status = 0;  // where Ended: as waitpid gives it
};
Seen look(pid_t pid) {
  Seen seen;
  char status[8192];
  procFile(pid, "status", status, sizeof status);
  const char state = *field(status, "State");
  if (state == 'Z' || state == 'X') {
    // Its last field is the exit status, as waitpid will give it.
    char stat[4096];
    procFile(pid, "stat", stat, sizeof stat);
    const char* last = std::strrchr(stat, ' ');
    char* end = nullptr;
    const long code = last ? std::strtol(last + 1, &end, 10) : 0;
    seen.state = Seen::Ended;
    seen.status = last && end != last + 1 ? int(code) : SIGKILL;
    return seen;
  }
  if (*field(status, "CoreDumping") == '1') {
    seen.state = Seen::Crashing;
    return seen;
  }
  static const char* const kPending[] = {"SigPnd", "ShdPnd"};
  for (const char* pending : kPending) {
    const char* value = field(status, pending);
    char* end = nullptr;
    const unsigned long long mask = std::strtoull(value, &end, 16);
    if (end != value && (mask & (1ULL << (SIGKILL - 1)))) seen.state = Seen::Killed;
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

// The lock of the folder (folderlock.h), taken as FolderLock takes it, and told to the program.
struct FolderLock {
  const char* path;
  int fd = -1;    // never closed once held: the lock is the process started's until it ends
  int asks = -1;  // the listening socket a next start asks on, where held (-1 where the system refused it)
  LockState state = kLockUnavailable;
  int why = 0;
  // Takes it where it is not held yet (at the start, and again where the program asks: the copy
  // that held the folder may have ended since), and tells the program how it stands.
  void take(int line) {
    if (fd < 0) {
      state = takeFolderLock(path, fd, asks);
      why = state == kLockHeld ? 0 : errno;
    }
    tellLock(line, state, why);
  }
};

// The process started while the program runs (starter.h). `line` its end of the line to the
// program; `lock` the folder's, whose socket next starts ask on; `woken` the pipe a signal wakes.
int watch(pid_t child, int line, FolderLock& lock, int woken) {
  const int threadEnd = mainThreadEnd(child);
  int display = -1;
  int askers[kMostAskers];  // next starts waiting for the program's answer, in order
  int waiting = 0;
  long long endBy = -1;  // where the process started ends without the program (ms), or -1
  int endStatus = 0;
  const auto endWithin = [&](int ms, int status) {
    const long long by = nowMs() + ms;
    if (endBy >= 0 && endBy <= by) return;
    endBy = by;
    endStatus = status;
  };
  // The program's windows go with it: the display's connection is cut, whatever holds it.
  const auto end = [&](int status) {
    if (display >= 0) ::shutdown(display, SHUT_RDWR);
    return endAs(status);
  };
  for (;;) {
    const int asks = lock.asks;
    pollfd fds[4] = {{line, POLLIN, 0}, {threadEnd, POLLIN, 0}, {asks, POLLIN, 0}, {woken, POLLIN, 0}};
    int timeout = threadEnd >= 0 ? 1000 : 250;
    if (endBy >= 0) {
      const long long left = endBy - nowMs();
      if (left < timeout) timeout = left > 0 ? int(left) : 0;
    }
    const int rc = ::poll(fds, 4, timeout);
    if (rc < 0 && errno != EINTR) return 1;
    if (rc > 0 && (fds[3].revents & POLLIN)) {
      char drained[16];
      while (::read(woken, drained, sizeof drained) > 0) {
      }
    }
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
            if (waiting > 0) {
              ::send(askers[0], &bytes[1], 1, MSG_NOSIGNAL);
              ::close(askers[0]);
              std::memmove(askers, askers + 1, sizeof(int) * --waiting);
            }
            break;
          case kRetake: lock.take(line); break;
          default: break;
        }
      }
    }
    if (rc > 0 && (fds[2].revents & POLLIN)) {
      const int asker = ::accept4(asks, nullptr, nullptr, SOCK_CLOEXEC);
      if (asker >= 0) {
        // Only a start of the same user is answered, and a few at a time.
        if (askedBySameUser(asker) && waiting < kMostAskers) {
          askers[waiting++] = asker;
          sendOnLine(line, kShow, 0);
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
    if (endBy >= 0 && nowMs() >= endBy) return end(endStatus);
  }
}


// Tells why the program cannot run, and ends (also in the child before its exec: no stdio).
[[noreturn]] void cannotRun(const char* path) {
  char text[PATH_MAX + 256];
  const int n = std::snprintf(text, sizeof text, "青禾云杉账本无法启动：程序文件 %s 打不开（%s）。请重新安装程序。\n",
                              path, std::strerror(errno));
  if (n > 0 && ::write(STDERR_FILENO, text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1) < 0) {
  }
  ::_exit(127);
}

// The environment the program gets: this one with the line's descriptor named in it (none where
// the memory for it cannot be had).
[[gnu::noinline]] char** environmentWithLine(int fd) {
  static char variable[64];
  std::snprintf(variable, sizeof variable, "%s=%d", kStarterLineVariable, fd);
  const size_t nameLength = std::strlen(kStarterLineVariable);
  size_t count = 0;
  while (environ[count]) ++count;
  char** env = static_cast<char**>(std::calloc(count + 2, sizeof(char*)));
  if (!env) return nullptr;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (std::strncmp(environ[i], kStarterLineVariable, nameLength) == 0 && environ[i][nameLength] == '=') continue;
    env[kept++] = environ[i];
  }
  env[kept++] = variable;
  return env;
}

}  // namespace

int main(int, char** argv) {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  char programFile[PATH_MAX + 16];
  if (length <= 0 || size_t(length) + std::strlen(kProgramSuffix) >= sizeof programFile) {
    errno = length <= 0 ? errno : ENAMETOOLONG;
    cannotRun("/proc/self/exe");
  }
  self[length] = '\0';
  std::snprintf(programFile, sizeof programFile, "%s%s", self, kProgramSuffix);

  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    ::execv(programFile, argv);  // the program on its own: it takes the lock itself
    cannotRun(programFile);
  }
  ::fcntl(pair[1], F_SETFD, 0);  // the program's, across the exec (closed here once it is made)
  char** env = environmentWithLine(pair[1]);
  const pid_t starter = ::getpid();
  // The child shares this process's memory until its exec (no copy of it is made) and this
  // process waits meanwhile: the child makes only system calls.
  const pid_t child = env ? ::vfork() : -1;
  if (child < 0) {
    ::close(pair[0]);
    ::close(pair[1]);
    ::execv(programFile, argv);
    cannotRun(programFile);
  }
  if (child == 0) {
    // The program ends with the process started, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != starter) ::_exit(1);
    ::execve(programFile, argv, env);
    cannotRun(programFile);
  }
  ::close(pair[1]);
  program = child;
  int woken[2];
  if (::pipe2(woken, O_CLOEXEC | O_NONBLOCK) == 0) wake = woken[1];
  struct sigaction forward {};
  forward.sa_handler = passOn;
  ::sigemptyset(&forward.sa_mask);
  forward.sa_flags = SA_RESTART;
  static const int kPassedOn[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  for (int signal : kPassedOn) ::sigaction(signal, &forward, nullptr);

  // The folder of the process started's own file is the program's (the same folder).
  *std::strrchr(self, '/') = '\0';
  FolderLock lock{self[0] ? self : "/"};
  lock.take(pair[0]);
  return watch(child, pair[0], lock, wake >= 0 ? woken[0] : -1);
}
