#pragma once
// The program's application object, and the last guard of its event loop: an exception that an
// event handler lets through (a database error a handler did not expect, say) is reported instead
// of ending the program. The handler's work stops where it failed; every window, and whatever was
// typed into it, stays as it was.
#include <QApplication>
#include <QString>
#include <functional>

namespace ui {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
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

}  // namespace ui
