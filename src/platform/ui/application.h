#pragma once
// The program's application object, and the last guard of its event loop: an exception that an
// event handler lets through (a database error a handler did not expect, say) is reported instead
// of ending the program. The handler's work stops where it failed; every window, and whatever was
// typed into it, stays as it was.
//
// The system's font configuration (its files and the fonts' caches) is read on a thread of its
// own while the application object connects to the display and loads its plugins, instead of
// when the first text is measured: the constructor returns once both are done. The same thread
// then fills Qt's font database from it while the program goes on to its first window (whose
// first text waits for it, if it is not done).
#include <QApplication>
#include <QString>
#include <functional>
#include <semaphore>
#include <thread>

namespace ui {

namespace detail {
// Constructed before the QApplication part of Application (it is the first base), so that the
// reading starts before the connection to the display.
struct FontConfigurationReader {
  FontConfigurationReader();
  ~FontConfigurationReader();
  void waitForConfiguration();  // and lets the font database be filled
  void wait();                  // until the thread is done
  void letFill();
  bool fillLet = false;
  std::binary_semaphore configured{0};
  std::binary_semaphore applicationMade{0};
  std::thread reader;
};
}  // namespace detail

class Application : private detail::FontConfigurationReader, public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;
  bool notify(QObject* receiver, QEvent* event) override;
  // Until the font database is filled and its thread has ended. The thread holds Qt's font lock
  // while it fills: a process forked meanwhile would find its copy of that lock held for ever at
  // its first text.
  void awaitFonts() { wait(); }
};

// What happens to an exception the guard caught: by default a message box through prompts()
// ("程序出错，刚才的操作没有完成。" and the error's own text). Tests install their own; an
// empty function restores the default. Returns the handler it replaces.
using UncaughtErrorHandler = std::function<void(const QString& what)>;
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);
void reportUncaughtError(const QString& what);

// A mistake in the program's own tables (platform::ProgramError) is reported as the guard reports
// it, whoever caught it: a form's report of a failed database operation, a grid's report of a
// failed read hand it over here. True when `error` was one (and has been reported).
bool reportIfProgramError(const std::exception& error);

// The end of `main`, once the application object is gone: returns `code`. Where a disk job or a
// question to the print service was left behind (a stick that hangs, a service that never
// answers) and its thread still runs, the process ends here at once: without waiting for it, and
// without the destructors of the statics it may still read (Qt's, and those of the library it is
// inside). The program has nothing left to write by then: every file is whole before it is told.
// The process the desktop started (platform/starter.h) ends then too, with `code`: a thread held
// in the system's wait for a disk's answer would keep this one from ending until the disk answers.
int endOfMain(int code);

}  // namespace ui
