#include "platform/print/printer.h"

#include <QDir>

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

QString endOfPrintText(const Printer& printer, const QString& ownText) {
  const QString file = printer.fileInPlaceOfPrinter();
  if (file.isEmpty()) return ownText;
  const QString where = QStringLiteral("系统中没有打印机，打印内容已保存为文件：\n%1")
                            .arg(QDir::toNativeSeparators(file));
  return ownText.isEmpty() ? where : ownText + QLatin1Char('\n') + where;
}

}  // namespace print
