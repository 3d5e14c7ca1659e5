#pragma once
// The print queues that ./test sets up (scripts/print-queue.sh), each with the paper it holds,
// and where a job's items stand on the paper that comes out of one: the file the queue writes,
// measured from the paper's corner. Header only.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QProcess>
#include <QRectF>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/print/qtprinter.h"
#include "support/pdf_marks.h"
#include "support/pdf_queue.h"
#include "support/print_jobs.h"

namespace testing_support {

inline constexpr double kPointsPerMm = 72 / 25.4;

struct PaperQueue {
  QString name;       // for messages
  QString queue;      // the CUPS queue
  QSizeF paper;       // points
  QMarginsF margins;  // what the printer cannot print, points: the printable area lies within
  QString folder;     // where the files it writes arrive
  bool cupsPdf;       // the files are named as cups-pdf names them, else "<job title>-job_<id>.*"

  QPointF corner() const { return {margins.left(), margins.top()}; }
  // The printable area in twips.
  QSizeF printable() const {
    return QSizeF(paper.width() - margins.left() - margins.right(),
                  paper.height() - margins.top() - margins.bottom()) * 20;
  }
};

// The queues of this run: the A4 PDF queue that is the default printer (all of its sheet
// printable), a generic PostScript printer on its default paper, Letter (printable 12 points in
// from every edge), and a printer of continuous forms 241 × 140 mm (printable from 5 mm left,
// 4 mm top, 6 mm right, 3 mm bottom: scripts/form-241x140.ppd). Empty without ./test's queues.
inline std::vector<PaperQueue> paperQueues() {
  std::vector<PaperQueue> queues;
  const QString out = qEnvironmentVariable("LEDGER_PDF_OUT");
  const QString pdf = qEnvironmentVariable("LPDEST");
  const QString letter = qEnvironmentVariable("LEDGER_LETTER_QUEUE");
  const QString form = qEnvironmentVariable("LEDGER_FORM_QUEUE");
  if (out.isEmpty() || pdf.isEmpty() || letter.isEmpty() || form.isEmpty()) return queues;
  queues.push_back({"A4 PDF queue", pdf, {595, 842}, {}, out, true});
  queues.push_back({"Letter PostScript queue", letter, {612, 792}, {12, 12, 12, 12},
                    QDir(out).filePath(letter), false});
  queues.push_back({"241 x 140 mm form queue", form, {683.15, 396.85},
                    {14.17, 396.85 - 385.51, 683.15 - 666.14, 8.5}, QDir(out).filePath(form), false});
  return queues;
}

// The printer of continuous forms 241 × 93 mm (printable from 5 mm left, 4 mm top, 6 mm right,
// 3 mm bottom: scripts/form-241x93.ppd), apart from paperQueues() because a note's page does not
// fit on it; none without ./test's queues.
inline std::optional<PaperQueue> shortFormQueue() {
  const QString out = qEnvironmentVariable("LEDGER_PDF_OUT");
  const QString form = qEnvironmentVariable("LEDGER_FORM93_QUEUE");
  if (out.isEmpty() || form.isEmpty()) return std::nullopt;
  return PaperQueue{"241 x 93 mm form queue", form, {683.15, 263.62},
                    {14.17, 263.62 - 252.28, 683.15 - 666.14, 8.5}, QDir(out).filePath(form), false};
}

// The files that have arrived from a queue.
inline QStringList paperFilesIn(const PaperQueue& q) {
  if (q.cupsPdf) return pdfsIn({q.folder});
  QStringList files;
  for (const QFileInfo& info : QDir(q.folder).entryInfoList({"*-job_*.pdf", "*-job_*.ps"}, QDir::Files))
    files << info.absoluteFilePath();
  return files;
}

// Waits (up to 90 s) for the file of the job titled `title` that is not in `before`, and gives it
// as PDF (PostScript converted with ps2pdf, beside it); empty when none came.
inline QString waitForPaper(const PaperQueue& q, const QStringList& before, const QString& title) {
  if (q.cupsPdf) return waitForJob(before, title);
  const QString file = waitForFile([&q] { return paperFilesIn(q); }, before, title + "-job_");
  if (!file.endsWith(".ps")) return file;
  const QString pdf = file + ".pdf";
  QProcess ps2pdf;
  ps2pdf.start("ps2pdf", {"-dAutoRotatePages=/None", file, pdf});
  if (!ps2pdf.waitForFinished(120000) || ps2pdf.exitCode() != 0) return {};
  return pdf;
}

// While it lives, the jobs that `jobs` records also print, titled `title`, on the printer of
// `destination` (a queue's: print::destinationFor()).
class AlsoPrinting {
 public:
  AlsoPrinting(PrintJobs& jobs, const QString& title, const print::Destination& destination) : jobs_(jobs) {
    jobs_.alsoPrintOn([title, destination](const QString&) {
      return std::make_unique<print::QtPrinter>(title, destination);
    });
  }
  ~AlsoPrinting() { jobs_.alsoPrintOn(nullptr); }
  AlsoPrinting(const AlsoPrinting&) = delete;
  AlsoPrinting& operator=(const AlsoPrinting&) = delete;

 private:
  PrintJobs& jobs_;
};

// A copy of `pdf` as <name>.pdf in the folder LEDGER_KEEP_PDF names, for looking at (none when
// it names none).
inline void keepPdf(const QString& pdf, const QString& name) {
  if (const QString keep = qEnvironmentVariable("LEDGER_KEEP_PDF"); !keep.isEmpty()) {
    QFile::copy(pdf, keep + "/" + name + ".pdf");
  }
}

// A job's operations drawn at `scale` (the statistics report's own, for its extent).
inline std::vector<print::PrintOp> scaledOps(std::vector<print::PrintOp> ops, double scale) {
  for (print::PrintOp& op : ops) {
    if (op.kind != print::PrintOp::Text && op.kind != print::PrintOp::Line) continue;
    op.x *= scale;
    op.y *= scale;
    op.x2 *= scale;
    op.y2 *= scale;
    op.fontSize *= scale;
  }
  return ops;
}

struct OnPaper {
  Placement placed;             // every page's, "page N: " before each wrong one
  std::vector<QSizeF> sheets;   // the size of each page that came out, points
  int pages = 0;                // the pages the job drew on
};

// Where the operations of one job (its recording) stand on the pages of `pdf`, which came out of
// queue q: page by page (a page begins at the first drawing after a new page), each from the
// printable area's corner on the paper; what does not lie wholly on the paper is not looked for.
inline OnPaper measureOnPaper(const PaperQueue& q, const QString& pdf,
                              const std::vector<print::PrintOp>& ops, double tolerance) {
  OnPaper result;
  std::vector<std::vector<print::PrintOp>> pages(1);
  for (const print::PrintOp& op : ops) {
    if (op.kind == print::PrintOp::NewPage && !pages.back().empty()) pages.emplace_back();
    if (op.kind == print::PrintOp::Text || op.kind == print::PrintOp::Line) pages.back().push_back(op);
  }
  if (pages.back().empty()) pages.pop_back();
  result.pages = int(pages.size());
  for (int n = 1; n <= result.pages; ++n) {
    PdfMarks marks;
    // A queue may still be writing the file when it appears.
    for (const QDeadlineTimer deadline(30 * 1000); !deadline.hasExpired() && !marks.read;) {
      marks = pdfMarks(pdf, n);
      if (!marks.read) QThread::msleep(200);
    }
    if (!marks.read) {
      result.placed.wrong << QString("page %1: not in %2").arg(n).arg(pdf);
      continue;
    }
    result.sheets.push_back(marks.page);
    const Placement page = placement(pages[size_t(n - 1)], marks, tolerance, q.corner(), q.paper);
    for (const QString& w : page.wrong) result.placed.wrong << QString("page %1: %2").arg(n).arg(w);
    result.placed.largest = std::max(result.placed.largest, page.largest);
    result.placed.largestInBitmaps = std::max(result.placed.largestInBitmaps, page.largestInBitmaps);
    result.placed.bitmapPixel = std::max(result.placed.bitmapPixel, page.bitmapPixel);
    result.placed.checked += page.checked;
  }
  return result;
}

// Says on the test's output how far from its place the farthest item of a job stood.
inline void tellLargestDeviation(const QString& what, const PaperQueue& q, const OnPaper& on) {
  std::cout << "[ on paper ] " << what.toStdString() << ", " << q.name.toStdString() << ": "
            << on.placed.checked << " items on " << on.pages << " page(s), largest deviation "
            << on.placed.largest / kPointsPerMm << " mm";
  if (on.placed.bitmapPixel > 0) {
    std::cout << " (texts in bitmap glyphs: " << on.placed.largestInBitmaps / kPointsPerMm
              << " mm, their pixel " << on.placed.bitmapPixel / kPointsPerMm << " mm)";
  }
  std::cout << std::endl;
}

}  // namespace testing_support
