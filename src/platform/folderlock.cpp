#include "platform/folderlock.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/starter_line.h"

namespace platform {
namespace {

struct Taken {
  std::function<FolderLock::State()> told;  // none where no starter took one
  QString folder;                           // canonical, once known
  std::optional<FolderLock::State> state;   // once told
};
Taken& takenByStarter() {
  static Taken taken;
  return taken;
}

QByteArray lockPath(const QString& folder) {
  return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kLockFileName)));
}

}  // namespace

void FolderLock::takenByStarter(std::function<State()> told) { platform::takenByStarter().told = std::move(told); }

FolderLock::FolderLock(const QString& folder) : folder_(folder) {
  Taken& taken = platform::takenByStarter();
  if (taken.told) {
    // The folder the process started locked: that of the program's file.
    if (taken.folder.isEmpty()) taken.folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    if (!taken.folder.isEmpty() && QDir(folder).canonicalPath() == taken.folder) {
      if (!taken.state) taken.state = taken.told();
      state_ = *taken.state;
      return;
    }
  }
  // An flock belongs to the open file: the system releases it when the last descriptor of it
  // is closed (this process's: fd_, never handed on).
  state_ = State(takeFolderLock(lockPath(folder).constData(), fd_, asks_));
  if (state_ == State::Unavailable) error_ = QString::fromLocal8Bit(std::strerror(errno));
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

bool FolderLock::holderShowsItsWindow(const QString& folder, int waitMs) {
  struct stat lockFile {};
  if (::stat(lockPath(folder).constData(), &lockFile) != 0) return false;
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un address;
  const socklen_t length = asksAddress(lockFile, address);
  char answer = 0;
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), length) == 0) {
    const QDeadlineTimer deadline(waitMs);
    pollfd p{s, POLLIN, 0};
    for (;;) {
      const int rc = ::poll(&p, 1, int(deadline.remainingTime()));
      if (rc < 0 && errno == EINTR) continue;
      if (rc == 1 && ::read(s, &answer, 1) != 1) answer = 0;
      break;
    }
  }
  ::close(s);
  return answer == kWindowShown;
}

}  // namespace platform
