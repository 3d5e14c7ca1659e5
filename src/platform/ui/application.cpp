#include "platform/ui/application.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/filewrite.h"
#include "platform/print/aside.h"
#include "platform/program_error.h"
#include "platform/starter.h"
#include "platform/ui/diskjob.h"
#include "platform/ui/prompts.h"
#include "platform/ui/window_manager.h"

namespace ui {
namespace {

UncaughtErrorHandler& handler() {
  static UncaughtErrorHandler h;
  return h;
}

}  // namespace

namespace detail {

// The same configuration Qt's font database asks for later: it then finds it read. The database
// needs the application object; it is filled under Qt's own lock, which the first text measured
// takes too.
FontConfigurationReader::FontConfigurationReader()
    : reader([this] {
        FcInit();
        configured.release();
        applicationMade.acquire();
        if (QGuiApplication::instance()) QFontDatabase::families();
      }) {}

FontConfigurationReader::~FontConfigurationReader() { wait(); }

void FontConfigurationReader::waitForConfiguration() {
  configured.acquire();
  letFill();
}

void FontConfigurationReader::letFill() {
  if (fillLet) return;
  fillLet = true;
  applicationMade.release();
}

void FontConfigurationReader::wait() {
  if (!reader.joinable()) return;
  letFill();  // when the application object was never made, the thread ends at once
  reader.join();
}

}  // namespace detail

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Before any text is measured: two readers at once would each read the whole configuration.
  waitForConfiguration();
  platform::ignoreFileSizeSignal();
  // Should the program end with a thread held by a disk (killed, or crashed), the process
  // started cuts this connection: the windows go with the program.
  platform::handDisplayToStarter(xDisplaySocket());
}

// The font database goes with the application object: the thread that fills it ends first.
Application::~Application() { wait(); }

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

int endOfMain(int code) {
  if (diskJobThreadsNotEnded() == 0 && print::stepsNotEnded() == 0) return code;
  std::fflush(nullptr);
  // A thread held by its disk keeps the process from ending: the process started ends now.
  platform::endStarterNow(code);
  std::_Exit(code);
}

}  // namespace ui
