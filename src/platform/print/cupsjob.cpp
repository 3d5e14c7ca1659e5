#include "platform/print/cupsjob.h"

#include <QFile>
#include <QPageSize>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <vector>

#include "platform/runtime_library.h"

namespace print {
namespace {

// cups_option_t
struct Option {
  const char* name;
  const char* value;
};

// cups_dest_t
struct Dest {
  char* name;
  char* instance;
  int isDefault;
  int numOptions;
  Option* options;
};

// The few libcups calls this needs, by their documented C signatures. http_t, ipp_t and
// ipp_attribute_t are opaque.
using PrintFileFn = int (*)(void* http, const char* name, const char* filename, const char* title,
                            int num_options, Option* options);
using LastErrorFn = int (*)();  // ipp_status_t
using LastErrorStringFn = const char* (*)();
using GetPpdFn = const char* (*)(void* http, const char* name);
using GetNamedDestFn = Dest* (*)(void* http, const char* name, const char* instance);
using GetDestsFn = int (*)(void* http, Dest** dests);
using FreeDestsFn = void (*)(int num_dests, Dest* dests);
using GetOptionFn = const char* (*)(const char* name, int num_options, Option* options);
using IppNewRequestFn = void* (*)(int op);
using IppAddStringFn = void* (*)(void* ipp, int group, int value_tag, const char* name,
                                 const char* language, const char* value);
using DoRequestFn = void* (*)(void* http, void* request, const char* resource);
using IppFindAttributeFn = void* (*)(void* ipp, const char* name, int value_tag);
using IppGetStringFn = const char* (*)(void* attr, int element, const char** language);
using IppDeleteFn = void (*)(void* ipp);
using ServerFn = const char* (*)();
using IntFn = int (*)();  // ippPort, cupsEncryption (http_encryption_t)
using ConnectFn = void* (*)(const char* host, int port, void* addrlist, int family, int encryption,
                            int blocking, int msec, int* cancel);
using SetTimeoutFn = void (*)(void* http, double timeout, void* callback, void* data);
using HttpErrorFn = int (*)(void* http);
using HttpCloseFn = void (*)(void* http);

struct Cups {
  PrintFileFn printFile;
  LastErrorFn lastError;
  LastErrorStringFn lastErrorString;
  GetPpdFn getPpd;
  GetNamedDestFn getNamedDest;
  GetDestsFn getDests;
  FreeDestsFn freeDests;
  GetOptionFn getOption;
  IppNewRequestFn ippNewRequest;
  IppAddStringFn ippAddString;
  DoRequestFn doRequest;
  IppFindAttributeFn ippFindAttribute;
  IppGetStringFn ippGetString;
  IppDeleteFn ippDelete;
  ServerFn server;
  IntFn port;
  IntFn encryption;
  ConnectFn connect;
  SetTimeoutFn setTimeout;
  HttpErrorFn httpError;
  HttpCloseFn httpClose;
};

// IPP's numbers that these calls take and give.
constexpr int kGetPrinterAttributes = 0x000B;
constexpr int kTagOperation = 0x01, kTagAny = 0x00, kTagUri = 0x45, kTagKeyword = 0x44;
constexpr int kPrinterStopped = 5;
constexpr int kServiceUnavailable = 0x0502, kNotFound = 0x0406;

// A queue name may carry an instance ("queue/instance"); the server knows the queue only.
QByteArray queueName(const QString& queue) { return queue.section(QLatin1Char('/'), 0, 0).toUtf8(); }
QByteArray instanceName(const QString& queue) { return queue.section(QLatin1Char('/'), 1).toUtf8(); }

const Cups* cups(QString* missing = nullptr) {
  static platform::LazyLibrary<Cups> library(
      "libcups.so.2", "libcups2", [](platform::RuntimeLibrary& lib, Cups& c) {
        lib.resolve("cupsPrintFile2", c.printFile);
        lib.resolve("cupsLastError", c.lastError);
        lib.resolve("cupsLastErrorString", c.lastErrorString);
        lib.resolve("cupsGetPPD2", c.getPpd);
        lib.resolve("cupsGetNamedDest", c.getNamedDest);
        lib.resolve("cupsGetDests2", c.getDests);
        lib.resolve("cupsFreeDests", c.freeDests);
        lib.resolve("cupsGetOption", c.getOption);
        lib.resolve("ippNewRequest", c.ippNewRequest);
        lib.resolve("ippAddString", c.ippAddString);
        lib.resolve("cupsDoRequest", c.doRequest);
        lib.resolve("ippFindAttribute", c.ippFindAttribute);
        lib.resolve("ippGetString", c.ippGetString);
        lib.resolve("ippDelete", c.ippDelete);
        lib.resolve("cupsServer", c.server);
        lib.resolve("ippPort", c.port);
        lib.resolve("cupsEncryption", c.encryption);
        lib.resolve("httpConnect2", c.connect);
        lib.resolve("httpSetTimeout", c.setTimeout);
        lib.resolve("httpError", c.httpError);
        lib.resolve("httpClose", c.httpClose);
      });
  return library.calls(missing);
}

// How long the print service has to answer a connection and each request. libcups's default
// connection waits a minute for every answer of a server that took the connection and says
// nothing (a print server that hangs), and the program's window stands still meanwhile: a print
// server that answers at all answers in milliseconds.
constexpr int kAnswerWithinMs = 3000;

// A connection of the program's own to the print service, for the calls of one print step; null
// (as `http`) when the service cannot be reached. `lost` tells a service that stopped
// answering, which libcups reports as if the printer asked for did not exist.
struct Connection {
  const Cups& c;
  void* http;
  explicit Connection(const Cups& cups)
      : c(cups), http(c.connect(c.server(), c.port(), nullptr, 0 /* AF_UNSPEC */, c.encryption(),
                                1, kAnswerWithinMs, nullptr)) {
    if (http) c.setTimeout(http, kAnswerWithinMs / 1000.0, nullptr, nullptr);
  }
  ~Connection() {
    if (http) c.httpClose(http);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool lost() const { return !http || c.httpError(http) != 0; }
};

QString lastWords(const Cups& c) {
  const char* words = c.lastErrorString();
  return words ? QString::fromUtf8(words) : QString();
}

// The queue's destination as the print system gives it (the server's attributes and the
// options of the user's and the system's options files); nullptr when it cannot tell.
struct NamedDest {
  const Cups& c;
  Dest* dest;
  NamedDest(const Connection& to, const QString& queue)
      : c(to.c),
        dest(!to.http ? nullptr
                      : c.getNamedDest(to.http, queueName(queue).constData(),
                            instanceName(queue).isEmpty() ? nullptr : instanceName(queue).constData())) {}
  ~NamedDest() {
    if (dest) c.freeDests(1, dest);
  }
  NamedDest(const NamedDest&) = delete;
  NamedDest& operator=(const NamedDest&) = delete;
  QString option(const char* name) const {
    const char* value = dest ? c.getOption(name, dest->numOptions, dest->options) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
  }
};

// The printer's printer-state-message (the destination's options do not carry it).
QString stateMessage(const Connection& to, const QString& printerUri) {
  const Cups& c = to.c;
  if (printerUri.isEmpty()) return {};
  void* request = c.ippNewRequest(kGetPrinterAttributes);
  if (!request) return {};
  c.ippAddString(request, kTagOperation, kTagUri, "printer-uri", nullptr, printerUri.toUtf8().constData());
  c.ippAddString(request, kTagOperation, kTagKeyword, "requested-attributes", nullptr,
                 "printer-state-message");
  void* response = c.doRequest(to.http, request, "/");  // takes the request
  if (!response) return {};
  void* attr = c.ippFindAttribute(response, "printer-state-message", kTagAny);
  const char* text = attr ? c.ippGetString(attr, 0, nullptr) : nullptr;
  QString message = text ? QString::fromUtf8(text).trimmed() : QString();
  c.ippDelete(response);
  // A queue stopped or rejecting jobs with no reason given says only that ("Paused", "Rejecting
  // Jobs"), which the message says already in the user's words.
  for (const char* bare : {"Paused", "Rejecting Jobs"}) {
    if (message.compare(QLatin1String(bare), Qt::CaseInsensitive) == 0) message.clear();
  }
  return message;
}

}  // namespace

QString printServiceUnreachable() { return QStringLiteral("打印服务没有运行或连接不上"); }

DefaultQueue cupsDefaultQueue() {
  QString missing;
  const Cups* c = cups(&missing);
  if (!c) return {DefaultQueue::Unreachable, {}, missing};
  const Connection to(*c);
  if (!to.http) return {DefaultQueue::Unreachable, {}, printServiceUnreachable()};
  if (Dest* d = c->getNamedDest(to.http, nullptr, nullptr)) {
    QString queue = QString::fromUtf8(d->name);
    if (d->instance && *d->instance) queue += QLatin1Char('/') + QString::fromUtf8(d->instance);
    c->freeDests(1, d);
    return {DefaultQueue::Found, queue, {}};
  }
  // No default: the print system says "not found" alike when it has printers but none is the
  // default, when it has none, and when it stopped answering; the list of printers tells apart.
  if (to.lost()) return {DefaultQueue::Unreachable, {}, printServiceUnreachable()};
  const QString words = lastWords(*c);
  Dest* all = nullptr;
  const int count = c->getDests(to.http, &all);
  const int status = c->lastError();
  if (all) c->freeDests(count, all);
  if (count > 0) {
    return {DefaultQueue::NotChosen, {},
            QStringLiteral("系统中有打印机，但找不到默认打印机，请在系统的打印机设置中选定一台（%1）")
                .arg(words)};
  }
  if (!to.lost() && (status == 0 || status == kNotFound)) return {DefaultQueue::NoPrinter, {}, {}};
  return {DefaultQueue::Unreachable, {}, printServiceUnreachable()};
}

QueueState cupsQueueState(const QString& queue) {
  QueueState state;
  const Cups* c = cups();
  if (!c) return state;
  const Connection to(*c);
  const NamedDest d(to, queue);
  if (!d.dest) return state;
  state.known = true;
  state.stopped = d.option("printer-state").toInt() == kPrinterStopped;
  state.accepting = d.option("printer-is-accepting-jobs") != QLatin1String("false");
  if (state.stopped || !state.accepting) {
    state.reason = stateMessage(to, d.option("printer-uri-supported"));
    if (state.reason.isEmpty()) {
      QStringList reasons = d.option("printer-state-reasons").split(QLatin1Char(','), Qt::SkipEmptyParts);
      reasons.removeAll(QStringLiteral("none"));
      reasons.removeAll(QStringLiteral("paused"));
      state.reason = reasons.join(QStringLiteral(", "));
    }
  }
  return state;
}

QString cupsFailureReason(int status, const QString& libraryWords) {
  // IPP status codes.
  switch (status) {
    case kNotAcceptingJobs:
      return QStringLiteral("打印机现在不接受打印任务（已被设为拒绝接收），请在打印机设置中让它接受任务");
    case kNotFound:  // client-error-not-found
      return QStringLiteral("找不到这台打印机");
    case 0x0401:  // client-error-forbidden
    case 0x0402:  // client-error-not-authenticated
    case 0x0403:  // client-error-not-authorized
      return QStringLiteral("没有使用这台打印机的权限");
    case kServiceUnavailable:  // server-error-service-unavailable
      return printServiceUnreachable();
    case 0x0507:  // server-error-busy
      return QStringLiteral("打印机正忙，请稍后再试");
    default:
      return QStringLiteral("打印系统出错（%1）")
          .arg(libraryWords.isEmpty() ? QStringLiteral("0x%1").arg(status, 4, 16, QLatin1Char('0'))
                                      : libraryWords);
  }
}

bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  const QString& paper, QString* error) {
  QString missing;
  const Cups* c = cups(&missing);
  if (!c) {
    if (error) *error = missing;
    return false;
  }
  // The document's pages are the queue's paper already: nothing is to be fitted or scaled, and
  // what lies beyond the paper is cut. The job names that paper: the queue would take its own
  // default paper otherwise, which the user's options (read by the program, not by the queue)
  // may have changed.
  const QByteArray paperName = paper.toUtf8();
  std::vector<Option> options = {{"print-scaling", "none"}, {"fit-to-page", "false"}};
  if (!paperName.isEmpty()) {
    options.push_back({"PageSize", paperName.constData()});
    options.push_back({"media", paperName.constData()});
  }
  const Connection to(*c);
  if (!to.http) {
    if (error) *error = printServiceUnreachable();
    return false;
  }
  const int job = c->printFile(to.http, queueName(queue).constData(), pdfFile.toLocal8Bit().constData(),
                               title.toUtf8().constData(), int(options.size()), options.data());
  if (job > 0) return true;
  if (error) {
    *error = to.lost() ? printServiceUnreachable() : cupsFailureReason(c->lastError(), lastWords(*c));
  }
  return false;
}

QueuePaper cupsPaper(const QString& queue, const QPageSize& paper) {
  const Cups* c = cups();
  if (!c || !paper.isValid()) return {};
  const Connection to(*c);
  const char* got = to.http ? c->getPpd(to.http, queueName(queue).constData()) : nullptr;
  if (!got) return {};
  // The caller owns the copy the print system made of the description (it may be a link to the
  // queue's own file, which removing the link leaves alone).
  const QString path = QFile::decodeName(got);
  QFile file(path);
  const QByteArray ppd = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  file.close();
  QFile::remove(path);
  // *PaperDimension Key/Its Name: "width length". Qt gives a paper of the description its key,
  // unless its size is one that Qt knows by another key; its size is rounded to whole points.
  static const QRegularExpression dimension(
      QStringLiteral(R"re(^\*PaperDimension\s+([^/:\s]+)(?:/[^:\n]*)?:\s*"\s*([0-9.]+)\s+([0-9.]+)\s*")re"),
      QRegularExpression::MultilineOption);
  const QSizeF rounded = paper.size(QPageSize::Point);
  QueuePaper bySize;
  for (auto it = dimension.globalMatch(QString::fromLatin1(ppd)); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QueuePaper found{m.captured(1), QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble())};
    if (std::abs(found.points.width() - rounded.width()) >= 1 ||
        std::abs(found.points.height() - rounded.height()) >= 1) {
      continue;
    }
    if (found.name == paper.key()) return found;
    if (bySize.name.isEmpty()) bySize = found;
  }
  return bySize;
}

}  // namespace print
