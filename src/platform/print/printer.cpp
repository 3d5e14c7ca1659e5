#include "platform/print/printer.h"

#include "platform/print/qtprinter.h"

namespace print {
namespace {
PrinterFactory& factory() {
  static PrinterFactory installed;
  return installed;
}
}  // namespace

std::unique_ptr<Printer> newJob(const QString& jobName) {
  if (factory()) return factory()(jobName);
  return std::make_unique<QtPrinter>(jobName, defaultDestination());
}

void setPrinterFactory(PrinterFactory f) { factory() = std::move(f); }

}  // namespace print
