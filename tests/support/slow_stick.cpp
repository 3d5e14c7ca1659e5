// A USB stick of a speed the test sets, the same on every machine: loaded into a FUSE driver
// (LD_PRELOAD), it lets the bytes the driver and the kernel pass each other through /dev/fuse (the
// requests, with what is written; the answers, with what is read) go through no faster than a
// line of a set number of bytes per second. The line is shared by every thread of the driver:
// what one sends waits for what went before it.
//
// The speed is the 8-byte integer (this machine's order) at the start of the file named by
// LEDGER_STICK_SPEED, read at every request, so that the test changes it while the stick is
// mounted; 0 (or no such file) is full speed.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  const ssize_t n = realRead(fd, buffer, size);
  if (n > 0) pass(fd, n);
  return n;
}

ssize_t writev(int fd, const iovec* parts, int count) {
  int64_t bytes = 0;
  for (int i = 0; i < count; ++i) bytes += int64_t(parts[i].iov_len);
  pass(fd, bytes);
  return realWritev(fd, parts, count);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  pass(fd, int64_t(size));
  return realWrite(fd, buffer, size);
}

}  // extern "C"
