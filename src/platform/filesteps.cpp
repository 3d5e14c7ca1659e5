#include "platform/filesteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <map>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/devicecache.h"
#include "platform/filewrite.h"
#include "platform/sha256.h"

namespace platform {
namespace {

using Error = FileError;

// Made as the library loads, not at its first use: a child forked from a process whose other
// threads run may set it, and a first use would register its end with the process's exit, under a
// lock that another thread may have held as the process was forked (the child then waits for ever).
std::function<void(const QString&)> gStepHook;

std::function<void(const QString&)>& stepHook() { return gStepHook; }

StepWatch& threadWatch() {
  thread_local StepWatch watch;
  return watch;
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// What this thread read whole of each file since its last step on disk, while looks are kept.
struct KeptLooks {
  int scopes = 0;
  std::map<QString, Found> found;
};
KeptLooks& keptLooks() {
  thread_local KeptLooks kept;
  return kept;
}

// Opens the regular file `path` to read, links not followed, with `flags` besides. -1 with errno
// set when it cannot (ELOOP for a link, EINVAL for anything that is no regular file).
int openRegular(const QString& path, int flags = 0) {
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | flags);
  if (fd < 0) return -1;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const int error = errno;
  if (regular) return fd;
  ::close(fd);
  errno = S_ISREG(st.st_mode) ? error : EINVAL;
  return -1;
}

// Reads the descriptor `fd` to its end, handing each slice to `slice`. False with errno set on
// a read error. The slices are read into memory aligned as a direct read (O_DIRECT) needs; a
// descriptor whose file system refuses direct reads is read through the system's cache. Each
// slice is a sign of life to the thread's watch, and, with the file's `path`, how far its read is.
bool readAll(int fd, const std::function<bool(const QByteArray&)>& slice, const QString& path = {}) {
  struct stat st {};
  const qint64 size = !path.isEmpty() && ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
  qint64 done = 0;
  constexpr size_t kSlice = 1 << 20;
  const std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::aligned_alloc(4096, kSlice)),
                                                           &std::free);
  if (!buffer) {
    errno = ENOMEM;
    return false;
  }
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kSlice);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EINVAL) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0 && (flags & O_DIRECT) && ::fcntl(fd, F_SETFL, flags & ~O_DIRECT) == 0) continue;
      errno = EINVAL;
    }
    if (n < 0) return false;
    if (n == 0) return true;
    alive();
    done += n;
    if (!path.isEmpty() && threadWatch().reading) threadWatch().reading(path, done, std::max(size, done));
    if (!slice(QByteArray::fromRawData(buffer.get(), n))) return false;
  }
}

// What a file holds, taken slice by slice as it is read or written.
class Taken {
 public:
  void add(const QByteArray& slice) {
    hash_.add(slice);
    size_ += slice.size();
  }
  Content content() const { return {size_, hash_.hex()}; }
  qint64 size() const { return size_; }

 private:
  Sha256 hash_;
  qint64 size_ = 0;
};

// The same, the hash taken on a thread of its own while the caller goes on reading or writing the
// next slices (a copy on a fast disk is written or read back about as fast as it is hashed): each
// slice is copied and queued, at most a few megabytes ahead of the hash.
class TakenAside {
 public:
  TakenAside() : thread_([this] { hashQueued(); }) {}
  ~TakenAside() { finish(); }
  TakenAside(const TakenAside&) = delete;
  TakenAside& operator=(const TakenAside&) = delete;

  void add(const QByteArray& slice) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queued_.size() < kAhead; });
    queued_.emplace_back(slice.constData(), slice.size());
    size_ += slice.size();
    work_.notify_one();
  }
  // Once every slice is added.
  Content content() {
    finish();
    return {size_, hash_.hex()};
  }
  qint64 size() const { return size_; }

 private:
  static constexpr size_t kAhead = 8;
  void finish() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  void hashQueued() {
    for (;;) {
      QByteArray next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return done_ || !queued_.empty(); });
        if (queued_.empty()) return;
        next = std::move(queued_.front());
        queued_.pop_front();
      }
      room_.notify_one();
      hash_.add(next);
    }
  }
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<QByteArray> queued_;
  bool done_ = false;
  qint64 size_ = 0;
  Sha256 hash_;
  std::thread thread_;  // made last, once everything it uses is
};

// The slices of a file of `size` bytes that its sample (`Found::sampled`) is taken of, in order, none
// overlapping: the whole file up to 1 MiB; otherwise its first 64 KiB, eight slices of 4 KiB
// spread through it (each at a multiple of 4 KiB) and its last 4 KiB.
struct Slice {
  qint64 from, size;
};
std::vector<Slice> sampleSlices(qint64 size) {
  constexpr qint64 kWhole = 1 << 20, kHead = 64 << 10, kSlice = 4 << 10, kSpread = 8;
  if (size <= kWhole) return {{0, size}};
  std::vector<Slice> slices{{0, kHead}};
  for (qint64 k = 1; k <= kSpread; ++k) slices.push_back({k * size / (kSpread + 1) / kSlice * kSlice, kSlice});
  slices.push_back({size - kSlice, kSlice});
  return slices;
}

// A sample taken from the bytes of a file as they are read in order, slice after slice.
class Sampling {
 public:
  explicit Sampling(qint64 size) : slices_(sampleSlices(size)) {}
  // The bytes `bytes` at `at`.
  void add(qint64 at, const QByteArray& bytes) {
    for (const Slice& s : slices_) {
      const qint64 from = std::max(at, s.from), to = std::min(at + bytes.size(), s.from + s.size);
      if (from < to) taken_.add(QByteArray::fromRawData(bytes.constData() + (from - at), to - from));
    }
  }
  const std::vector<Slice>& slices() const { return slices_; }
  Content content(qint64 size) const { return {size, taken_.content().sha256}; }

 private:
  std::vector<Slice> slices_;
  Taken taken_;
};

// The sample of the open regular file `fd` (`Found::sampled`); a size of -1, errno set, when it cannot
// be read.
Content sampleOf(int fd, const std::function<void(qint64 from, QByteArray& bytes)>& change = {}) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  // The slices alone are asked for: nothing read ahead of them.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  Sampling sampling(qint64(st.st_size));
  QByteArray bytes;
  for (const Slice& s : sampling.slices()) {
    bytes.resize(s.size);
    for (qint64 got = 0; got < s.size;) {
      const ssize_t n = ::pread(fd, bytes.data() + got, size_t(s.size - got), s.from + got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;  // shorter than it said
        return {};
      }
      got += n;
    }
    alive();
    if (change) change(s.from, bytes);
    sampling.add(s.from, bytes);
  }
  return sampling.content(qint64(st.st_size));
}

}  // namespace

ByteSource fileSource(const QString& path) {
  struct stat st {};
  const qint64 size = ::stat(encoded(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
  return {path, size, [path](const std::function<bool(const QByteArray&)>& slice) {
            const int fd = openRegular(path);
            if (fd < 0) return false;
            const bool read = readAll(fd, slice, path);
            const int error = errno;
            ::close(fd);
            errno = error;
            return read;
          }};
}

ByteSource descriptorSource(int fd, const QString& name) {
  struct stat st {};
  const qint64 size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
  return {name, size, [fd, name](const std::function<bool(const QByteArray&)>& slice) {
            const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (own < 0) return false;
            if (::lseek(own, 0, SEEK_SET) != 0) {
              const int error = errno;
              ::close(own);
              errno = error;
              return false;
            }
            const bool read = readAll(own, slice, name);
            const int error = errno;
            ::close(own);
            errno = error;
            return read;
          }};
}

namespace {

// Why a write into a file this process made could not go on: a disk that refuses a write into a
// file it let be made (a FAT driver that says so of a full disk) is not told as a permission
// missing.
QString writeRefusal(int error) {
  if (error == EPERM || error == EACCES) return QStringLiteral("磁盘不再接受写入，可能已满");
  return systemErrorText(error);
}

// Writes the bytes of `source`, in order, into `fd`, a new file for `target`; `done` is told the
// bytes written so far. Returns what they are. Throws Error.
Content writeBytes(const ByteSource& source, int fd, const QString& target,
                   const std::function<void(qint64 done)>& done = {}) {
  TakenAside written;
  int writeError = 0;
  const bool read = source.read([&](const QByteArray& slice) {
    if (!writeAll(fd, slice)) {
      writeError = errno;
      return false;
    }
    written.add(slice);
    if (done) done(written.size());
    return true;
  });
  const int readError = errno;
  if (writeError != 0)
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, writeRefusal(writeError)));
  if (!read) throw Error(QStringLiteral("无法读取 %1（%2）").arg(source.name, systemErrorText(readError)));
  return written.content();
}

}  // namespace

void setStepHookForTesting(std::function<void(const QString&)> hook) {
  stepHook() = std::move(hook);
}

void step(const QString& what) {
  // Whatever the step changes is read afresh.
  keptLooks().found.clear();
  if (threadWatch().step) threadWatch().step(what);
  if (stepHook()) stepHook()(what);
}

void watchThisThread(StepWatch watch) { threadWatch() = std::move(watch); }

void alive() {
  if (threadWatch().alive) threadWatch().alive();
}

void planReading(qint64 bytes) {
  if (threadWatch().planned && bytes > 0) threadWatch().planned(bytes);
}

qulonglong inodeOf(const QString& path) {
  struct stat st {};
  return ::lstat(encoded(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

void renameOnto(const QString& from, const QString& to) {
  step(QStringLiteral("rename ") + from + QStringLiteral(" > ") + to);
  if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(to, systemErrorText(errno)));
}

namespace {

// Writes the file through to the disk; reads what it holds first, when asked. Throws Error.
Content sync(const QString& path, bool read) {
  step(QStringLiteral("sync ") + path);
  const int fd = openRegular(path);
  Content content;
  bool ok = fd >= 0;
  if (ok && read) {
    Taken taken;
    ok = readAll(
        fd,
        [&](const QByteArray& slice) {
          taken.add(slice);
          return true;
        },
        path);
    content = taken.content();
  }
  ok = ok && ::fsync(fd) == 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw Error(QStringLiteral("无法写入 %1（%2）").arg(path, systemErrorText(error)));
  return content;
}

}  // namespace

void syncFile(const QString& path) { sync(path, false); }

Content syncAndRead(const QString& path) { return sync(path, true); }

namespace {

// What is at `path`, its bytes read whole (`whole`) or only its sample.
Found lookAt(const QString& path, bool whole) {
  struct stat st {};
  if (::lstat(encoded(path).constData(), &st) != 0) {
    const int error = errno;
    // Nothing there is known only where its folder is; a name too long for its disk is never
    // there.
    struct stat folder {};
    const bool folderThere = ::stat(encoded(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
                             S_ISDIR(folder.st_mode);
    if (folderThere && (error == ENOENT || error == ENAMETOOLONG)) return {Found::Is::Nothing, {}};
    return {Found::Is::Unseen, {}, folderThere ? error : 0};
  }
  if (!S_ISREG(st.st_mode)) return {Found::Is::File, {}};
  const int fd = openRegular(path);
  if (fd < 0) {
    const int error = errno;
    return {error == ENOENT ? Found::Is::Nothing : Found::Is::Unseen, {}, error};
  }
  if (!whole) {
    const Content sampled = sampleOf(fd);
    const int error = errno;
    ::close(fd);
    if (sampled.size < 0) return {Found::Is::Unseen, {}, error};
    return {Found::Is::File, {}, 0, sampled};
  }
  Taken taken;
  Sampling sampling(qint64(st.st_size));
  const bool read = readAll(
      fd,
      [&](const QByteArray& slice) {
        sampling.add(taken.size(), slice);
        taken.add(slice);
        return true;
      },
      path);
  const int error = errno;
  ::close(fd);
  if (!read) return {Found::Is::Unseen, {}, error};
  // A file whose size changed while it was read has no sample that tells it.
  return {Found::Is::File, taken.content(), 0,
          taken.size() == qint64(st.st_size) ? sampling.content(taken.size()) : Content{}};
}

// What the file `path` holds, read whole, or what a read of it since the last step found while
// looks are kept (and kept from now on).
Found lookWhole(const QString& path) {
  KeptLooks& kept = keptLooks();
  if (kept.scopes > 0)
    if (const auto it = kept.found.find(path); it != kept.found.end()) return it->second;
  const Found found = lookAt(path, true);
  if (kept.scopes > 0 && found.is == Found::Is::File && found.content.size >= 0) kept.found[path] = found;
  return found;
}

}  // namespace

LooksKept::LooksKept() { ++keptLooks().scopes; }

LooksKept::~LooksKept() {
  if (--keptLooks().scopes == 0) keptLooks().found.clear();
}

Found look(const QString& path) { return lookWhole(path); }

Found lookAtSample(const QString& path) {
  const KeptLooks& kept = keptLooks();
  if (const auto it = kept.found.find(path); it != kept.found.end() && it->second.sampled.size >= 0)
    return {Found::Is::File, {}, 0, it->second.sampled};
  return lookAt(path, false);
}

Content sampleAsChanged(const QString& path, const std::function<void(qint64 from, QByteArray& bytes)>& change) {
  const int fd = openRegular(path);
  if (fd < 0) return {};
  const Content sampled = sampleOf(fd, change);
  ::close(fd);
  return sampled;
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 largest) {
  const int fd = openRegular(path);
  if (fd < 0) return std::nullopt;
  QByteArray bytes;
  const bool read = readAll(fd, [&](const QByteArray& slice) {
    bytes += slice;
    return bytes.size() <= largest;
  });
  ::close(fd);
  if (!read) return std::nullopt;
  return bytes;
}

bool readThrough(const QString& path) {
  // Read whatever is kept of it: what reads it next finds it in the system's memory.
  if (keptLooks().scopes > 0) {
    keptLooks().found.erase(path);
    const Found found = lookWhole(path);
    return found.is == Found::Is::File && found.content.size >= 0;
  }
  const int fd = openRegular(path);
  if (fd < 0) return false;
  const bool read = readAll(fd, [](const QByteArray&) { return true; }, path);
  ::close(fd);
  return read;
}

bool copyPrivately(const QString& source, const QString& target) {
  const int in = openRegular(source);
  if (in < 0) return false;
  const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = out >= 0 && readAll(in, [&](const QByteArray& slice) { return writeAll(out, slice); }, source);
  ::close(in);
  if (out >= 0) ok = ::close(out) == 0 && ok;
  if (!ok && out >= 0) QFile::remove(target);
  return ok;
}

Content streamInto(const ByteSource& source, int fd, const QString& path, const QString& target,
                   const std::function<void(qint64 done, qint64 total)>& progress) {
  const qint64 total = std::max<qint64>(source.size, 0);
  auto tell = [&](qint64 done) {
    if (progress) progress(std::min(done, 2 * total), 2 * total);
  };
  // One stream, in order: a FAT driver that mishandles a file written here and there, or
  // beside another file being written, keeps a file written so whole. What it holds is taken as
  // it goes.
  const Content made = writeBytes(source, fd, target, tell);
  step(QStringLiteral("sync ") + path);
  if (::fsync(fd) != 0)
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, writeRefusal(errno)));
  // Read back past what the system holds of it in memory: the cache of the file let go of
  // (through this descriptor and a new one), and the cache of the device below where a driver of
  // its own reads the disk through it; read directly from the disk where its file system takes
  // direct reads. A driver of its own is asked for every byte of the file once its cache is let
  // go of: a direct read there would only forgo the system's reading ahead.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  letGoOfDeviceCache(path);
  // A file that has no name yet (`NewFile`) is opened again through its own descriptor.
  const bool byDescriptor = path == QStringLiteral("/proc/self/fd/%1").arg(fd);
  auto reopen = [&](int flags) {
    return byDescriptor ? ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags)
                        : openRegular(path, flags);
  };
  int back = onDriverOfItsOwn(path) ? reopen(0) : reopen(O_DIRECT);
  if (back < 0 && errno == EINVAL) back = reopen(0);
  if (back < 0) throw Error(QStringLiteral("无法读回写到 %1 的副本（%2）").arg(target, systemErrorText(errno)));
  ::posix_fadvise(back, 0, 0, POSIX_FADV_DONTNEED);
  TakenAside there;
  const bool readBack = readAll(back, [&](const QByteArray& slice) {
    there.add(slice);
    tell(made.size + there.size());
    return true;
  });
  const int backError = errno;
  ::close(back);
  if (!readBack)
    throw Error(QStringLiteral("无法读回写到 %1 的副本（%2）").arg(target, systemErrorText(backError)));
  const Content found = there.content();
  if (made.sha256.isEmpty() || found.sha256.isEmpty())
    throw Error(QStringLiteral("无法核对写到 %1 的副本（%2）").arg(target, systemErrorText(ENOMEM)));
  if (!(found == made))
    throw Error(QStringLiteral("写到 %1 的副本从磁盘读回时与写入的不同（%2），这个磁盘没有把它完整地保存下来")
                    .arg(target, found.size == made.size
                                     ? QStringLiteral("内容不同")
                                     : QStringLiteral("读回 %1，写入的是 %2").arg(sizeText(found.size), sizeText(made.size))));
  return made;
}

bool syncFolderStep(const QString& folder) {
  step(QStringLiteral("sync folder ") + folder);
  return syncFolder(folder);
}

QString removeStep(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::lstat(encoded(path).constData(), &st) != 0) return {};
  step(QStringLiteral("remove ") + path);
  if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT) return {};
  return QStringLiteral("无法删除 %1（%2）").arg(QDir::toNativeSeparators(path), systemErrorText(errno));
}

FolderMade makeFolder(const QString& path, bool mustBeNew) {
  // The missing folders, from the one asked for up to the first that is there.
  QStringList missing;
  for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());;) {
    struct stat st {};
    if (::stat(encoded(at).constData(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return {FolderMade::Failed::Make, missing.isEmpty() ? EEXIST : ENOTDIR, missing.isEmpty() ? at : missing.back()};
      if (missing.isEmpty() && mustBeNew) return {FolderMade::Failed::Make, EEXIST, at};
      break;
    }
    if (errno != ENOENT) return {FolderMade::Failed::Make, errno, at};
    missing << at;
    const QString up = QFileInfo(at).absolutePath();
    if (up == at) return {FolderMade::Failed::Make, ENOENT, at};
    at = up;
  }
  // Each made and then written into its parent on the disk, before anything goes into it.
  for (qsizetype i = missing.size() - 1; i >= 0; --i) {
    const QString& at = missing[i];
    step(QStringLiteral("make folder ") + at);
    if (::mkdir(encoded(at).constData(), 0777) != 0) {
      struct stat st {};
      // One made meanwhile by another is taken as it is (it is its maker's to write through).
      const bool cameMeanwhile = errno == EEXIST && ::stat(encoded(at).constData(), &st) == 0 && S_ISDIR(st.st_mode);
      if (!cameMeanwhile || (i == 0 && mustBeNew)) return {FolderMade::Failed::Make, errno == 0 ? EIO : errno, at};
      continue;
    }
    if (!syncFolderStep(QFileInfo(at).absolutePath())) return {FolderMade::Failed::SyncParent, errno ? errno : EIO, at};
  }
  return {};
}

QString FolderMade::text() const {
  const QString shown = QDir::toNativeSeparators(at);
  switch (failed) {
    case Failed::Nothing:
      return {};
    case Failed::Make:
      return QStringLiteral("无法新建文件夹 %1（%2）")
          .arg(shown, error == EEXIST ? QStringLiteral("已经有一个同名的文件")
                                      : makeFailureText(QFileInfo(at).absolutePath(), error));
    case Failed::SyncParent:
      return QStringLiteral("文件夹 %1 已新建，但磁盘没有确认已写好（%2），断电后它可能会不见")
          .arg(shown, systemErrorText(error));
  }
  return {};
}

void takePermissionsOf(const QString& target, const QString& path) {
  step(QStringLiteral("mode ") + path);
  ::chmod(encoded(path).constData(), modeToReplace(target));
}

Content copyFileBytes(const QString& source, const QString& target) {
  // Written as a new file that has no name until it is whole where the disk allows it
  // (`NewFile`), with the permissions of `target`, on the disk before it takes the name; its
  // folder is the caller's to write through.
  Content content;
  NewFileWrite how;
  how.fill = [&](NewFile& copy) {
    content = writeBytes(fileSource(source), copy.fd(), target);
    return 0;
  };
  how.modeMayBeRefused = true;
  how.syncFolder = false;
  how.before = [&](NewFileWrite::Step at, const NewFile& copy) {
    const QString made = copy.openablePath();
    switch (at) {
      case NewFileWrite::Step::Fill: step(QStringLiteral("make ") + made); break;
      case NewFileWrite::Step::Mode: step(QStringLiteral("mode ") + made); break;
      case NewFileWrite::Step::Sync: step(QStringLiteral("sync ") + made); break;
      case NewFileWrite::Step::Place: step(QStringLiteral("rename ") + made + QStringLiteral(" > ") + target); break;
    }
  };
  const NewFileWritten written = writeNewFile(target, how);
  if (written.failed == NewFileWritten::Failed::Make)
    throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, makeFailureText(QFileInfo(target).absolutePath(), written.error)));
  if (!written.inPlace()) throw Error(QStringLiteral("无法写入 %1（%2）").arg(target, systemErrorText(written.error)));
  return content;
}

}  // namespace platform
