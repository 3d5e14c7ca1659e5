// Preloaded into a FUSE driver by the tests (support/fuse_disk.h): while the file that
// LEDGER_HELD_REQUESTS_FLAG names exists, every request the driver takes from the kernel is held,
// unanswered, until the file is gone. A request the driver has taken is in its hands: the caller
// waits for its answer however it is signalled, as for a stick whose controller hangs.
#include <dlfcn.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

bool isFuseDevice(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = 0;
  return strcmp(target, "/dev/fuse") == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static ssize_t (*real)(int, void*, size_t);
  if (!real) real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
  const ssize_t n = real(fd, buffer, size);
  const char* flag = getenv("LEDGER_HELD_REQUESTS_FLAG");
  if (n > 0 && flag && access(flag, F_OK) == 0 && isFuseDevice(fd)) {
    const timespec tick{0, 10 * 1000 * 1000};
    while (access(flag, F_OK) == 0) nanosleep(&tick, nullptr);
  }
  return n;
}
