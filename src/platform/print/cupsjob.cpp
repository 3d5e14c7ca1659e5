#include "platform/print/cupsjob.h"

#include <QFile>
#include <QRegularExpression>
#include <iterator>

#include "platform/runtime_library.h"

namespace print {
namespace {

// The few libcups calls this needs, by their documented C signatures.
using PrintFileFn = int (*)(const char* name, const char* filename, const char* title,
                            int num_options, void* options);
using LastErrorFn = int (*)();  // ipp_status_t
using LastErrorStringFn = const char* (*)();
using GetPpdFn = const char* (*)(const char* name);

// cups_option_t
struct Option {
  const char* name;
  const char* value;
};

struct Cups {
  PrintFileFn printFile;
  LastErrorFn lastError;
  LastErrorStringFn lastErrorString;
  GetPpdFn getPpd;
};

// A queue name may carry an instance ("queue/instance"); the server knows the queue only.
QByteArray queueName(const QString& queue) { return queue.section(QLatin1Char('/'), 0, 0).toUtf8(); }

const Cups* cups() {
  static platform::LazyLibrary<Cups> library(
      "libcups.so.2", "libcups2", [](platform::RuntimeLibrary& lib, Cups& c) {
        lib.resolve("cupsPrintFile", c.printFile);
        lib.resolve("cupsLastError", c.lastError);
        lib.resolve("cupsLastErrorString", c.lastErrorString);
        lib.resolve("cupsGetPPD", c.getPpd);
      });
  return library.calls(nullptr);
}

}  // namespace

QString cupsFailureReason(int status, const QString& libraryWords) {
  // IPP status codes.
  switch (status) {
    case 0x0506:  // server-error-not-accepting-jobs
      return QStringLiteral("打印机现在不接受打印任务（已被设为拒绝接收），请在打印机设置中让它接受任务");
    case 0x0406:  // client-error-not-found
      return QStringLiteral("找不到这台打印机");
    case 0x0401:  // client-error-forbidden
    case 0x0402:  // client-error-not-authenticated
    case 0x0403:  // client-error-not-authorized
      return QStringLiteral("没有使用这台打印机的权限");
    case 0x0502:  // server-error-service-unavailable
      return QStringLiteral("打印服务没有运行或连接不上");
    case 0x0507:  // server-error-busy
      return QStringLiteral("打印机正忙，请稍后再试");
    default:
      return QStringLiteral("打印系统出错（%1）")
          .arg(libraryWords.isEmpty() ? QStringLiteral("0x%1").arg(status, 4, 16, QLatin1Char('0'))
                                      : libraryWords);
  }
}

bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  QString* error) {
  const Cups* c = cups();
  if (!c) {
    if (error) *error = QStringLiteral("找不到打印系统（libcups）");
    return false;
  }
  // The document's pages are the queue's paper already: nothing is to be fitted or scaled, and
  // what lies beyond the paper is cut.
  static const Option asIs[] = {{"print-scaling", "none"}, {"fit-to-page", "false"}};
  const int job = c->printFile(queueName(queue).constData(), pdfFile.toLocal8Bit().constData(),
                               title.toUtf8().constData(), int(std::size(asIs)),
                               const_cast<Option*>(asIs));
  if (job > 0) return true;
  if (error) {
    const int status = c->lastError();
    const char* why = c->lastErrorString();
    *error = cupsFailureReason(status, why ? QString::fromUtf8(why) : QString());
  }
  return false;
}

QSizeF cupsPaperSize(const QString& queue, const QString& paper) {
  const Cups* c = cups();
  if (!c || paper.isEmpty()) return {};
  const char* got = c->getPpd(queueName(queue).constData());
  if (!got) return {};
  // The caller owns the copy the print system made of the description (it may be a link to the
  // queue's own file, which removing the link leaves alone).
  const QString path = QFile::decodeName(got);
  QFile file(path);
  const QByteArray ppd = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  file.close();
  QFile::remove(path);
  // *PaperDimension Key/Its Name: "width length"
  const QRegularExpression dimension(
      QStringLiteral(R"re(^\*PaperDimension\s+%1(?:/[^:\n]*)?:\s*"\s*([0-9.]+)\s+([0-9.]+)\s*")re")
          .arg(QRegularExpression::escape(paper)),
      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = dimension.match(QString::fromLatin1(ppd));
  if (!m.hasMatch()) return {};
  const QSizeF size(m.captured(1).toDouble(), m.captured(2).toDouble());
  return size.width() > 0 && size.height() > 0 ? size : QSizeF();
}

}  // namespace print
