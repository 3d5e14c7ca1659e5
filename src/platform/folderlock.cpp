#include "platform/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

struct Taken {
  QString folder;  // canonical; "" where no starter took one
  FolderLock::State state = FolderLock::State::Unavailable;
  QString error;
};
Taken& takenByStarter() {
  static Taken taken;
  return taken;
}

}  // namespace

void FolderLock::takenByStarter(const QString& folder, State state, const QString& error) {
  platform::takenByStarter() = {QDir(folder).canonicalPath(), state, error};
}

FolderLock::FolderLock(const QString& folder) : folder_(folder) {
  const Taken& taken = platform::takenByStarter();
  if (!taken.folder.isEmpty() && QDir(folder).canonicalPath() == taken.folder) {
    state_ = taken.state;
    error_ = taken.error;
    return;
  }
  const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kLockFileName)));
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  // An flock belongs to this open file: the system releases it when the process ends.
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    state_ = State::Held;
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_ = State::HeldByOther;
  } else {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
  }
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
