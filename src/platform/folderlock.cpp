#include "platform/folderlock.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/starter_line.h"

namespace platform {
namespace {

struct Taken {
  std::function<FolderLock::Told(bool)> told;  // none where no starter took one
  QString folder;                              // canonical, once known
  std::optional<FolderLock::Told> state;       // once told
};
Taken& takenByStarter() {
  static Taken taken;
  return taken;
}

// The process the system names as holding an flock on `file` (/proc/locks); 0 where it names none.
pid_t flockHolder(const struct stat& file) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  pid_t found = 0;
  char line[256];
  while (!found && std::fgets(line, sizeof line, locks)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" before its kind.
    char kind[16] = {};
    int pid = 0;
    unsigned devMajor = 0, devMinor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*d: %15s %*s %*s %d %x:%x:%llu", kind, &pid, &devMajor, &devMinor, &inode) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && pid > 0 && devMajor == major(file.st_dev) && devMinor == minor(file.st_dev) &&
        inode == file.st_ino)
      found = pid;
  }
  std::fclose(locks);
  return found;
}

}  // namespace

QString userName(unsigned uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return QStringLiteral("用户号 %1").arg(uid);
}

void FolderLock::takenByStarter(std::function<Told(bool)> told) { platform::takenByStarter().told = std::move(told); }

FolderLock::FolderLock(const QString& folder) : folder_(folder) {
  Taken& taken = platform::takenByStarter();
  if (taken.told) {
    // The folder the process started locked: that of the program's file.
    if (taken.folder.isEmpty()) taken.folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    if (!taken.folder.isEmpty() && QDir(folder).canonicalPath() == taken.folder) {
      byStarter_ = true;
      if (!taken.state) taken.state = taken.told(false);
      state_ = taken.state->state;
      error_ = taken.state->error;
      return;
    }
  }
  take();
}

void FolderLock::take() {
  // An flock belongs to the open folder: the system releases it when the last descriptor of it
  // is closed (this process's: fd_, never handed on).
  state_ = State(takeFolderLock(QFile::encodeName(folder_).constData(), fd_, asks_));
  error_ = state_ == State::Held ? 0 : errno;
}

void FolderLock::retake() {
  if (state_ == State::Held) return;
  if (!byStarter_) return take();
  Taken& taken = platform::takenByStarter();
  taken.state = taken.told(true);
  state_ = taken.state->state;
  error_ = taken.state->error;
}

FolderLock::~FolderLock() {
  delete asked_;
  if (asks_ >= 0) ::close(asks_);
  if (fd_ >= 0) ::close(fd_);
}

void FolderLock::answerAsks(std::function<bool()> showWindow) {
  delete asked_;
  if (asks_ < 0 || !QCoreApplication::instance()) return;
  asked_ = new QSocketNotifier(asks_, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(asked_, &QSocketNotifier::activated, asked_, [asks = asks_, showWindow = std::move(showWindow)] {
    int asker;
    while ((asker = ::accept4(asks, nullptr, nullptr, SOCK_CLOEXEC)) >= 0 || errno == EINTR || errno == ECONNABORTED) {
      if (asker < 0) continue;
      if (askedBySameUser(asker)) {
        const char answer = showWindow() ? kWindowShown : kNoWindow;
        (void)::send(asker, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      ::close(asker);
    }
  });
}

FolderLock::Holder FolderLock::holder(const QString& folder, int waitMs) {
  Holder holder;
  struct stat itself {};
  if (::stat(QFile::encodeName(folder).constData(), &itself) != 0) return holder;
  const pid_t locker = flockHolder(itself);
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address;
  ucred listener{};
  socklen_t size = sizeof listener;
  // The socket counts where the process that listens on it is the one that holds the lock (as
  // the holder listens itself), or where the system names none.
  const bool asked = s >= 0 &&
                     ::connect(s, reinterpret_cast<sockaddr*>(&address), asksAddress(itself, address)) == 0 &&
                     ::getsockopt(s, SOL_SOCKET, SO_PEERCRED, &listener, &size) == 0 &&
                     (locker == 0 || listener.pid == locker);
  if (asked && listener.uid != ::getuid()) {
    // Another user's copy answers no ask of this user: whose it is, is all there is to learn.
    holder.is = Holder::Is::OtherUser;
    holder.uid = listener.uid;
  } else if (asked) {
    char answer = 0;
    const QDeadlineTimer deadline(waitMs);
    pollfd p{s, POLLIN, 0};
    for (;;) {
      const int rc = ::poll(&p, 1, int(deadline.remainingTime()));
      if (rc < 0 && errno == EINTR) continue;
      if (rc == 1 && ::read(s, &answer, 1) != 1) answer = 0;
      break;
    }
    holder.is = answer == kWindowShown ? Holder::Is::ThisUsersWindow : Holder::Is::ThisUserNoAnswer;
  } else if (locker > 0) {
    // No socket of it answers: its user is the owner of the process that holds the lock.
    struct stat process {};
    if (::stat(QByteArray("/proc/" + QByteArray::number(locker)).constData(), &process) == 0) {
      holder.is = process.st_uid == ::getuid() ? Holder::Is::ThisUserNoAnswer : Holder::Is::OtherUser;
      holder.uid = process.st_uid;
    }
  }
  if (s >= 0) ::close(s);
  return holder;
}

}  // namespace platform
