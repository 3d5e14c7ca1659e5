#include "platform/print/cupsjob.h"

#include <dlfcn.h>

namespace print {
namespace {

// The few libcups calls this needs, by their documented C signatures.
using PrintFileFn = int (*)(const char* name, const char* filename, const char* title,
                            int num_options, void* options);
using LastErrorStringFn = const char* (*)();

struct Cups {
  PrintFileFn printFile = nullptr;
  LastErrorStringFn lastErrorString = nullptr;
};

const Cups& cups() {
  static const Cups loaded = [] {
    Cups c;
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return c;
    c.printFile = reinterpret_cast<PrintFileFn>(dlsym(lib, "cupsPrintFile"));
    c.lastErrorString = reinterpret_cast<LastErrorStringFn>(dlsym(lib, "cupsLastErrorString"));
    return c;
  }();
  return loaded;
}

}  // namespace

bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  QString* error) {
  const Cups& c = cups();
  if (!c.printFile) {
    if (error) *error = QStringLiteral("找不到打印系统（libcups）");
    return false;
  }
  // A queue name may carry an instance ("queue/instance"); the server knows the queue only.
  const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
  const int job = c.printFile(name.constData(), pdfFile.toLocal8Bit().constData(),
                              title.toUtf8().constData(), 0, nullptr);
  if (job > 0) return true;
  if (error) {
    const char* why = c.lastErrorString ? c.lastErrorString() : nullptr;
    *error = why ? QString::fromUtf8(why) : QString();
  }
  return false;
}

}  // namespace print
