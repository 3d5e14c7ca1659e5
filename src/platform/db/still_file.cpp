#include "platform/db/still_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "platform/db/database.h"

namespace db {

namespace {

constexpr int kWaitMs = 500;

qint64 fileSize(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

}  // namespace

StillFile::StillFile(std::shared_ptr<Database> db, void* file, qint64 size)
    : db_(std::move(db)), file_(file), size_(size) {}

std::unique_ptr<StillFile> StillFile::of(std::shared_ptr<Database> db) {
  try {
    if (db->scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
      return nullptr;
    // Every committed change goes into the file itself and the log is emptied; another
    // connection's write under way is waited for a moment (a reader is seldom done sooner).
    db->checkpoint(kWaitMs);
    db->beginRead();
  } catch (const DbError&) {
    return nullptr;
  }
  // The read is taken by its first statement. With the log empty as it began, the read takes its
  // pages from the file alone, and while it lasts nothing is folded from the log into the file:
  // whatever another connection commits meanwhile stays in the log. A log that is not empty now
  // (another connection wrote between the fold and the read) may be folded into the file under
  // the read: the file is then copied page by page instead.
  std::unique_ptr<StillFile> still;
  try {
    const qint64 pages = db->scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    const qint64 pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const QString path = db->path();
    sqlite3_file* file = nullptr;
    if (fileSize(path + QStringLiteral("-wal")) <= 0 && pages > 0 && fileSize(path) == pages * pageSize &&
        sqlite3_file_control(db->handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods)
      still.reset(new StillFile(db, file, pages * pageSize));
  } catch (const DbError&) {
  }
  if (!still) {
    try {
      db->rollback();
    } catch (const DbError&) {
    }
  }
  return still;
}

StillFile::~StillFile() {
  try {
    db_->rollback();
  } catch (const DbError&) {
    // The read ends with the connection at the latest.
  }
}

bool StillFile::read(const std::function<bool(const QByteArray& slice)>& slice) const {
  auto* file = static_cast<sqlite3_file*>(file_);
  constexpr qint64 kSlice = 1 << 20;
  QByteArray bytes;
  for (qint64 at = 0; at < size_; at += kSlice) {
    const int n = int(std::min(kSlice, size_ - at));
    bytes.resize(n);
    errno = 0;
    const int rc = file->pMethods->xRead(file, bytes.data(), n, at);
    if (rc != SQLITE_OK) {
      // A file shorter than its pages (SQLite fills the rest with zeros) is no whole copy either.
      if (rc == SQLITE_IOERR_SHORT_READ || errno == 0) errno = EIO;
      return false;
    }
    if (!slice(bytes)) return false;
  }
  return true;
}

}  // namespace db
