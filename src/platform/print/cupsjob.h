#pragma once
// Hands a finished PDF file to a CUPS print queue and reports whether the queue took it.
// libcups is loaded when first needed (it comes with Qt's print support), so that a machine
// without it still runs the program; printing to a queue then fails with a message.
#include <QSizeF>
#include <QString>

namespace print {

// Submits the file as one job titled title, to be printed as it is: its pages are taken to be the
// queue's paper, so the queue neither fits nor scales them. True when the queue accepted it. On
// failure, *error (when given) holds the reason (cupsFailureReason).
bool submitToCups(const QString& queue, const QString& pdfFile, const QString& title,
                  QString* error);

// The exact size in points of the queue's paper `paper` (the paper's key in the queue's printer
// description, as QPageSize::key() gives it); an empty size when the print system cannot tell.
// (Qt rounds a printer's paper sizes to whole points.)
QSizeF cupsPaperSize(const QString& queue, const QString& paper);

// Why the print system refused a job, in Chinese, for its IPP status: the printer not accepting
// jobs, no such printer, no permission, the print service down or busy; for any other status the
// print system's own words as a detail.
QString cupsFailureReason(int status, const QString& libraryWords);

}  // namespace print
