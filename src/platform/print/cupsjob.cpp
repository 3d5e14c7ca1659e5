#include "platform/print/cupsjob.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/print/aside.h"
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

// The libcups calls this needs, by their documented C signatures. http_t, ipp_t and
// ipp_attribute_t are opaque. Every call that talks to the print service is given the
// conversation's own connection.
using CreateJobFn = int (*)(void* http, const char* name, const char* title, int num_options,
                            Option* options);
using StartDocumentFn = int (*)(void* http, const char* name, int job_id, const char* docname,
                                const char* format, int last_document);  // http_status_t
using WriteRequestDataFn = int (*)(void* http, const char* buffer, size_t length);  // http_status_t
using GetResponseFn = void* (*)(void* http, const char* resource);  // ipp_t*
using IppGetStatusCodeFn = int (*)(void* ipp);                      // ipp_status_t
using CancelJobFn = int (*)(void* http, const char* name, int job_id, int purge);
using LastErrorFn = int (*)();  // ipp_status_t
using LastErrorStringFn = const char* (*)();
using GetPpdFn = const char* (*)(void* http, const char* name);
using GetNamedDestFn = Dest* (*)(void* http, const char* name, const char* instance);
using GetDestsFn = int (*)(void* http, Dest** dests);
using FreeDestsFn = void (*)(int num_dests, Dest* dests);
using IppNewRequestFn = void* (*)(int op);
using IppAddStringFn = void* (*)(void* ipp, int group, int value_tag, const char* name,
                                 const char* language, const char* value);
using IppAddStringsFn = void* (*)(void* ipp, int group, int value_tag, const char* name,
                                  int num_values, const char* language, const char* const* values);
using IppAddIntegerFn = void* (*)(void* ipp, int group, int value_tag, const char* name, int value);
using DoRequestFn = void* (*)(void* http, void* request, const char* resource);
using IppFindAttributeFn = void* (*)(void* ipp, const char* name, int value_tag);
using IppGetStringFn = const char* (*)(void* attr, int element, const char** language);
using IppGetIntegerFn = int (*)(void* attr, int element);
using IppGetCountFn = int (*)(void* attr);
using IppDeleteFn = void (*)(void* ipp);
using IppAttributeFn = void* (*)(void* ipp);          // ippFirstAttribute, ippNextAttribute
using IppGetNameFn = const char* (*)(void* attr);
using ServerFn = const char* (*)();
using IntFn = int (*)();  // ippPort, cupsEncryption (http_encryption_t)
using ConnectFn = void* (*)(const char* host, int port, void* addrlist, int family, int encryption,
                            int blocking, int msec, int* cancel);
using TimeoutFn = int (*)(void* http, void* data);
using SetTimeoutFn = void (*)(void* http, double timeout, TimeoutFn callback, void* data);
using GetActivityFn = time_t (*)(void* http);
using HttpErrorFn = int (*)(void* http);
using HttpCloseFn = void (*)(void* http);
using HttpGetFdFn = int (*)(void* http);
using HttpWriteFn = ssize_t (*)(void* http, const char* buffer, size_t length);

struct Cups {
  CreateJobFn createJob;
  StartDocumentFn startDocument;
  WriteRequestDataFn writeRequestData;
  GetResponseFn getResponse;
  IppGetStatusCodeFn ippGetStatusCode;
  CancelJobFn cancelJob;
  LastErrorFn lastError;
  LastErrorStringFn lastErrorString;
  GetPpdFn getPpd;
  GetNamedDestFn getNamedDest;
  GetDestsFn getDests;
  FreeDestsFn freeDests;
  IppNewRequestFn ippNewRequest;
  IppAddStringFn ippAddString;
  IppAddStringsFn ippAddStrings;
  IppAddIntegerFn ippAddInteger;
  DoRequestFn doRequest;
  IppFindAttributeFn ippFindAttribute;
  IppGetStringFn ippGetString;
  IppGetIntegerFn ippGetInteger;
  IppGetIntegerFn ippGetBoolean;
  IppGetCountFn ippGetCount;
  IppDeleteFn ippDelete;
  IppAttributeFn ippFirstAttribute;
  IppAttributeFn ippNextAttribute;
  IppGetNameFn ippGetName;
  ServerFn server;
  ServerFn user;
  IntFn port;
  IntFn encryption;
  ConnectFn connect;
  SetTimeoutFn setTimeout;
  GetActivityFn activity;
  HttpErrorFn httpError;
  HttpCloseFn httpClose;
  HttpGetFdFn httpGetFd;
  HttpWriteFn httpWrite;
};

// IPP's numbers that these calls take and give.
constexpr int kGetJobAttributes = 0x0009, kGetJobs = 0x000A, kGetPrinterAttributes = 0x000B;
constexpr int kTagOperation = 0x01, kTagAny = 0x00, kTagUri = 0x45, kTagKeyword = 0x44,
              kTagInteger = 0x21, kTagName = 0x42;
constexpr int kPrinterStopped = 5;
constexpr int kPrinterProcessing = 4;
constexpr int kJobHeld = 4, kJobProcessing = 5, kJobStopped = 6, kJobCanceled = 7, kJobAborted = 8, kJobCompleted = 9;
constexpr int kServiceUnavailable = 0x0502, kNotFound = 0x0406, kNotPossible = 0x0404;
constexpr int kHttpContinue = 100, kHttpBadRequest = 400;
constexpr int kLastSuccess = 0x00FF;  // IPP's successful statuses end here
// A question whose answer is this much overdue is not waited for any longer: libcups gave up at
// the bound itself unless it waited on a connection that is not the conversation's.
constexpr int kOverdueMs = 5000;
constexpr int kFollowEveryMs = 200;
// How often a wait for an answer looks whether the answer is overdue.
constexpr double kLookEverySeconds = 0.5;

// A queue name may carry an instance ("queue/instance"); the server knows the queue only.
QByteArray queueName(const QString& queue) { return queue.section(QLatin1Char('/'), 0, 0).toUtf8(); }
QByteArray instanceName(const QString& queue) { return queue.section(QLatin1Char('/'), 1).toUtf8(); }

const Cups* cups(QString* missing = nullptr) {
  static platform::LazyLibrary<Cups> library(
      "libcups.so.2", "libcups2", [](platform::RuntimeLibrary& lib, Cups& c) {
        lib.resolve("cupsCreateJob", c.createJob);
        lib.resolve("cupsStartDocument", c.startDocument);
        lib.resolve("cupsWriteRequestData", c.writeRequestData);
        lib.resolve("cupsGetResponse", c.getResponse);
        lib.resolve("ippGetStatusCode", c.ippGetStatusCode);
        lib.resolve("cupsCancelJob2", c.cancelJob);
        lib.resolve("cupsLastError", c.lastError);
        lib.resolve("cupsLastErrorString", c.lastErrorString);
        lib.resolve("cupsGetPPD2", c.getPpd);
        lib.resolve("cupsGetNamedDest", c.getNamedDest);
        lib.resolve("cupsGetDests2", c.getDests);
        lib.resolve("cupsFreeDests", c.freeDests);
        lib.resolve("ippNewRequest", c.ippNewRequest);
        lib.resolve("ippAddString", c.ippAddString);
        lib.resolve("ippAddStrings", c.ippAddStrings);
        lib.resolve("ippAddInteger", c.ippAddInteger);
        lib.resolve("cupsDoRequest", c.doRequest);
        lib.resolve("ippFindAttribute", c.ippFindAttribute);
        lib.resolve("ippGetString", c.ippGetString);
        lib.resolve("ippGetInteger", c.ippGetInteger);
        lib.resolve("ippGetBoolean", c.ippGetBoolean);
        lib.resolve("ippGetCount", c.ippGetCount);
        lib.resolve("ippDelete", c.ippDelete);
        lib.resolve("ippFirstAttribute", c.ippFirstAttribute);
        lib.resolve("ippNextAttribute", c.ippNextAttribute);
        lib.resolve("ippGetName", c.ippGetName);
        lib.resolve("cupsServer", c.server);
        lib.resolve("cupsUser", c.user);
        lib.resolve("ippPort", c.port);
        lib.resolve("cupsEncryption", c.encryption);
        lib.resolve("httpConnect2", c.connect);
        lib.resolve("httpSetTimeout", c.setTimeout);
        lib.resolve("httpGetActivity", c.activity);
        lib.resolve("httpError", c.httpError);
        lib.resolve("httpClose", c.httpClose);
        lib.resolve("httpGetFd", c.httpGetFd);
        lib.resolve("httpWrite2", c.httpWrite);
      });
  return library.calls(missing);
}

QString lastWords(const Cups& c) {
  const char* words = c.lastErrorString();
  return words ? QString::fromUtf8(words) : QString();
}

// A destination's options, by lower-case name.
using Options = QMap<QByteArray, QString>;
Options optionsOf(const Dest& d) {
  Options options;
  for (int i = 0; i < d.numOptions; ++i) {
    options.insert(QByteArray(d.options[i].name).toLower(), QString::fromUtf8(d.options[i].value));
  }
  return options;
}

// An IPP response, deleted with it.
struct Response {
  const Cups& c;
  void* ipp;
  Response(const Cups& cups, void* response) : c(cups), ipp(response) {}
  Response(Response&& other) noexcept : c(other.c), ipp(other.ipp) { other.ipp = nullptr; }
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ~Response() {
    if (ipp) c.ippDelete(ipp);
  }
  QString text(const char* name) const {
    void* attr = ipp ? c.ippFindAttribute(ipp, name, kTagAny) : nullptr;
    const char* value = attr ? c.ippGetString(attr, 0, nullptr) : nullptr;
    return value ? QString::fromUtf8(value).trimmed() : QString();
  }
  QStringList texts(const char* name) const {
    QStringList all;
    void* attr = ipp ? c.ippFindAttribute(ipp, name, kTagAny) : nullptr;
    for (int i = 0, n = attr ? c.ippGetCount(attr) : 0; i < n; ++i) {
      if (const char* value = c.ippGetString(attr, i, nullptr)) all << QString::fromUtf8(value);
    }
    return all;
  }
  std::optional<int> integer(const char* name) const {
    void* attr = ipp ? c.ippFindAttribute(ipp, name, kTagAny) : nullptr;
    return attr ? std::optional<int>(c.ippGetInteger(attr, 0)) : std::nullopt;
  }
  std::optional<bool> boolean(const char* name) const {
    void* attr = ipp ? c.ippFindAttribute(ipp, name, kTagAny) : nullptr;
    return attr ? std::optional<bool>(c.ippGetBoolean(attr, 0) != 0) : std::nullopt;
  }
};

QByteArray printerUri(const QString& queue) {
  return "ipp://localhost/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(queueName(queue)));
}

}  // namespace

// ---- One conversation with the print service ----

struct PrintService::Conversation {
  const Cups* c = nullptr;
  QString missing;        // why libcups cannot be used
  void* http = nullptr;   // the connection, once made
  bool connectTried = false;
  std::atomic<bool> silent{false};  // a question went unanswered, or the connection broke
  std::atomic<bool> broken{false};  // it broke (cut, reset) while an answer was awaited
  std::atomic<int> created{0};      // the job a submission made, once the service named it
  std::atomic<bool> documentCut{false};  // the document's sending broke off before its end
  // The default printer's options, as the default was found.
  QString defaultName;
  Options defaultOptions;
  JobFate fate;  // written by the follower, read once it ended
  const Aside::Control* step = nullptr;  // the step now asking

  // libcups's call while it waits for an answer: it goes on waiting (1) while the connection has
  // had its last answer or question within the bound, else gives up (0), as when the step is to
  // stop; the conversation is then over. Every answer is thus waited for up to the bound, however
  // many a call asks for.
  static int stillWaiting(void* http, void* data) {
    auto* t = static_cast<Conversation*>(data);
    if (t->step) t->step->asking();
    // Once an answer went unanswered, libcups's own tries again (on a new connection) are not
    // waited for either.
    const time_t quiet = time(nullptr) - t->c->activity(http);
    if (t->silent || quiet >= kAnswerWithinMs / 1000 || (t->step && t->step->stopping())) {
      t->silent = true;
      if (t->step) t->step->givenUp();  // whatever libcups does after, the print has failed
      return 0;
    }
    return 1;
  }

  Conversation() { c = cups(&missing); }
  ~Conversation() {
    if (http) c->httpClose(http);
  }
  // The connection, made at the first question; null when the service cannot be reached.
  void* connection(const Aside::Control& step) {
    if (!connectTried && c) {
      connectTried = true;
      step.asking();
      http = c->connect(c->server(), c->port(), nullptr, 0 /* AF_UNSPEC */, c->encryption(), 1,
                        kAnswerWithinMs, nullptr);
      if (http) c->setTimeout(http, kLookEverySeconds, &Conversation::stillWaiting, this);
    }
    return http;
  }
  // After a call that failed: whether it failed because the service stopped answering (libcups
  // reports that as if the printer asked for did not exist); the conversation is then over.
  bool lost() {
    if (http && c->httpError(http) != 0) {
      if (!silent) broken = true;  // not given up on for silence: the connection itself failed
      silent = true;
    }
    return silent;
  }
  // How many bytes the service has taken off the connection so far (the system's count of the
  // bytes it acknowledged); nullopt where the connection does not count them (a local socket).
  std::optional<quint64> bytesTaken() const {
    const int fd = http ? c->httpGetFd(http) : -1;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked) {
      return std::nullopt;
    }
    return info.tcpi_bytes_acked;
  }
  // After the last byte of a document went to libcups: ends its request (what libcups kept back,
  // then the end of its chunks) and waits until the service has taken every byte of it (none
  // left outstanding on the connection), an answer comes, or the connection breaks. false where
  // the document did not reach the service whole: a write failed, or the connection broke with
  // fewer bytes taken since `takenBefore` (bytesTaken() as the request began) than the document
  // holds. true where it did, or where that cannot be seen.
  bool documentDelivered(const Aside::Control& step, std::optional<quint64> takenBefore, qint64 documentBytes) {
    step.asking();
    c->httpWrite(http, "", 0);
    if (c->httpError(http) != 0) return false;
    const int fd = c->httpGetFd(http);
    QElapsedTimer waited;
    waited.start();
    bool broke = false;
    while (fd >= 0 && !step.stopping() && waited.elapsed() < kAnswerWithinMs) {
      int outstanding = 0;
      if (ioctl(fd, SIOCOUTQ, &outstanding) != 0 || outstanding == 0) break;
      step.asking();
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        broke = (p.revents & (POLLERR | POLLHUP)) != 0;
        // Answered before it took it all (a refusal, say): the answer is read as it is.
        if (!broke) return true;
        break;
      }
    }
    const std::optional<quint64> taken = bytesTaken();
    if (takenBefore && taken) return *taken - *takenBefore >= quint64(documentBytes);
    return !broke;
  }
  // Why the conversation ended, for the user.
  QString endedWhy() const {
    return broken ? QStringLiteral("与打印服务的连接中断") : printServiceNotAnswering();
  }
  // The attributes of the printer, or of a job of it (id > 0).
  Response ask(const Aside::Control& step, const QString& queue, int job,
               const std::vector<const char*>& attributes) {
    void* request = c->ippNewRequest(job > 0 ? kGetJobAttributes : kGetPrinterAttributes);
    if (!request) return {*c, nullptr};
    c->ippAddString(request, kTagOperation, kTagUri, "printer-uri", nullptr, printerUri(queue).constData());
    if (job > 0) c->ippAddInteger(request, kTagOperation, kTagInteger, "job-id", job);
    c->ippAddStrings(request, kTagOperation, kTagKeyword, "requested-attributes", int(attributes.size()),
                     nullptr, attributes.data());
    step.asking();
    Response response{*c, c->doRequest(http, request, "/")};  // takes the request
    if (!response.ipp) lost();
    return response;
  }
};

namespace {

using Talk = std::shared_ptr<PrintService::Conversation>;

// Runs a step of the conversation off the calling thread; nullopt when the service did not
// answer (now or before), and the conversation is over.
template <class T>
std::optional<T> inStep(const Talk& talk, std::function<T(PrintService::Conversation&, const Aside::Control&)> fn) {
  if (talk->silent) return std::nullopt;
  auto result = std::make_shared<std::optional<T>>();
  const bool ended = Aside::run(
      [talk, fn, result](const Aside::Control& step) {
        talk->step = &step;
        *result = fn(*talk, step);
        talk->step = nullptr;
      },
      kAnswerWithinMs + kOverdueMs);
  if (!ended) talk->silent = true;
  if (!ended || talk->silent) return std::nullopt;
  return *result;
}

// Why the printer stopped, in the print system's words: its message, or else its reasons other
// than "none" and "paused". A queue stopped or rejecting jobs with no reason given says only that
// ("Paused", "Rejecting Jobs"), which the program says already in the user's words.
QString printerReason(const Response& printer) {
  QString message = printer.text("printer-state-message");
  for (const char* bare : {"Paused", "Rejecting Jobs"}) {
    if (message.compare(QLatin1String(bare), Qt::CaseInsensitive) == 0) message.clear();
  }
  if (!message.isEmpty()) return message;
  QStringList reasons = printer.texts("printer-state-reasons");
  reasons.removeAll(QStringLiteral("none"));
  reasons.removeAll(QStringLiteral("paused"));
  return reasons.join(QStringLiteral(", "));
}

// Why a job ended as it did, in the print system's words: the printer's message about it, or
// else its reasons other than "none" and "processing-to-stop-point".
QString jobReason(const Response& job) {
  if (const QString message = job.text("job-printer-state-message"); !message.isEmpty()) return message;
  QStringList reasons = job.texts("job-state-reasons");
  reasons.removeAll(QStringLiteral("none"));
  reasons.removeAll(QStringLiteral("processing-to-stop-point"));
  return reasons.join(QStringLiteral(", "));
}

// Why a held job waits, in the print system's words: its reasons, and what it is held until
// where the service says.
QString heldReason(const Response& job) {
  QStringList why;
  if (const QString reason = jobReason(job); !reason.isEmpty()) why << reason;
  if (const QString until = job.text("job-hold-until"); !until.isEmpty() && until != QLatin1String("no-hold")) {
    why << QStringLiteral("暂缓到 %1").arg(until);
  }
  return why.join(QStringLiteral("，"));
}

}  // namespace

QString waitingText(const QString& queue, const JobNow& now) {
  const QString why = now.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(now.reason);
  switch (now.wait) {
    case JobNow::PrinterStopped:
      return QStringLiteral("打印机 %1 已停止%2：打印内容在它的队列中等待，打印机恢复后会打印出来。").arg(queue, why);
    case JobNow::Held:
      return QStringLiteral("打印内容在打印机 %1 的队列中被暂缓打印%2：它在队列中等待，放行后才会打印出来。").arg(queue, why);
    case JobNow::Printing:
      return QStringLiteral("打印机 %1 正在打印这份打印内容。").arg(queue);
    case JobNow::Queued:
      break;
  }
  return now.behind ? QStringLiteral("打印内容在打印机 %1 的队列中等待，排在它正在打印的任务之后，轮到它时会打印出来。").arg(queue)
                    : QStringLiteral("打印内容在打印机 %1 的队列中等待，轮到它时会打印出来。").arg(queue);
}

QString printServiceUnreachable() { return QStringLiteral("打印服务没有运行或连接不上"); }

QString printServiceNotAnswering() {
  return QStringLiteral("打印服务没有应答（%1 秒内没有回答）").arg(kAnswerWithinMs / 1000);
}

PrintService::PrintService() : talk_(std::make_shared<Conversation>()) {}

PrintService::~PrintService() = default;

bool PrintService::notAnswering() const { return talk_->silent; }

DefaultQueue PrintService::defaultQueue() {
  if (!talk_->c) return {DefaultQueue::Unreachable, {}, talk_->missing};
  const auto found = inStep<DefaultQueue>(talk_, [](Conversation& t, const Aside::Control& step) -> DefaultQueue {
    const Cups& c = *t.c;
    if (!t.connection(step)) return {DefaultQueue::Unreachable, {}, printServiceUnreachable()};
    step.asking();
    if (Dest* d = c.getNamedDest(t.http, nullptr, nullptr)) {
      QString queue = QString::fromUtf8(d->name);
      if (d->instance && *d->instance) queue += QLatin1Char('/') + QString::fromUtf8(d->instance);
      t.defaultName = queue;
      t.defaultOptions = optionsOf(*d);
      c.freeDests(1, d);
      return {DefaultQueue::Found, queue, {}};
    }
    // No default: the print system says "not found" alike when it has printers but none is the
    // default, when it has none, and when it stopped answering; the list of printers tells apart.
    if (t.lost()) return {};
    const QString words = lastWords(c);
    Dest* all = nullptr;
    step.asking();
    const int count = c.getDests(t.http, &all);
    const int status = c.lastError();
    if (all) c.freeDests(count, all);
    if (count > 0) {
      return {DefaultQueue::NotChosen, {},
              QStringLiteral("系统中有打印机，但找不到默认打印机，请在系统的打印机设置中选定一台（%1）")
                  .arg(words)};
    }
    if (t.lost()) return {};
    if (status == 0 || status == kNotFound) return {DefaultQueue::NoPrinter, {}, {}};
    return {DefaultQueue::Unreachable, {}, printServiceUnreachable()};
  });
  if (!found) return {DefaultQueue::NotAnswering, {}, printServiceNotAnswering()};
  return *found;
}

PrintService::Setup PrintService::queueSetup(const QString& queue) {
  if (!talk_->c) return {};
  const auto setup = inStep<Setup>(talk_, [queue](Conversation& t, const Aside::Control& step) -> Setup {
    const Cups& c = *t.c;
    if (!t.connection(step)) return {};
    // The queue's options (the server's defaults, the system's and the user's options files).
    Options options;
    if (queue == t.defaultName) {
      options = t.defaultOptions;
    } else {
      Dest* all = nullptr;
      step.asking();
      const int count = c.getDests(t.http, &all);
      bool there = false;
      for (int i = 0; i < count; ++i) {
        const QByteArray instance = all[i].instance ? QByteArray(all[i].instance) : QByteArray();
        if (queueName(queue) == all[i].name && instanceName(queue) == instance) {
          options = optionsOf(all[i]);
          there = true;
        }
      }
      if (all) c.freeDests(count, all);
      if (!there) {
        t.lost();
        return {};
      }
    }
    // The user's options name the paper as PageSize or as media; else the queue's default.
    QString chosen = options.value("pagesize");
    if (chosen.isEmpty()) chosen = options.value("media");
    step.asking();
    const char* got = c.getPpd(t.http, queueName(queue).constData());
    Setup setup{true, {}};
    if (got) {
      // The caller owns the copy the print system made of the description (it may be a link to
      // the queue's own file, which removing the link leaves alone).
      const QString path = QFile::decodeName(got);
      QFile file(path);
      const QByteArray ppd = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      file.close();
      QFile::remove(path);
      setup.paper = paperInDescription(ppd, chosen);
    } else if (t.lost()) {
      return {};
    }
    if (setup.paper.points.isEmpty()) {
      // A queue without a description: the paper its name gives, all of it printable, named to
      // the queue as chosen.
      setup.paper.points = sizeInName(chosen);
      setup.paper.printable = QRectF(QPointF(0, 0), setup.paper.points);
      setup.paper.media = setup.paper.points.isEmpty() ? QString() : chosen;
    }
    return setup;
  });
  return setup ? *setup : Setup{};
}

QueueState PrintService::queueState(const QString& queue) {
  if (!talk_->c) return {};
  const auto state = inStep<QueueState>(talk_, [queue](Conversation& t, const Aside::Control& step) {
    QueueState state;
    if (!t.connection(step)) return state;
    const Response printer = t.ask(step, queue, 0,
                                   {"printer-state", "printer-state-reasons", "printer-state-message",
                                    "printer-is-accepting-jobs"});
    const std::optional<int> at = printer.integer("printer-state");
    if (!at) return state;
    state.known = true;
    state.stopped = *at == kPrinterStopped;
    state.accepting = printer.boolean("printer-is-accepting-jobs").value_or(true);
    if (state.stopped || !state.accepting) state.reason = printerReason(printer);
    return state;
  });
  return state ? *state : QueueState{};
}

HandOver PrintService::submit(const QString& queue, const QString& pdfFile, const QString& title,
                              const QueuePaper& paper, const std::function<void(int job)>& made,
                              const QString& documentName) {
  // The document's answer: its IPP status (-1: none came), and the service's words for a failure.
  struct Sent {
    int job = 0;
    int status = -1;
    QString why;
  };
  if (!talk_->c) return {HandOver::Refused, 0, talk_->missing};
  const Talk talk = talk_;
  const auto sent = inStep<Sent>(talk, [=](Conversation& t, const Aside::Control& step) {
    const Cups& c = *t.c;
    if (!t.connection(step)) return Sent{0, -1, printServiceUnreachable()};
    // The document's pages are the paper already, upright as they are laid out: nothing is to be
    // fitted, scaled or turned (whatever the queue's default orientation), and what lies beyond
    // the paper is cut. The job names that paper: the queue would take its own default paper
    // otherwise, which the user's options (read by the program, not by the queue) may have changed.
    const QByteArray pageSize = paper.pageSize.toUtf8(), media = paper.media.toUtf8();
    std::vector<Option> options = {
        {"print-scaling", "none"}, {"fit-to-page", "false"}, {"orientation-requested", "3"}};
    if (!pageSize.isEmpty()) options.push_back({"PageSize", pageSize.constData()});
    if (!media.isEmpty()) options.push_back({"media", media.constData()});
    // The job, then its one document, each answer waited for on its own.
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadOnly)) return Sent{0, -1, QStringLiteral("无法读取打印临时文件")};
    const QByteArray name = queueName(queue);
    step.asking();
    const int job = c.createJob(t.http, name.constData(), title.toUtf8().constData(), int(options.size()),
                                options.data());
    if (job <= 0) {
      if (t.lost()) return Sent{};
      return Sent{0, -1, cupsFailureReason(c.lastError(), lastWords(c))};
    }
    t.created = job;
    if (made && !step.stopping()) made(job);
    // Left behind meanwhile: the print was told as not sent, and no document follows.
    if (step.stopping()) return Sent{job, -1, {}};
    const std::optional<quint64> takenBefore = t.bytesTaken();
    step.asking();
    const QByteArray document = (documentName.isEmpty() ? title : documentName).toUtf8();
    const int started = c.startDocument(t.http, name.constData(), job, document.constData(),
                                        "application/pdf", 1);  // an HTTP status
    bool sending = started == kHttpContinue;
    while (sending && !file.atEnd() && !step.stopping()) {
      const QByteArray part = file.read(64 * 1024);
      step.asking();
      sending = !part.isEmpty() && c.writeRequestData(t.http, part.constData(), size_t(part.size())) == kHttpContinue;
    }
    // A document whose sending broke off before its end cannot print: the service never had it.
    const bool written = sending && !step.stopping() && t.documentDelivered(step, takenBefore, file.size());
    if (!written && !step.stopping()) t.documentCut = true;
    // The answer to the request that carries the document says whether the service took it whole:
    // its status, read from the answer itself (a connection cut leaves libcups's last status as
    // it was, a success).
    step.asking();
    const Response answer{c, written ? c.getResponse(t.http, ("/printers/" + name).constData()) : nullptr};
    const int status = answer.ipp ? c.ippGetStatusCode(answer.ipp) : -1;
    if (status >= 0 && status <= kLastSuccess && !step.stopping() && !t.lost()) return Sent{job, status, {}};
    // The service refused the document: its answer says why, or its HTTP answer did.
    if (!t.lost() && !step.stopping()) {
      if (answer.ipp) return Sent{job, status, cupsFailureReason(status, lastWords(c))};
      if (started >= kHttpBadRequest) return Sent{job, -1, cupsFailureReason(c.lastError(), lastWords(c))};
    }
    // Else no answer came, and not for want of it within the bound: the connection broke, whatever
    // libcups says.
    if (!t.silent && !step.stopping()) t.broken = true;
    t.silent = true;
    return Sent{job, -1, {}};
  });
  // A job refused, or the document taken whole.
  if (sent && sent->job <= 0) return {HandOver::Refused, 0, sent->why};
  if (sent && sent->status >= 0 && sent->status <= kLastSuccess) return {HandOver::Taken, sent->job, {}};
  // No job was made (its answer did not come): nothing was sent.
  const int job = talk->created;
  if (job <= 0) return {HandOver::NotSent, 0, talk->endedWhy()};
  // The document's answer failed or did not come: the job itself says whether it has it.
  const bool refused = sent && !talk->silent;  // the service answered, saying why
  return askAfterDocument(queue, job, refused ? sent->why : talk->endedWhy(), refused, talk->documentCut);
}

HandOver PrintService::askAfterDocument(const QString& queue, int job, const QString& what, bool refused,
                                        bool cut) {
  struct Held {
    bool known = false;
    int state = 0;
    bool document = false;
  };
  // On a fresh connection: the old one broke or hangs. The conversation goes on with it.
  talk_ = std::make_shared<Conversation>();
  const auto held = inStep<Held>(talk_, [=](Conversation& t, const Aside::Control& step) {
    Held held;
    if (!t.connection(step)) return held;
    const auto askJob = [&] {
      const Response r = t.ask(step, queue, job, {"job-state", "number-of-documents", "job-k-octets"});
      const std::optional<int> state = r.integer("job-state");
      // A job the service no longer knows prints nothing either.
      held = {};
      held.known = state || (r.ipp && t.c->lastError() == kNotFound);
      if (!state) return;
      held.state = *state;
      held.document =
          r.integer("number-of-documents").value_or(0) > 0 || r.integer("job-k-octets").value_or(0) > 0;
    };
    askJob();
    // A job without its document is taken away where it still stands. The service refuses that
    // where the job has moved on meanwhile (it got its document and prints, or ended): the job,
    // asked once more, says which.
    if (held.known && !held.document && held.state > 0 && held.state < kJobCanceled) {
      step.asking();
      if (t.c->cancelJob(t.http, queueName(queue).constData(), job, 0) == kNotPossible) askJob();
    }
    return held;
  });
  // A document the service refused in words did not print, whatever the job says or not; one
  // whose sending broke off cannot print, though its job could not be taken away.
  if (!held || !held->known) {
    return {refused ? HandOver::Refused : cut ? HandOver::CutNotCanceled : HandOver::Unknown, job, what};
  }
  const bool ended = held->state == kJobCanceled || held->state == kJobAborted;
  if ((held->document || held->state == kJobCompleted) && !ended) return {HandOver::Taken, job, {}};
  return {refused ? HandOver::Refused : HandOver::Cut, job, what};
}

void PrintService::follow(const QString& queue, int id, int forMs) {
  if (!talk_->c || talk_->silent || id <= 0) return;
  follower_ = std::make_unique<Aside>(
      [talk = talk_, queue, id, forMs](const Aside::Control& step) {
        Conversation& t = *talk;
        t.step = &step;
        const struct Done {
          Conversation& t;
          ~Done() { t.step = nullptr; }
        } done{t};
        QElapsedTimer clock;
        clock.start();
        while (!step.stopping() && !t.silent && clock.elapsed() < forMs) {
          const Response job = t.ask(step, queue, id,
                                     {"job-state", "job-state-reasons", "job-printer-state-message", "job-hold-until"});
          const int state = job.integer("job-state").value_or(0);
          if (state == kJobCompleted) return;
          // Held in the queue (its hold until set by the queue's default, say), whatever its
          // printer does: it waits there until released.
          if (state == kJobHeld) {
            t.fate.held = true;
            t.fate.reason = heldReason(job);
            return;
          }
          const Response printer = t.ask(step, queue, 0,
                                         {"printer-state", "printer-state-reasons", "printer-state-message"});
          if (state == kJobCanceled) {
            // Canceled at the printer (its backend gave up on it) or by someone at the queue.
            t.fate.canceled = true;
            t.fate.reason = jobReason(job);
            if (t.fate.reason.isEmpty()) t.fate.reason = printerReason(printer);
            return;
          }
          const bool printerStopped = printer.integer("printer-state").value_or(0) == kPrinterStopped;
          if (state == kJobAborted || state == kJobStopped || printerStopped) {
            t.fate.aborted = state == kJobAborted;
            t.fate.stopped = !t.fate.aborted;
            t.fate.reason = printerReason(printer);
            return;
          }
          QThread::msleep(kFollowEveryMs);
        }
      },
      kAnswerWithinMs + kOverdueMs);
}

JobFate PrintService::fate() {
  if (!follower_) return {};
  const bool ended = follower_->wait();
  follower_.reset();
  return ended ? talk_->fate : JobFate{};
}

// A conversation of its own for `step` (a thread of its own, such as a follower's), asking as it.
struct StepConversation : PrintService::Conversation {
  explicit StepConversation(const Aside::Control& s) { step = &s; }
  ~StepConversation() { step = nullptr; }
};

JobNow askJob(const Aside::Control& step, const QString& queue, int id, bool cancelEmpty) {
  StepConversation t(step);
  if (!t.c || id <= 0 || !t.connection(step)) return {};
  const Response job = t.ask(step, queue, id,
                             {"job-state", "job-state-reasons", "job-printer-state-message", "job-hold-until",
                              "number-of-documents", "job-k-octets"});
  const std::optional<int> state = job.integer("job-state");
  if (!state) return {job.ipp && t.c->lastError() == kNotFound ? JobNow::Unknown : JobNow::Unasked, {}};
  switch (*state) {
    case kJobCompleted: return {JobNow::Completed, {}};
    case kJobCanceled: return {JobNow::Canceled, jobReason(job)};
    case kJobAborted: return {JobNow::Aborted, jobReason(job)};
    default: break;
  }
  if (job.integer("number-of-documents").value_or(0) > 0 || job.integer("job-k-octets").value_or(0) > 0) {
    JobNow waiting{JobNow::Waiting, {}, JobNow::Queued, false};
    if (*state == kJobHeld) {
      // Held whatever its printer does: why, and until when where the service says.
      waiting.wait = JobNow::Held;
      waiting.reason = heldReason(job);
      return waiting;
    }
    const Response printer = t.ask(step, queue, 0, {"printer-state", "printer-state-reasons", "printer-state-message"});
    const int printerState = printer.integer("printer-state").value_or(0);
    if (*state == kJobStopped || printerState == kPrinterStopped) {
      waiting.wait = JobNow::PrinterStopped;
      waiting.reason = printerReason(printer);
    } else if (*state == kJobProcessing) {
      waiting.wait = JobNow::Printing;
    } else {
      waiting.behind = printerState == kPrinterProcessing;
    }
    return waiting;
  }
  if (cancelEmpty) {
    step.asking();
    t.c->cancelJob(t.http, queueName(queue).constData(), id, 0);
  }
  return {JobNow::Empty, {}};
}

JobNow askJobByDocument(const Aside::Control& step, const QString& documentName, QString* queue, int* id) {
  int job = 0;
  QString printer;
  {
    StepConversation t(step);
    if (!t.c || documentName.isEmpty() || !t.connection(step)) return {};
    const Cups& c = *t.c;
    void* request = c.ippNewRequest(kGetJobs);
    if (!request) return {};
    c.ippAddString(request, kTagOperation, kTagUri, "printer-uri", nullptr, "ipp://localhost/");
    if (const char* user = c.user()) c.ippAddString(request, kTagOperation, kTagName, "requesting-user-name", nullptr, user);
    c.ippAddString(request, kTagOperation, kTagKeyword, "which-jobs", nullptr, "all");
    const char* const wanted[] = {"job-id", "job-printer-uri", "document-name-supplied"};
    c.ippAddStrings(request, kTagOperation, kTagKeyword, "requested-attributes", int(std::size(wanted)), nullptr, wanted);
    step.asking();
    const Response jobs{c, c.doRequest(t.http, request, "/")};
    if (!jobs.ipp) {
      t.lost();
      return {};
    }
    if (c.ippGetStatusCode(jobs.ipp) > kLastSuccess) return {c.ippGetStatusCode(jobs.ipp) == kNotFound ? JobNow::Unknown : JobNow::Unasked, {}};
    // One group of attributes a job, each group ended by an attribute without a name (or the end).
    QString named;
    for (void* a = c.ippFirstAttribute(jobs.ipp);; a = c.ippNextAttribute(jobs.ipp)) {
      const char* name = a ? c.ippGetName(a) : nullptr;
      if (!name) {
        if (job > 0 && named == documentName && !printer.isEmpty()) break;
        if (!a) return {JobNow::Unknown, {}};
        job = 0, printer.clear(), named.clear();
        continue;
      }
      const char* value = c.ippGetString(a, 0, nullptr);
      if (qstrcmp(name, "job-id") == 0) job = c.ippGetInteger(a, 0);
      else if (qstrcmp(name, "job-printer-uri") == 0 && value) printer = QString::fromUtf8(value);
      else if (qstrcmp(name, "document-name-supplied") == 0 && value) named = QString::fromUtf8(value);
    }
  }
  const QString found = QUrl::fromPercentEncoding(printer.section(QLatin1Char('/'), -1).toUtf8());
  if (queue) *queue = found;
  if (id) *id = job;
  return askJob(step, found, job, true);
}

JobNow askJob(const QString& queue, int id, bool cancelEmpty) {
  auto now = std::make_shared<JobNow>();
  const bool ended = Aside::run(
      [now, queue, id, cancelEmpty](const Aside::Control& step) { *now = askJob(step, queue, id, cancelEmpty); },
      kAnswerWithinMs + kOverdueMs);
  return ended ? *now : JobNow{};
}

DefaultQueue cupsDefaultQueue() { return PrintService().defaultQueue(); }

bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  const QueuePaper& paper, QString* error) {
  const HandOver handed = PrintService().submit(queue, pdfFile, title, paper);
  if (error) *error = handed.why;
  return handed.kind == HandOver::Taken;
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

}  // namespace print
