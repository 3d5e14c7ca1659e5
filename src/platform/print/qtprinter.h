#pragma once
// The real printer. It draws with QPainter into a PDF document on the default paper of the
// system's default print queue (CUPS), a page of that paper's exact size, and at endDoc() hands
// the document to the queue, to be printed as it is (not fitted, not scaled) on that paper, and
// checks that the queue took it: what lies beyond the paper is cut, never shrunk onto it. A queue
// that does not accept jobs fails the job; a stopped one takes it only when the user says so.
// Where the system has no printer or its print service cannot be reached, the document is kept
// as an A4 PDF file in prints/ of the application folder instead, so that nothing printed is lost.
//
// Every question to the print service is asked off the window's thread, which keeps answering
// meanwhile (cupsjob.h); a service that stops answering fails the job. The job counts as handed
// over only once the service has the whole document (PrintService::submit); where that cannot be
// known, the job fails and mayPrintAnyway() says so. After the hand-over the job is followed for
// a few seconds (jobFate()).
//
// Units: positions are twips from the top-left corner of the printable area, converted with the
// printer's resolution. The printable area is what the printer can print: its page margins are
// the printer's own unprintable margins (its driver's imageable area, never a toolkit's default
// margins, and placed to the fraction of a point); a PDF file written in place of a printer has
// none, so its origin is the paper's corner. Text is drawn in Noto Serif CJK SC (so Chinese
// prints) with the top-left corner of its first character cell (the em square) at the current
// position; after print() y moves down by the font's line spacing. Lines are 10 twips (half a
// point) wide. A new page begins when something is drawn after newPage(): a job that ends with
// newPage() has no empty last sheet. A page extent beyond the printable area scales positions,
// fonts and lines down alike, both ways by the same factor, so the whole extent fits the sheet.
#include <QBuffer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTemporaryFile>
#include <memory>
#include <optional>

#include "platform/print/cupsjob.h"
#include "platform/print/printer.h"

class QPainter;
class QPdfWriter;

namespace print {

// Where a job goes: exactly one of the first three is set, or none and refused says why the job
// can go nowhere.
struct Destination {
  QString queue;      // a print queue of the system
  QString pdfFile;    // a PDF file, replaced when it exists
  QString pdfFolder;  // a folder that receives each job as a new PDF file (see uniquePdfPath)
  // The PDF stands in for a printer: why ("系统中没有打印机", the print service out of reach).
  QString inPlaceOfPrinter;
  QString refused;  // why the job cannot be printed (no default printer chosen among several)
  // The conversation with the print service that found the queue, which the job goes on with;
  // none: the job begins one of its own.
  std::shared_ptr<PrintService> service;
  bool isPdf() const { return queue.isEmpty(); }
};

// Set to a file path, jobs are written as PDF into that file (each job replaces it); set to a
// folder (one that exists, or any path ending in "/"), each job is a new PDF file in it.
// Meant for tests and screenshots.
inline constexpr char kPrintToPdfVariable[] = "LEDGER_PRINT_TO_PDF";

// A path in folder that does not exist yet: date and time, then the job name (characters that
// cannot stand in a file name replaced by "_"), then ".pdf"; "-2", "-3" … before ".pdf" if needed.
QString uniquePdfPath(const QString& folder, const QString& jobName);

// The destination of a job when the print system found the default printer `found`
// (cupsDefaultQueue): its queue; where the system has no printer or its print service cannot be
// reached, the folder prints/ of the application folder (created when the first job is written),
// saying why; where there are printers but none is the default, or the print service stopped
// answering, no destination.
Destination destinationFor(const DefaultQueue& found);
// The same for a default queue by its name; an empty name: the system has no printer.
Destination destinationFor(const QString& defaultQueue);

// What newJob() uses: LEDGER_PRINT_TO_PDF when set, else destinationFor() with the default
// printer as the print system finds it now.
Destination defaultDestination();

class QtPrinter : public Printer {
 public:
  QtPrinter(const QString& jobName, Destination destination);
  // A document still open is ended (handed over) here, so that no job is lost.
  ~QtPrinter() override;

  const Destination& destination() const { return dest_; }
  // The PDF file the job is written to (for a PDF destination, once the document has begun; the
  // file is there once the document has ended well).
  QString pdfPath() const { return pdfPath_; }

  void setCurrentX(double twips) override { x_ = twips; }
  void setCurrentY(double twips) override { y_ = twips; }
  double currentX() const override { return x_; }
  double currentY() const override { return y_; }
  void setFontSize(double points) override { size_ = points; }
  double fontSize() const override { return size_; }
  void setBold(bool bold) override { bold_ = bold; }
  bool bold() const override { return bold_; }
  void print(const QString& text) override;
  void line(double x1, double y1, double x2, double y2) override;
  void setPageExtent(double widthTwips, double heightTwips) override;
  QSizeF printableArea() const override;
  void newPage() override;
  bool endDoc() override;
  bool failed() const override { return failed_; }
  QString lastError() const override { return error_; }
  QString fileInPlaceOfPrinter() const override;
  QString whyInPlaceOfPrinter() const override { return dest_.inPlaceOfPrinter; }
  QString paperInPlaceOfChosen() const override;
  QString jobFate() const override;
  bool jobDropped() const override;
  bool mayPrintAnyway() const override { return mayPrintAnyway_; }
  bool leftWithoutDocument() const override { return leftWithoutDocument_; }
  // Measured by the ink of each text (its glyphs' outlines at the size drawn) and each line's
  // ends, on the printable area (on the PDF in place of a printer, the whole A4 sheet).
  void setPrintMove(const PrintMove& move) override { fit_.setMove(move); }
  QString beyondPaper() const override;

 private:
  // Begins the document on first use; false when it cannot be drawn on.
  // Starts the document when nothing was drawn yet, and a page asked for by newPage(); false
  // when the printer cannot draw.
  bool ready();
  bool startDocument();
  // The destination's paper and printable area, found on first use (for a queue, asked of the
  // print service); false, with setUpError_ saying why, when the queue cannot be asked or is
  // not there.
  bool setUp() const;
  // The conversation with the print service this job goes on with.
  PrintService& service() const;
  void fail(const QString& message);
  // Ends the document and hands it over; `mayAsk` false where nobody can be asked (a job left
  // unended, ended by the destructor, perhaps while an error unwinds).
  bool finish(bool mayAsk);
  // Whether the queue is to get the job: a queue that does not accept jobs fails it; for a
  // stopped one the user is asked whether it is to wait in the queue (No fails it), and where
  // nobody can be asked it fails too.
  bool queueTakesJob(bool mayAsk);
  // Checks that the finished PDF (the spool file, or the PDF in place of a printer as drawn in
  // memory) is whole, gives it the paper's exact size and a repaired text map, and writes it
  // once; fails the job when it is cut short or its size cannot be set.
  void finishPdf();
  // Writes the PDF in place of a printer to pdfPath_ whole or not at all, syncs it and reads it
  // back whole; fails the job (a full disk, say) otherwise, leaving no file.
  void writePdfFile(const QByteArray& pdf);
  // A length in twips on the device, at the page extent's scale.
  double toDevice(double twips) const;
  // A position in twips from the printable area's corner on the device, whose origin is the
  // paper's corner.
  QPointF toDevice(double x, double y) const;
  // How much smaller than in twips the page extent is drawn (1: as it is).
  double scale() const;

  QString jobName_;
  Destination dest_;
  QString pdfPath_;
  std::unique_ptr<QPdfWriter> pdf_;  // what the document is drawn on
  QBuffer pdfBytes_;                 // what pdf_ draws in place of a printer, until written whole
  mutable double dpi_ = 0;           // the document's resolution
  mutable QueuePaper paper_;         // the queue's paper (its names for it, its exact size)
  mutable QRectF area_;              // the printable area on the paper, in points from its corner
  mutable QString setUpError_;
  bool followed_ = false;            // the job was handed over, and is followed
  mutable std::optional<JobFate> fate_;  // what became of it, once known
  const JobFate& fate() const;           // waits for it
  bool mayPrintAnyway_ = false;          // the hand-over failed, and the printer may print it
  bool leftWithoutDocument_ = false;     // the hand-over broke off, and the job was not canceled
  std::unique_ptr<QPainter> painter_;
  QTemporaryFile spool_;  // the document for a print queue, until the queue has it
  double x_ = 0, y_ = 0, size_ = 9;
  double extentWidth_ = 0, extentHeight_ = 0;  // 0: the printable area
  bool bold_ = false;
  bool started_ = false, ended_ = false, failed_ = false;
  bool pagePending_ = false;  // newPage() was asked for and nothing drawn since
  PaperFit fit_;              // where each item landed
  // A box on the device (pixels from the paper's corner) in twips from the printable area's corner.
  QRectF toAreaTwips(const QRectF& device) const;
  QString error_;
};

}  // namespace print
