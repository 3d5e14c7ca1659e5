#include "platform/starter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>

#include "platform/folderlock.h"

namespace platform {
namespace {

int toStarter = -1;  // in the program: the pipe to the process started
pid_t program = 0;   // in the process started: the program

void passOn(int signal) {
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
  ::raise(signal);
  return 128 + signal;
}

}  // namespace

int startApart() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (exe.isEmpty()) return -1;
  const QString folder = QFileInfo(exe).path();
  auto lock = std::make_unique<FolderLock>(folder);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
  const pid_t starter = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return -1;
  }
  if (child == 0) {
    // The program ends with the process started, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != starter) ::_exit(1);
    ::close(pipe[0]);
    toStarter = pipe[1];
    // The lock is the process started's alone: this copy of its file goes, the lock stays.
    FolderLock::takenByStarter(folder, lock->state(), lock->error());
    lock.reset();
    return -1;
  }
  ::close(pipe[1]);
  program = child;
  struct sigaction forward {};
  forward.sa_handler = passOn;
  ::sigemptyset(&forward.sa_mask);
  forward.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(signal, &forward, nullptr);
  // A code from the program (it ends with a thread held by a disk), or the pipe closed as it ended.
  unsigned char code = 0;
  ssize_t n;
  do {
    n = ::read(pipe[0], &code, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) return code;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return endAs(status);
}

void endStarterNow(int code) {
  if (toStarter < 0) return;
  const unsigned char byte = static_cast<unsigned char>(code);
  while (::write(toStarter, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace platform
