#include "platform/db/watched_vfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/filesteps.h"

namespace db {
namespace {

// The system's own file access, which every call is handed on to.
sqlite3_vfs* below() {
  static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
  return vfs;
}

// A file opened through the layer: the file below follows it in the same allocation.
struct WatchedFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->real; }
const sqlite3_io_methods& realMethods(sqlite3_file* file) { return *realOf(file)->pMethods; }

// Tells the thread's watch that a call on the disk returned, with errno as the call left it
// (the failure texts read it).
int answered(int rc) {
  const int error = errno;
  platform::alive();
  errno = error;
  return rc;
}

int closeFile(sqlite3_file* f) { return realMethods(f).xClose(realOf(f)); }
int readFile(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return answered(realMethods(f).xRead(realOf(f), buffer, amount, offset));
}
int writeFile(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  return answered(realMethods(f).xWrite(realOf(f), buffer, amount, offset));
}
int truncateFile(sqlite3_file* f, sqlite3_int64 size) {
  return answered(realMethods(f).xTruncate(realOf(f), size));
}
int syncFile(sqlite3_file* f, int flags) { return answered(realMethods(f).xSync(realOf(f), flags)); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return realMethods(f).xFileSize(realOf(f), size); }
int lockFile(sqlite3_file* f, int level) { return realMethods(f).xLock(realOf(f), level); }
int unlockFile(sqlite3_file* f, int level) { return realMethods(f).xUnlock(realOf(f), level); }
int checkReservedLock(sqlite3_file* f, int* out) {
  return realMethods(f).xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
  return realMethods(f).xFileControl(realOf(f), op, arg);
}
int sectorSize(sqlite3_file* f) { return realMethods(f).xSectorSize(realOf(f)); }
int deviceCharacteristics(sqlite3_file* f) { return realMethods(f).xDeviceCharacteristics(realOf(f)); }
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return realMethods(f).xShmMap(realOf(f), page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realMethods(f).xShmLock(realOf(f), offset, n, flags);
}
void shmBarrier(sqlite3_file* f) { realMethods(f).xShmBarrier(realOf(f)); }
int shmUnmap(sqlite3_file* f, int deleteFlag) { return realMethods(f).xShmUnmap(realOf(f), deleteFlag); }
int fetchPage(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return realMethods(f).xFetch(realOf(f), offset, amount, out);
}
int unfetchPage(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return realMethods(f).xUnfetch(realOf(f), offset, p);
}

// The methods of a watched file, one table for each version a file below may have: a file says
// no more of itself than the one below.
const sqlite3_io_methods kMethods[3] = {
    {1, closeFile, readFile, writeFile, truncateFile, syncFile, fileSize, lockFile, unlockFile, checkReservedLock, fileControl,
     sectorSize, deviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, closeFile, readFile, writeFile, truncateFile, syncFile, fileSize, lockFile, unlockFile, checkReservedLock, fileControl,
     sectorSize, deviceCharacteristics, shmMap, shmLock, shmBarrier, shmUnmap, nullptr, nullptr},
    {3, closeFile, readFile, writeFile, truncateFile, syncFile, fileSize, lockFile, unlockFile, checkReservedLock, fileControl,
     sectorSize, deviceCharacteristics, shmMap, shmLock, shmBarrier, shmUnmap, fetchPage, unfetchPage},
};

// A file this process holds open, named by its descriptor ("/proc/self/fd/N"): a new file that
// has no name yet (`platform::NewFile`), which a copy is made into. The layer below cannot open
// it (it opens no link, and this one is a link to no name), so this layer reads and writes it
// through a descriptor of its own onto the same file. Only this process has it: its locks are
// kept by the connection alone, and it has no memory shared with another (no write-ahead log).
int ownDescriptor(const char* name) {
  static constexpr char kPrefix[] = "/proc/self/fd/";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return -1;
  const char* digits = name + sizeof kPrefix - 1;
  if (*digits == '\0' || std::strlen(digits) > 9) return -1;
  for (const char* c = digits; *c; ++c)
    if (*c < '0' || *c > '9') return -1;
  return std::atoi(digits);
}

struct DescriptorFile {
  sqlite3_file base;
  int fd;
};
int descriptorOf(sqlite3_file* f) { return reinterpret_cast<DescriptorFile*>(f)->fd; }

// SQLite's code for a failed call, errno kept for the failure texts.
int failed(int code) {
  const int error = errno;
  const int rc = error == ENOSPC || error == EDQUOT ? SQLITE_FULL : code;
  errno = error;
  return rc;
}

int closeDescriptor(sqlite3_file* f) {
  ::close(descriptorOf(f));
  return SQLITE_OK;
}
int readDescriptor(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  auto* at = static_cast<char*>(buffer);
  int done = 0;
  while (done < amount) {
    const ssize_t n = ::pread(descriptorOf(f), at + done, size_t(amount - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SQLITE_IOERR_READ;
    if (n == 0) break;
    done += int(n);
  }
  if (done == amount) return SQLITE_OK;
  std::memset(at + done, 0, size_t(amount - done));  // what SQLite asks of a short read
  return SQLITE_IOERR_SHORT_READ;
}
int writeDescriptor(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  const auto* at = static_cast<const char*>(buffer);
  int done = 0;
  while (done < amount) {
    const ssize_t n = ::pwrite(descriptorOf(f), at + done, size_t(amount - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return failed(SQLITE_IOERR_WRITE);
    done += int(n);
  }
  return SQLITE_OK;
}
int truncateDescriptor(sqlite3_file* f, sqlite3_int64 size) {
  return ::ftruncate(descriptorOf(f), off_t(size)) == 0 ? SQLITE_OK : failed(SQLITE_IOERR_TRUNCATE);
}
int syncDescriptor(sqlite3_file* f, int) {
  return ::fdatasync(descriptorOf(f)) == 0 ? SQLITE_OK : failed(SQLITE_IOERR_FSYNC);
}
int descriptorSize(sqlite3_file* f, sqlite3_int64* size) {
  struct stat st {};
  if (::fstat(descriptorOf(f), &st) != 0) return failed(SQLITE_IOERR_FSTAT);
  *size = sqlite3_int64(st.st_size);
  return SQLITE_OK;
}
int lockAlone(sqlite3_file*, int) { return SQLITE_OK; }
int noReservedLock(sqlite3_file*, int* out) {
  *out = 0;
  return SQLITE_OK;
}
int noControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int descriptorSectorSize(sqlite3_file*) { return 4096; }
int descriptorCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }

const sqlite3_io_methods kDescriptorMethods = {
    1, closeDescriptor, readDescriptor, writeDescriptor, truncateDescriptor, syncDescriptor, descriptorSize,
    lockAlone, lockAlone, noReservedLock, noControl, descriptorSectorSize, descriptorCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Opens the file of the own descriptor `fd` as `file`, through a descriptor of its own (SQLite's
// close leaves the holder's open). Only an open regular file is taken.
int openDescriptor(int fd, sqlite3_file* file, int flags, int* outFlags) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return SQLITE_CANTOPEN;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return SQLITE_CANTOPEN;
  auto* d = reinterpret_cast<DescriptorFile*>(file);
  d->fd = own;
  d->base.pMethods = &kDescriptorMethods;
  if (outFlags) *outFlags = flags;
  return SQLITE_OK;
}

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* watched = reinterpret_cast<WatchedFile*>(file);
  watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
  watched->real->pMethods = nullptr;
  const int own = name ? ownDescriptor(name) : -1;
  const int rc = answered(own >= 0 ? openDescriptor(own, watched->real, flags, outFlags)
                                   : below()->xOpen(below(), name, watched->real, flags, outFlags));
  // A file the layer below left open (even on a failure) is closed through this one.
  const sqlite3_io_methods* real = watched->real->pMethods;
  watched->base.pMethods = real ? &kMethods[real->iVersion >= 3 ? 2 : real->iVersion - 1] : nullptr;
  return rc;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) {
  return answered(below()->xDelete(below(), name, syncDir));
}
int accessFile(sqlite3_vfs*, const char* name, int flags, int* out) {
  return below()->xAccess(below(), name, flags, out);
}
// The path of an own descriptor is its whole path: the layer below would follow its link to the
// name the system shows for it ("/tmp/#1234 (deleted)"), and open, or make, a file of that name.
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  if (ownDescriptor(name) >= 0) {
    if (int(std::strlen(name)) >= size) return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
  }
  return below()->xFullPathname(below(), name, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* name) { return below()->xDlOpen(below(), name); }
void dlError(sqlite3_vfs*, int size, char* out) { below()->xDlError(below(), size, out); }
void (*dlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return below()->xDlSym(below(), handle, symbol);
}
void dlClose(sqlite3_vfs*, void* handle) { below()->xDlClose(below(), handle); }
int randomness(sqlite3_vfs*, int size, char* out) { return below()->xRandomness(below(), size, out); }
int sleepFor(sqlite3_vfs*, int microseconds) { return below()->xSleep(below(), microseconds); }
int currentTime(sqlite3_vfs*, double* now) { return below()->xCurrentTime(below(), now); }
int lastError(sqlite3_vfs*, int size, char* out) { return below()->xGetLastError(below(), size, out); }
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return below()->xCurrentTimeInt64(below(), now);
}

sqlite3_vfs* registered() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v{};
    v.iVersion = 2;
    v.szOsFile = int(sizeof(WatchedFile)) + std::max(below()->szOsFile, int(sizeof(DescriptorFile)));
    v.mxPathname = below()->mxPathname;
    v.zName = "watched";
    v.xOpen = openFile;
    v.xDelete = deleteFile;
    v.xAccess = accessFile;
    v.xFullPathname = fullPathname;
    v.xDlOpen = dlOpen;
    v.xDlError = dlError;
    v.xDlSym = dlSym;
    v.xDlClose = dlClose;
    v.xRandomness = randomness;
    v.xSleep = sleepFor;
    v.xCurrentTime = currentTime;
    v.xGetLastError = lastError;
    v.xCurrentTimeInt64 = below()->iVersion >= 2 && below()->xCurrentTimeInt64 ? currentTimeInt64 : nullptr;
    return v;
  }();
  static const bool once = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  (void)once;
  return &vfs;
}

}  // namespace

const char* watchedVfs() { return registered()->zName; }

}  // namespace db
