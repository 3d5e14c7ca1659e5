#pragma once
// What a power cut leaves of the files of one folder, at any point of a run. While a PowerCut
// lives, every write, truncation, flush, rename, link and removal the test program makes on a file
// of its folder (the program's own writes and SQLite's alike) is seen as it returns: this header
// defines those calls of the system for the whole test program (found before the system's own,
// which they call), so a test program includes it once. Each seen call is a point of the run.
//
// The disk is taken as the strictest the system allows: a file's bytes are on the disk as they
// were at its last flush (fsync, fdatasync), a name (a file made, renamed or removed) as it was at
// the folder's last flush. cutAt(point) builds the folder a power cut at that point leaves: every
// write not flushed dropped, every name not flushed as it was. For the files named in `kept`, the
// first so many of the writes made since their last flush are on the disk as well (the system
// keeps a file's writes in order and may have kept any number of them; kAll keeps every one, and a
// file whose name is not on the disk yet is there under it where any are to be kept), so
// that a file that went ahead of another, all or part of the way, is tried too; unflushed(point,
// name) says how many there are. SQLite's wal-index (`-shm`) is left out: SQLite builds it again
// from the log at the next open. Header only: each test file is its own program.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/types.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testing_support {

class PowerCut {
 public:
  // Starts seeing the folder: its files as they are now are taken as on the disk.
  explicit PowerCut(const QString& folder);
  ~PowerCut();
  PowerCut(const PowerCut&) = delete;
  PowerCut& operator=(const PowerCut&) = delete;

  // The points seen so far: the point now.
  size_t now();
  // Stops seeing (the destructor does too).
  void stop();
  // Every write since a file's last flush, kept.
  static constexpr size_t kAll = SIZE_MAX;
  // The names of the folder's files at `point` after a power cut, and their bytes; for each file
  // named in `kept`, with that many of its writes since its last flush on the disk.
  std::map<QString, QByteArray> cutAt(size_t point, const std::map<QString, size_t>& kept = {});
  // How many writes the file `name` stands for at `point` had made since its last flush.
  size_t unflushed(size_t point, const QString& name);
  // Writes a state into `folder` (emptied first).
  static void lay(const std::map<QString, QByteArray>& files, const QString& folder);
  // Every name the run gave a file of the folder.
  std::set<QString> names();

  // Called by the system calls below, after one returned successfully.
  static void written(int fd);
  static void flushed(int fd);
  static void renamed(const char* from, const char* to);
  static void removed(const char* path);
  static void linked(const char* to);

 private:
  // A file on the disk: its device and number, and how many files had that number before it in
  // the run (the system gives a removed file's number to the next file made).
  using Inode = std::tuple<dev_t, ino_t, int>;
  // A history: what held from each point on.
  template <class T>
  using History = std::vector<std::pair<size_t, T>>;
  template <class T>
  static const T* at(const History<T>& h, size_t point) {
    const T* found = nullptr;
    for (const auto& [p, v] : h)
      if (p <= point) found = &v;
    return found;
  }

  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static PowerCut*& running() {
    static PowerCut* p = nullptr;
    return p;
  }
  // The name in the folder of a file open as `fd` ("" where it is not one of its files).
  QString nameOf(int fd) const;
  QString nameOfPath(const char* path) const;
  QByteArray bytesOf(int fd, const QString& name) const;
  void nameNow(const QString& name, std::optional<Inode> inode);
  Inode identity(const struct stat& st);
  // The file `name` stands for at `point` after a power cut: the one its name on the disk holds,
  // or, where it holds none there yet and `ahead`, the one it holds in the run.
  const std::optional<Inode>* fileAt(size_t point, const QString& name, bool ahead);
  // The bytes after each write of `inode` since its last flush up to `point`, in order.
  std::vector<const QByteArray*> unflushedOf(const Inode& inode, size_t point);

  QString folder_;
  size_t point_ = 0;
  std::map<Inode, History<QByteArray>> written_, flushed_;
  std::map<QString, History<std::optional<Inode>>> names_, namesOnDisk_;
  std::map<std::pair<dev_t, ino_t>, int> generation_;
  std::set<std::pair<dev_t, ino_t>> gone_;  // numbers no name holds any more
};

inline PowerCut::PowerCut(const QString& folder) : folder_(QDir(folder).canonicalPath()) {
  // Read once by name (the locks SQLite holds on a file in this process and lets go of as another
  // descriptor of it closes keep nothing from another process here: the test has none).
  const QDir dir(folder_);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
    if (name.endsWith(QLatin1String("-shm"))) continue;
    struct stat st {};
    if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0) continue;
    QFile f(dir.filePath(name));
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const Inode inode{st.st_dev, st.st_ino, 0};
    written_[inode].push_back({0, bytes});
    flushed_[inode].push_back({0, bytes});
    names_[name].push_back({0, inode});
    namesOnDisk_[name].push_back({0, inode});
  }
  const std::lock_guard<std::mutex> hold(lock());
  running() = this;
}

inline PowerCut::~PowerCut() { stop(); }

inline void PowerCut::stop() {
  const std::lock_guard<std::mutex> hold(lock());
  if (running() == this) running() = nullptr;
}

inline size_t PowerCut::now() {
  const std::lock_guard<std::mutex> hold(lock());
  return point_;
}

inline QString PowerCut::nameOfPath(const char* path) const {
  const QString full = QFile::decodeName(path);
  const QFileInfo info(full);
  const QString in = QDir(info.absolutePath()).canonicalPath();
  if (in != folder_ || info.fileName().endsWith(QLatin1String("-shm"))) return {};
  return info.fileName();
}

inline QString PowerCut::nameOf(int fd) const {
  char link[PATH_MAX + 1];
  const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
  const ssize_t n = ::readlink(proc.constData(), link, PATH_MAX);
  if (n <= 0) return {};
  link[n] = '\0';
  return nameOfPath(link);
}

inline QByteArray PowerCut::bytesOf(int fd, const QString& name) const {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  QByteArray bytes(qsizetype(st.st_size), '\0');
  // Read through the descriptor written (a second one closed would let go of SQLite's locks),
  // or, where it was opened only to write, by its name.
  ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
  if (n == ssize_t(bytes.size())) return bytes;
  const int other = ::open(QFile::encodeName(QDir(folder_).filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
  if (other < 0) return {};
  n = ::pread(other, bytes.data(), size_t(bytes.size()), 0);
  ::close(other);
  return n == ssize_t(bytes.size()) ? bytes : QByteArray();
}

inline void PowerCut::nameNow(const QString& name, std::optional<Inode> inode) {
  if (!inode && !names_.count(name)) return;
  History<std::optional<Inode>>& h = names_[name];
  if (!h.empty() && h.back().second == inode) return;
  const std::optional<Inode> was = h.empty() ? std::nullopt : h.back().second;
  h.push_back({point_, inode});
  if (!was) return;
  for (const auto& [other, held] : names_)
    if (held.back().second == was) return;
  gone_.insert({std::get<0>(*was), std::get<1>(*was)});
}

inline PowerCut::Inode PowerCut::identity(const struct stat& st) {
  const std::pair<dev_t, ino_t> number{st.st_dev, st.st_ino};
  if (gone_.erase(number)) ++generation_[number];
  return {st.st_dev, st.st_ino, generation_[number]};
}

inline void PowerCut::written(int fd) {
  const std::lock_guard<std::mutex> hold(lock());
  PowerCut* self = running();
  if (!self) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const QString name = self->nameOf(fd);
  if (name.isEmpty()) return;
  const Inode inode = self->identity(st);
  ++self->point_;
  self->nameNow(name, inode);
  self->written_[inode].push_back({self->point_, self->bytesOf(fd, name)});
}

inline void PowerCut::flushed(int fd) {
  const std::lock_guard<std::mutex> hold(lock());
  PowerCut* self = running();
  if (!self) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    char link[PATH_MAX + 1];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(proc.constData(), link, PATH_MAX);
    if (n <= 0) return;
    link[n] = '\0';
    if (QDir(QFile::decodeName(link)).canonicalPath() != self->folder_) return;
    ++self->point_;
    for (const auto& [name, h] : self->names_) {
      History<std::optional<Inode>>& disk = self->namesOnDisk_[name];
      if (disk.empty() ? h.back().second.has_value() : disk.back().second != h.back().second)
        disk.push_back({self->point_, h.back().second});
    }
    return;
  }
  if (!S_ISREG(st.st_mode)) return;
  const QString name = self->nameOf(fd);
  if (name.isEmpty()) return;
  const Inode inode = self->identity(st);
  ++self->point_;
  self->nameNow(name, inode);
  const History<QByteArray>& w = self->written_[inode];
  self->flushed_[inode].push_back({self->point_, w.empty() ? QByteArray() : w.back().second});
}

inline void PowerCut::renamed(const char* from, const char* to) {
  const std::lock_guard<std::mutex> hold(lock());
  PowerCut* self = running();
  if (!self) return;
  const QString a = self->nameOfPath(from), b = self->nameOfPath(to);
  if (a.isEmpty() && b.isEmpty()) return;
  struct stat st {};
  ++self->point_;
  if (!b.isEmpty() && ::stat(to, &st) == 0) self->nameNow(b, self->identity(st));
  if (!a.isEmpty()) self->nameNow(a, std::nullopt);
}

inline void PowerCut::linked(const char* to) {
  const std::lock_guard<std::mutex> hold(lock());
  PowerCut* self = running();
  if (!self) return;
  const QString b = self->nameOfPath(to);
  struct stat st {};
  if (b.isEmpty() || ::stat(to, &st) != 0) return;
  ++self->point_;
  self->nameNow(b, self->identity(st));
}

inline void PowerCut::removed(const char* path) {
  const std::lock_guard<std::mutex> hold(lock());
  PowerCut* self = running();
  if (!self) return;
  const QString name = self->nameOfPath(path);
  if (name.isEmpty()) return;
  ++self->point_;
  self->nameNow(name, std::nullopt);
}

inline const std::optional<PowerCut::Inode>* PowerCut::fileAt(size_t point, const QString& name, bool ahead) {
  for (auto* names : {&namesOnDisk_, ahead ? &names_ : nullptr}) {
    if (!names || !names->count(name)) continue;
    const std::optional<Inode>* inode = at((*names)[name], point);
    if (inode && inode->has_value()) return inode;
  }
  return nullptr;
}

inline std::vector<const QByteArray*> PowerCut::unflushedOf(const Inode& inode, size_t point) {
  size_t since = 0;
  for (const auto& [p, bytes] : flushed_[inode])
    if (p <= point) since = p;
  std::vector<const QByteArray*> writes;
  for (const auto& [p, bytes] : written_[inode])
    if (p > since && p <= point) writes.push_back(&bytes);
  return writes;
}

inline size_t PowerCut::unflushed(size_t point, const QString& name) {
  const std::lock_guard<std::mutex> hold(lock());
  const std::optional<Inode>* inode = fileAt(point, name, true);
  return inode ? unflushedOf(**inode, point).size() : 0;
}

inline std::map<QString, QByteArray> PowerCut::cutAt(size_t point, const std::map<QString, size_t>& kept) {
  const std::lock_guard<std::mutex> hold(lock());
  std::set<QString> names;
  for (const auto& [name, h] : namesOnDisk_) names.insert(name);
  for (const auto& [name, k] : kept) names.insert(name);
  std::map<QString, QByteArray> files;
  for (const QString& name : names) {
    const auto keep = kept.find(name);
    const size_t k = keep == kept.end() ? 0 : keep->second;
    const bool onDisk = fileAt(point, name, false) != nullptr;
    const std::optional<Inode>* inode = fileAt(point, name, k > 0);
    if (!inode) continue;
    const std::vector<const QByteArray*> writes = unflushedOf(**inode, point);
    if (k > 0 && !writes.empty()) {
      files[name] = *writes[std::min(k, writes.size()) - 1];
    } else if (onDisk || k > 0) {
      const QByteArray* bytes = at(flushed_[**inode], point);
      files[name] = bytes ? *bytes : QByteArray();
    }
  }
  return files;
}

inline std::set<QString> PowerCut::names() {
  const std::lock_guard<std::mutex> hold(lock());
  std::set<QString> all;
  for (const auto& [name, h] : names_) all.insert(name);
  return all;
}

inline void PowerCut::lay(const std::map<QString, QByteArray>& files, const QString& folder) {
  QDir dir(folder);
  dir.removeRecursively();
  QDir().mkpath(folder);
  for (const auto& [name, bytes] : files) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
}

}  // namespace testing_support

// The system's calls, seen as they return: each hands on to the one it stands in front of.
namespace testing_support::power_cut_detail {
template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
// What a call on `fd` returned (`rc`, a success where `done`), told first.
template <class R>
R wrote(int fd, R rc, bool done) {
  if (done) PowerCut::written(fd);
  return rc;
}
inline int flushed(int fd, int rc) {
  if (rc == 0) PowerCut::flushed(fd);
  return rc;
}
}  // namespace testing_support::power_cut_detail

extern "C" {
ssize_t write(int fd, const void* buffer, size_t n) {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t done = system(fd, buffer, n);
  return wrote(fd, done, done > 0);
}
ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset) {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const ssize_t done = system(fd, buffer, n, offset);
  return wrote(fd, done, done > 0);
}
ssize_t pwrite64(int fd, const void* buffer, size_t n, off64_t offset) {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  const ssize_t done = system(fd, buffer, n, offset);
  return wrote(fd, done, done > 0);
}
int ftruncate(int fd, off_t length) noexcept {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<int (*)(int, off_t)>("ftruncate");
  const int rc = system(fd, length);
  return wrote(fd, rc, rc == 0);
}
int fsync(int fd) {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<int (*)(int)>("fsync");
  return flushed(fd, system(fd));
}
int fdatasync(int fd) {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<int (*)(int)>("fdatasync");
  return flushed(fd, system(fd));
}
int rename(const char* from, const char* to) noexcept {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<int (*)(const char*, const char*)>("rename");
  const int rc = system(from, to);
  if (rc == 0) testing_support::PowerCut::renamed(from, to);
  return rc;
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  const int rc = system(fromDir, from, toDir, to, flags);
  // Only the program's own renames, named from the working folder or by whole paths.
  if (rc == 0 && fromDir == AT_FDCWD && toDir == AT_FDCWD) testing_support::PowerCut::renamed(from, to);
  return rc;
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  const int rc = system(fromDir, from, toDir, to, flags);
  // A file given a name (one written unnamed and linked to its name once whole): the name as a
  // rename gives it, the file's old name (one with no name has none in the folder) kept.
  if (rc == 0 && toDir == AT_FDCWD) testing_support::PowerCut::linked(to);
  return rc;
}
int unlink(const char* path) noexcept {
  using namespace testing_support::power_cut_detail;
  static const auto system = next<int (*)(const char*)>("unlink");
  const int rc = system(path);
  if (rc == 0) testing_support::PowerCut::removed(path);
  return rc;
}
}
