#include "platform/print/cupsjob.h"

#include "platform/runtime_library.h"

namespace print {
namespace {

// The few libcups calls this needs, by their documented C signatures.
using PrintFileFn = int (*)(const char* name, const char* filename, const char* title,
                            int num_options, void* options);
using LastErrorStringFn = const char* (*)();

struct Cups {
  PrintFileFn printFile;
  LastErrorStringFn lastErrorString;
};

const Cups* cups() {
  static platform::LazyLibrary<Cups> library(
      "libcups.so.2", "libcups2", [](platform::RuntimeLibrary& lib, Cups& c) {
        lib.resolve("cupsPrintFile", c.printFile);
        lib.resolve("cupsLastErrorString", c.lastErrorString);
      });
  return library.calls(nullptr);
}

}  // namespace

bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  QString* error) {
  const Cups* c = cups();
  if (!c) {
    if (error) *error = QStringLiteral("找不到打印系统（libcups）");
    return false;
  }
  // A queue name may carry an instance ("queue/instance"); the server knows the queue only.
  const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
  const int job = c->printFile(name.constData(), pdfFile.toLocal8Bit().constData(),
                               title.toUtf8().constData(), 0, nullptr);
  if (job > 0) return true;
  if (error) {
    const char* why = c->lastErrorString();
    *error = why ? QString::fromUtf8(why) : QString();
  }
  return false;
}

}  // namespace print
