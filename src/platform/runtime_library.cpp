/*
 * Opens a library with dlopen and looks up its functions, keeping the first failure as the
 * message. Tests can name libraries to be treated as missing; that set is shared by the whole
 * process and guarded by one mutex.
 */
#include "platform/runtime_library.h"

#include <dlfcn.h>

#include <QSet>
#include <mutex>

namespace platform {
namespace {

std::mutex& missingMutex() {
  static std::mutex m;
  return m;
}

QSet<QString>& missingForTesting() {
  static QSet<QString> names;
  return names;
}

}  // namespace

bool libraryMissingForTesting(const char* soname) {
  std::lock_guard<std::mutex> lock(missingMutex());
  return !missingForTesting().isEmpty() && missingForTesting().contains(QString::fromLatin1(soname));
}

RuntimeLibrary::RuntimeLibrary(const char* soname, const char* package)
    : soname_(QString::fromLatin1(soname)), package_(QString::fromLatin1(package)) {
  // The handle is never closed, so function pointers taken from it outlive this object.
  if (!libraryMissingForTesting(soname)) handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = QStringLiteral("找不到程序库 %1（请安装软件包 %2）").arg(soname_, package_);
  }
}

void* RuntimeLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  void* found = dlsym(handle_, name);
  // Only the first missing function is named; later ones still come back null.
  if (!found && error_.isEmpty()) {
    error_ = QStringLiteral("程序库 %1 缺少函数 %2（请安装软件包 %3 的正确版本）")
                 .arg(soname_, QString::fromLatin1(name), package_);
  }
  return found;
}

void setLibraryMissingForTesting(const char* soname, bool missing) {
  std::lock_guard<std::mutex> lock(missingMutex());
  if (missing) {
    missingForTesting().insert(QString::fromLatin1(soname));
  } else {
    missingForTesting().remove(QString::fromLatin1(soname));
  }
}

}  // namespace platform
