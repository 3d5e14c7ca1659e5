#include "platform/starter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>

#include "platform/folderlock.h"
#include "platform/starter_line.h"

namespace platform {
namespace {

int line = -1;  // the program's end of the line to its process started

struct sigaction beforeCrash[NSIG];
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// A crash is told to the process started first; then the signal takes its course as before: a
// handler there was before (a sanitizer's) or the system's action (a fault comes again as the
// handler returns; a signal sent is sent again, delivered as it returns).
void crashed(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  if (line >= 0) sendOnLine(line, kCrash, char(signal));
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

// The line the process started handed over: the descriptor its variable names, where that is a
// line of the kind it makes; -1 where the program was started otherwise.
int inheritedLine() {
  const char* number = std::getenv(kStarterLineVariable);
  if (!number) return -1;
  char* end = nullptr;
  const long fd = std::strtol(number, &end, 10);
  ::unsetenv(kStarterLineVariable);
  if (end == number || *end != '\0' || fd < 0 || fd > 65535) return -1;
  int type = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_SEQPACKET) return -1;
  ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);  // the program's own children never have it
  return int(fd);
}

}  // namespace

void joinStarter() {
  line = inheritedLine();
  if (line < 0) return;
  tellCrashes();
  FolderLock::takenByStarter([](bool again) {
    // The first message on the line is the lock's state (with why, where it is not held); asked
    // again, the process started takes it again and tells it so.
    if (again) sendOnLine(line, kRetake, 0);
    FolderLock::Told told{FolderLock::State::Unavailable, EPIPE};
    for (;;) {
      char bytes[2] = {};
      const ssize_t n = ::recv(line, bytes, sizeof bytes, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n != 2) return told;
      if (bytes[0] == kLock) {
        told = {FolderLock::State(bytes[1]), 0};
        if (told.state == FolderLock::State::Held) return told;
      } else if (bytes[0] == kWhy) {
        told.error = static_cast<unsigned char>(bytes[1]);
        return told;
      }
    }
  });
}

void endStarterNow(int code) {
  if (line >= 0) sendOnLine(line, kEnd, char(code));
}

void handDisplayToStarter(int socket) {
  if (line >= 0 && socket >= 0) sendOnLine(line, kDisplay, 0, socket);
}

void answerNextStarts(std::function<bool()> showWindow) {
  if (line < 0 || !QCoreApplication::instance()) return;
  auto* asked = new QSocketNotifier(line, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(asked, &QSocketNotifier::activated, asked, [asked, showWindow = std::move(showWindow)] {
    char bytes[2] = {};
    ssize_t n;
    while ((n = ::recv(line, bytes, sizeof bytes, MSG_DONTWAIT)) == 2) {
      if (bytes[0] != kShow) continue;
      sendOnLine(line, kShown, showWindow() ? FolderLock::kWindowShown : FolderLock::kNoWindow);
    }
    // The process started has gone (the program goes with it): nothing more to hear.
    if (n == 0) asked->setEnabled(false);
  });
}

}  // namespace platform
