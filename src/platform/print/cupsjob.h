#pragma once
// The print system (CUPS) as the printer needs it: which queue is the default printer, its paper,
// its state, and handing a finished PDF file to it. libcups is loaded when first needed (it comes
// with Qt's print support), so that a machine without it still runs the program; printing to a
// queue then fails with a message.
#include <QSizeF>
#include <QString>

class QPageSize;

namespace print {

// The default printer as lp and lpstat -d find it: the LPDEST and PRINTER variables, the user's
// options (~/.cups/lpoptions), the system's options, the print server's default.
struct DefaultQueue {
  enum Kind {
    Found,        // queue names it
    NoPrinter,    // the print system has no printer at all
    NotChosen,    // there are printers, but none is the default (or the one named is not there)
    Unreachable,  // the print service does not answer, or libcups is missing
  };
  Kind kind = NoPrinter;
  QString queue;  // Found: "name" or "name/instance"
  QString why;    // NotChosen, Unreachable: what the user is told (Chinese)
};
DefaultQueue cupsDefaultQueue();

// The queue's own name and exact size (points) for the paper Qt reads as `paper` (from the
// queue's printer description: the paper of that key, or else the one of that size to the point,
// as Qt rounds it). Empty name and size when the print system cannot tell.
struct QueuePaper {
  QString name;
  QSizeF points;
};
QueuePaper cupsPaper(const QString& queue, const QPageSize& paper);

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
QueueState cupsQueueState(const QString& queue);

// Submits the file as one job titled title, to be printed as it is on the queue's paper `paper`
// (its name in the queue, QueuePaper::name; empty: the queue's default): the queue neither fits
// nor scales the pages. True when the queue accepted it. On failure, *error (when given) holds
// the reason (cupsFailureReason).
bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  const QString& paper, QString* error);

// The IPP status of a queue that does not accept jobs (server-error-not-accepting-jobs).
inline constexpr int kNotAcceptingJobs = 0x0506;

// Why the print system refused a job, in Chinese, for its IPP status: the printer not accepting
// jobs, no such printer, no permission, the print service down or busy; for any other status the
// print system's own words as a detail.
QString cupsFailureReason(int status, const QString& libraryWords);

// What the user is told when the print service cannot be reached.
QString printServiceUnreachable();

}  // namespace print
