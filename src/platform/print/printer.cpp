/*
 * Picks the printer each job runs on and words what the user hears when it ends. A factory and a
 * question handler, both replaceable, are held for the whole process, so setting one affects later
 * calls. While either is empty, its caller falls back to a default.
 */
#include "platform/print/printer.h"

#include <QDir>
#include <QStringList>

#include "platform/print/qtprinter.h"

namespace print {
namespace {
// Built on first call, so it exists even for a caller running during static initialisation.
PrinterFactory& factory() {
  static PrinterFactory installed;
  return installed;
}
PrinterQuestion& question() {
  static PrinterQuestion installed;
  return installed;
}
}  // namespace

std::unique_ptr<Printer> newJob(const QString& jobName) {
  if (factory()) return factory()(jobName);
  return std::make_unique<QtPrinter>(jobName, defaultDestination());
}

void setPrinterFactory(PrinterFactory f) { factory() = std::move(f); }

QString endOfPrintText(const Printer& printer, const QString& ownText, const QString& kept) {
  QStringList said;
  if (!ownText.isEmpty()) said << ownText;
  if (const QString file = printer.fileInPlaceOfPrinter(); !file.isEmpty()) {
    said << QStringLiteral("%1，打印内容已保存为文件：\n%2")
                .arg(printer.whyInPlaceOfPrinter(), QDir::toNativeSeparators(file));
  }
  // What became of the paper and of the job, then what the form keeps all the same.
  bool aboutTheJob = false;
  // All three calls finish, in this order, before the loop begins, so a wait in jobFate() delays
  // the whole text.
  for (const QString& told : {printer.paperInPlaceOfChosen(), printer.beyondPaper(), printer.jobFate()}) {
    if (told.isEmpty()) continue;
    said << told;
    aboutTheJob = true;
  }
  // Joins the last of those three without a separator; a saved-file notice alone leaves `kept`
  // out.
  if (aboutTheJob) said.last() += kept;
  return said.join(QLatin1Char('\n'));
}

QString failedPrintOpening(bool mayHavePrinted, const QString& notPrinted) {
  return mayHavePrinted ? QStringLiteral("不知道是否打印出来了") : notPrinted;
}

void setPrinterQuestion(PrinterQuestion q) { question() = std::move(q); }

bool askAboutPrinter(const QString& text, const QString& title) {
  return question() && question()(text, title);
}

}  // namespace print
