#include "platform/ui/application.h"

#include <fontconfig/fontconfig.h>

#include <exception>
#include <utility>

#include "platform/filewrite.h"
#include "platform/program_error.h"
#include "platform/ui/prompts.h"

namespace ui {
namespace {

UncaughtErrorHandler& handler() {
  static UncaughtErrorHandler h;
  return h;
}

}  // namespace

namespace detail {

// The same configuration Qt's font database asks for later: it then finds it read.
FontConfigurationReader::FontConfigurationReader() : reader([] { FcInit(); }) {}

FontConfigurationReader::~FontConfigurationReader() { wait(); }

void FontConfigurationReader::wait() {
  if (reader.joinable()) reader.join();
}

}  // namespace detail

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Before any text is measured: two readers at once would each read the whole configuration.
  wait();
  platform::ignoreFileSizeSignal();
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    reportUncaughtError(QString::fromUtf8(e.what()));
  } catch (...) {
    reportUncaughtError(QString());
  }
  return false;
}

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler h) {
  return std::exchange(handler(), std::move(h));
}

void reportUncaughtError(const QString& what) {
  if (handler()) return handler()(what);
  // The report itself must not throw again out of the guard.
  try {
    QString text = QStringLiteral("程序出错，刚才的操作没有完成。");
    if (!what.isEmpty()) text += QStringLiteral("\n") + what;
    inform(text, QStringLiteral("信息提示"), Icon::Critical);
  } catch (...) {
  }
}

bool reportIfProgramError(const std::exception& error) {
  if (!dynamic_cast<const platform::ProgramError*>(&error)) return false;
  reportUncaughtError(QString::fromUtf8(error.what()));
  return true;
}

}  // namespace ui
