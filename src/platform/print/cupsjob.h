#pragma once
// The print system (CUPS) as the printer needs it: which queue is the default printer, its paper,
// its state, handing a finished PDF file to it, and what became of the job after. libcups is
// loaded when first needed (it comes with Qt's print support), so that a machine without it still
// runs the program; printing to a queue then fails with a message.
//
// All of one print is one conversation (PrintService): one connection of the program's own, every
// question on it answered within kAnswerWithinMs or given up, each step asked on a thread of its
// own while the window waits and keeps answering (aside.h). No question goes over libcups's own
// default connection, which waits a minute for each answer.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "platform/print/aside.h"
#include "platform/print/queuepaper.h"

namespace print {

// How long the print service has to answer any one question. A slow service is waited for; one
// that says nothing for this long is told as not answering, and the print fails.
inline constexpr int kAnswerWithinMs = 10000;

// The default printer as lp and lpstat -d find it: the LPDEST and PRINTER variables, the user's
// options (~/.cups/lpoptions), the system's options, the print server's default.
struct DefaultQueue {
  enum Kind {
    Found,         // queue names it
    NoPrinter,     // the print system has no printer at all
    NotChosen,     // there are printers, but none is the default (or the one named is not there)
    Unreachable,   // the print service refuses the connection or is not there, or libcups is missing
    NotAnswering,  // the print service took the connection and stopped answering
  };
  Kind kind = NoPrinter;
  QString queue;  // Found: "name" or "name/instance"
  QString why;    // NotChosen, Unreachable, NotAnswering: what the user is told (Chinese)
};

// The state of a queue as the print system reports it (printer-state, printer-state-reasons,
// printer-state-message, printer-is-accepting-jobs). known is false when it cannot be asked.
struct QueueState {
  bool known = false;
  bool stopped = false;
  bool accepting = true;
  // Why, in the print system's words: its message, or else its reasons other than "none" and
  // "paused"; empty when it gives none.
  QString reason;
};

// What became of a job in the seconds after it was handed over.
struct JobFate {
  // Held in the queue, or the printer stopped it (either way it waits in the queue), or aborted
  // or canceled it (it was dropped).
  bool held = false;
  bool stopped = false;
  bool aborted = false;
  bool canceled = false;
  // The print system's words: held, the job's reasons and what it is held until (as
  // JobNow::reason); else the job's or the printer's state message or reasons.
  QString reason;
};

// What came of handing a document to a queue. The service has it only when it answered the
// request that carried it with success, or, where that answer failed or did not come, when the
// job, asked about afresh, holds its document (pending, printing or done). A job without it is
// canceled; where the service refuses that because the job has moved on meanwhile (it got its
// document, or ended), the job asked once more says whether it prints. A document the service
// did not take every byte of (a write failed, or the connection broke with bytes it never took)
// cannot print, whether or not the service can be asked after.
struct HandOver {
  enum Kind {
    Taken,    // the service has the whole document: `job` names the job
    Refused,  // the service refused the job, or its document (the job then canceled): nothing prints
    NotSent,  // the service stopped answering before the job was made; nothing was sent
    Cut,      // the document did not reach the job whole: the job, where it still stood, was
              // canceled, and nothing prints
    CutNotCanceled,  // the document's sending broke off before its end, and the service could not
                     // be asked after: the job stands without it, and cannot print
    Unknown,  // the whole document was sent, its answer did not come, and the service could not
              // be asked about the job afterwards: it may print
  };
  Kind kind = Refused;
  int job = 0;
  // Refused: the service's reason (cupsFailureReason); NotSent, Cut, Unknown: what went wrong
  // (the service not answering, the connection cut). Chinese.
  QString why;
};

class PrintService {
 public:
  PrintService();
  // Closes the connection (a step left behind closes it when it ends).
  ~PrintService();
  PrintService(const PrintService&) = delete;
  PrintService& operator=(const PrintService&) = delete;

  // Whether a question went unanswered: every later one fails at once, as not answering.
  bool notAnswering() const;

  DefaultQueue defaultQueue();

  // The queue's paper as the user's options (or else the queue) choose it. found false: the
  // queue is not there, or the service did not answer (notAnswering()).
  struct Setup {
    bool found = false;
    QueuePaper paper;
  };
  Setup queueSetup(const QString& queue);

  QueueState queueState(const QString& queue);

  // Submits the file as one job titled title, upright, on `paper` as it is: the queue neither
  // fits, scales nor turns the pages. Where the document's answer failed or did not come, the
  // job is asked about on a fresh connection (which the conversation goes on with), each answer
  // waited for within the bound. `made`, when given, is told the job's id as soon as the service
  // names it, before the document is sent (on the step's own thread). The document goes under
  // `documentName` where given (else the title): askJobByDocument() finds its job by it.
  HandOver submit(const QString& queue, const QString& pdfFile, const QString& title,
                  const QueuePaper& paper, const std::function<void(int job)>& made = {},
                  const QString& documentName = {});

  // Follows job `id` of `queue` for up to `forMs`, on a thread of its own; fate() waits for that
  // to end (the job done, held, stopped, aborted or canceled, or the time up) and says how it went.
  void follow(const QString& queue, int id, int forMs);
  JobFate fate();

  struct Conversation;

 private:
  std::shared_ptr<Conversation> talk_;
  std::unique_ptr<Aside> follower_;
  // After the document's answer failed (`refused`: the service said why) or did not come (`what`
  // says how; `cut`: its sending broke off before its end): the job as a fresh conversation
  // finds it.
  HandOver askAfterDocument(const QString& queue, int job, const QString& what, bool refused, bool cut);
};

// What the print service says of a job now.
struct JobNow {
  enum Kind {
    Unasked,    // the service could not be asked (out of reach, not answering)
    Unknown,    // it knows no such job (any longer)
    Empty,      // the job stands without its document: it prints nothing (taken away where asked to)
    Waiting,    // it has its document and is pending, held, printing or stopped: it may print
    Completed,  // printed
    Canceled,   // dropped: canceled at the printer or the queue
    Aborted,    // dropped: the printer failed it
  } kind = Unasked;
  // Canceled, Aborted: the print system's words (may be empty). Waiting: why it waits, in its
  // words: held, the job's reasons and what it is held until; its printer stopped, the printer's
  // message or reasons.
  QString reason = {};
  // Waiting: how it waits. A held job waits whatever its printer does.
  enum Wait {
    Queued,          // pending: its turn has not come (`behind`: the printer prints another job)
    Held,            // held in the queue until released (or its hold time comes)
    PrinterStopped,  // its printer is stopped (paused), or stopped it midway
    Printing,        // the printer is printing it
  } wait = Queued;
  bool behind = false;
};

// What a job waiting in `queue` is told as (Chinese): where it waits, why, and when it prints.
// The same words for a job a print has just handed over and for one a start finds waiting.
QString waitingText(const QString& queue, const JobNow& now);

// Asks the print service about job `id` of `queue` on a connection of its own, on the calling
// thread as the step `step` (a thread of its own, such as a follower's); a job without its
// document is canceled where `cancelEmpty`. Each answer is waited for within the bound.
JobNow askJob(const Aside::Control& step, const QString& queue, int id, bool cancelEmpty);
// askJob() for the job, of any queue, whose document went under `documentName`
// (PrintService::submit), found among every job the service keeps (done ones too); `queue` and `id`
// (when given) are told where it was found. Unknown where the service keeps no such job.
JobNow askJobByDocument(const Aside::Control& step, const QString& documentName, QString* queue, int* id);
// The same asked off the calling thread, which waits as a print's steps do (the window answering).
JobNow askJob(const QString& queue, int id, bool cancelEmpty);

// A conversation of its own for the default printer (PrintService::defaultQueue).
DefaultQueue cupsDefaultQueue();

// Submits a file on a conversation of its own (PrintService::submit); true when taken, else
// *error (when given) says why.
bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  const QueuePaper& paper, QString* error);

// The IPP status of a queue that does not accept jobs (server-error-not-accepting-jobs).
inline constexpr int kNotAcceptingJobs = 0x0506;

// Why the print system refused a job, in Chinese, for its IPP status: the printer not accepting
// jobs, no such printer, no permission, the print service down or busy; for any other status the
// print system's own words as a detail.
QString cupsFailureReason(int status, const QString& libraryWords);

// What the user is told when the print service cannot be reached.
QString printServiceUnreachable();
// What the user is told when the print service took the connection and stopped answering.
QString printServiceNotAnswering();

}  // namespace print
