// A USB stick of a speed the test sets, the same on every machine: loaded into a FUSE driver
// (LD_PRELOAD), it lets the bytes the driver and the kernel pass each other through /dev/fuse (the
// requests, with what is written; the answers, with what is read) go through no faster than a
// line of a set number of bytes per second. The line is shared by every thread of the driver:
// what one sends waits for what went before it.
//
// The speed is the 8-byte integer (this machine's order) at the start of the file named by
// LEDGER_STICK_SPEED, read at every request, so that the test changes it while the stick is
// mounted; 0 (or no such file) is full speed.
//
// It also counts the bytes of the files the driver has served (the answers to the kernel's reads,
// their headers left out) into the 8-byte integer at the start of the file named by
// LEDGER_STICK_SERVED: what the system read of the stick, whatever asked for it.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

const int64_t* speed;  // the control file's first bytes, mapped
pthread_mutex_t lineLock = PTHREAD_MUTEX_INITIALIZER;
int64_t lineFreeAtNs;  // when the line has passed everything sent so far
int64_t* served;  // the count's file's first bytes, mapped

// The requests to read that the driver has taken and not yet answered, by their number (FUSE's
// `unique`): a few at a time, as many as the driver's threads.
constexpr uint32_t kFuseRead = 15;  // FUSE_READ
constexpr int kOpenReads = 256;
uint64_t openReads[kOpenReads];
pthread_mutex_t readsLock = PTHREAD_MUTEX_INITIALIZER;

ssize_t (*realRead)(int, void*, size_t);
ssize_t (*realWritev)(int, const struct iovec*, int);
ssize_t (*realWrite)(int, const void*, size_t);

__attribute__((constructor)) void start() {
  realRead = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
  realWritev = reinterpret_cast<ssize_t (*)(int, const iovec*, int)>(dlsym(RTLD_NEXT, "writev"));
  realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
  const char* control = getenv("LEDGER_STICK_SPEED");
  if (control) {
    const int fd = open(control, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      void* mapped = mmap(nullptr, sizeof(int64_t), PROT_READ, MAP_SHARED, fd, 0);
      if (mapped != MAP_FAILED) speed = static_cast<const int64_t*>(mapped);
      close(fd);
    }
  }
  if (const char* count = getenv("LEDGER_STICK_SERVED")) {
    const int fd = open(count, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      void* mapped = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (mapped != MAP_FAILED) served = static_cast<int64_t*>(mapped);
      close(fd);
    }
  }
  // Not passed on to what the driver starts (the mount helper).
  unsetenv("LD_PRELOAD");
}

int64_t nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Whether `fd` is the driver's end of /dev/fuse (character device 10, 229).
bool isFuse(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 10 && minor(st.st_rdev) == 229;
}

// Returns once `bytes` more have gone through the line.
void pass(int fd, int64_t bytes) {
  const int64_t perSecond = speed ? __atomic_load_n(speed, __ATOMIC_RELAXED) : 0;
  if (perSecond <= 0 || bytes <= 0 || !isFuse(fd)) return;
  pthread_mutex_lock(&lineLock);
  const int64_t now = nowNs();
  if (lineFreeAtNs < now) lineFreeAtNs = now;
  lineFreeAtNs += bytes * 1000000000 / perSecond;
  const int64_t passedAt = lineFreeAtNs;
  pthread_mutex_unlock(&lineLock);
  const timespec until = {time_t(passedAt / 1000000000), long(passedAt % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// A request taken from the kernel (`bytes` of it, which begin with FUSE's header: its length,
// its operation, its number): a read is remembered until it is answered.
void taken(const void* bytes, ssize_t size) {
  if (!served || size < 16) return;
  uint32_t opcode;
  uint64_t unique;
  std::memcpy(&opcode, static_cast<const char*>(bytes) + 4, sizeof opcode);
  std::memcpy(&unique, static_cast<const char*>(bytes) + 8, sizeof unique);
  if (opcode != kFuseRead || unique == 0) return;
  pthread_mutex_lock(&readsLock);
  for (uint64_t& open : openReads)
    if (open == 0) {
      open = unique;
      break;
    }
  pthread_mutex_unlock(&readsLock);
}

// An answer of `bytes` in all, its header first (its length, its error, the request's number):
// the bytes after the header count where it answers a read.
void answered(const void* header, size_t headerSize, int64_t bytes) {
  if (!served || headerSize < 16) return;
  uint64_t unique;
  std::memcpy(&unique, static_cast<const char*>(header) + 8, sizeof unique);
  bool read = false;
  pthread_mutex_lock(&readsLock);
  for (uint64_t& open : openReads)
    if (open == unique) {
      open = 0;
      read = true;
      break;
    }
  pthread_mutex_unlock(&readsLock);
  if (read && bytes > 16) __atomic_add_fetch(served, bytes - 16, __ATOMIC_RELAXED);
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  const ssize_t n = realRead(fd, buffer, size);
  if (n > 0) pass(fd, n);
  if (n > 0 && isFuse(fd)) taken(buffer, n);
  return n;
}

ssize_t writev(int fd, const iovec* parts, int count) {
  int64_t bytes = 0;
  for (int i = 0; i < count; ++i) bytes += int64_t(parts[i].iov_len);
  pass(fd, bytes);
  if (count > 0 && isFuse(fd)) answered(parts[0].iov_base, parts[0].iov_len, bytes);
  return realWritev(fd, parts, count);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  pass(fd, int64_t(size));
  if (isFuse(fd)) answered(buffer, size, int64_t(size));
  return realWrite(fd, buffer, size);
}

}  // extern "C"
