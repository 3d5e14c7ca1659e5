#pragma once
// C libraries opened when first needed instead of when the program starts: a start then pays
// nothing for what only an export, an import or a print uses, and a machine without one of them
// still runs the program; that one use fails with a message instead.
#include <QString>
#include <mutex>
#include <optional>

namespace platform {

// One library opened by its file name (the name its runtime package installs, such as
// "libfreexl.so.1"), and the functions asked of it. The library stays loaded for the rest of
// the run.
class RuntimeLibrary {
 public:
  // `package` is the Debian package that installs the library, named in the message.
  RuntimeLibrary(const char* soname, const char* package);

  // Finds the function `name` and stores it in `fn` (nullptr when missing, which makes the
  // library not ok).
  template <class Fn>
  void resolve(const char* name, Fn*& fn) {
    fn = reinterpret_cast<Fn*>(symbol(name));
  }

  // The library opened and every function asked of it found.
  bool ok() const { return error_.isEmpty(); }
  // Why not (Chinese, naming the library and the package to install); empty when ok.
  const QString& error() const { return error_; }

 private:
  void* symbol(const char* name);

  QString soname_;
  QString package_;
  void* handle_ = nullptr;
  QString error_;
};

// Tests: while `missing` is set, opening `soname` fails as if the library were not installed.
void setLibraryMissingForTesting(const char* soname, bool missing);
bool libraryMissingForTesting(const char* soname);

// The table of functions `Calls` of one library, loaded at its first use and kept for the run.
// A load that failed is tried again at the next use (the package may have been installed since).
// `bind` resolves each function of the table. Kept as a function's static object.
template <class Calls>
class LazyLibrary {
 public:
  using Bind = void (*)(RuntimeLibrary&, Calls&);
  LazyLibrary(const char* soname, const char* package, Bind bind)
      : soname_(soname), package_(package), bind_(bind) {}

  // The functions, or nullptr when the library or one of them is missing (*error then says so).
  const Calls* calls(QString* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!calls_ || libraryMissingForTesting(soname_)) {
      RuntimeLibrary library(soname_, package_);
      Calls calls{};
      if (library.ok()) bind_(library, calls);
      if (!library.ok()) {
        if (error) *error = library.error();
        return nullptr;
      }
      calls_ = calls;
    }
    return &*calls_;
  }

 private:
  const char* soname_;
  const char* package_;
  Bind bind_;
  std::mutex mutex_;
  std::optional<Calls> calls_;
};

}  // namespace platform
